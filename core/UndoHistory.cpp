#include "core/UndoHistory.h"

#include <algorithm>

namespace commands
{

std::uint64_t UndoHistory::budgetForPhysicalMemory (std::uint64_t physicalBytes) noexcept
{
    constexpr std::uint64_t mb = 1024ull * 1024;
    return std::clamp<std::uint64_t> (physicalBytes / 10, 256 * mb, 2048 * mb);
}

void UndoHistory::perform (std::unique_ptr<Command> command)
{
    if (command == nullptr)
        return;

    command->perform();
    undoStack.push_back (std::move (command));
    redoStack.clear();

    if (undoStack.size() > maxUndoEntries)
        undoStack.erase (undoStack.begin());

    trimToBudget();
}

void UndoHistory::undo()
{
    if (undoStack.empty())
        return;

    auto command = std::move (undoStack.back());
    undoStack.pop_back();
    command->undo();
    redoStack.push_back (std::move (command));
}

void UndoHistory::redo()
{
    if (redoStack.empty())
        return;

    auto command = std::move (redoStack.back());
    redoStack.pop_back();
    command->perform();
    undoStack.push_back (std::move (command));
}

std::string UndoHistory::getUndoName() const { return undoStack.empty() ? std::string() : undoStack.back()->getName(); }
std::string UndoHistory::getRedoName() const { return redoStack.empty() ? std::string() : redoStack.back()->getName(); }
EditLocus UndoHistory::getUndoLocus() const { return undoStack.empty() ? EditLocus {} : undoStack.back()->getLocus(); }
EditLocus UndoHistory::getRedoLocus() const { return redoStack.empty() ? EditLocus {} : redoStack.back()->getLocus(); }

void UndoHistory::trimToBudget()
{
    // The newest entry always stays, so one command larger than the budget is still undoable.
    while (undoStack.size() > 1 && getTotalSize() > byteBudget)
        undoStack.erase (undoStack.begin());
}

std::uint64_t UndoHistory::getTotalSize() const
{
    std::uint64_t total = 0;
    for (const auto& c : undoStack) total += c->getSizeInBytes();
    for (const auto& c : redoStack) total += c->getSizeInBytes();
    return total;
}

void UndoHistory::clear()
{
    undoStack.clear();
    redoStack.clear();
}

} // namespace commands
