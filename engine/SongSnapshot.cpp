/*
 * Flattens an editable song into the plain arrays that the renderers read. The settings, sequence,
 * patterns, tracks and column tables are built first; the full snapshot then adds the instruments,
 * so a caller that needs just position and timing can stop before them. Envelope indices, note
 * maps and pattern sizes are settled while building, which keeps the reading side simple. The
 * lookups at the end answer an index outside the tables with a neutral value instead of failing.
 */
#include "engine/SongSnapshot.h"

#include "engine/Voice.h"

#include <algorithm>

namespace engine
{

//==============================================================================
SnapshotSample::SnapshotSample (const core::Sample& s)
    : frames (s.frames),
      channels (s.channels),
      sampleRate (s.sampleRate),
      loopType (s.loopType),
      loopStart (s.loopStart),
      loopEnd (s.loopEnd),
      rootNote (s.rootNote),
      fineTune (s.fineTuning),
      tune (s.tuneSemitones),
      keyTracking (s.keyTracking ? 1 : 0),
      pan (s.defaultPan),
      panSet (s.defaultPanSet ? 1 : 0),
      volume (s.defaultVolume),
      moduleSample (s.moduleSample ? 1 : 0)
{
}

//==============================================================================
SnapshotEnvelope::SnapshotEnvelope (const core::Envelope& e)
    : enabled (e.enabled ? 1 : 0),
      sustainEnabled (e.sustainEnabled ? 1 : 0),
      loopEnabled (e.loopEnabled ? 1 : 0),
      sustainPoint (e.sustainPoint),
      loopStart (e.loopStart),
      loopEnd (e.loopEnd)
{
    // A song edited in memory is not bound by the readers' cap; the audio thread is, because the
    // voices copy these points when a note starts.
    const auto count = std::min<std::size_t> (e.points.size(), (std::size_t) core::maxEnvelopePoints);
    points.reserve (count);
    for (std::size_t i = 0; i < count; ++i)
        points.emplace_back (e.points[i].tick, e.points[i].value);

    // Must follow the copy above: the indices are clamped against the number of points actually
    // kept, not the number the song has.
    sanitise();
}

void SnapshotEnvelope::sanitise() noexcept
{
    // Equal ticks still count as ordered, because the comparison is strict. An empty list counts
    // as ordered too.
    ordered = std::is_sorted (points.begin(), points.end(),
                              [] (const auto& a, const auto& b) { return a.first < b.first; }) ? 1 : 0;
    if (points.empty())
    {
        // With no points there is no last index to clamp to: size() - 1 would wrap around and let
        // indices up to 255 through.
        sustainEnabled = loopEnabled = 0;
        sustainPoint = loopStart = loopEnd = 0;
        return;
    }

    // Indices come from files: keep every one of them pointing at a real point.
    const auto last = (std::uint8_t) std::min<std::size_t> (points.size() - 1, 255);
    // With four points the last index is 3, so a stored index of 9 becomes 3 and one of 2 stays.
    sustainPoint = std::min (sustainPoint, last);
    loopStart = std::min (loopStart, last);
    loopEnd = std::min (loopEnd, last);

    // Compared after clamping: a loop from 9 to 6 over four points becomes 3 to 3 and stays
    // enabled, but runningLoopEnd treats its zero length as no loop.
    if (loopStart > loopEnd)
        loopEnabled = 0;
}

//==============================================================================
SnapshotPattern::SnapshotPattern (const core::Pattern& p)
{
    const int stored = p.getNumRows();
    // A play length of at least 1 wins over the stored row count in either direction: 16 over 64
    // stored rows gives 16, while 0 gives 64.
    rows = p.playLength >= 1 ? p.playLength : stored;
    columns = p.getNumColumns();
    // Each factor is widened before multiplying, so the product is not computed in int. cell()
    // does no range check and relies on this full rows by columns size.
    cells.assign ((std::size_t) rows * (std::size_t) columns, core::NoteColumn {});

    // Only stored rows are read; rows beyond them (a play length longer than the pattern) stay
    // empty, and a row narrower than the first one leaves its missing cells empty.
    const int copyRows = std::min (rows, stored);
    for (int r = 0; r < copyRows; ++r)
    {
        const auto& row = p.rows[(std::size_t) r];
        // A row wider than the pattern is cut here; its extra cells would otherwise spill into the
        // next row.
        const int width = std::min (columns, (int) row.size());
        std::copy (row.begin(), row.begin() + width, cells.begin() + (std::ptrdiff_t) r * columns);
    }
}

//==============================================================================
SnapshotInstrument makeSnapshotInstrument (const core::Instrument& instrument)
{
    SnapshotInstrument result;

    // The audio itself is shared, not copied: a publication costs what the settings cost.
    result.samples.reserve (instrument.samples.size());
    // The order is kept, since a region's sampleIndex is used directly as an index into this list.
    // Each call makes new sample objects, even for an unchanged instrument.
    for (const auto& s : instrument.samples)
        result.samples.push_back (std::make_shared<const SnapshotSample> (s));

    // The map starts zeroed, and zero would send uncovered notes to the first sample.
    result.noteMap.fill (SnapshotInstrument::noSample);

    for (int note = 0; note < (int) result.noteMap.size(); ++note)
    {
        for (const auto& region : instrument.regions)
        {
            if (region.lowNote <= note && note <= region.highNote)
            {
                // The first covering region decides; an index that names no sample (negative,
                // beyond the instrument's samples or beyond what a map entry holds) maps nothing.
                const auto index = region.sampleIndex;
                const bool valid = index >= 0 && index < 127 && index < (int) instrument.samples.size();
                result.noteMap[(std::size_t) note] = valid ? (std::uint8_t) index : SnapshotInstrument::noSample;
                // Stops even when the index was invalid, so a later region cannot take the note
                // over. With regions 0-59 on sample 0 and 48-119 on sample 1, note 50 plays sample
                // 0 and note 60 sample 1.
                break;
            }
        }
    }

    result.volumeEnvelope = SnapshotEnvelope (instrument.volumeEnvelope);
    result.panEnvelope = SnapshotEnvelope (instrument.panEnvelope);
    result.fadeout = instrument.fadeout;
    result.vibratoWaveform = instrument.autoVibrato.type;
    result.vibratoSweep = instrument.autoVibrato.sweep;
    result.vibratoDepth = instrument.autoVibrato.depth;
    result.vibratoRate = instrument.autoVibrato.rate;
    result.newNoteAction = instrument.newNoteAction;
    return result;
}

SongSnapshot buildSongSnapshot (const core::Song& song)
{
    auto snap = buildSongStructureSnapshot (song);
    snap.instruments.reserve (song.instruments.size());
    // Song order is kept because a voice's instrument number indexes this list, as in
    // defaultPanFor.
    for (const auto& i : song.instruments)
        snap.instruments.push_back (makeSnapshotInstrument (i));
    return snap;
}

void copySongSettings (SongSnapshot& snap, const core::Song& song)
{
    snap.bpm = song.bpm;
    snap.linesPerBeat = song.lpb;
    snap.ticksPerRow = song.ticksPerRow;
    snap.moduleGain = song.moduleGain;
    snap.moduleStyle = (std::uint8_t) song.moduleStyle;
    snap.effectMemory = song.effectMemory ? 1 : 0;
    snap.compatProfile = (std::uint8_t) song.compatProfile;
    snap.amigaResampling = (std::uint8_t) song.amigaResampling;
    snap.amigaFrequencies = song.amigaFrequencies ? 1 : 0;
    snap.amigaLimits = song.amigaLimits ? 1 : 0;
    snap.sharedPortaMemory = song.sharedPortaMemory ? 1 : 0;
    snap.modPlugFinetunes = song.modPlugFinetunes ? 1 : 0;
    snap.loopPattern = song.loopPattern ? 1 : 0;
    snap.loopSequence = song.loopSequence ? 1 : 0;
    snap.loopWholeSong = song.loopWholeSong ? 1 : 0;
    snap.seqLoopStart = song.seqLoopStart;
    snap.seqLoopEnd = song.seqLoopEnd;
}

SongSnapshot buildSongStructureSnapshot (const core::Song& song)
{
    SongSnapshot snap;
    copySongSettings (snap, song);
    snap.sequence = song.sequence;

    snap.patterns.reserve (song.patterns.size());
    for (const auto& p : song.patterns)
        snap.patterns.emplace_back (p);

    // A solo on a later track mutes earlier ones, so all tracks are looked at before any mute is
    // decided.
    bool anySolo = false;
    for (const auto& t : song.tracks)
        anySolo = anySolo || t.soloed;

    snap.tracks.reserve (song.tracks.size());
    for (const auto& t : song.tracks)
    {
        SnapshotTrack st;
        // A track that is both muted and soloed stays muted.
        st.muted = (t.muted || (anySolo && ! t.soloed)) ? 1 : 0;
        // Maps 127 to full volume 1.0; 64 gives about 0.504.
        st.volume = (float) t.defaultVolume / 127.0f;
        st.pan = std::clamp (t.pan, 0.0f, 1.0f);
        snap.tracks.push_back (st);
    }

    // Lays the note columns of all tracks side by side. A track with two columns, one of them
    // visible, followed by a track with one gives columnTrack 0, 0, 1 and columnVisible 1, 0, 1.
    for (int t = 0; t < (int) song.tracks.size(); ++t)
    {
        // At least one column per track, which also keeps the upper bound of the clamp below from
        // falling under its lower bound of 1.
        const int n = std::max (1, (int) song.tracks[(std::size_t) t].noteColumns);
        const int v = std::clamp ((int) song.tracks[(std::size_t) t].visibleColumns, 1, n);
        for (int c = 0; c < n; ++c)
        {
            snap.columnTrack.push_back (t);
            snap.columnVisible.push_back (c < v ? 1 : 0);
        }
    }

    return snap;
}

//==============================================================================
int SongSnapshot::trackOfColumn (int column) const noexcept
{
    // Outside the table a column stands for the track of the same number, as if each track had one
    // column. A negative column comes back negative, so the result is not always a valid track
    // index.
    if (column < 0 || column >= (int) columnTrack.size())
        return column;
    return columnTrack[(std::size_t) column];
}

bool SongSnapshot::isColumnVisible (int column) const noexcept
{
    if (column < 0 || column >= (int) columnVisible.size())
        return true;
    return columnVisible[(std::size_t) column] != 0;
}

float SongSnapshot::defaultPanFor (const Voice* voice) const noexcept
{
    // The instrument number is checked before it indexes the list. Centre, 0.5, is the answer
    // whenever no sample with a pan of its own can be found.
    if (voice == nullptr || voice->instrument < 0 || voice->instrument >= (int) instruments.size() || voice->note >= 120)
        return 0.5f;

    const auto* sample = instruments[(std::size_t) voice->instrument].sampleForNote (voice->note);
    if (sample == nullptr || ! (*sample)->panSet)
        return 0.5f;

    return (*sample)->pan;
}

// Adds a pattern's rows each time the sequence names it: the sequence 0, 1, 0 with patterns of 64
// and 32 rows gives 160. Entries that name no pattern add nothing, and jumps, breaks and loops are
// not followed.
int SongSnapshot::countSequenceRows() const noexcept
{
    int total = 0;
    for (auto entry : sequence)
        if (entry >= 0 && entry < (int) patterns.size())
            total += patterns[(std::size_t) entry].rows;
    return total;
}

} // namespace engine
