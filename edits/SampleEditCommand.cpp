#include "edits/SampleEditCommand.h"

#include <algorithm>

namespace commands
{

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

void SampleEditCommand::findCopies (const core::Sample& edited)
{
    // One buffer, read as the same frames: the copies of one sample, which a musician hears as
    // one sample across the keys (each copy keeps its own tuning, loop and settings).
    const auto audio = edited.frames.shared();
    if (snapshotMode == loopOnly || audio == nullptr || audio->empty())
        return;

    const auto& samples = song.instruments[(std::size_t) instrumentIndex].samples;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const auto& other = samples[i];
        if ((std::int32_t) i == sampleIndex || other.frames.shared() != audio || other.channels != edited.channels
            || other.sampleRate != edited.sampleRate)
            continue;

        Copy copy;
        copy.index = (std::int32_t) i;
        copy.loopType = copy.loopTypeAfter = other.loopType;
        copy.loopStart = copy.loopStartAfter = other.loopStart;
        copy.loopEnd = copy.loopEndAfter = other.loopEnd;
        copy.fileBitDepth = other.fileBitDepth;
        copy.fileFloat = other.fileFloat;
        copies.push_back (copy);
    }
}

void SampleEditCommand::editCopies (const core::Sample& edited, const core::Sample& before)
{
    // A copy whose loop was the edited sample's takes its new loop; a loop of its own moves as the
    // edit moves loops, found by the edit run once on a copy with that loop.
    std::vector<Copy> otherLoops;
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
    shareWithCopies (edited, false);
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

std::pair<std::size_t, std::size_t> SampleEditCommand::savedValueRange (const core::Sample& sample) const noexcept
{
    if (snapshotStart < 0 || snapshotStart >= snapshotEnd)
        return { 0, 0 };

    const auto c = (std::size_t) savedChannels;
    const auto v = sample.frames.size();
    const auto from = std::min (v, (std::size_t) snapshotStart * c);
    const auto to = std::max (from, std::min (v, (std::size_t) snapshotEnd * c));
    return { from, to };
}

void SampleEditCommand::perform()
{
    auto* sample = findSample();
    if (sample == nullptr)
        return;

    if (! firstPerform)
    {
        // Redo re-runs the edit rather than keeping its result.
        if (succeeded && operation)
        {
            operation (*sample);
            forgetFileDepth (*sample);
            shareWithCopies (*sample, false);
        }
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

    if (snapshotMode == rangeValues)
    {
        const auto [from, to] = savedValueRange (*sample);
        savedValues.assign (sample->frames.begin() + (std::ptrdiff_t) from, sample->frames.begin() + (std::ptrdiff_t) to);
    }
    else if (snapshotMode == wholeSample)
    {
        savedValues = sample->frames;   // shares the audio: the edit copies it before it changes it
    }

    findCopies (*sample);
    // The sample as it was, for the loops of copies that differ from its own: it shares the
    // audio, which the edit copies before it changes it.
    const auto before = copies.empty() ? core::Sample() : *sample;

    succeeded = operation ? operation (*sample) : false;

    if (succeeded)
    {
        forgetFileDepth (*sample);
        editCopies (*sample, before);
    }
    else
    {
        savedValues = core::SampleFrames();
        copies.clear();
    }
}

void SampleEditCommand::forgetFileDepth (core::Sample& sample) const noexcept
{
    // Edited audio holds values no file's depth describes; only the loop edit leaves them be.
    if (snapshotMode != loopOnly)
    {
        sample.fileBitDepth = 0;
        sample.fileFloat = false;
    }
}

void SampleEditCommand::undo()
{
    if (! succeeded)
        return;

    auto* sample = findSample();
    if (sample == nullptr)
        return;

    if (snapshotMode == rangeValues)
    {
        const auto [from, to] = savedValueRange (*sample);
        // A sample whose length changed since (another edit was undone out of order) keeps its
        // audio: writing the saved values elsewhere would corrupt it.
        if (to > from && to - from == savedValues.size())
            std::copy (savedValues.begin(), savedValues.end(), sample->frames.edit().begin() + (std::ptrdiff_t) from);
    }
    else if (snapshotMode == wholeSample)
    {
        sample->frames = savedValues;
        sample->channels = savedChannels;
    }

    sample->loopType = savedLoopType;
    sample->loopStart = savedLoopStart;
    sample->loopEnd = savedLoopEnd;
    sample->rootNote = savedRootNote;
    sample->fileBitDepth = savedFileBitDepth;
    sample->fileFloat = savedFileFloat;
    shareWithCopies (*sample, true);
}

} // namespace commands
