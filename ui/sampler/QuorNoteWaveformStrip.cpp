/*
 * Keeps a mirror of the active instrument's current sample (data pointer, store id, size, name and
 * rate) and applies loop commands to that sample. The song is the source: lookups go through the
 * focus indices, and the timer, sampleChanged() and sampleEdited() copy the result into the mirror
 * through take(). The mirror holds a raw pointer into the song's frames, so it must be refreshed
 * after whatever moves or replaces them. Loop edits go out through the edit door, then listeners
 * are told, then the focus is asked to refresh or stop the instrument.
 */
#include "QuorNoteWaveformStrip.h"

#include "edits/InstrumentCommands.h"
#include "engine/SampleOperations.h"

#include <limits>

QuorNoteWaveformStrip::QuorNoteWaveformStrip (commands::EditDoor& d, core::SamplerFocus& f)
    : door (d), focus (f)
{
    setInterceptsMouseClicks (false, false);
    setPollsAtRest (true);
    startTimer (16);
}

QuorNoteWaveformStrip::~QuorNoteWaveformStrip()
{
    stopTimer();
}

// Null stands for no instrument, no samples or no frames. The pointer refers into the song, so use
// it at once and don't keep it across an edit.
const core::Sample* QuorNoteWaveformStrip::findActiveSample() const
{
    const int index = focus.getActiveInstrument();
    const auto& instruments = door.getSong().instruments;
    if (index < 0 || index >= (int) instruments.size())
        return nullptr;
    const auto& instrument = instruments[(size_t) index];
    if (instrument.samples.empty())
        return nullptr;
    const auto& sample = instrument.samples[(size_t) focus.getActiveSampleIndex()];
    if (sample.frames.empty() || sample.getNumFrames() < 1)
        return nullptr;
    return &sample;
}

QuorNoteWaveformStrip::Mirror QuorNoteWaveformStrip::readActiveSample() const
{
    const auto* sample = findActiveSample();
    if (sample == nullptr)
        return {};
    // The count is clamped before narrowing to 32 bits, and a channel count below 1 is reported as
    // 1.
    const auto frames = std::min<std::size_t> (sample->getNumFrames(), (std::size_t) std::numeric_limits<std::int32_t>::max());
    return { sample->frames.data(), sample->frames.getStoreId(), (std::int32_t) frames,
             std::max<std::int32_t> (1, sample->channels), sample->name, sample->sampleRate };
}

// The comparison has to run before the fields are overwritten. Filling an empty mirror does not
// fire onSampleReplaced; going from a sample to none does.
void QuorNoteWaveformStrip::take (const Mirror& m)
{
    // An edit keeps the frame store, though it may move the values; anything else is another sample.
    const bool replaced = sampleData != nullptr && ! isSameSample (m);
    sampleData = m.data;
    mirroredStore = m.store;
    numFrames = m.frames;
    numChannels = m.channels;
    mirroredName = m.name;
    mirroredRate = m.rate;
    if (replaced && onSampleReplaced)
        onSampleReplaced();
}

// Leaves out the data pointer, so values that moved within the same store still count as the same
// sample.
bool QuorNoteWaveformStrip::isSameSample (const Mirror& m) const
{
    return m.store == mirroredStore && m.frames == numFrames && m.channels == numChannels && m.name == mirroredName
        && m.rate == mirroredRate;
}

bool QuorNoteWaveformStrip::isMirrored (const Mirror& m) const
{
    return m.data == sampleData && isSameSample (m);
}

void QuorNoteWaveformStrip::sampleChanged()
{
    const auto m = readActiveSample();
    if (! isMirrored (m))
        take (m);
}

// Takes the sample without comparing first, unlike sampleChanged().
void QuorNoteWaveformStrip::sampleEdited()
{
    take (readActiveSample());
}

void QuorNoteWaveformStrip::timerCallback()
{
    const auto m = readActiveSample();
    // With a sample present, any difference triggers a take; with none, only a mirror that still
    // holds data is emptied, so an idle strip does not wake the tick.
    if (m.data != nullptr ? ! isMirrored (m) : sampleData != nullptr)
    {
        take (m.data != nullptr ? m : Mirror {});
        wakeTick();
    }
}

// Reads the song, not the mirrored count, so it can be ahead of the mirror until the next refresh.
std::int32_t QuorNoteWaveformStrip::getNumFrames() const
{
    return readActiveSample().frames;
}

std::int64_t QuorNoteWaveformStrip::findNearestZeroCrossing (std::int64_t frame) const
{
    const auto* sample = findActiveSample();
    if (sample == nullptr || sample->getNumFrames() <= 1)
        return frame;

    // Beyond the int range no frame of a sample lies within reach of the search.
    if (frame < std::numeric_limits<int>::min() || frame > std::numeric_limits<int>::max())
        return frame;
    return core::findNearestZeroCrossing (*sample, (int) frame);
}

void QuorNoteWaveformStrip::performAction (int code, std::int64_t)
{
    const auto* sample = findActiveSample();
    if (sample == nullptr)
        return;
    const auto frames = (std::uint32_t) readActiveSample().frames;

    // Copied before the edit, to detect commands that would change nothing and to keep the values
    // a command leaves alone.
    const std::uint8_t type = sample->loopType;
    const std::uint32_t start = sample->loopStart, end = sample->loopEnd;
    std::uint8_t newType = type;
    std::uint32_t newStart = start, newEnd = end;

    switch (code)
    {
        case 10:
        case 11:
        case 12:
            // Codes 10, 11 and 12 map to loop types 0, 1 and 2.
            newType = (std::uint8_t) (code - 10);
            if (type == newType)
                return;
            // A loop switched on where there is no region to loop would still end with the
            // sample: it gets the whole sample, as Fit Loop to Whole Sample gives it.
            if (newType != 0 && start >= end)
            {
                // With 1000 frames and a loop of 0 to 0, code 11 gives type 1 from 0 to 1000; the
                // end is one past the last frame.
                newStart = 0;
                newEnd = frames;
            }
            break;
        case 22:
            if (type == 0 && start == 0 && end == 0)
                return;
            newType = 0;
            newStart = newEnd = 0;
            break;
        case 23:
            if (start == 0 && end == frames)
                return;
            newStart = 0;
            newEnd = frames;
            // A loop type already switched on is kept.
            if (type == 0)
                newType = 1;
            break;
        default:
            return;
    }

    const int instrument = focus.getActiveInstrument();
    door.performBuilt ([&] (core::Song& song) { return std::make_unique<commands::SetSampleLoopCommand> (song, instrument, focus.getActiveSampleIndex(),
                                                                       newType, newStart, newEnd); });

    if (onLoopChanged)
        onLoopChanged();

    // Only clearing the loop asks for a stop; code 10 also sets type 0 but asks for a refresh.
    if (code == 22)
        focus.requestStopInstrument (instrument);
    else
        focus.requestLoopRefresh (instrument);
}
