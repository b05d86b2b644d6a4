/*
 * Moves commands between an undo and a redo stack, each with its next step at the back. A new
 * command is performed and checked first, then recorded under a fresh state number, which empties
 * the redo stack and may push out the oldest undo steps. Undo and redo carry an entry across with
 * its number, so returning to a point gives the same number again.
 */
#include "edits/UndoHistory.h"

namespace commands
{

void UndoHistory::push (std::vector<Entry>& stack, std::unique_ptr<Command> command, std::uint64_t state)
{
    // Read before the move below empties the pointer.
    const auto size = command->getSizeInBytes();
    stack.push_back ({ std::move (command), size, state });
    totalSize += size;
}

UndoHistory::Entry UndoHistory::pop (std::vector<Entry>& stack)
{
    auto entry = std::move (stack.back());
    stack.pop_back();
    // Takes off the size added at the push, since the command may report another one by now.
    totalSize -= entry.size;
    return entry;
}

void UndoHistory::dropOldestUndo()
{
    // The song no longer goes back below the dropped command: its state is the lowest one now.
    totalSize -= undoStack.front().size;
    baseState = undoStack.front().state;
    undoStack.erase (undoStack.begin());
}

void UndoHistory::clearRedo()
{
    for (const auto& entry : redoStack)
        totalSize -= entry.size;
    redoStack.clear();
}

bool UndoHistory::performChecked (Command& command)
{
    command.perform();
    refusal = command.getRefusal();
    if (refusal.empty() && checkSong)
    {
        refusal = checkSong();
        if (! refusal.empty())
            command.undo();
    }
    return refusal.empty();
}

bool UndoHistory::perform (std::unique_ptr<Command> command)
{
    // Cleared first, so a null command gives false with no leftover reason.
    refusal.clear();
    if (command == nullptr)
        return false;

    if (! performChecked (*command))
        return false;

    // After undoing from state 3 back to 1, a new command gets 4, and 2 and 3 go with the redo
    // stack.
    push (undoStack, std::move (command), nextState++);
    clearRedo();

    if (undoStack.size() > maxUndoEntries)
        dropOldestUndo();

    trimToBudget();
    announceChange();
    return true;
}

bool UndoHistory::performInRun (std::unique_ptr<Command> command, const std::string& name)
{
    refusal.clear();
    if (command == nullptr)
        return false;

    // The run's entry is known by its state, so after another edit or an undo of the run the
    // newest state differs and a new run opens.
    if (runState == 0 || undoStack.empty() || undoStack.back().state != runState)
    {
        auto run = std::make_unique<MacroCommand> (name);
        run->add (std::move (command));
        if (! perform (std::move (run)))
            return false;
        runState = undoStack.back().state;
        return true;
    }

    if (! performChecked (*command))
        return false;

    // Only runs opened above hold this state, and each is a MacroCommand made there.
    auto& entry = undoStack.back();
    static_cast<MacroCommand&> (*entry.command).add (std::move (command));
    clearRedo();
    // The song has moved on: a save made in the middle of the run is left behind.
    entry.state = runState = nextState++;
    announceChange();
    return true;
}

void UndoHistory::undo()
{
    if (undoStack.empty())
        return;

    auto entry = pop (undoStack);
    entry.command->undo();
    // Pushing asks for the size again, now that the undo has run.
    push (redoStack, std::move (entry.command), entry.state);
    announceChange();
}

void UndoHistory::redo()
{
    if (redoStack.empty())
        return;

    auto entry = pop (redoStack);
    entry.command->perform();
    push (undoStack, std::move (entry.command), entry.state);
    announceChange();
}

void UndoHistory::announceChange()
{
    if (onChange)
        onChange();
}

std::string UndoHistory::getUndoName() const { return undoStack.empty() ? std::string() : undoStack.back().command->getName(); }
std::string UndoHistory::getRedoName() const { return redoStack.empty() ? std::string() : redoStack.back().command->getName(); }
EditLocus UndoHistory::getUndoLocus() const { return undoStack.empty() ? EditLocus {} : undoStack.back().command->getLocus(); }
EditLocus UndoHistory::getRedoLocus() const { return redoStack.empty() ? EditLocus {} : redoStack.back().command->getLocus(); }

// With a budget of 100 and undo sizes 60, 30 and 40, dropping the 60 leaves 70 and stops. Redo
// sizes count towards the total, but only undo entries are dropped.
void UndoHistory::trimToBudget()
{
    // The newest entry always stays, so one command larger than the budget is still undoable.
    while (undoStack.size() > 1 && totalSize > byteBudget)
        dropOldestUndo();
}

UndoHistory::Taken UndoHistory::clearAndTake() noexcept
{
    Taken taken { std::move (undoStack), std::move (redoStack) };
    clear();
    return taken;
}

void UndoHistory::clear()
{
    undoStack.clear();
    redoStack.clear();
    totalSize = 0;
    // A fresh number, so the cleared history is not taken for any earlier state.
    baseState = nextState++;
    runState = 0;
}

} // namespace commands
