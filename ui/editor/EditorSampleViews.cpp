// The editor's side of the sampler panels: pushing the song's state into the inspector, the
// waveform editors, the instrument list and bar, the sampler's quick help, and the callbacks of
// the sampler view that only refresh.
#include "ui/editor/QuorNoteEditor.h"

#include "engine/SampleAnalysis.h"
#include "ui/look/NoteNames.h"

#include <algorithm>

namespace
{
using Inspector = quornote::QuorNoteInspector;

// The pointer goes straight into the song's instrument vector, so use it at once and don't keep it
// across a change to that vector. An index outside the vector, such as -1, gives null, which the
// callers test instead of checking the range themselves.
const core::Instrument* instrumentAt (const core::Song& song, int index)
{
    return index >= 0 && index < (int) song.instruments.size() ? &song.instruments[(size_t) index] : nullptr;
}

// The switch works on the integer values of core::RootSource, so renumbering that enum changes the
// result without a build error. Values 2 and 3 both show as Detected, and 0 or an unlisted value
// shows as None.
Inspector::RootSource inspectorRootSource (core::RootSource source)
{
    switch ((int) source)
    {
        case 1: return Inspector::RootSource::FromFile;
        case 2:
        case 3: return Inspector::RootSource::Detected;
        case 4: return Inspector::RootSource::UserSet;
        default: return Inspector::RootSource::None;
    }
}

/** The bar's label of a one-key instrument: two octaves below noteName, so note 60 reads C-3. */
juce::String barNoteLabel (int note)
{
    return juce::String (quornote::noteNameTable[(size_t) (note % 12)]) + juce::String (note / 12 - 2);
}

// refreshSampleViews compares this text with "None" to decide whether loop markers are drawn, so a
// changed wording here must be changed there too.
const char* loopTypeText (std::uint8_t type)
{
    return type == 1 ? "Forward" : type == 2 ? "Ping-pong" : "None";
}
} // namespace

//============================================================================== what the views show
quornote::QuorNoteInspector::SampleInfo QuorNoteEditor::buildSampleInfo() const
{
    // The info is filled in stages, and each early return leaves the later fields at their
    // defaults: no instrument gives a blank info, an instrument without audio gives name, slot and
    // usage only, and hasSample is set only once there are frames.
    Inspector::SampleInfo info;
    const int index = audioProcessor.getActiveInstrument();
    const auto* instrument = instrumentAt (audioProcessor.getSong(), index);
    if (instrument == nullptr)
        return info;

    info.name = juce::String (instrument->name);
    info.slotNumber = index + 1;
    info.usage = countInstrumentUsage (index);
    info.usageCount = info.usage.patterns;

    if (instrument->samples.empty())
        return info;
    const auto& sample = instrument->samples[(size_t) audioProcessor.getActiveSampleIndex()];
    if (sample.frames.empty())
        return info;

    info.hasSample = true;
    info.channels = std::max<std::int32_t> (1, sample.channels);
    // The frames vector holds one value per channel, so its size is divided by the channel count:
    // 88200 values in stereo are 44100 frames, or one second at 44100 Hz. The minimum of one
    // channel set above keeps this from dividing by zero.
    info.frameCount = (std::int64_t) (sample.frames.size() / (std::size_t) info.channels);
    info.sampleRate = sample.sampleRate;
    info.durationSeconds = sample.sampleRate > 0.0 ? (double) info.frameCount / sample.sampleRate : 0.0;
    info.bitDepth = sample.fileBitDepth;
    info.floatingPoint = sample.fileFloat;
    info.isModuleSample = sample.moduleSample;
    info.rootNote = sample.rootNote;
    info.rootSource = inspectorRootSource (sample.rootSource);
    info.rootConfidence = sample.rootConfidence;

    // A tempo stored with the sample wins over one worked out from its length. A stored tempo
    // whose source is neither metadata nor file name is shown as estimated.
    if (sample.detectedBpm > 0.0f)
    {
        info.tempoBpm = sample.detectedBpm;
        info.tempoSource = sample.bpmSource == core::TempoSource::Metadata ? Inspector::TempoSource::FromFileInfo
                         : sample.bpmSource == core::TempoSource::FileName ? Inspector::TempoSource::FromFileName
                                                                           : Inspector::TempoSource::Estimated;
    }
    else
    {
        info.tempoBpm = engine::estimateTempoFromLength (info.frameCount, sample.sampleRate);
        info.tempoSource = info.tempoBpm > 0.0f ? Inspector::TempoSource::Estimated : Inspector::TempoSource::None;
    }

    info.loopTypeText = loopTypeText (sample.loopType);
    info.loopStart = (std::int32_t) sample.loopStart;
    info.loopEnd = (std::int32_t) sample.loopEnd;
    info.tune = sample.tuneSemitones;
    info.fineTuning = sample.fineTuning;
    info.keyTracking = sample.keyTracking;
    return info;
}

