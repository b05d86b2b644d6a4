// SAMPLES in both of its modes: the sampler view, the waveform strips and editors, and the
// editor's sample actions that those panels reach.
#include "QuorNoteEditor.h"

#include "formats/FileGate.h"
#include "SampleFileLoad.h"

#include "edits/InstrumentCommands.h"
#include "edits/SampleEditActions.h"
#include "engine/OnsetDetection.h"
#include "engine/SampleAnalysis.h"
#include "engine/SampleOperations.h"
#include "formats/SampleDecode.h"
#include "formats/SoundFileKinds.h"
#include "platform/Platform.h"
#include "ui/editor/EditorFileRules.h"

#include <algorithm>
#include <limits>
#include <optional>

void QuorNoteEditor::restoreSamplerMode()
{
    samplesFold.enableSamplerToggle();
    if (audioProcessor.getSamplerMode() != 1)
        return;

    samplesFold.setSamplerToggle (true);
    const FoldGroup::BusyScope busy (foldGroup);
    savedFoldStates = foldGroup.snapshot();
    if (! trackerFold.isFolded())
        trackerFold.setFolded (true, false);
    if (! rhythmFold.isFolded())
        rhythmFold.setFolded (true, false);
    if (samplesFold.isFolded())
        samplesFold.setFolded (false, false);
}

void QuorNoteEditor::wireSamplesFold()
{
    samplesFold.setHelpButtonVisible (! samplesFold.isSamplerToggleOn());
    samplesFold.onSamplerToggle = [this] (bool on) { setSamplerMode (on ? 1 : 0); };
}

void QuorNoteEditor::setSamplerMode (int on)
{
    using quornote::FoldablePanel;

    if (on == 1)
    {
        const FoldGroup::BusyScope busy (foldGroup);
        savedFoldStates = foldGroup.snapshot();
        if (! gridPlaceBeforeSampler)
            gridPlaceBeforeSampler = patternEditor.getViewPlace();
        if (samplesFold.isFolded())
            unfoldAtOnce (samplesFold);
    }

    if (audioProcessor.getSamplerMode() != juce::jlimit (0, 1, on))
        audioProcessor.setSamplerMode (on);
    samplesFold.setHelpButtonVisible (on == 0);
    resized();

    const FoldGroup::BusyScope busy (foldGroup);
    if (on == 1)
    {
        for (auto* panel : { &trackerFold, &rhythmFold })
            if (! panel->isFolded() || panel->isAnimating())
                panel->applyFold (true, true);
        return;
    }

    // Back as they were when the sampler opened; a panel whose own fold change ended sampler
    // mode keeps what the user just did.
    const auto savedFold = [this] (const FoldablePanel* panel)
    {
        if (savedFoldStates)
            for (const auto& entry : *savedFoldStates)
                if (entry.panel == panel)
                    return entry.folded;
        return false;
    };
    const auto restore = [&savedFold] (FoldablePanel& panel)
    {
        const bool target = savedFold (&panel);
        if (target != panel.isFolded() || panel.isAnimating())
            panel.applyFold (target, false);
    };

    if (lastAutoFolded == &samplesFold)
    {
        if (samplesFold.isAnimating())
            samplesFold.applyFold (samplesFold.isFolded(), false);
    }
    else
    {
        restore (samplesFold);
    }

    if (lastAutoFolded != &rhythmFold)
        restore (rhythmFold);

    // Leaving the sampler always shows the tracker.
    if (trackerFold.isFolded() || trackerFold.isAnimating())
        unfoldAtOnce (trackerFold);

    savedFoldStates.reset();
    lastAutoFolded = nullptr;
    resized();

    // The grid shrank to nothing on the way and scrolled to keep the cursor in its few rows: it
    // shows the rows it showed before the sampler opened.
    if (gridPlaceBeforeSampler)
        patternEditor.restoreViewPlace (*gridPlaceBeforeSampler);
    gridPlaceBeforeSampler.reset();
}

void QuorNoteEditor::setSamplerFonts()
{
    waveformStrip.setFonts (fonts);
    tabLane.bar.setFonts (fonts);
    samplerView.setFonts (fonts);
}

