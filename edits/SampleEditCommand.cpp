#include "edits/SampleEditCommand.h"

#include <algorithm>

namespace commands
{

namespace
{
/** The stored values of the frames [start, end) of a sample of `channels` holding `size` values;
    empty when the range is. */
std::pair<std::size_t, std::size_t> valueRange (std::int32_t start, std::int32_t end, std::int32_t channels, std::size_t size) noexcept
{
    if (start < 0 || start >= end)
        return { 0, 0 };

    const auto c = (std::size_t) channels;
    const auto from = std::min (size, (std::size_t) start * c);
    const auto to = std::max (from, std::min (size, (std::size_t) end * c));
    return { from, to };
}

/** Edited audio holds values no file's depth describes; only the loop edit leaves them be. */
void forgetFileDepth (core::Sample& sample, std::int32_t snapshotMode) noexcept
{
    if (snapshotMode != SampleEditCommand::loopOnly)
    {
        sample.fileBitDepth = 0;
        sample.fileFloat = false;
    }
}

/** The samples of the instrument that hold the edited sample's audio: one buffer, read as the same
    frames, which a musician hears as one sample across the keys (each copy keeps its own tuning,
    loop and settings). */
std::vector<SampleEditCommand::Copy> copiesOf (const std::vector<core::Sample>& samples, std::int32_t sampleIndex,
                                                std::int32_t snapshotMode)
{
    std::vector<SampleEditCommand::Copy> copies;
    const auto& edited = samples[(std::size_t) sampleIndex];
    const auto audio = edited.frames.shared();
    if (snapshotMode == SampleEditCommand::loopOnly || audio == nullptr || audio->empty())
        return copies;

    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const auto& other = samples[i];
        if ((std::int32_t) i == sampleIndex || other.frames.shared() != audio || other.channels != edited.channels
            || other.sampleRate != edited.sampleRate)
            continue;

        SampleEditCommand::Copy copy;
        copy.index = (std::int32_t) i;
        copy.loopType = copy.loopTypeAfter = other.loopType;
        copy.loopStart = copy.loopStartAfter = other.loopStart;
        copy.loopEnd = copy.loopEndAfter = other.loopEnd;
        copy.fileBitDepth = other.fileBitDepth;
        copy.fileFloat = other.fileFloat;
        copies.push_back (copy);
    }
    return copies;
}

/** A copy whose loop was the edited sample's takes its new loop; a loop of its own moves as the
    edit moves loops, found by the edit run once on a copy of the sample as it was with that loop. */
void moveLoopsOfCopies (std::vector<SampleEditCommand::Copy>& copies, const core::Sample& before, const core::Sample& edited,
                        const SampleEditCommand::Operation& operation)
{
    std::vector<SampleEditCommand::Copy> otherLoops;
    for (auto& copy : copies)
    {
        if (copy.loopType == before.loopType && copy.loopStart == before.loopStart && copy.loopEnd == before.loopEnd)
        {
            copy.loopTypeAfter = edited.loopType;
            copy.loopStartAfter = edited.loopStart;
            copy.loopEndAfter = edited.loopEnd;
            continue;
        }

        const auto sameLoop = std::find_if (otherLoops.begin(), otherLoops.end(), [&copy] (const auto& done)
        {
            return done.loopType == copy.loopType && done.loopStart == copy.loopStart && done.loopEnd == copy.loopEnd;
        });
        if (sameLoop == otherLoops.end())
        {
            auto trial = before;
            trial.loopType = copy.loopType;
            trial.loopStart = copy.loopStart;
            trial.loopEnd = copy.loopEnd;
            operation (trial);
            copy.loopTypeAfter = trial.loopType;
            copy.loopStartAfter = trial.loopStart;
            copy.loopEndAfter = trial.loopEnd;
            otherLoops.push_back (copy);
            continue;
        }
        copy.loopTypeAfter = sameLoop->loopTypeAfter;
        copy.loopStartAfter = sameLoop->loopStartAfter;
        copy.loopEndAfter = sameLoop->loopEndAfter;
    }
}
} // namespace

SampleEditCommand::SampleEditCommand (core::Song& s, std::int32_t instrument, std::int32_t sample,
                                      Operation op, std::string commandName, std::int32_t mode,
                                      std::int32_t start, std::int32_t end)
    : song (s), instrumentIndex (instrument), sampleIndex (sample), operation (std::move (op)),
      name (std::move (commandName)), snapshotMode (mode), snapshotStart (start), snapshotEnd (end)
{
}

core::Sample* SampleEditCommand::findSample() const noexcept
{
    return findSample (sampleIndex);
}

core::Sample* SampleEditCommand::findSample (std::int32_t index) const noexcept
{
    if (instrumentIndex < 0 || instrumentIndex >= (std::int32_t) song.instruments.size())
        return nullptr;

    auto& samples = song.instruments[(std::size_t) instrumentIndex].samples;
    if (index < 0 || index >= (std::int32_t) samples.size())
        return nullptr;

    return &samples[(std::size_t) index];
}

void SampleEditCommand::shareWithCopies (const core::Sample& edited, bool undone)
{
    for (const auto& copy : copies)
    {
        auto* other = findSample (copy.index);
        if (other == nullptr)
            continue;
        other->frames = edited.frames;
        other->channels = edited.channels;
        other->loopType = undone ? copy.loopType : copy.loopTypeAfter;
        other->loopStart = undone ? copy.loopStart : copy.loopStartAfter;
        other->loopEnd = undone ? copy.loopEnd : copy.loopEndAfter;
        other->fileBitDepth = undone ? copy.fileBitDepth : edited.fileBitDepth;
        other->fileFloat = undone ? copy.fileFloat : edited.fileFloat;
    }
}