quornote::QuorNoteInspector::UsageInfo QuorNoteEditor::countInstrumentUsage (int instrument) const
{
    // One pass over the patterns counts notes and marks the patterns and tracks used; the sequence
    // is then walked against those marks. Notes are therefore counted once per pattern, however
    // often the pattern is placed.
    Inspector::UsageInfo usage;
    const auto& song = audioProcessor.getSong();
    if (instrument < 0 || instrument >= (int) song.instruments.size())
        return usage;

    const int totalColumns = song.getTotalNoteColumns();
    // Maps each flat note column to its track, with -1 for a column no track covers. Tracks
    // starting at columns 0, 2 and 3 with five columns in all give 0, 0, 1, 2, 2.
    std::vector<int> trackOfColumn ((size_t) std::max (0, totalColumns), -1);
    for (int t = 0; t < (int) song.tracks.size(); ++t)
    {
        const int first = song.getFirstColumnOfTrack (t);
        // A track ends where the next one starts; the last has no successor and runs to the total.
        const int next = t + 1 < (int) song.tracks.size() ? song.getFirstColumnOfTrack (t + 1) : totalColumns;
        for (int k = std::max (0, first); k < std::min (next, totalColumns); ++k)
            trackOfColumn[(size_t) k] = t;
    }

    // Cells store the instrument counted from one, so index 4 is looked for as 5.
    const auto number = (std::uint8_t) (instrument + 1);
    std::vector<bool> patternUsed (song.patterns.size(), false);
    std::vector<bool> trackUsed (song.tracks.size(), false);

    for (size_t p = 0; p < song.patterns.size(); ++p)
    {
        const auto& pattern = song.patterns[p];
        if (pattern.rows.empty())
            continue;
        // Rows beyond the play length are left out of the count, and taking the smaller value also
        // keeps the row index inside the stored rows.
        const int rows = std::min (pattern.getPlayLength(), pattern.getNumRows());
        const int columns = (int) pattern.rows.front().size();
        for (int r = 0; r < rows; ++r)
        {
            const auto& row = pattern.rows[(size_t) r];
            for (int k = 0; k < std::min (columns, (int) row.size()); ++k)
            {
                const auto& cell = row[(size_t) k];
                // Note values from 254 up are skipped even when the cell carries this instrument's
                // number, which keeps them out of the lowest and highest note as well.
                if (cell.instrument != number || cell.note > 253)
                    continue;
                ++usage.notes;
                // A negative lowestNote means no note has been met yet, so the first one is taken
                // as it is; a plain minimum would never leave the negative start.
                usage.lowestNote = usage.lowestNote < 0 ? cell.note : std::min<int> (usage.lowestNote, cell.note);
                usage.highestNote = std::max<int> (usage.highestNote, cell.note);
                // A cell past the song's column total still counts as a note and marks its
                // pattern, but has no track to mark.
                if (k < totalColumns && trackOfColumn[(size_t) k] >= 0)
                    trackUsed[(size_t) trackOfColumn[(size_t) k]] = true;
                patternUsed[p] = true;
            }
        }
    }

    usage.patterns = (std::int32_t) std::count (patternUsed.begin(), patternUsed.end(), true);
    // Every placement counts: with only pattern 2 used, the sequence 2, 0, 2 gives two placements,
    // first slot 0 and last slot 2. Entries that point at no pattern are passed over.
    for (int s = 0; s < (int) song.sequence.size(); ++s)
    {
        const int p = song.sequence[(size_t) s];
        if (p < 0 || p >= (int) song.patterns.size() || ! patternUsed[(size_t) p])
            continue;
        ++usage.placements;
        if (usage.firstSlot < 0)
            usage.firstSlot = s;
        usage.lastSlot = s;
    }
    usage.tracks = (std::int32_t) std::count (trackUsed.begin(), trackUsed.end(), true);
    return usage;
}

