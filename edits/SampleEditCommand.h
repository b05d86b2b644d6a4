// An undoable destructive edit of one sample: saves what the edit will change at its first
// perform (only the loop, the edited range, or the whole sample, which it shares rather than
// copies). The undo keeps the audio the edit made, which a redo puts back as long as nothing but
// the undo touched the sample since; otherwise the redo runs the edit again. Either way undo and
// redo of a whole sample's audio copy nothing.
// An edit of the audio changes the copies of the sample in its instrument with it (the tuned
// copies an imported module's keyboard makes of one sample), in the same step. What the first
// perform makes can be worked out beforehand on copies of the samples, on any thread (a long
// sample's edit runs beside the window); the perform then only puts it in place.
#pragma once

#include "edits/Command.h"
#include "model/Song.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace commands
{

class SampleEditCommand : public Command
{
public:
    /** What is saved for undo. */
    enum SnapshotMode : std::int32_t
    {
        loopOnly = 0,           // loop and root note (Snap Loop)
        rangeValues = 1,        // the values of the snapshot range, for edits that keep the length
        wholeSample = 2         // every value and the channel count, for edits that change the length
    };

    using Operation = std::function<bool (core::Sample&)>;

    SampleEditCommand (core::Song& song, std::int32_t instrumentIndex, std::int32_t sampleIndex,
                       Operation operation, std::string name, std::int32_t snapshotMode,
                       std::int32_t snapshotStart, std::int32_t snapshotEnd);

    void perform() override;
    void undo() override;
    std::uint64_t getSizeInBytes() const override { return 4 * (std::uint64_t) savedValues.size(); }
    EditLocus getLocus() const override { return { instrumentIndex, -1, -1, -1 }; }
    std::string getName() const override { return name; }

    /** The operation's result at the first perform: whether the edit changed the sample. */
    bool hasSucceeded() const noexcept { return succeeded; }

    /** A sample of the instrument that held the edited sample's audio when the edit began, with
        its own loop before the edit and after it. */
    struct Copy
    {
        std::int32_t index = 0;
        std::uint8_t loopType = 0, loopTypeAfter = 0;
        std::uint32_t loopStart = 0, loopStartAfter = 0;
        std::uint32_t loopEnd = 0, loopEndAfter = 0;
        std::uint8_t fileBitDepth = 0;
        bool fileFloat = false;
    };

    /** What the first perform makes of the edited sample and its copies: the values it saves for
        undo, the edited sample, and the copies with their loops after the edit. */
    struct Outcome
    {
        bool succeeded = false;
        core::SampleFrames savedValues;
        core::Sample edited;
        std::vector<Copy> copies;
    };

    /** Works out the first perform of an edit of `samples[sampleIndex]` (an instrument's samples as
        they stand) without changing them: the edit runs on a copy, which shares the audio until it
        changes it. Any thread, on samples nothing changes meanwhile. */
    static Outcome workOut (const std::vector<core::Sample>& samples, std::int32_t sampleIndex, const Operation& operation,
                            std::int32_t snapshotMode, std::int32_t snapshotStart, std::int32_t snapshotEnd);

    /** The first perform puts `outcome` in place instead of working it out: it must have been
        worked out (workOut) from the instrument's samples as they stand at that perform. */
    void takeOutcome (Outcome outcome) { prepared = std::move (outcome); }

private:
    core::Sample* findSample() const noexcept;
    core::Sample* findSample (std::int32_t index) const noexcept;
    void shareWithCopies (const core::Sample& edited, bool undone);

    /** What the edit changes of a sample, as it stood after the edit: redo puts it back when
        nothing changed the sample since the undo. */
    struct Edited
    {
        core::SampleFrames frames;
        std::uint8_t loopType = 0;
        std::uint32_t loopStart = 0, loopEnd = 0;
        std::shared_ptr<const std::vector<float>> undoneTo;     // the audio the undo left
        std::int32_t channelsUndone = 0;
    };

    core::Song& song;
    std::int32_t instrumentIndex;
    std::int32_t sampleIndex;
    Operation operation;
    std::string name;
    std::int32_t snapshotMode;
    std::int32_t snapshotStart, snapshotEnd;
    std::int32_t savedChannels = 1;
    core::SampleFrames savedValues;
    std::uint8_t savedLoopType = 0;
    std::uint32_t savedLoopStart = 0;
    std::uint32_t savedLoopEnd = 0;
    std::uint8_t savedRootNote = 60;
    std::uint8_t savedFileBitDepth = 0;
    bool savedFileFloat = false;
    std::vector<Copy> copies;
    std::optional<Outcome> prepared;
    std::optional<Edited> redoKept;
    bool firstPerform = true;
    bool succeeded = false;
};

} // namespace commands
