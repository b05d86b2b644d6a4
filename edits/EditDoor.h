// The one way an edit reaches the song: it is performed as an undo step (or said to have been made
// outside the history), handed to the audio thread and told to the host. The processor is the door;
// panels hold it by reference, never the undo history or the snapshot exchange behind it.
#pragma once

#include "edits/Command.h"

#include <functional>
#include <memory>
#include <string>

namespace core { struct Song; }

namespace commands
{

/** What an undo or redo did: whether there was a step to take, its name and what the user
    interface selects after it. */
struct HistoryStep
{
    bool taken = false;
    std::string name;
    EditLocus locus;
};

class EditDoor
{
public:
    virtual ~EditDoor() = default;

    /** Performs the command as one undo step, hands the changed song to the audio thread and
        tells the host. False when the command refused: nothing changed and nothing was recorded;
        getRefusal() says why. */
    virtual bool perform (std::unique_ptr<Command> command) = 0;

    /** Builds a command over the door's song (commands keep the song they change) and performs
        it as perform() does. A builder that returns no command changes nothing. */
    using CommandBuilder = std::function<std::unique_ptr<Command> (core::Song&)>;
    bool performBuilt (const CommandBuilder& build) { return perform (build (editableSong())); }

    /** As perform(), as part of a run of edits that undoes as one step named `runName` (a
        recorded take); endRun() closes the run. */
    virtual bool performInRun (std::unique_ptr<Command> command, const std::string& runName) = 0;
    bool performBuiltInRun (const CommandBuilder& build, const std::string& runName)
    {
        return performInRun (build (editableSong()), runName);
    }
    virtual void endRun() = 0;

    /** The song was changed directly by an edit that keeps no undo step (a slot pointed at
        another pattern, an instrument's name, the tempo): hands the song to the audio thread,
        tells the host, and the song counts as changed until it is saved. */
    virtual void changedOutsideHistory() = 0;

    /** Makes a change that keeps no undo step, then does what changedOutsideHistory() does. */
    void changeOutsideHistory (const std::function<void (core::Song&)>& change)
    {
        change (editableSong());
        changedOutsideHistory();
    }

    /** A gesture shows a value it has not committed yet (a drag, a picker turning): only the
        audio thread hears it. The gesture's end goes through perform() or puts the value back
        and previews that. */
    virtual void publishPreview() = 0;

    /** Makes a change the gesture shows before it commits (a track's volume while its picker
        turns) and previews it as publishPreview() does; the panel never writes the song itself.
        A change that is to stay without an undo step is followed by changedOutsideHistory(). */
    virtual void preview (const std::function<void (core::Song&)>& change) = 0;

    /** Steps the history back or forward, hands the song to the audio thread and tells the host;
        nothing happens when there is no step to take. */
    virtual HistoryStep undo() = 0;
    virtual HistoryStep redo() = 0;

    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual std::string getUndoName() const = 0;
    virtual std::string getRedoName() const = 0;

    /** Why the last perform() was refused; empty after one that was recorded. */
    virtual std::string getRefusal() const = 0;

    /** The song as it stands; it changes only through this door. */
    virtual const core::Song& getSong() const = 0;

protected:
    /** The song that commands are built over and changes outside the history are made to. */
    virtual core::Song& editableSong() = 0;
};

} // namespace commands