const core::NoteColumn* QuorNoteEditor::cellUnderGridCursor() const
{
    // The result points into the pattern's own storage, so fetch it anew for each use. Null means
    // the cursor is on no playable cell, which includes stored rows past the play length.
    const auto& song = audioProcessor.getSong();
    const int p = patternEditor.getPatternIndex();
    if (! song.isValidPattern (p))
        return nullptr;
    const auto& pattern = song.patterns[(size_t) p];
    const int row = patternEditor.getCursorRow();
    if (row < 0 || row >= std::min (pattern.getPlayLength(), pattern.getNumRows()) || ! song.isValidTrack (patternEditor.getCursorTrack()))
        return nullptr;
    // Columns are flat across tracks: lane 1 of a track starting at column 3 is column 4. The lane
    // is also tested by itself, because a negative one could still add up to a valid column
    // belonging to the track before.
    const int column = song.getFirstColumnOfTrack (patternEditor.getCursorTrack()) + patternEditor.getCursorLane();
    if (patternEditor.getCursorLane() < 0 || column < 0 || column >= (int) pattern.rows[(size_t) row].size())
        return nullptr;
    return &pattern.rows[(size_t) row][(size_t) column];
}

quornote::QuorNoteWaveformEditor::MarkerInfo QuorNoteEditor::offsetMarkerInfo() const
{
    quornote::QuorNoteWaveformEditor::MarkerInfo marker;
    const auto* cell = cellUnderGridCursor();
    if (cell == nullptr)
        return marker;

    // Effect 9 counts in steps of 256 frames, so parameter 16 marks frame 4096. The sample isn't
    // consulted, so the frame can lie beyond its end.
    if (cell->effect == 9)
    {
        marker.valid = true;
        marker.frame = (std::int32_t) cell->param * 256;
        return marker;
    }
    if (cell->effect != 25)
        return marker;

    // Effect 25 places the marker in proportion to the active sample's length, so unlike effect 9
    // it needs a sample.
    const auto* instrument = instrumentAt (audioProcessor.getSong(), audioProcessor.getActiveInstrument());
    if (instrument == nullptr || instrument->samples.empty())
        return marker;
    const auto& sample = instrument->samples[(size_t) audioProcessor.getActiveSampleIndex()];
    // Parameter 0 maps to the first frame and 255 to the last. With 1001 frames, parameter 128
    // gives 128 x 1000 / 255, cut to 501.
    const auto frames = (std::int64_t) (sample.frames.size() / (std::size_t) std::max<std::int32_t> (1, sample.channels));
    marker.letter = 'O';
    if (frames < 2)
        return marker;
    // In 64 bits: parameter x (F - 1) overflows 32 bits for long samples.
    marker.frame = (std::int32_t) ((std::int64_t) cell->param * (frames - 1) / 255);
    marker.valid = true;
    return marker;
}

//============================================================================== pushing state into the panels
void QuorNoteEditor::refreshSampleViews()
{
    // Pushes current values only and drops no cached picture. Callers that changed the audio or
    // switched instrument go through resetSampleViews or refreshInstrumentPanels, which drop the
    // pictures first and end here.
    waveformStrip.sampleChanged();
    const auto info = buildSampleInfo();
    inspector.setInfo (info);

    // An empty or reversed loop range hides the markers even when the sample has a loop type.
    const bool loopShown = info.loopTypeText.isNotEmpty() && info.loopTypeText != "None" && info.loopStart < info.loopEnd;
    const auto selection = audioProcessor.getSampleSelection();
    const bool selected = selection.isValid();
    for (auto* editor : { &waveformEditor, &samplerWaveformEditor })
    {
        editor->setLoopMarkers (loopShown ? 1 : 0, info.loopStart, info.loopEnd);
        editor->setSelection (selected, selected ? selection.start : -1, selected ? selection.end : -1);
    }
}

void QuorNoteEditor::refreshInstrumentPanels()
{
    const auto& instruments = audioProcessor.getSong().instruments;
    std::vector<juce::String> names, labels;
    std::vector<int> roots;
    for (const auto& instrument : instruments)
    {
        names.push_back (juce::String (instrument.name));
        // Only the first region decides whether an instrument counts as one-key. A region from 36
        // to 36 gives root 36 and the label C-1; a wider one gives root -1 and an empty label. A
        // key of 128 or more keeps its root but gets no label.
        const bool oneKey = ! instrument.regions.empty() && instrument.regions.front().lowNote == instrument.regions.front().highNote;
        const int key = oneKey ? instrument.regions.front().lowNote : -1;
        roots.push_back (key);
        labels.push_back (oneKey && key < 128 ? barNoteLabel (key) : juce::String());
    }

    const int active = audioProcessor.getActiveInstrument();
    shownInstrument = active;
    // The list must get the names before the bar does, since the bar's call moves them away.
    instrumentList.setInstruments (names, active);
    instrumentList.clearWaveCaches();
    auto& bar = tabLane.bar;
    bar.setNames (std::move (names));
    bar.setNoteLabels (std::move (labels));
    bar.setRootNotes (std::move (roots));
    bar.setSelectedIndex (active);

    waveformStrip.sampleChanged();
    // A new sample can sit in a reused buffer of the same length, which the pictures' peak keys
    // cannot tell apart: both pictures are dropped as well as the views.
    for (auto* editor : { &waveformEditor, &samplerWaveformEditor })
    {
        editor->resetView();
        editor->invalidateWaveform();
    }
    refreshSampleViews();
}

