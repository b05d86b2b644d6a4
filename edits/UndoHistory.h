// Undo and redo stacks of owned commands, bounded to 200 undo entries and a byte budget.
// Owned by the processor; used on the message thread only.
#pragma once

#include "edits/Command.h"

#include <functional>

namespace commands
{

class UndoHistory
{
public:
    static constexpr std::size_t maxUndoEntries = 200;

    UndoHistory() = default;
    explicit UndoHistory (std::uint64_t budget) : byteBudget (budget) {}

    void setByteBudget (std::uint64_t budget) noexcept { byteBudget = budget; }

    /** Performs and records the command. A command that refuses (its getRefusal() is not
        empty after perform) changed nothing: it is dropped, both stacks stay as they were and
        false is returned; getRefusal() then tells why, for the caller to show. */
    bool perform (std::unique_ptr<Command> command);
    void undo();
    void redo();

    /** Performs the command as part of a run of edits that undoes as one step named `name` (a
        recorded take). The first command of a run opens a new entry; later ones join it while it
        is still the newest entry, so an edit in between, or undoing the run, lets the next
        command open a run of its own. endRun() closes the run. False, as perform(), when the
        command refuses. */
    bool performInRun (std::unique_ptr<Command> command, const std::string& name);
    void endRun() noexcept { runState = 0; }

    /** The reason the last perform() was refused; empty after one that was recorded. */
    const std::string& getRefusal() const noexcept { return refusal; }

    bool canUndo() const noexcept { return ! undoStack.empty(); }
    bool canRedo() const noexcept { return ! redoStack.empty(); }
    std::string getUndoName() const;
    std::string getRedoName() const;
    EditLocus getUndoLocus() const;
    EditLocus getRedoLocus() const;

    void trimToBudget();
    /** The summed sizes of both stacks, kept as entries come and go. */
    std::uint64_t getTotalSize() const noexcept { return totalSize; }
    void clear();

    /** What the history held, taken out by clearAndTake() to be freed elsewhere. */
    struct Taken;

    /** clear(), handing over the entries instead of freeing them: an edit's kept audio can be
        large, and the caller may free it on another thread. */
    Taken clearAndTake() noexcept;

    /** Names the song as it stands: undoing or redoing back to a point gives that point's name
        again, whatever was done and undone in between. A new perform after undoing past a point,
        or clear(), leaves that point behind for good: its name never comes back. */
    std::uint64_t getSongState() const noexcept { return currentState(); }

    std::size_t getNumUndoEntries() const noexcept { return undoStack.size(); }
    std::size_t getNumRedoEntries() const noexcept { return redoStack.size(); }

    /** Runs after every recorded perform and every undo or redo that moved an entry (not after a
        refusal, an empty stack or clear()). The processor tells its host here, so no panel that
        edits through the history can forget to. */
    std::function<void()> onChange;

    /** Asked after each command has performed, before it is recorded: an answer that is not empty
        says the song now holds more than its file can (the processor asks formats/SongLimits.h).
        The command is then undone and refused with that answer, as a command that refuses itself
        is. Undo and redo are not asked: they go back to songs that were asked about. */
    std::function<std::string()> checkSong;

private:
    /** A command with the size it reported when it last moved onto a stack. */
    struct Entry
    {
        std::unique_ptr<Command> command;
        std::uint64_t size = 0;
        std::uint64_t state = 0;    // names the song as it stands once this command is performed
    };

    /** The state the song is in: that of the newest performed entry, or the one below them all. */
    std::uint64_t currentState() const noexcept { return undoStack.empty() ? baseState : undoStack.back().state; }

    /** Performs the command; false, with the song as it was and `refusal` set, when it refused
        or checkSong refused the song it made. */
    bool performChecked (Command& command);
    void push (std::vector<Entry>& stack, std::unique_ptr<Command> command, std::uint64_t state);
    Entry pop (std::vector<Entry>& stack);
    void dropOldestUndo();
    void clearRedo();
    void announceChange();

public:
    struct Taken
    {
        std::vector<Entry> undo, redo;
    };

private:
    std::vector<Entry> undoStack;
    std::vector<Entry> redoStack;
    std::uint64_t byteBudget = 256ull * 1024 * 1024;
    std::uint64_t totalSize = 0;
    std::string refusal;

    // States are numbered as they come, never reused, so a state that was left behind (its
    // entry dropped or replaced) can never be mistaken for one its owner remembered.
    std::uint64_t nextState = 1;
    std::uint64_t baseState = 0;
    std::uint64_t runState = 0;    // the state of the open run's entry; 0 when none is open
};

} // namespace commands
