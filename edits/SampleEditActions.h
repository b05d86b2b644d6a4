// The sampler's destructive edits on the active sample (Normalize … Delete, Cut, Copy, Paste)
// as undoable actions, with the sample selection and clipboard they use. The processor owns
// the selection and clipboard and calls these with a context built from its members.
#pragma once

#include "edits/EditDoor.h"
#include "edits/SampleEditCommand.h"

#include <functional>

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

/** Interleaved frames taken by Cut or Copy, with the channel count they were taken with. */
struct SampleClipboard
{
    std::vector<float> values;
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
    std::vector<float>& clipboardValues;
    std::int32_t& clipboardChannels;
    std::function<void()> onEdited;
};

/** The selected sample clamped to the instrument's samples; 0 when there is nothing to clamp to. */
std::int32_t getActiveSampleIndex (const core::Song& song, std::int32_t activeInstrument, std::int32_t selectedSample) noexcept;

/** The active sample, or null when the instrument does not exist or has no samples. */
const core::Sample* getActiveSample (const core::Song& song, std::int32_t activeInstrument, std::int32_t selectedSample) noexcept;

/** A range edit (sample, start, end) -> changed, as the functions of SampleOperations.h. */
using SampleRangeOperation = std::function<bool (core::Sample&, int, int)>;

/** Runs the operation on the selection (or the whole sample) of the active sample as an edit
    through the door; true when it changed the sample. */
bool applySampleEdit (const SampleEditContext& context, SampleRangeOperation operation,
                      std::string name, std::int32_t snapshotMode);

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