void QuorNoteEditor::wireSamplerView()
{
    samplerView.onZoomIn = [this] (int) { samplerWaveformEditor.zoomIn(); };
    samplerView.onZoomOut = [this] (int) { samplerWaveformEditor.zoomOut(); };
    samplerView.onZoomFit = [this] { samplerWaveformEditor.zoomToFit(); };

    audioProcessor.onSampleEdited = [this]
    {
        resetSampleViews();
        refocusPatternEditorAsync();
    };

    samplerView.onTabChanged = [this] (bool keyzones)
    {
        samplerWaveformHidden = keyzones;
        resized();
        refocusPatternEditorAsync();
    };

    wireSamplerRefresh();
}

void QuorNoteEditor::wireWaveformEditors()
{
    waveformEditor.setMergeChannels (true);
    samplerWaveformEditor.setMergeChannels (false);
    wireWaveformEditor (waveformEditor);
    wireWaveformEditor (samplerWaveformEditor);
    wireSampleEdits();
}

namespace
{
/** The active instrument's selected sample, or null. */
const core::Sample* selectedSampleOf (const QuorNoteAudioProcessor& processor)
{
    const auto* instrument = processor.findActiveInstrument();
    if (instrument == nullptr || instrument->samples.empty())
        return nullptr;
    return &instrument->samples[(size_t) processor.getActiveSampleIndex()];
}
} // namespace

void QuorNoteEditor::wireWaveformEditor (quornote::QuorNoteWaveformEditor& w)
{
    using Editor = quornote::QuorNoteWaveformEditor;

    // Looked up afresh on every call: the song's vectors move under any edit, so no pointer into
    // them is kept from one call to the next.
    w.setSampleSource ([this] (const float*& data, int& frames, int& channels)
    {
        const auto* sample = selectedSampleOf (audioProcessor);
        if (sample == nullptr || sample->frames.empty())
            return false;
        channels = std::max<std::int32_t> (1, sample->channels);
        data = sample->frames.data();
        frames = (int) std::min<std::size_t> (sample->frames.size() / (std::size_t) channels,
                                             (std::size_t) std::numeric_limits<int>::max());
        return frames > 0;
    });
    w.setFonts (fonts);

    // The audio thread reports the active instrument's voices; only those whose note the key map
    // gives to the selected sample cross its waveform, so a kit's snare leaves the kick alone.
    w.getPlayheads = [this]
    {
        Editor::PlayheadSample heads;
        heads.rate = audioProcessor.getSampleRate();
        const auto* instrument = audioProcessor.findActiveInstrument();
        if (instrument == nullptr)
            return heads;
        const int selected = audioProcessor.getActiveSampleIndex();
        const int reported = std::clamp (audioProcessor.getPlayheadCount(),
                                         0, QuorNoteAudioProcessor::maxPlayheads);
        for (int i = 0; i < reported; ++i)
        {
            const auto& head = audioProcessor.getPlayhead ((int) i);
            const auto note = head.note.load (std::memory_order_relaxed);
            if (instrument->findSampleForNote (note) != selected)
                continue;
            heads.positions[heads.count] = head.position.load (std::memory_order_relaxed);
            heads.stamps[heads.count] = head.timeMs.load (std::memory_order_relaxed);
            heads.notes[heads.count] = note;
            ++heads.count;
        }
        return heads;
    };

    w.onMouseReleased = [this] { refocusPatternEditorAsync(); };

    const auto setSelection = [this] (int start, int end)
    {
        audioProcessor.setSampleSelection (start, end);
    };
    w.onSelectionDrag = setSelection;
    w.onSelectionCommit = setSelection;
    w.onSelectionCleared = [this] { audioProcessor.clearSampleSelection(); };
    w.getSelection = [this]
    {
        const auto s = audioProcessor.getSampleSelection();
        return Editor::SelectionSample { s.isValid(), s.start, s.end };
    };
}

