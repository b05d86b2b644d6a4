// The door of a song and its undo history, as the processor's is, without the audio thread: for
// tests of the edits alone.
#pragma once

#include "edits/EditDoor.h"
#include "edits/UndoHistory.h"
#include "model/Song.h"

namespace testing_support
{

// Passes edits, undo, redo and the questions about them straight to an UndoHistory, and hands out
// the song it was given. Only the command goes to the history, so the history has to be one that
// edits this same song for getSong to show the result. Both are held by reference, so they must
// outlive the door.
struct HistoryDoor : commands::EditDoor
{
    HistoryDoor (core::Song& s, commands::UndoHistory& h) : song (s), history (h) {}

    bool perform (std::unique_ptr<commands::Command> command) override { return history.perform (std::move (command)); }
    bool performInRun (std::unique_ptr<commands::Command> command, const std::string& name) override
    {
        return history.performInRun (std::move (command), name);
    }
    void endRun() override { history.endRun(); }
    void changedOutsideHistory() override {}
    void publishPreview() override {}
    // Runs the change on the song itself, at once and without going through the history, so it
    // leaves no undo step of its own.
    void preview (const std::function<void (core::Song&)>& change) override { change (song); }
    // The returned step is fixed: it reads the same whether or not the history had anything to
    // undo, so a test learns the outcome from canUndo or the song.
    commands::HistoryStep undo() override { history.undo(); return { true, {}, {} }; }
    commands::HistoryStep redo() override { history.redo(); return { true, {}, {} }; }
    bool canUndo() const override { return history.canUndo(); }
    bool canRedo() const override { return history.canRedo(); }
    std::string getUndoName() const override { return history.getUndoName(); }
    std::string getRedoName() const override { return history.getRedoName(); }
    std::string getRefusal() const override { return history.getRefusal(); }
    const core::Song& getSong() const override { return song; }

protected:
    core::Song& editableSong() override { return song; }

    core::Song& song;
    commands::UndoHistory& history;
};

} // namespace testing_support