void QuorNoteEditor::resetSampleViews()
{
    // For edits to the sample already shown: the pictures are dropped, but the waveform views
    // aren't reset and the instrument names aren't pushed again, as refreshInstrumentPanels does.
    waveformStrip.sampleEdited();
    waveformEditor.invalidateWaveform();
    samplerWaveformEditor.invalidateWaveform();
    inspector.invalidateWell();
    // Thumbnails are keyed like the pictures: an edit in place keeps their key.
    instrumentList.clearWaveCaches();
    refreshSampleViews();
}

//============================================================================== quick help
void QuorNoteEditor::openSamplerHelpAsync (int context)
{
    // The modal opens from the message queue, after the callback that asked for it has returned.
    // The editor may be gone by then, so it is held by a SafePointer and tested first.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (this), context]
    {
        if (safe == nullptr)
            return;
        auto& modal = safe->dialogs.samplerHelpModal().open (std::make_unique<quornote::SamplerHelpModal> (context, 0, safe->fonts),
                                                   safe->content);
        // Focus is taken one message later still, and the modal may have been closed in between,
        // hence a second SafePointer.
        juce::MessageManager::callAsync ([m = juce::Component::SafePointer<juce::Component> (&modal)]
        {
            if (m != nullptr)
                m->grabKeyboardFocus();
        });
    });
}

//============================================================================== callbacks that refresh
void QuorNoteEditor::wireSamplerRefresh()
{
    samplesFold.onHelp = [this] { openSamplerHelpAsync (0); };

    // Shared by applied operations and sample selection, since either can change which audio is on
    // show. onChanged below takes the lighter refresh, which keeps the cached pictures.
    const auto reset = [this]
    {
        resetSampleViews();
        refocusPatternEditorAsync();
    };
    samplerView.onOpApplied = reset;
    samplerView.onSampleSelected = reset;
    samplerView.onChanged = [this]
    {
        refreshSampleViews();
        refocusPatternEditorAsync();
    };
    samplerView.onHelpRequested = [this] { openSamplerHelpAsync (1); };
    waveformStrip.onLoopChanged = [this] { refreshSampleViews(); };
    // A range kept past its sample would make the next edit act on frames of another sound.
    waveformStrip.onSampleReplaced = [this] { audioProcessor.clearSampleSelection(); };
    samplerView.onAddSampleRequested = [this] { chooseSamplesToAdd(); };
    samplerView.onFilesDropped = [this] (const juce::StringArray& paths)
    {
        // The sample list and keymap strip take sound files of their kinds, MP3 too; whatever else
        // the drop held is named with why.
        juce::Array<juce::File> files;
        std::vector<quornote::SoundFileProblem> notTaken;
        for (const auto& path : paths)
        {
            // An empty reason means the file is accepted.
            if (const auto why = quornote::whyRouteDoesNotTake (quornote::SoundFileRoute::sampleDrop, path); why.isNotEmpty())
                notTaken.push_back (quornote::notTakenProblem (path, why));
            else
                files.add (juce::File (path));
        }
        // Called even when no file was accepted, so that the refused ones are still passed on with
        // their reasons.
        addSampleFiles (files, std::move (notTaken));
    };

    // The values are read afresh at each call, so a changed setting needs no push from here. When
    // the selection resolves to no sample, rate keeps its default.
    samplerWaveformEditor.setHudInfoProvider ([this]
    {
        quornote::QuorNoteWaveformEditor::HudInfo hud;
        hud.hudEnabled = audioProcessor.isHudEnabled();
        hud.preferOxx = audioProcessor.getOffsetPreferOxx();
        // The HUD tells where a frame lies in the sample, which keeps its own rate whatever the
        // device runs at.
        if (const auto* sample = selectedSampleRef().resolve (audioProcessor.getSong()))
            hud.rate = sample->sampleRate;
        return hud;
    });
    samplerWaveformEditor.setMarkerInfoProvider ([this] { return offsetMarkerInfo(); });
}
