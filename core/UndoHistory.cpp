/*
 * Keeps performed commands on an undo and a redo stack and carries them from one to the other,
 * running each as it crosses. Both stacks share totalSize, which push(), pop() and the dropping
 * methods hold equal to the sum of the entry sizes. A new edit empties the redo stack and may cost
 * the oldest undo entries.
 */
#include "core/UndoHistory.h"

namespace commands
{

void UndoHistory::push (std::vector<Entry>& stack, std::unique_ptr<Command> command)
{
    // Measured afresh on each push, because a command's size can change as it runs:
    // DeleteInstrumentCommand holds audio once performed and none after undo(). The entry keeps
    // the figure, so pop() subtracts exactly what was added.
    const auto size = command->getSizeInBytes();
    stack.push_back ({ std::move (command), size });
    totalSize += size;
}

std::unique_ptr<Command> UndoHistory::pop (std::vector<Entry>& stack)
{
    // Needs a stack that is not empty; undo() and redo() check that first.
    auto entry = std::move (stack.back());
    stack.pop_back();
    totalSize -= entry.size;
    return std::move (entry.command);
}

void UndoHistory::dropOldestUndo()
{
    totalSize -= undoStack.front().size;
    undoStack.erase (undoStack.begin());
}

void UndoHistory::clearRedo()
{
    for (const auto& entry : redoStack)
        totalSize -= entry.size;
    redoStack.clear();
}

bool UndoHistory::perform (std::unique_ptr<Command> command)
{
    refusal.clear();
    if (command == nullptr)
        return false;

    command->perform();
    refusal = command->getRefusal();
    // A refused command is destroyed on return, and both stacks stay as they were.
    if (! refusal.empty())
        return false;

    push (undoStack, std::move (command));
    clearRedo();

    if (undoStack.size() > maxUndoEntries)
        dropOldestUndo();

    // Runs after clearRedo(), so discarded redo bytes cannot push undo entries out.
    trimToBudget();
    announceChange();
    return true;
}

void UndoHistory::undo()
{
    if (undoStack.empty())
        return;

    auto command = pop (undoStack);
    command->undo();
    push (redoStack, std::move (command));
    announceChange();
}

void UndoHistory::redo()
{
    if (redoStack.empty())
        return;

    auto command = pop (redoStack);
    command->perform();
    push (undoStack, std::move (command));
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

void UndoHistory::trimToBudget()
{
    // The newest entry always stays, so one command larger than the budget is still undoable.
    while (undoStack.size() > 1 && totalSize > byteBudget)
        dropOldestUndo();
}

void UndoHistory::clear()
{
    undoStack.clear();
    redoStack.clear();
    totalSize = 0;
}

} // namespace commands