//============================================================================== loading sound files
bool QuorNoteEditor::startSoundLoad (const SoundFileAim& aim, SoundFileHeard heard, const juce::String& pillText)
{
    using Dropped = quornote::BackgroundLoader::Dropped;
    auto dropped = [heard, name = aim.file.getFileName(), path = aim.file.getFullPathName()] (Dropped how, const juce::String& why)
    {
        heard (how == Dropped::cancelled      ? SoundFileEnd::cancelled
             : how == Dropped::songReplaced ? SoundFileEnd::songReplaced
                                            : SoundFileEnd::notLoaded,
               { name, how == Dropped::failed ? juce::String ("Its read failed.") : why, path });
    };

    // The load keeps the instrument it was aimed at, whatever is there when it ends.
    return backgroundLoader.start (aim.file, quornote::BackgroundLoader::Kind::sound,
                                   [this, aim, heard] (formats::LoadWatch& watch) -> quornote::BackgroundLoad::Finish
    {
        auto sample = std::make_shared<core::Sample>();
        bool unreadable = false;
        quornote::SoundFileProblem whyNot;
        if (! quornote::readSoundFileWatched (aim.file, *sample, unreadable, whyNot, watch))
        {
            if (! unreadable)
                whyNot = quornote::passedOver (aim.file);
            return [heard, whyNot] { heard (SoundFileEnd::notLoaded, whyNot); };
        }

        return [this, aim, heard, sample, held = whyNot]
        {
            quornote::SoundFileProblem refused;
            const auto end = putSoundFile (aim, std::move (*sample), refused);
            // Loaded, the reader's word is the rate it held, if any.
            heard (end, end == SoundFileEnd::loaded ? held : refused);
        };
    }, std::move (dropped), pillText);
}

QuorNoteEditor::SoundFileEnd QuorNoteEditor::putSoundFile (const SoundFileAim& aim, core::Sample&& sample,
                                                           quornote::SoundFileProblem& whyNot)
{
    const auto& song = audioProcessor.getSong();
    const bool targetStands = aim.target >= 0 && aim.target < (int) song.instruments.size();
    bool put = false;
    if (aim.mode == SampleLoadMode::add && targetStands)
        put = addDecodedSample (aim.target, std::move (sample));
    else if (aim.mode != SampleLoadMode::append && targetStands)
        put = installDecodedSample (aim.file, SampleLoadMode::replace, aim.target, std::move (sample));
    else if ((int) song.instruments.size() < quornote::maxInstruments)
        put = installDecodedSample (aim.file, SampleLoadMode::append, aim.target, std::move (sample));
    else
    {
        whyNot = { {}, "Kit is full -- max " + juce::String (quornote::maxInstruments) + " slots." };
        return SoundFileEnd::kitFull;
    }

    if (put)
        return SoundFileEnd::loaded;
    // The door refused the edit (a limit of what a song file holds, say), and said why.
    whyNot = { aim.file.getFileName(), juce::String::fromUTF8 (audioProcessor.getRefusal().c_str()) };
    return SoundFileEnd::notLoaded;
}

bool QuorNoteEditor::loadSampleFile (const juce::File& file, SampleLoadMode mode)
{
    return loadOneSoundFile (file, mode);
}

bool QuorNoteEditor::loadOneSoundFile (const juce::File& file, SampleLoadMode mode)
{
    // Aimed at the instrument active now, or, with none, at a new one, whatever stands there by
    // the time its turn comes.
    const int active = audioProcessor.getActiveInstrument();
    const bool stands = active >= 0 && active < (int) audioProcessor.getSong().instruments.size();

    // One file is a load of one: behind another read it waits its turn rather than being refused,
    // the loader's one rule says whether it is read beside the window, and what became of it is
    // told as for any load.
    auto loaded = std::make_shared<std::optional<bool>>();
    loadSoundFiles ({ { file, mode, stands ? active : -1 } }, [this, loaded] (const SoundFilesLoaded& done)
    {
        *loaded = done.loaded > 0;
        tellSoundFilesLoaded (done);
    });
    // Not ended yet: it is being read beside the window, or waits its turn.
    return loaded->value_or (true);
}

