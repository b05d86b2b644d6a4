// The immutable copy of a song that the renderers read, with its shared sample data.
// Built on the message thread; owned by the SnapshotExchange (live) or by the export (offline).
#pragma once

#include "model/Song.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace engine
{

struct Voice;

/** One sample's audio and playback settings; never changed after construction, shared by every
    snapshot instrument, channel and voice that refers to it (the last holder frees it). The audio
    is the song sample's own buffer, shared rather than copied: the song copies it before it
    changes it while anything holds it. */
struct SnapshotSample
{
    core::SampleFrames frames;          // interleaved by channel
    std::int32_t channels = 1;
    double sampleRate = 44100.0;
    std::uint8_t loopType = 0;          // 0 none, 1 forward, 2 ping-pong
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;          // exclusive
    std::uint8_t rootNote = 60;
    float fineTune = 0.0f;              // semitones
    float tune = 0.0f;                  // semitones
    std::uint8_t keyTracking = 1;
    float pan = 0.5f;
    std::uint8_t panSet = 0;
    float volume = 1.0f;
    std::uint8_t moduleSample = 0;

    SnapshotSample() = default;
    explicit SnapshotSample (const core::Sample&);

    std::size_t getNumFrames() const noexcept
    {
        return frames.size() / (std::size_t) std::max (channels, 1);
    }
};

using SharedSample = std::shared_ptr<const SnapshotSample>;

/** Envelope points (tick, value) with the six settings bytes. Sustain and loop indices always lie
    within the points: a copy made from outside input is passed through sanitise() first. */
struct SnapshotEnvelope
{
    std::vector<std::pair<std::int32_t, float>> points;
    std::uint8_t enabled = 0;
    std::uint8_t sustainEnabled = 0;
    std::uint8_t loopEnabled = 0;
    std::uint8_t sustainPoint = 0;
    std::uint8_t loopStart = 0;
    std::uint8_t loopEnd = 0;
    std::uint8_t ordered = 0;   // ticks never fall from one point to the next (set by sanitise)

    SnapshotEnvelope() = default;
    explicit SnapshotEnvelope (const core::Envelope&);

    /** Clamps sustain and loop indices to the points; switches sustain or loop off when there is
        no point to refer to or the loop runs backwards. Notes whether the ticks are in order, which
        lets a voice find its segment from where it last was. */
    void sanitise() noexcept;

    /** The tick at which the loop sends the position back, or infinity when no loop runs
        (switched off, out of the points, or of no length). */
    double runningLoopEnd() const noexcept
    {
        if (loopEnabled && loopEnd < points.size() && loopStart <= loopEnd)
        {
            const double endTick = points[loopEnd].first;
            if (endTick - (double) points[loopStart].first > 0.0)
                return endTick;
        }
        return std::numeric_limits<double>::infinity();
    }

    /** Whether the envelope stands on its sustain point at this position while the key is held. */
    bool heldAtSustain (double position, bool keyHeld) const noexcept
    {
        return sustainEnabled && keyHeld && sustainPoint < points.size() && position >= points[sustainPoint].first;
    }
};

struct SnapshotPattern
{
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::vector<core::NoteColumn> cells;   // row-major: r * columns + c

    SnapshotPattern() = default;
    explicit SnapshotPattern (const core::Pattern&);

    const core::NoteColumn& cell (int row, int column) const noexcept
    {
        return cells[(std::size_t) row * (std::size_t) columns + (std::size_t) column];
    }
};

struct SnapshotTrack
{
    std::uint8_t muted = 0;     // effective mute (mute or another track's solo)
    float volume = 1.0f;
    float pan = 0.5f;
};

struct SnapshotInstrument
{
    static constexpr std::uint8_t noSample = 255;

    std::vector<SharedSample> samples;
    std::array<std::uint8_t, 120> noteMap {};
    SnapshotEnvelope volumeEnvelope;
    SnapshotEnvelope panEnvelope;
    std::uint16_t fadeout = 0;
    std::uint8_t vibratoWaveform = 0;
    std::uint8_t vibratoSweep = 0;
    std::uint8_t vibratoDepth = 0;
    std::uint8_t vibratoRate = 0;
    core::NewNoteAction newNoteAction = core::NewNoteAction::Cut;

    /** The sample a note plays, or null when the note maps to none. */
    const SharedSample* sampleForNote (int note) const noexcept
    {
        if (note < 0 || note >= (int) noteMap.size())
            return nullptr;
        const auto index = noteMap[(std::size_t) note];
        if (index == noSample || index >= samples.size() || samples[index] == nullptr)
            return nullptr;
        return &samples[index];
    }
};

struct SongSnapshot
{
    double bpm = 120.0;
    std::int32_t linesPerBeat = 4;
    std::int32_t ticksPerRow = 0;
    float moduleGain = 1.0f;
    std::uint8_t moduleStyle = 0;
    std::uint8_t effectMemory = 1;
    std::uint8_t compatProfile = 0;
    std::uint8_t amigaResampling = 0;
    std::uint8_t amigaFrequencies = 0;
    std::uint8_t amigaLimits = 0;
    std::uint8_t sharedPortaMemory = 0;
    std::uint8_t modPlugFinetunes = 0;
    std::uint8_t loopPattern = 0;
    std::uint8_t loopSequence = 0;
    std::uint8_t loopWholeSong = 0;
    std::vector<SnapshotPattern> patterns;
    std::vector<SnapshotInstrument> instruments;
    std::vector<SnapshotTrack> tracks;
    std::vector<std::int32_t> sequence;
    std::int32_t seqLoopStart = -1;
    std::int32_t seqLoopEnd = -1;
    std::vector<std::int32_t> columnTrack;
    std::vector<std::uint8_t> columnVisible;

    int trackOfColumn (int column) const noexcept;
    bool isColumnVisible (int column) const noexcept;
    float defaultPanFor (const Voice* voice) const noexcept;
    int countSequenceRows() const noexcept;

    bool isAuthentic() const noexcept { return moduleStyle == (std::uint8_t) core::ModuleStyle::Authentic; }

    /** A song imported from a module (any compatibility profile but native): its rows are
        counted in classic tracker ticks (RowTiming) and a jump beyond its sequence ends it. */
    bool isModuleSong() const noexcept { return compatProfile != (std::uint8_t) core::CompatProfile::Native; }
};

SnapshotInstrument makeSnapshotInstrument (const core::Instrument&);
SongSnapshot buildSongSnapshot (const core::Song&);

/** Copies the song's settings (tempo, styles, looping, the sequence's loop range: all but its
    patterns, instruments, tracks and sequence) into a snapshot built from it before, so that a
    snapshot built on a load's thread is the song's again after an install or a dialog set them. */
void copySongSettings (SongSnapshot&, const core::Song&);

/** The snapshot without instruments: what the sequencer's position and timing need. */
SongSnapshot buildSongStructureSnapshot (const core::Song&);

} // namespace engine
