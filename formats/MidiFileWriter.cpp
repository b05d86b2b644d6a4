#include "formats/MidiFileWriter.h"

#include "formats/FileProblems.h"
#include "formats/NameText.h"

#include <algorithm>
#include <cmath>

namespace formats
{

namespace
{
int clampVelocity (int velocity) noexcept
{
    return std::clamp (velocity, 1, 127);
}

int velocityFor (const core::NoteColumn& cell, const MidiExportOptions& options) noexcept
{
    if (options.fixedVelocity >= 0)
        return clampVelocity (options.fixedVelocity);
    if (cell.volume != core::NoteColumn::noVolume)
        return clampVelocity (cell.volume);
    return clampVelocity (options.defaultVelocity);
}

/** 0-based MIDI channel of an instrument number: 0 and 1 share the first channel. */
int channelFor (std::uint8_t instrument) noexcept
{
    if (instrument == 0)
        return 0;
    return std::min ((int) instrument, 16) - 1;
}

struct HeldNote
{
    int note = -1;
    int channel = 0;
};
} // namespace

juce::MidiFile buildPatternMidiFile (const core::Pattern& pattern, double bpm, int lpb, const MidiExportOptions& options)
{
    const int ticksPerQuarter = std::max (1, (int) options.ticksPerQuarter);
    const double ticksPerRow = (double) ticksPerQuarter / (double) std::max (1, lpb);
    const int length = std::min (pattern.getPlayLength(), pattern.getNumRows());
    const int width = pattern.getNumColumns();
    const double endTime = pattern.getPlayLength() * ticksPerRow;

    juce::MidiMessageSequence sequence;

    if (options.writeTempo)
    {
        const double beatsPerMinute = bpm > 1.0 ? bpm : 120.0;
        const auto microsPerQuarter = (int) std::lround (6.0e7 / beatsPerMinute);
        sequence.addEvent (juce::MidiMessage::tempoMetaEvent (microsPerQuarter), 0.0);
    }

    if (options.writeTrackName && ! pattern.name.empty())
        sequence.addEvent (juce::MidiMessage::textMetaEvent (3, nameText (pattern.name)), 0.0);

    std::vector<HeldNote> held ((size_t) width);

    const auto release = [&sequence] (HeldNote& h, double time)
    {
        if (h.note < 0)
            return;
        sequence.addEvent (juce::MidiMessage::noteOff (h.channel + 1, h.note, (juce::uint8) 0), time);
        h.note = -1;
    };

    for (int r = 0; r < length; ++r)
    {
        const double time = r * ticksPerRow;
        const auto& row = pattern.rows[(size_t) r];

        for (int c = 0; c < width && c < (int) row.size(); ++c)
        {
            const auto& cell = row[(size_t) c];
            auto& h = held[(size_t) c];

            if (cell.note == core::NoteColumn::keyOff)
            {
                release (h, time);
            }
            else if (cell.note <= 127)
            {
                release (h, time);
                h.note = cell.note;
                h.channel = channelFor (cell.instrument);
                sequence.addEvent (juce::MidiMessage::noteOn (h.channel + 1, h.note, (juce::uint8) velocityFor (cell, options)), time);
            }
        }
    }

    for (auto& h : held)
        release (h, endTime);

    sequence.updateMatchedPairs();
    sequence.addEvent (juce::MidiMessage::endOfTrack(), endTime);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (sequence);
    return file;
}

bool writePatternMidiFile (const core::Pattern& pattern, double bpm, int lpb, const juce::File& target,
                           const MidiExportOptions& options)
{
    const auto midi = buildPatternMidiFile (pattern, bpm, lpb, options);

    // Put in place whole: the file a host is reading, or an earlier export, stays as it was until
    // the new one is complete. JUCE writes the header (format 1, track count, division) and the
    // track chunk with running status and rounded, never negative delta times.
    // A drag-out file goes into a folder that is there; no folder is made for it.
    if (! target.getParentDirectory().isDirectory())
        return false;

    juce::String ignored;
    return writeFileInPlace (target, ignored, [&midi] (juce::OutputStream& out, juce::String&) { return midi.writeTo (out, 1); });
}

} // namespace formats
