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
    if (instrumentIndex < 0 || instrumentIndex >= (std::int32_t) song.instruments.size())
        return nullptr;

    auto& samples = song.instruments[(std::size_t) instrumentIndex].samples;
    if (sampleIndex < 0 || sampleIndex >= (std::int32_t) samples.size())
        return nullptr;

    return &samples[(std::size_t) sampleIndex];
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

    succeeded = operation ? operation (*sample) : false;

    if (succeeded)
        forgetFileDepth (*sample);
    else
        savedValues = core::SampleFrames();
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
}

} // namespace commands
