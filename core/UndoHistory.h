// Undo and redo stacks of owned commands, bounded to 200 undo entries and a byte budget.
// Owned by the processor; used on the message thread only.
#pragma once

#include "core/Command.h"

namespace commands
{

class UndoHistory
{
public:
    static constexpr std::size_t maxUndoEntries = 200;

    /** A tenth of the physical memory, clamped to 256 MB .. 2 GB. */
    static std::uint64_t budgetForPhysicalMemory (std::uint64_t physicalBytes) noexcept;

    UndoHistory() = default;
    explicit UndoHistory (std::uint64_t budget) : byteBudget (budget) {}

    void setByteBudget (std::uint64_t budget) noexcept { byteBudget = budget; }
    std::uint64_t getByteBudget() const noexcept { return byteBudget; }

    void perform (std::unique_ptr<Command> command);
    void undo();
    void redo();

    bool canUndo() const noexcept { return ! undoStack.empty(); }
    bool canRedo() const noexcept { return ! redoStack.empty(); }
    std::string getUndoName() const;
    std::string getRedoName() const;
    EditLocus getUndoLocus() const;
    EditLocus getRedoLocus() const;

    void trimToBudget();
    std::uint64_t getTotalSize() const;
    void clear();

    std::size_t getNumUndoEntries() const noexcept { return undoStack.size(); }
    std::size_t getNumRedoEntries() const noexcept { return redoStack.size(); }

private:
    std::vector<std::unique_ptr<Command>> undoStack;
    std::vector<std::unique_ptr<Command>> redoStack;
    std::uint64_t byteBudget = 256ull * 1024 * 1024;
};

} // namespace commands
