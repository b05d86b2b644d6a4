// An undoable destructive edit of one sample: saves what the edit will change at its first
// perform (only the loop, the edited range, or the whole sample) and re-runs the edit on redo.
// An edit of the audio changes the copies of the sample in its instrument with it (the tuned
// copies an imported module's keyboard makes of one sample), in the same step.
#pragma once

#include "edits/Command.h"
#include "model/Song.h"

#include <functional>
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

private:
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

    core::Sample* findSample() const noexcept;
    core::Sample* findSample (std::int32_t index) const noexcept;
    void findCopies (const core::Sample& edited);
    void editCopies (const core::Sample& edited, const core::Sample& before);
    void shareWithCopies (const core::Sample& edited, bool undone);
    std::pair<std::size_t, std::size_t> savedValueRange (const core::Sample&) const noexcept;
    void forgetFileDepth (core::Sample&) const noexcept;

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
    bool firstPerform = true;
    bool succeeded = false;
};

} // namespace commands