bool QuorNoteEditor::installDecodedSample (const juce::File& file, SampleLoadMode mode, int index, core::Sample&& sample)
{
    const auto& song = audioProcessor.getSong();
    const bool replace = mode == SampleLoadMode::replace && index >= 0 && index < (int) song.instruments.size();

    core::Instrument instrument;
    instrument.name = file.getFileNameWithoutExtension().toStdString();
    sample.colourSeed = 0;
    instrument.samples.push_back (std::move (sample));

    // A slot mapped to one key keeps its key when its sound is replaced.
    core::KeyRegion region { 0, 0, 119 };
    if (replace && ! song.instruments[(size_t) index].regions.empty())
    {
        const auto& first = song.instruments[(size_t) index].regions.front();
        region.lowNote = first.lowNote;
        region.highNote = first.highNote;
    }
    instrument.regions.push_back (region);

    if (! audioProcessor.performBuilt ([&] (core::Song& target) { return std::make_unique<commands::SampleLoadCommand> (target, replace ? 0 : 1, replace ? index : 0,
                                                                                std::move (instrument)); }))
        return false;

    if (! replace)
        audioProcessor.setActiveInstrument ((int) song.instruments.size() - 1);
    refreshInstrumentPanels();
    return true;
}

bool QuorNoteEditor::addSampleFile (const juce::File& file)
{
    // With no instrument active, the file comes in as a new one (putSoundFile).
    return loadOneSoundFile (file, SampleLoadMode::add);
}

bool QuorNoteEditor::addDecodedSample (int index, core::Sample&& sample)
{
    const auto& song = audioProcessor.getSong();

    // Every sample keeps a colour of its own: unset seeds take their index, the new one the next free.
    auto instrument = song.instruments[(size_t) index];
    std::int32_t largest = -1;
    for (size_t i = 0; i < instrument.samples.size(); ++i)
    {
        auto& seed = instrument.samples[i].colourSeed;
        if (seed < 0)
            seed = (std::int32_t) i;
        largest = std::max (largest, seed);
    }
    sample.colourSeed = largest + 1;
    instrument.samples.push_back (std::move (sample));
    instrument.layoutSamplesAcrossKeyboard (core::KeymapLayoutMode::Auto, core::KeymapLayoutOptions {});

    if (! audioProcessor.performBuilt ([&] (core::Song& target) { return std::make_unique<commands::SampleLoadCommand> (target, 0, index, std::move (instrument)); }))
        return false;

    resetSampleViews();
    refocusPatternEditorAsync();
    refreshInstrumentPanels();
    return true;
}

juce::String QuorNoteEditor::buildAudioWildcard() const
{
    // What the choosers read (formats/SoundFileKinds.h), as far as a registered format decodes it.
    juce::StringArray patterns;
    for (int i = 0; i < formatManager.getNumKnownFormats(); ++i)
        for (auto extension : formatManager.getKnownFormat (i)->getFileExtensions())
        {
            extension = (extension.startsWithChar ('.') ? extension : "." + extension).toLowerCase();
            if (formats::routeTakes (formats::SoundFileRoute::chooser, extension.toStdString()))
                patterns.addIfNotAlreadyThere ("*" + extension);
        }

    return patterns.isEmpty() ? juce::String ("*.wav;*.aif;*.aiff;*.flac") : patterns.joinIntoString (";");
}

void QuorNoteEditor::chooseSampleFiles (const juce::String& title,
                                        std::function<void (QuorNoteEditor&, const juce::Array<juce::File>&)> onChosen)
{
    using Browser = juce::FileBrowserComponent;
    // A chooser left to itself opens in the process's working folder, which means nothing to the
    // user: it opens where samples came from last, else in the music folder.
    const auto last = audioProcessor.getSampleFolder();
    FileChooserRequest request { title, last.isDirectory() ? last : platform::getUserMusicFolder(), buildAudioWildcard(),
                                 Browser::openMode | Browser::canSelectFiles | Browser::canSelectMultipleItems, {} };
    request.onResult = [safe = juce::Component::SafePointer<QuorNoteEditor> (this),
                        onChosen = std::move (onChosen)] (const juce::Array<juce::File>& chosen)
    {
        if (safe == nullptr)
            return;
        for (const auto& file : chosen)
        {
            if (file.existsAsFile())
            {
                safe->audioProcessor.setSampleFolder (file.getParentDirectory());
                break;
            }
        }
        onChosen (*safe, chosen);
    };
    showFileChooser (std::move (request));
}

