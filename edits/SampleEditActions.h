// The sampler's destructive edits on the active sample (Normalize … Delete, Cut, Copy, Paste)
// as undoable actions, with the sample selection and clipboard they use. The processor owns
// the selection and clipboard and calls these with a context built from its members. Each action
// is planned on the message thread from its context, then made: at once, or worked out beside the
// window first (its work grows with the sample's length) and put in place after.
#pragma once

#include "edits/EditDoor.h"
#include "edits/SampleEditCommand.h"

#include <functional>
#include <optional>

namespace commands
{

/** A frame range of the active sample; valid when 0 <= start < end. */
struct SampleSelection
{
    std::int32_t start = -1;
    std::int32_t end = -1;

    /** The stored form of a requested selection: anything unusable becomes (-1, -1). */
    static SampleSelection make (std::int32_t start, std::int32_t end) noexcept
    {
        return (start < 0 || start >= end) ? SampleSelection {} : SampleSelection { start, end };
    }

    bool isValid() const noexcept { return start >= 0 && start < end; }
};

/** Interleaved frames taken by Cut or Copy, with the channel count they were taken with. The
    values are shared, never copied, by a Paste that keeps them for its redo. */
struct SampleClipboard
{
    core::SampleFrames values;
    std::int32_t channels = 1;

    bool isEmpty() const noexcept { return values.empty(); }
};

/** What an action needs of its owner. Edits are performed through the door, which hands the
    changed song to the audio thread; `onEdited` runs after an edit that changed the sample (the
    processor tells the editor there). */
struct SampleEditContext
{
    EditDoor& door;
    std::int32_t activeInstrument;
    std::int32_t selectedSample;
    SampleSelection selection;
    core::SampleFrames& clipboardValues;
    std::int32_t& clipboardChannels;
    std::function<void()> onEdited;
};

/** The selected sample clamped to the instrument's samples; 0 when there is nothing to clamp to. */
std::int32_t getActiveSampleIndex (const core::Song& song, std::int32_t activeInstrument, std::int32_t selectedSample) noexcept;

/** The active sample, or null when the instrument does not exist or has no samples. */
const core::Sample* getActiveSample (const core::Song& song, std::int32_t activeInstrument, std::int32_t selectedSample) noexcept;

/** A range edit (sample, start, end) -> changed, as the functions of SampleOperations.h. */
using SampleRangeOperation = std::function<bool (core::Sample&, int, int)>;

/** The sampler's actions. */
enum class SampleAction
{
    normalize, reverse, fadeIn, fadeOut, recenter, invert, silence, snapLoop,
    silenceRange, crop, deleteRange, cut, copy, paste
};

/** What an action does to the context's sample, decided when it is asked for: the command it
    performs (none for Copy), with what that command saves, and the range it first copies to the
    clipboard (Cut and Copy). */
struct SampleEditPlan
{
    std::int32_t instrument = -1, sample = 0;
    SampleEditCommand::Operation operation;
    std::string name;
    std::int32_t snapshotMode = SampleEditCommand::loopOnly;
    std::pair<int, int> snapshotRange { -1, -1 };
    std::optional<std::pair<int, int>> copied;
    std::size_t pastedValues = 0;

    /** How many of the audio's values making it reads or writes, about: what decides whether it
        is worked out beside the window. */
    std::size_t valuesTouched (const core::Song& song) const noexcept;
};

/** The plan of an action on the context's sample; none when the action can do nothing (no sample,
    no valid selection where it needs one, an empty clipboard, a selection past the sample's end
    for Cut and Copy), which then changes nothing and makes no command. */
std::optional<SampleEditPlan> planSampleAction (SampleAction action, const SampleEditContext& context);

/** The plan of a range operation on the selection (or the whole sample) of the active sample. */
std::optional<SampleEditPlan> planSampleEdit (const SampleEditContext& context, SampleRangeOperation operation,
                                              std::string name, std::int32_t snapshotMode);

/** Makes a plan at once: copies to the clipboard, performs its command through the door; true
    when the sample changed (for Copy: when the clipboard was filled). */
bool makeSampleEdit (const SampleEditContext& context, SampleEditPlan plan);

/** What a plan's work made, worked out on copies of its instrument's samples as they stood when
    it began: its command's first perform and what it copies to the clipboard. */
struct SampleEditWork
{
    std::vector<core::Sample> samplesBefore;
    SampleEditCommand::Outcome outcome;
    std::vector<float> clipValues;
    std::int32_t clipChannels = 1;
    bool copied = false;
    /** The work gave up part way, asked to stop: what it made is no edit and never lands. */
    bool stopped = false;
};

/** The instrument's samples as they stand, for workOutSampleEdit to work on (their audio shared). */
SampleEditWork beginSampleEdit (const core::Song& song, const SampleEditPlan& plan);

/** How working out an edit ended. */
enum class SampleEditWorkOut { made, stopped };

/** Works out what the plan makes of the samples `work` began with. Any thread. `stopped`, when
    given, is asked now and then while the audio is copied and changed (core::SampleEditsStop);
    once it says so the work gives up part way and says it stopped. Throws std::bad_alloc when
    memory runs out. */
SampleEditWorkOut workOutSampleEdit (const SampleEditPlan& plan, SampleEditWork& work, std::function<bool()> stopped = {});

/** How putting worked-out work in place went. */
enum class SampleEditLanding { changed, unchanged, sampleChanged, stopped };

/** Puts the work in place as makeSampleEdit would have made the plan now, when the instrument's
    samples are still as the work began with them (their audio, channels, rates and loops);
    otherwise changes nothing and says the sample changed meanwhile. Work that stopped part way
    changes nothing either, and says so. */
SampleEditLanding landSampleEdit (const SampleEditContext& context, SampleEditPlan plan, SampleEditWork work);

/** Runs the operation on the selection (or the whole sample) of the active sample as an edit
    through the door; true when it changed the sample. */
bool applySampleEdit (const SampleEditContext& context, SampleRangeOperation operation,
                      std::string name, std::int32_t snapshotMode);

/** Plans and makes the action at once (makeSampleEdit). */
bool runSampleAction (SampleAction action, const SampleEditContext& context);

bool normalizeSample (const SampleEditContext& context);
bool reverseSample (const SampleEditContext& context);
bool fadeInSample (const SampleEditContext& context);
bool fadeOutSample (const SampleEditContext& context);
bool recenterSample (const SampleEditContext& context);
bool invertSample (const SampleEditContext& context);
bool silenceSample (const SampleEditContext& context);
bool snapSampleLoop (const SampleEditContext& context);
bool silenceSampleSelection (const SampleEditContext& context);
bool cropSampleToSelection (const SampleEditContext& context);
bool deleteSampleSelection (const SampleEditContext& context);
bool cutSampleSelection (const SampleEditContext& context);
bool pasteIntoSample (const SampleEditContext& context);

/** Not undoable: fills the clipboard and changes nothing else. */
bool copySampleSelection (const SampleEditContext& context);

} // namespace commands