SampleEditCommand::Outcome SampleEditCommand::workOut (const std::vector<core::Sample>& samples, std::int32_t sampleIndex,
                                                       const Operation& operation, std::int32_t snapshotMode,
                                                       std::int32_t snapshotStart, std::int32_t snapshotEnd)
{
    Outcome outcome;
    if (sampleIndex < 0 || sampleIndex >= (std::int32_t) samples.size())
        return outcome;

    const auto& before = samples[(std::size_t) sampleIndex];
    if (snapshotMode == rangeValues)
    {
        const auto& values = before.frames;
        const auto [from, to] = valueRange (snapshotStart, snapshotEnd, std::max<std::int32_t> (1, before.channels), values.size());
        // All of the audio is kept as it is, shared: a buffer that has been shared never changes.
        if (from == 0 && to == values.size() && to > 0)
            outcome.savedValues = values;
        else
            outcome.savedValues.assign (values.begin() + (std::ptrdiff_t) from, values.begin() + (std::ptrdiff_t) to);
    }
    else if (snapshotMode == wholeSample)
    {
        outcome.savedValues = before.frames;   // shares the audio: the edit copies it before it changes it
    }

    outcome.copies = copiesOf (samples, sampleIndex, snapshotMode);
    // The edit runs on a copy that shares the audio, which the edit copies before it changes it.
    outcome.edited = before;
    outcome.succeeded = operation ? operation (outcome.edited) : false;
    if (! outcome.succeeded)
        return {};

    forgetFileDepth (outcome.edited, snapshotMode);
    moveLoopsOfCopies (outcome.copies, before, outcome.edited, operation);
    return outcome;
}

void SampleEditCommand::perform()
{
    auto* sample = findSample();
    if (sample == nullptr)
        return;

    if (! firstPerform)
    {
        // Redo re-runs the edit rather than keeping its result, unless nothing but the undo has
        // touched the sample since: the edit's result, which the undo kept, is then what it makes.
        if (succeeded && operation)
        {
            if (redoKept.has_value() && sample->frames.shared() == redoKept->undoneTo && sample->channels == redoKept->channelsUndone
                && sample->loopType == savedLoopType && sample->loopStart == savedLoopStart && sample->loopEnd == savedLoopEnd)
            {
                sample->frames = redoKept->frames;
                sample->loopType = redoKept->loopType;
                sample->loopStart = redoKept->loopStart;
                sample->loopEnd = redoKept->loopEnd;
            }
            else
            {
                operation (*sample);
            }
            forgetFileDepth (*sample, snapshotMode);
            shareWithCopies (*sample, false);
        }
        redoKept.reset();
        return;
    }

    firstPerform = false;
    savedChannels = std::max<std::int32_t> (1, sample->channels);
    savedLoopType = sample->loopType;
    savedLoopStart = sample->loopStart;
    savedLoopEnd = sample->loopEnd;
    savedRootNote = sample->rootNote;
    savedFileBitDepth = sample->fileBitDepth;
    savedFileFloat = sample->fileFloat;

    auto outcome = prepared.has_value() ? std::move (*prepared)
                                        : workOut (song.instruments[(std::size_t) instrumentIndex].samples, sampleIndex, operation,
                                                   snapshotMode, snapshotStart, snapshotEnd);
    prepared.reset();
    succeeded = outcome.succeeded;
    if (! succeeded)
        return;

    savedValues = std::move (outcome.savedValues);
    copies = std::move (outcome.copies);
    // The audio is assigned, not moved: the sample keeps its own store (SampleRef).
    const auto& edited = outcome.edited;
    sample->frames = edited.frames;
    sample->channels = edited.channels;
    sample->loopType = edited.loopType;
    sample->loopStart = edited.loopStart;
    sample->loopEnd = edited.loopEnd;
    sample->fileBitDepth = edited.fileBitDepth;
    sample->fileFloat = edited.fileFloat;
    shareWithCopies (*sample, false);
}

void SampleEditCommand::undo()
{
    if (! succeeded)
        return;

    auto* sample = findSample();
    if (sample == nullptr)
        return;

    // The edit's result, for a redo; taken before the audio is put back, so that the audio it
    // holds is shared, never changed in place.
    Edited result { sample->frames, sample->loopType, sample->loopStart, sample->loopEnd, {}, 0 };
    bool audioBack = false;
    if (snapshotMode == rangeValues)
    {
        const auto [from, to] = valueRange (snapshotStart, snapshotEnd, savedChannels, sample->frames.size());
        // A sample whose length changed since (another edit was undone out of order) keeps its
        // audio: writing the saved values elsewhere would corrupt it.
        if (from == 0 && to == sample->frames.size() && to == savedValues.size())
            sample->frames = savedValues;   // all of the audio as it was, shared: nothing is copied
        else if (to > from && to - from == savedValues.size())
            std::copy (savedValues.begin(), savedValues.end(), sample->frames.edit().begin() + (std::ptrdiff_t) from);
        audioBack = to > from && to - from == savedValues.size();
    }
    else if (snapshotMode == wholeSample)
    {
        sample->frames = savedValues;
        sample->channels = savedChannels;
        audioBack = true;
    }

    sample->loopType = savedLoopType;
    sample->loopStart = savedLoopStart;
    sample->loopEnd = savedLoopEnd;
    sample->rootNote = savedRootNote;
    sample->fileBitDepth = savedFileBitDepth;
    sample->fileFloat = savedFileFloat;
    shareWithCopies (*sample, true);

    redoKept.reset();
    if (audioBack)
    {
        result.undoneTo = sample->frames.shared();
        result.channelsUndone = sample->channels;
        redoKept = std::move (result);
    }
}

} // namespace commands