void QuorNoteEditor::chooseSamplesToImport()
{
    chooseSampleFiles ("Import sample(s)", [] (QuorNoteEditor& editor, const juce::Array<juce::File>& chosen)
    {
        editor.samplesToImportChosen (chosen);
    });
}

void QuorNoteEditor::samplesToImportChosen (const juce::Array<juce::File>& chosen)
{
    refocusPatternEditorAsync();
    appendSampleFiles (chosen, {});
}

void QuorNoteEditor::chooseSamplesToAdd()
{
    chooseSampleFiles ("Add sample(s) to this instrument", [] (QuorNoteEditor& editor, const juce::Array<juce::File>& chosen)
    {
        editor.addSampleFiles (chosen);
    });
}

void QuorNoteEditor::addSampleFiles (const juce::Array<juce::File>& files, std::vector<quornote::SoundFileProblem> notTaken)
{
    // What is no file to read (a folder, a device, a pipe) is refused by the reader, saying what it is.
    // Every file joins the instrument active now, whatever is active when a large one comes in.
    std::vector<SoundFileAim> aims;
    for (const auto& file : files)
        aims.push_back ({ file, SampleLoadMode::add, audioProcessor.getActiveInstrument() });

    refocusPatternEditorAsync();
    loadSoundFiles (std::move (aims), {}, std::move (notTaken));
}

void QuorNoteEditor::chooseSampleForSlot (int slot)
{
    // A slot past the end would be a new one, which a full kit has no room for; the chooser's
    // answer checks again.
    if (slot >= (int) audioProcessor.getSong().instruments.size() && ! kitHasRoom())
        return;
    chooseSampleFiles ("Load sample into slot", [slot] (QuorNoteEditor& editor, const juce::Array<juce::File>& chosen)
    {
        editor.samplesForSlotChosen (slot, chosen);
    });
}

bool QuorNoteEditor::kitHasRoom()
{
    if ((int) audioProcessor.getSong().instruments.size() < quornote::maxInstruments)
        return true;
    setStatusMessage ("Kit is full -- max " + juce::String (quornote::maxInstruments) + " slots.");
    return false;
}

void QuorNoteEditor::samplesForSlotChosen (int slot, const juce::Array<juce::File>& chosen)
{
    if (chosen.isEmpty())
        return;

    refocusPatternEditorAsync();

    // The first file takes the slot, the others come after the last instrument.
    std::vector<SoundFileAim> aims;
    for (const auto& file : chosen)
    {
        if (file == juce::File())
            continue;
        if (aims.empty())
        {
            if (slot >= (int) audioProcessor.getSong().instruments.size() && ! kitHasRoom())
                return;
            audioProcessor.setActiveInstrument (slot);
            aims.push_back ({ file, SampleLoadMode::replace, audioProcessor.getActiveInstrument() });
            continue;
        }
        aims.push_back ({ file, SampleLoadMode::append, -1 });
    }
    loadSoundFiles (std::move (aims), {});
}

void QuorNoteEditor::primeAnalysisBuffer()
{
    audioProcessor.setSliceAnalysis ({}, 0.0);

    const auto& instruments = audioProcessor.getSong().instruments;
    if (instruments.empty() || instruments.front().samples.empty())
        return;

    const auto& sample = instruments.front().samples.front();
    const auto frames = sample.getNumFrames();
    // The detector refuses sounds longer than this, so a long recording is not copied for nothing.
    if (frames == 0 || ! (sample.sampleRate > 0.0) || (double) frames / sample.sampleRate > engine::longestOnsetSeconds)
        return;

    audioProcessor.setSliceAnalysis (core::convertChannels (sample.frames, sample.channels, 1), sample.sampleRate);
}

void QuorNoteEditor::detectSlices()
{
    const auto& buffer = audioProcessor.getAnalysisBuffer();
    if (buffer.empty())
        return;

    audioProcessor.setSlicePoints (engine::detectOnsets (buffer.data(), (std::int64_t) buffer.size(), audioProcessor.getAnalysisSampleRate(),
                                                       engine::onsetThresholdForSensitivity (audioProcessor.getSliceSensitivity()),
                                                       engine::minimumSliceGapSeconds));
}
