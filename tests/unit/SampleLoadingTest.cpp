// Sound files reaching instruments through the real editor and processor: real WAV, Ogg, FLAC and
// MP3 files dropped and chosen, added to an instrument, refused when damaged, looped, rooted and
// played. Choosers are answered by calling their result handlers.
#include "EditorFileInternals.h"
#include "TempFolder.h"
#include "ProcessorInternals.h"
#include "CraftedFiles.h"
#include "EditorHarness.h"
#include "GridTestSupport.h"
#include "GuiEvents.h"
#include "BadSoundFiles.h"
#include "LongSoundFiles.h"
#include "Watchdog.h"
#include "TestAudio.h"
#include "WorkGate.h"
#include "formats/SongFile.h"
#include "ui/editor/SoundFileWords.h"

#include "platform/Platform.h"
#include "WaveformEditorInternals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sample_loading_test
{
using namespace testing_support;

namespace
{
using Request = EditorInternals::FileChooserRequest;

using testing_support::TempFolder;

/** A sound fetched by the setup script (Debian's alsa-utils and freedesktop sound theme). */
juce::File realSound (const char* name)
{
    return juce::File (QUOR_TEST_DATA_DIR "/sounds").getChildFile (name);
}

struct FileFacts
{
    int channels = 0;
    double rate = 0;
    juce::int64 frames = 0;
};

/** What the framework's own reader says of a file, to hold the loaded sample against. */
FileFacts factsOf (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    return { (int) reader->numChannels, reader->sampleRate, reader->lengthInSamples };
}

/** The file's audio written again as FLAC by the framework's writer. */
bool writeFlacCopy (const juce::File& from, const juce::File& to)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (from));
    if (reader == nullptr)
        return false;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (to.createOutputStream().release(), reader->sampleRate, reader->numChannels, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

/** The file encoded as MP3 by Debian's lame; false when lame is not installed. */
bool writeMp3Copy (const juce::File& from, const juce::File& to)
{
    juce::ChildProcess lame;
    if (! lame.start (juce::StringArray { "lame", "--quiet", from.getFullPathName(), to.getFullPathName() }))
        return false;
    lame.waitForProcessToFinish (30000);
    return lame.getExitCode() == 0 && to.existsAsFile();
}

void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

core::Instrument instrumentOf (const std::string& name, std::vector<std::int32_t> seeds = { -1 })
{
    core::Instrument instrument;
    instrument.name = name;
    for (auto seed : seeds)
    {
        instrument.samples.push_back (testaudio::makeSample (name, 1, 64));
        instrument.samples.back().colourSeed = seed;
    }
    instrument.regions.push_back ({ 0, 0, 119 });
    return instrument;
}

/** The editor on a new song, its choosers and sampler menus caught instead of shown. */
struct Loading : ::testing::Test
{
    Loading() { reopen(); }

    /** Opens the editor again; with `sampler` in sampler mode with the tracker and rhythm folded,
        so the sampler view has its height. */
    void reopen (bool sampler = false)
    {
        h.close();
        if (sampler)
        {
            h.processor.setSamplerMode (1);
            h.processor.setTrackerFolded (true);
            h.processor.setRhythmFolded (true);
        }
        h.open();
        inside (editor()).showFileChooser = [this] (Request r) { requests.push_back (std::move (r)); };
        inside (editor()).presentSamplerMenu = [this] (juce::PopupMenu, juce::Point<int>, std::function<void (int)> answer)
        {
            menuAnswers.push_back (std::move (answer));
        };
    }

    QuorNoteEditor& editor() { return *h.editor; }
    core::Song& song() { return inside (h.processor).song; }
    int instrumentCount() { return (int) song().instruments.size(); }
    int activeInstrument() { return h.processor.getActiveInstrument(); }
    std::size_t steps() { return h.processor.getNumUndoEntries(); }

    void fillInstruments (int count)
    {
        while (instrumentCount() < count)
            song().instruments.push_back (instrumentOf ("i" + std::to_string (instrumentCount())));
        h.processor.publishSong();
    }

    /** Answers the one chooser asked for with the files, checking its title. */
    void answer (const juce::String& title, const juce::Array<juce::File>& files)
    {
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].title, title);
        EXPECT_EQ (requests[0].filter, "*.wav;*.bwf;*.aiff;*.aif;*.flac;*.ogg;*.mp3");
        auto request = std::move (requests[0]);
        requests.clear();
        request.onResult (files);
    }

    /** Files made in the folder by writing `count` short WAVs. */
    juce::Array<juce::File> wavs (int count, const juce::String& stem = "s")
    {
        juce::Array<juce::File> files;
        for (int i = 0; i < count; ++i)
        {
            files.add (temp.dir.getChildFile (stem + juce::String (i) + ".wav"));
            writeBytes (files.getLast(), testaudio::makeWav (1, 500));
        }
        return files;
    }

    FakeKeyState keys;
    platform::ScopedKeyStateOverride keyOverride { keys };
    EditorHarness h;
    TempFolder temp;
    std::vector<Request> requests;
    std::vector<std::function<void (int)>> menuAnswers;
};
} // namespace

//==============================================================================
TEST_F (Loading, ARealWavOnTheKeyzonesListBecomesAnInstrumentToLoopRootAndPlay)
{
    const auto wav = realSound ("Front_Center.wav");
    if (! wav.existsAsFile())
        GTEST_SKIP() << "the setup script fetches the real sounds";
    const auto facts = factsOf (wav);
    ASSERT_GT (facts.frames, 0);

    reopen (true);
    ASSERT_TRUE (inside (editor()).samplerView.sampleList.isInterestedInFileDrag ({ wav.getFullPathName() }));
    inside (editor()).samplerView.sampleList.filesDropped ({ wav.getFullPathName() }, 10, 10);

    ASSERT_EQ (instrumentCount(), 1);
    EXPECT_EQ (activeInstrument(), 0);
    const auto& instrument = song().instruments[0];
    EXPECT_EQ (instrument.name, "Front_Center");
    ASSERT_EQ (instrument.samples.size(), 1u);
    ASSERT_EQ (instrument.regions.size(), 1u);
    EXPECT_EQ (instrument.regions[0].lowNote, 0);
    EXPECT_EQ (instrument.regions[0].highNote, 119);
    auto& sample = song().instruments[0].samples[0];
    EXPECT_EQ (sample.channels, facts.channels);
    EXPECT_DOUBLE_EQ (sample.sampleRate, facts.rate);
    const auto frames = (juce::int64) sample.frames.size() / sample.channels;
    EXPECT_EQ (frames, facts.frames);
    EXPECT_EQ (steps(), 1u);
    EXPECT_EQ (h.processor.getUndoName(), "Load sample");

    // WAVEFORM shows it.
    auto& waveform = inside (editor()).samplerWaveformEditor;
    EXPECT_EQ (inside (waveform).getNumFrames(), (int) frames);
    ASSERT_GT (waveform.getWidth(), 100);

    // An Alt-drag across the middle draws a forward loop.
    const juce::ModifierKeys altLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    const int y = waveform.getHeight() / 2, from = waveform.getWidth() / 4, to = waveform.getWidth() * 3 / 4;
    waveform.mouseDown (mouseAt (waveform, { from, y }, altLeft));
    waveform.mouseDrag (mouseAt (waveform, { to, y }, altLeft, 1, true, { from, y }));
    waveform.mouseUp (mouseAt (waveform, { to, y }, altLeft, 1, true, { from, y }));
    EXPECT_EQ (sample.loopType, 1);
    EXPECT_LT (sample.loopStart, sample.loopEnd);
    EXPECT_GT (sample.loopEnd - sample.loopStart, frames / 4);
    EXPECT_EQ (steps(), 2u);
    EXPECT_EQ (h.processor.getUndoName(), "Set loop");

    // The inspector's ROOT menu picks C-4.
    const auto rootBefore = sample.rootNote;
    const auto rootSourceBefore = sample.rootSource;
    inside (editor()).inspector.onRootClicked ({ 10, 10 });
    ASSERT_EQ (menuAnswers.size(), 1u);
    menuAnswers[0] (48 + 1);
    EXPECT_EQ (sample.rootNote, 48);
    EXPECT_EQ (sample.rootSource, core::RootSource::User);
    EXPECT_FLOAT_EQ (sample.fineTuning, 0.0f);
    EXPECT_EQ (h.processor.getUndoName(), "Set root note");
    const auto stepsBeforePlaying = steps();

    // A key typed in the grid plays it at the file's own pitch (its note is the root) and, held,
    // sounds on past the file's length.
    constexpr double outputRate = 44100.0;
    constexpr int block = 512;
    h.processor.prepareToPlay (outputRate, block);
    liveInside (h.processor).previewRing.discardPending();
    keys.down = { 'z' };
    ASSERT_TRUE (inside (editor()).patternEditor.keyPressed (typed ('z')));

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto fileLengthInOutput = (int) std::ceil ((double) frames * outputRate / facts.rate);
    float lastLevel = 0.0f;
    const engine::Voice* voice = nullptr;
    for (int done = 0; done < fileLengthInOutput + 4 * block; done += block)
    {
        h.processor.processBlock (buffer, midi);
        lastLevel = buffer.getMagnitude (0, block);
        for (auto& v : liveInside (h.processor).render.voices)
            if (v.active != 0 && v.note == 48)
                voice = &v;
        ASSERT_NE (voice, nullptr) << "the voice is still sounding after " << done << " frames";
    }
    EXPECT_NEAR (voice->step, facts.rate / outputRate, 1e-9) << "note 48 on root 48 plays at the file's pitch";
    EXPECT_GT (lastLevel, 0.0f) << "held past the file's length, the loop keeps it sounding";

    // Undo takes back root, loop and load in turn (after what the typed note wrote).
    auto& history = inside (h.processor).undoHistory;
    while (steps() > stepsBeforePlaying)
        history.undo();
    history.undo();
    EXPECT_EQ (song().instruments[0].samples[0].rootNote, rootBefore);
    EXPECT_EQ (song().instruments[0].samples[0].rootSource, rootSourceBefore);
    history.undo();
    EXPECT_EQ (song().instruments[0].samples[0].loopType, 0);
    history.undo();
    EXPECT_EQ (instrumentCount(), 0);
    h.processor.releaseResources();
}

TEST_F (Loading, OggFlacAndMp3LoadLikeTheWav)
{
    const auto wav = realSound ("Front_Center.wav");
    const auto ogg = realSound ("bell.ogg");
    if (! wav.existsAsFile() || ! ogg.existsAsFile())
        GTEST_SKIP() << "the setup script fetches the real sounds";

    const auto flac = temp.dir.getChildFile ("Front_Center.flac");
    ASSERT_TRUE (writeFlacCopy (wav, flac));
    const auto mp3 = temp.dir.getChildFile ("Front_Center.mp3");
    const bool haveMp3 = writeMp3Copy (wav, mp3);

    struct Case { juce::File file; FileFacts facts; juce::int64 frameSlack; };
    std::vector<Case> cases { { ogg, factsOf (ogg), 0 }, { flac, factsOf (wav), 0 } };
    // MP3 is offered by the sampler's own drops and the choosers; the editor's drop keeps its list.
    // An MP3 carries the encoder's delay and padding: up to two blocks of 1152 frames more.
    if (haveMp3)
        cases.push_back ({ mp3, factsOf (wav), 3 * 1152 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        ASSERT_GT (c.facts.frames, 0);
        const int before = instrumentCount();
        // Each goes another way in: keymap strip, a drop on the editor, "Import sample(s)".
        if (before == 0)
            inside (editor()).samplerView.keymapStrip.filesDropped ({ c.file.getFullPathName() }, 5, 5);
        else if (before == 1)
            editor().filesDropped ({ c.file.getFullPathName() }, 5, 5);
        else
        {
            inside (editor()).chooseSamplesToImport();
            answer ("Import sample(s)", { c.file });
        }
        // Compressed sound is read beside the window.
        ASSERT_TRUE (h.finishLoad());

        ASSERT_EQ (instrumentCount(), before + 1);
        EXPECT_EQ (activeInstrument(), before);
        const auto& sample = song().instruments.back().samples.at (0);
        EXPECT_EQ (song().instruments.back().name, c.file.getFileNameWithoutExtension().toStdString());
        EXPECT_EQ (sample.channels, c.facts.channels);
        EXPECT_DOUBLE_EQ (sample.sampleRate, c.facts.rate);
        const auto frames = (juce::int64) sample.frames.size() / sample.channels;
        EXPECT_GE (frames, c.facts.frames);
        EXPECT_LE (frames, c.facts.frames + c.frameSlack);
        EXPECT_EQ (h.processor.getUndoName(), "Load sample");
        EXPECT_TRUE (inside (editor()).statusMessage.isEmpty());
    }
    if (! haveMp3)
        GTEST_SKIP() << "lame is not installed: MP3 was not tried";
}

/** A file of a ramp written by the framework's writer of the format at the depth. */
juce::File writeSoundAt (const juce::File& file, juce::AudioFormat&& format, int bits)
{
    juce::AudioBuffer<float> ramp (1, 500);
    for (int f = 0; f < ramp.getNumSamples(); ++f)
        ramp.setSample (0, f, 0.5f * (float) f / 500.0f);
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (file.createOutputStream().release(), 44100.0, 1, bits, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (ramp, 0, ramp.getNumSamples());
    return file;
}

TEST_F (Loading, TheInspectorShowsTheDepthOfTheFileTheSampleCameFrom)
{
    struct Case
    {
        juce::File file;
        const char* shown;
    };
    const Case cases[] = {
        { writeSoundAt (temp.dir.getChildFile ("eight.wav"), juce::WavAudioFormat(), 8), "8 bit" },
        { writeSoundAt (temp.dir.getChildFile ("sixteen.wav"), juce::WavAudioFormat(), 16), "16 bit" },
        { writeSoundAt (temp.dir.getChildFile ("twentyfour.wav"), juce::WavAudioFormat(), 24), "24 bit" },
        { writeSoundAt (temp.dir.getChildFile ("float.wav"), juce::WavAudioFormat(), 32), "32-bit float" },
        { writeSoundAt (temp.dir.getChildFile ("sixteen.aiff"), juce::AiffAudioFormat(), 16), "16 bit" },
        { writeSoundAt (temp.dir.getChildFile ("twentyfour.flac"), juce::FlacAudioFormat(), 24), "24 bit" },
        { writeSoundAt (temp.dir.getChildFile ("lossy.ogg"), juce::OggVorbisAudioFormat(), 16), "32-bit float" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        inside (editor()).chooseSamplesToImport();
        answer ("Import sample(s)", { c.file });
        // FLAC and Ogg Vorbis are read beside the window.
        ASSERT_TRUE (h.finishLoad());
        EXPECT_EQ (inside (editor()).inspector.bitText, c.shown);
    }

    // What a song file keeps comes back with it.
    inside (editor()).chooseSamplesToImport();
    answer ("Import sample(s)", { cases[1].file });
    const auto saved = temp.dir.getChildFile ("depths.quor");
    ASSERT_TRUE (EditorFileInternals (editor()).writeSongFile (saved));
    inside (editor()).openSong (saved.getFullPathName());
    ASSERT_TRUE (h.finishLoad());
    ASSERT_EQ (instrumentCount(), (int) std::size (cases) + 1);
    for (int i = 0; i < instrumentCount(); ++i)
    {
        h.processor.setActiveInstrument (i);
        inside (editor()).refreshInstrumentPanels();
        EXPECT_EQ (inside (editor()).inspector.bitText, i < (int) std::size (cases) ? cases[i].shown : "16 bit") << i;
    }
    const auto depthTooltip = [this]
    {
        auto& inspector = inside (editor()).inspector;
        paintToImage (inspector);
        return inspector.tooltipAt (inspector.hits.facts[2].getCentre());
    };
    EXPECT_TRUE (depthTooltip().contains ("holds 16-bit audio"));

    // Edited audio is the program's own; the undo gives the file's back.
    inside (editor()).samplerView.opButtons[0].triggerClick();   // Normalize
    h.pump();
    EXPECT_EQ (inside (editor()).inspector.bitText, "32-bit float");
    EXPECT_TRUE (depthTooltip().contains ("made or edited here"));
    inside (editor()).patternEditor.undo();
    h.pump();
    EXPECT_EQ (inside (editor()).inspector.bitText, "16 bit");
}

TEST_F (Loading, TheChoosersOfferWhatTheEditorReads)
{
    EXPECT_EQ (inside (editor()).buildAudioWildcard(), "*.wav;*.bwf;*.aiff;*.aif;*.flac;*.ogg;*.mp3");
    inside (editor()).formatManager.clearFormats();
    EXPECT_EQ (inside (editor()).buildAudioWildcard(), "*.wav;*.aif;*.aiff;*.flac");
}

TEST_F (Loading, TheChoosersOpenWhereTheLastSamplesCameFrom)
{
    const auto openIn = [this] (std::function<void()> choose)
    {
        choose();
        const auto folder = requests.empty() ? juce::File() : requests.back().initialLocation;
        requests.clear();
        return folder;
    };
    const std::function<void()> choosers[] = { [this] { inside (editor()).chooseSamplesToImport(); },
                                               [this] { inside (editor()).chooseSamplesToAdd(); },
                                               [this] { inside (editor()).chooseSampleForSlot (0); } };
    for (const auto& choose : choosers)
        EXPECT_EQ (openIn (choose), platform::getUserMusicFolder()) << "nothing chosen yet: the music folder";

    inside (editor()).chooseSamplesToImport();
    answer ("Import sample(s)", wavs (1));
    for (const auto& choose : choosers)
        EXPECT_EQ (openIn (choose), temp.dir);

    // A cancelled chooser, or one whose file went, keeps the folder.
    inside (editor()).chooseSamplesToAdd();
    answer ("Add sample(s) to this instrument", { juce::File ("/nowhere/gone.wav") });
    EXPECT_EQ (openIn (choosers[0]), temp.dir);

    // The folder is the processor's: a new editor opens there too.
    reopen();
    EXPECT_EQ (openIn (choosers[0]), temp.dir);
}

TEST_F (Loading, TheChoosersFolderOutlivesARestart)
{
    inside (editor()).chooseSampleForSlot (0);
    answer ("Load sample into slot", wavs (1));

    // The session as the program writes it at quit, read by the next start.
    juce::MemoryBlock session;
    h.processor.getStateInformation (session);
    EditorHarness next;
    next.processor.setStateInformation (session.getData(), (int) session.getSize());
    next.open();
    std::vector<Request> asked;
    inside (*next.editor).showFileChooser = [&asked] (Request r) { asked.push_back (std::move (r)); };

    inside (*next.editor).chooseSamplesToImport();
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].initialLocation, temp.dir);

    // A folder that has since gone opens the music folder again.
    temp.dir.deleteRecursively();
    inside (*next.editor).chooseSamplesToAdd();
    ASSERT_EQ (asked.size(), 2u);
    EXPECT_EQ (asked[1].initialLocation, platform::getUserMusicFolder());
}

TEST_F (Loading, DamagedFilesSaySoAndChangeNothing)
{
    song().instruments.push_back (instrumentOf ("Kept"));
    liveInside (h.processor).activeInstrument = 0;
    const auto before = song();

    juce::Random random (7);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    const std::vector<std::pair<const char*, juce::MemoryBlock>> files {
        { "bad.wav", noise },
        { "long.wav", crafted::rawWav (1, 1, 44100, 16, juce::MemoryBlock (64, true), 0x7ffffff0u) },
        { "rate0.wav", crafted::rawWav (1, 1, 0, 16, juce::MemoryBlock (64, true)) },
        { "random.flac", noise },
        { "random.mp3", noise },
    };
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE (name);
        const auto file = temp.dir.getChildFile (name);
        writeBytes (file, bytes);
        for (int way = 0; way < 3; ++way)
        {
            editor().setStatusMessage ({});
            const bool loaded = way == 0 ? inside (editor()).loadSampleFile (file, EditorInternals::SampleLoadMode::append)
                              : way == 1 ? inside (editor()).loadSampleFile (file, EditorInternals::SampleLoadMode::replace)
                                         : inside (editor()).addSampleFile (file);
            // What may decode long (a WAV claiming a long length, MP3) fails once its read beside
            // the window ends; it said true only for having started it.
            EXPECT_EQ (loaded, EditorFileInternals (editor()).loader.isLoading());
            ASSERT_TRUE (h.finishLoad());
            // The name, and the decoder's reason after it.
            EXPECT_TRUE (inside (editor()).statusMessage.startsWith ("Could not read that file: " + juce::String (name) + " -- "))
                << inside (editor()).statusMessage;
            EXPECT_TRUE (song() == before);
            EXPECT_EQ (steps(), 0u);
        }
    }

    // A missing or empty file is named with why, as every load names the files the user chose; a
    // folder is no sound file and says so.
    const auto empty = temp.dir.getChildFile ("empty.wav");
    writeBytes (empty, testaudio::makeWav (1, 0));
    const std::pair<juce::File, const char*> passedOver[] = { { temp.dir.getChildFile ("gone.wav"), "It is no longer there." },
                                                              { empty, "It holds no audio." } };
    for (const auto& [file, why] : passedOver)
    {
        editor().setStatusMessage ({});
        EXPECT_FALSE (inside (editor()).loadSampleFile (file, EditorInternals::SampleLoadMode::append));
        EXPECT_EQ (inside (editor()).statusMessage, "Could not read that file: " + file.getFileName() + " -- " + why);
    }
    EXPECT_FALSE (inside (editor()).loadSampleFile (temp.dir, EditorInternals::SampleLoadMode::append));
    EXPECT_EQ (inside (editor()).statusMessage, "Could not read that file: " + temp.dir.getFileName() + " -- It is a folder, not a sound file.");
    EXPECT_TRUE (song() == before);
}

TEST_F (Loading, ReplacingKeepsTheSlotsKeyAndAppendingMakesTheNewOneActive)
{
    const auto files = wavs (3);

    // No instruments: mode 0 appends and makes it active.
    EXPECT_TRUE (inside (editor()).loadSampleFile (files[0], EditorInternals::SampleLoadMode::replace));
    EXPECT_EQ (instrumentCount(), 1);
    EXPECT_EQ (activeInstrument(), 0);
    EXPECT_EQ (inside (editor()).patternEditor.getCurrentInstrument(), 1);

    auto mapped = instrumentOf ("OneKey");
    mapped.regions = { { 0, 36, 48 } };
    song().instruments.push_back (mapped);
    auto bare = instrumentOf ("Bare");
    bare.regions.clear();
    song().instruments.push_back (bare);

    h.processor.setActiveInstrument (1);
    EXPECT_TRUE (inside (editor()).loadSampleFile (files[1], EditorInternals::SampleLoadMode::replace));
    ASSERT_EQ (instrumentCount(), 3);
    EXPECT_EQ (song().instruments[1].name, "s1");
    ASSERT_EQ (song().instruments[1].regions.size(), 1u);
    EXPECT_EQ (song().instruments[1].regions[0].lowNote, 36);
    EXPECT_EQ (song().instruments[1].regions[0].highNote, 48);
    EXPECT_EQ (activeInstrument(), 1);

    h.processor.setActiveInstrument (2);
    EXPECT_TRUE (inside (editor()).loadSampleFile (files[2], EditorInternals::SampleLoadMode::replace));
    EXPECT_EQ (song().instruments[2].regions[0].lowNote, 0);
    EXPECT_EQ (song().instruments[2].regions[0].highNote, 119);
    EXPECT_EQ (song().instruments[2].samples[0].colourSeed, 0);

    h.processor.undo();
    EXPECT_EQ (song().instruments[2].name, "Bare") << "undo of a replace puts the old instrument back";
}

TEST_F (Loading, AddedSamplesJoinTheActiveInstrumentWithColoursOfTheirOwn)
{
    song().instruments.push_back (instrumentOf ("First"));
    song().instruments.push_back (instrumentOf ("Kit", { -1, -1, 5 }));
    h.processor.setActiveInstrument (1);
    h.processor.publishSong();
    inside (editor()).patternEditor.setCurrentInstrumentNumber (2);
    inside (h.processor).selectedSample = 2;

    inside (editor()).samplerView.onAddSampleRequested();
    answer ("Add sample(s) to this instrument", wavs (1, "added"));

    const auto& kit = song().instruments[1];
    ASSERT_EQ (kit.samples.size(), 4u);
    EXPECT_EQ (kit.samples[0].colourSeed, 0);
    EXPECT_EQ (kit.samples[1].colourSeed, 1);
    EXPECT_EQ (kit.samples[2].colourSeed, 5);
    EXPECT_EQ (kit.samples[3].colourSeed, 6);
    EXPECT_EQ (kit.samples[3].name, "added0");
    EXPECT_EQ (kit.regions.size(), 4u) << "the samples are laid out across the keyboard again";
    EXPECT_EQ (activeInstrument(), 1);
    EXPECT_EQ (h.processor.getSelectedSample(), 2);
    EXPECT_EQ (inside (editor()).patternEditor.getCurrentInstrument(), 2);
    EXPECT_EQ (steps(), 1u);
    EXPECT_EQ (h.processor.getUndoName(), "Load sample");

    // Dropped on the sample list: each existing file joins, the rest are passed over.
    auto more = wavs (2, "dropped");
    inside (editor()).samplerView.sampleList.filesDropped ({ more[0].getFullPathName(), temp.dir.getChildFile ("gone.wav").getFullPathName(),
                                                    more[1].getFullPathName() }, 1, 1);
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (song().instruments[1].samples.size(), 6u);
    EXPECT_EQ (steps(), 3u);

    // With no instrument active, an added file becomes a new instrument.
    liveInside (h.processor).activeInstrument = 7;
    EXPECT_TRUE (inside (editor()).addSampleFile (more[0]));
    EXPECT_EQ (instrumentCount(), 3);
    EXPECT_EQ (activeInstrument(), 2);
}

TEST_F (Loading, ImportsStopAtAFullKit)
{
    fillInstruments (254);
    inside (editor()).chooseSamplesToImport();
    answer ("Import sample(s)", wavs (5));
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (instrumentCount(), 256);
    EXPECT_EQ (song().instruments[254].name, "s0");
    EXPECT_EQ (song().instruments[255].name, "s1");
}

TEST_F (Loading, LoadIntoSlotReplacesThatSlotAndAppendsTheRest)
{
    fillInstruments (4);
    auto files = wavs (3);
    files.insert (1, temp.dir.getChildFile ("gone.wav"));

    inside (editor()).chooseSampleForSlot (1);
    answer ("Load sample into slot", files);
    ASSERT_TRUE (h.finishLoad());
    ASSERT_EQ (instrumentCount(), 6);
    EXPECT_EQ (song().instruments[1].name, "s0");
    EXPECT_EQ (song().instruments[4].name, "s1");
    EXPECT_EQ (song().instruments[5].name, "s2");
    EXPECT_EQ (activeInstrument(), 5);

    // Nothing chosen: nothing happens.
    inside (editor()).chooseSampleForSlot (0);
    answer ("Load sample into slot", {});
    EXPECT_EQ (instrumentCount(), 6);
    EXPECT_EQ (song().instruments[0].name, "i0");
}

TEST_F (Loading, AFullKitRefusesASlotPastTheEndButReplacesOneWithin)
{
    fillInstruments (256);
    const auto before = song();
    const auto files = wavs (2);

    inside (editor()).chooseSampleForSlot (256);
    EXPECT_TRUE (requests.empty()) << "no chooser for a slot the kit has no room for";
    EXPECT_EQ (inside (editor()).statusMessage, "Kit is full -- max 256 slots.");

    // The answer checks again: the kit may have filled while the chooser was open.
    editor().setStatusMessage ({});
    inside (editor()).samplesForSlotChosen (256, files);
    EXPECT_EQ (inside (editor()).statusMessage, "Kit is full -- max 256 slots.");
    EXPECT_TRUE (song() == before) << "the last instrument is not replaced";

    inside (editor()).chooseSampleForSlot (3);
    answer ("Load sample into slot", files);
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (instrumentCount(), 256);
    EXPECT_EQ (song().instruments[3].name, "s0");
    EXPECT_EQ (steps(), 1u) << "the second file finds the kit full";
}

TEST_F (Loading, AChooserAnsweredAfterTheEditorClosedDoesNothing)
{
    inside (editor()).chooseSamplesToAdd();
    ASSERT_EQ (requests.size(), 1u);
    auto request = std::move (requests[0]);
    h.close();
    request.onResult (wavs (1));
    EXPECT_EQ (instrumentCount(), 0);
}

//============================================================================== large files
namespace
{
/** Runs the message loop until the editor's background load is over (or a generous bound);
    returns the longest the message thread went without running a message. */
double pumpUntilLoaded (QuorNoteEditor& editor)
{
    double longestGapMs = 0.0;
    auto last = juce::Time::getMillisecondCounterHiRes();
    for (int round = 0; round < 60000 && EditorFileInternals (editor).loader.isLoading(); ++round)
    {
        juce::MessageManager::callAsync ([] {});
        pumpMessages();
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longestGapMs = std::max (longestGapMs, now - last);
        last = now;
        juce::Thread::sleep (1);
    }
    return longestGapMs;
}

/** "big.wav" in the folder, of that many frames, at or above the size the editor loads in the
    background (lowered to 2^19 values, a megabyte of 16-bit audio, for the test). */
juce::File bigWav (QuorNoteEditor& editor, const juce::File& folder, int channels, int frames)
{
    const auto file = folder.getChildFile ("big.wav");
    writeBytes (file, testaudio::makeWav (channels, frames));
    EditorFileInternals (editor).loader.setBackgroundValues (1 << 19);
    return file;
}
} // namespace

TEST_F (Loading, ALargeFileLoadsInTheBackgroundAndTheSongChangesOnceItIsDone)
{
    // QUOR_BIG_LOAD_MB=400 measures the longest the window waits with a file that size.
    const auto megabytes = juce::jmax (4, juce::SystemStats::getEnvironmentVariable ("QUOR_BIG_LOAD_MB", "4").getIntValue());
    const auto file = bigWav (editor(), temp.dir, 2, megabytes * (1 << 18));
    const auto before = song();

    ASSERT_TRUE (inside (editor()).loadSampleFile (file, EditorInternals::SampleLoadMode::append));
    EXPECT_TRUE (song() == before) << "the song changes only when the load is done";
    EXPECT_EQ (steps(), 0u);
    EXPECT_TRUE (EditorFileInternals (editor()).pill.isVisible());
    EXPECT_TRUE (EditorFileInternals (editor()).pill.getText().startsWith ("Loading big.wav -- ")) << EditorFileInternals (editor()).pill.getText();

    // One read at a time: a second large file waits its turn, and is not refused.
    EXPECT_TRUE (inside (editor()).addSampleFile (file));
    EXPECT_TRUE (inside (editor()).statusMessage.isEmpty()) << inside (editor()).statusMessage;

    const auto longestGapMs = pumpUntilLoaded (editor());
    std::printf ("a %d MB WAV loaded in the background; the message loop ran at least every %.1f ms\n", megabytes, longestGapMs);
    ASSERT_FALSE (EditorFileInternals (editor()).loader.isLoading());
    EXPECT_FALSE (EditorFileInternals (editor()).pill.isVisible());
    // The first came in as a new instrument; the second, aimed at none, as another after it.
    ASSERT_EQ (instrumentCount(), (int) before.instruments.size() + 2);
    for (const auto& instrument : { song().instruments.end()[-2], song().instruments.back() })
        EXPECT_EQ (instrument.samples[0].getNumFrames(), megabytes * (1 << 18));
    EXPECT_EQ (steps(), 2u);
    EXPECT_TRUE (inside (editor()).statusMessage.isEmpty()) << inside (editor()).statusMessage;
    h.processor.undo();
    h.processor.undo();
    EXPECT_TRUE (song() == before);
}

TEST_F (Loading, ACancelledLoadLeavesTheSongAsItWas)
{
    const auto file = bigWav (editor(), temp.dir, 2, 16 << 18);
    fillInstruments (1);
    const auto before = song();

    ASSERT_TRUE (inside (editor()).loadSampleFile (file, EditorInternals::SampleLoadMode::replace));
    EditorFileInternals (editor()).pill.cancelButton.onClick();
    EXPECT_FALSE (EditorFileInternals (editor()).loader.isLoading());
    EXPECT_FALSE (EditorFileInternals (editor()).pill.isVisible());
    for (int i = 0; i < 20; ++i)
    {
        pumpMessages();
        juce::Thread::sleep (5);
    }
    EXPECT_TRUE (song() == before);
    EXPECT_EQ (steps(), 0u);
}

TEST_F (Loading, ABackgroundLoadReplacesTheInstrumentItWasAimedAt)
{
    const auto file = bigWav (editor(), temp.dir, 1, 1 << 20);
    fillInstruments (3);

    h.processor.setActiveInstrument (1);
    ASSERT_TRUE (inside (editor()).loadSampleFile (file, EditorInternals::SampleLoadMode::replace));
    h.processor.setActiveInstrument (2);
    pumpUntilLoaded (editor());

    ASSERT_EQ (instrumentCount(), 3);
    EXPECT_EQ (song().instruments[1].name, "big");
    EXPECT_EQ (song().instruments[2].name, "i2");
}

TEST_F (Loading, ASoundLoadingForOneSongNeverLandsInTheNextOne)
{
    auto other = makeDefaultSong();
    other.name = "Other";
    const auto otherFile = temp.dir.getChildFile ("other.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (other, otherFile, error)) << error;
    QuorNoteAudioProcessor host;
    host.setSong (std::move (other), true);
    juce::MemoryBlock project;
    host.getStateInformation (project);

    struct Way
    {
        const char* name;
        std::function<void (Loading&)> replace;
    };
    const Way ways[] = {
        { "a song opened", [&] (Loading& t) { inside (t.editor()).openSong (otherFile.getFullPathName()); } },
        { "a song dropped", [&] (Loading& t) { t.editor().filesDropped ({ otherFile.getFullPathName() }, 0, 0); } },
        { "a new song", [] (Loading& t) { EditorFileInternals (t.editor()).startNewSong(); } },
        { "the host restoring its project", [&] (Loading& t) { t.h.processor.setStateInformation (project.getData(), (int) project.getSize()); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        h.processor.newSong();
        inside (editor()).resetAfterSongChange();
        const auto file = bigWav (editor(), temp.dir, 2, 8 << 18);
        ASSERT_TRUE (inside (editor()).loadSampleFile (file, EditorInternals::SampleLoadMode::append));
        ASSERT_TRUE (EditorFileInternals (editor()).loader.isLoading());

        way.replace (*this);
        pumpMessages();
        // A song opened is read in the background in its turn.
        pumpUntilLoaded (editor());
        const auto replaced = song();
        ASSERT_EQ (replaced.instruments.size(), 0u);

        // Until well after the load would have ended, the song that came in stays as it came.
        pumpUntilLoaded (editor());
        for (int i = 0; i < 20; ++i)
        {
            pumpMessages();
            juce::Thread::sleep (5);
        }
        EXPECT_TRUE (song() == replaced);
        EXPECT_EQ (steps(), 0u);
        EXPECT_FALSE (EditorFileInternals (editor()).pill.isVisible());
        EXPECT_EQ (inside (editor()).statusMessage, "Could not read that file: big.wav -- The song they were loading for was replaced.");
    }
}

//============================================================================== several files at once
namespace
{
int occurrences (const juce::String& text, const juce::String& part)
{
    int count = 0;
    for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + part.length(), part))
        ++count;
    return count;
}
} // namespace

TEST (SoundFileProblems, OneMessageNamesEachFileOnceBeforeItsReason)
{
    using P = quornote::SoundFileProblem;
    struct Case { std::vector<P> problems; const char* message; };
    const Case cases[] = {
        { {}, "" },
        { { { "a.wav", "The data is odd." } }, "Could not read that file: a.wav -- The data is odd." },
        { { { {}, "/x/d is a folder, not a sound file." } }, "Could not read that file: /x/d is a folder, not a sound file." },
        { { { "a.wav", "Odd." }, { "b.wav", "Short." }, { "c.wav", "Odd." } },
          "Could not load 3 files: a.wav and c.wav -- Odd. b.wav -- Short." },
        { { { "a.wav", "Odd." }, { {}, "/x/d is a folder, not a sound file." }, { "b.wav", "Odd." }, { "c.wav", "Odd." } },
          "Could not load 4 files: a.wav, b.wav and c.wav -- Odd. /x/d is a folder, not a sound file." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (quornote::describeFilesNotLoaded (c.problems), c.message);
}

TEST_F (Loading, SeveralFilesNameEveryOneThatDidNotLoadOnceInOneMessage)
{
    const auto good = wavs (6);
    const auto bad = testaudio::writeBadSoundFiles (temp.dir);
    juce::Array<juce::File> files;
    for (int i = 0; i < good.size(); ++i)
    {
        files.add (good[i]);
        if (i < bad.size())
            files.add (bad[i]);
    }

    struct Route
    {
        const char* name;
        std::function<void (Loading&, const juce::Array<juce::File>&)> load;
        /** Whether the route reads .mp3: a drop on the grid names it with where it is read. */
        bool readsMp3;
    };
    const Route routes[] = {
        { "Import sample(s)", [] (Loading& t, const juce::Array<juce::File>& f)
          {
              inside (t.editor()).chooseSamplesToImport();
              t.answer ("Import sample(s)", f);
          }, true },
        { "a drop", [] (Loading& t, const juce::Array<juce::File>& f)
          {
              juce::StringArray paths;
              for (const auto& file : f)
                  paths.add (file.getFullPathName());
              t.editor().filesDropped (paths, 10, 10);
          }, false },
        { "Add sample(s) to this instrument", [] (Loading& t, const juce::Array<juce::File>& f)
          {
              t.song().instruments.push_back (instrumentOf ("Kit"));
              t.h.processor.publishSong();
              t.h.processor.setActiveInstrument (0);
              inside (t.editor()).chooseSamplesToAdd();
              t.answer ("Add sample(s) to this instrument", f);
          }, true },
    };

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        h.processor.newSong();
        inside (editor()).resetAfterSongChange();
        editor().setStatusMessage ({});
        if (auto* list = editor().dialogHost().activeModal().get())
        {
            list->confirm();
            h.pump();
        }

        route.load (*this, files);
        ASSERT_TRUE (h.finishLoad());

        // The good ones came in, each as one step; every bad one is named once, on the status line
        // or in the list that opens when that is too long for it.
        EXPECT_EQ (steps(), 6u);
        h.pump();
        auto message = editor().getStatusMessage();
        if (auto* list = editor().dialogHost().activeModal().get())
            message << list->getTitle() << ": " << list->getMessage();
        EXPECT_TRUE (message.startsWith ("Could not load 4 files")) << message;
        for (int i = 0; i < bad.size(); ++i)
        {
            const bool taken = route.readsMp3 || bad[i].getFileExtension() != ".mp3";
            EXPECT_EQ (occurrences (message, bad[i].getFileName()), 1) << bad[i].getFileName() << ": " << message;

            // With the reason the reader gives for it.
            core::Sample sample;
            bool unreadable = false;
            quornote::SoundFileProblem whyNot;
            EXPECT_FALSE (quornote::readSoundFile (bad[i], sample, unreadable, nullptr, &whyNot));
            EXPECT_TRUE (whyNot.reason.isNotEmpty());
            if (taken)
            {
                EXPECT_TRUE (message.contains (whyNot.reason)) << whyNot.reason << " in " << message;
            }
            else
            {
                EXPECT_TRUE (message.contains ("Import sample... in the menu reads MP3.")) << message;
            }
        }
        for (const auto& file : good)
            EXPECT_FALSE (message.contains (file.getFileName())) << message;
    }
}

TEST_F (Loading, AFolderOfLargeFilesLoadsThemAllOneAfterAnotherAndThenSaysSo)
{
    // Large enough to be read beside the window, the threshold lowered to 2^19 values for the test.
    const auto folder = temp.dir.getChildFile ("kit");
    folder.createDirectory();
    for (const auto* name : { "big1.wav", "big2.wav", "big3.wav" })
        writeBytes (folder.getChildFile (name), testaudio::makeWav (2, 1 << 18));
    writeBytes (folder.getChildFile ("small.wav"), testaudio::makeWav (1, 500));
    EditorFileInternals (editor()).loader.setBackgroundValues (1 << 19);

    testing_support::WorkGate gate;
    editor().holdWorkBesideTheWindow (gate.holder());
    const auto report = [this]
    {
        h.pump();
        return editor().dialogHost().activeModal().get();
    };

    struct Case { const char* name; bool cancel; int loaded; const char* notLoaded; };
    const Case cases[] = {
        { "all come in", false, 4, "" },
        { "Cancel", true, 0, "\n\nCould not load 4 files:\n\xe2\x80\xa2 big1.wav, big2.wav, big3.wav and small.wav -- The load was cancelled." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        h.processor.newSong();
        inside (editor()).resetAfterSongChange();
        gate.shut();

        editor().filesDropped ({ folder.getFullPathName() }, 10, 10);

        // The first is being read; the others wait their turn, small.wav too, so the slots keep
        // the folder's order. Nothing is reported before they are in.
        EXPECT_EQ (report(), nullptr);
        EXPECT_EQ (instrumentCount(), 0);
        EXPECT_TRUE (editor().getStatusMessage().isEmpty()) << editor().getStatusMessage();

        if (c.cancel)
            EditorFileInternals (editor()).pill.cancelButton.onClick();
        gate.open();
        ASSERT_TRUE (h.pumpUntil ([&] { return report() != nullptr; }));

        EXPECT_FALSE (EditorFileInternals (editor()).loader.isLoading());
        ASSERT_EQ (instrumentCount(), c.loaded);
        for (int i = 0; i < c.loaded; ++i)
            EXPECT_EQ (song().instruments[(size_t) i].name, i < 3 ? "big" + std::to_string (i + 1) : "small");
        EXPECT_EQ (steps(), (std::size_t) c.loaded);

        // A drop's report says it was a drop, and names what did not load itself.
        auto* shown = report();
        EXPECT_EQ (shown->getTitle(), "Drop loaded");
        EXPECT_EQ (shown->getMessage(), juce::String (c.loaded) + " samples loaded, one per slot." + juce::String::fromUTF8 (c.notLoaded));
        EXPECT_TRUE (editor().getStatusMessage().isEmpty()) << editor().getStatusMessage();
        shown->confirm();
        h.pump();
    }
}

TEST_F (Loading, FilesWaitingTheirTurnKeepTheInstrumentTheyWereAimedAt)
{
    fillInstruments (3);
    for (const auto* name : { "bigA.wav", "bigB.wav" })
        writeBytes (temp.dir.getChildFile (name), testaudio::makeWav (1, 1 << 19));
    EditorFileInternals (editor()).loader.setBackgroundValues (1 << 19);
    testing_support::WorkGate gate;
    editor().holdWorkBesideTheWindow (gate.holder());

    // Added to instrument 1; the user goes on to instrument 2 while they load.
    h.processor.setActiveInstrument (1);
    gate.shut();
    inside (editor()).chooseSamplesToAdd();
    answer ("Add sample(s) to this instrument", { temp.dir.getChildFile ("bigA.wav"), temp.dir.getChildFile ("bigB.wav") });
    h.processor.setActiveInstrument (2);
    gate.open();
    ASSERT_TRUE (h.pumpUntil ([this] { return song().instruments[1].samples.size() == 3; }));
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (song().instruments[2].samples.size(), 1u);

    // Aimed at the last instrument, which is deleted meanwhile: they come in as a new one.
    h.processor.setActiveInstrument (2);
    gate.shut();
    inside (editor()).chooseSamplesToAdd();
    answer ("Add sample(s) to this instrument", { temp.dir.getChildFile ("bigA.wav"), temp.dir.getChildFile ("bigB.wav") });
    inside (editor()).deleteInstrument (2);
    gate.open();
    ASSERT_TRUE (h.pumpUntil ([this] { return instrumentCount() == 3; }));
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (song().instruments[1].samples.size(), 3u);
    EXPECT_EQ (song().instruments[2].name, "bigA");
    EXPECT_EQ (song().instruments[2].samples.size(), 2u);
    EXPECT_TRUE (editor().getStatusMessage().isEmpty()) << editor().getStatusMessage();
}

//============================================================================== what a sound decodes to
namespace
{
/** What the decoder makes of the file, to hold what came in against. */
std::size_t decodedValues (const juce::File& file)
{
    formats::DecodedSampleAudio audio;
    juce::String error;
    return formats::decodeSoundFile (file, audio, error) ? audio.frames.size() : 0;
}

/** One way a sound file comes in, with the editor's first instrument active. */
struct SoundRoute
{
    const char* name;
    std::function<void (Loading&, const juce::File&)> load;
    /** Where the sound lands: 0 the first instrument's samples (added or replaced), 1 a new instrument. */
    int lands;
    /** A drop on the instrument bar. */
    bool onBar;
};

/** Every way a sound file comes in; the folder's loads `folder`, which holds the file. */
std::vector<SoundRoute> soundRoutes (const juce::File& folder)
{
    const auto barDrop = [] (bool onChip)
    {
        return [onChip] (Loading& t, const juce::File& f)
        {
            auto& bar = inside (t.editor()).tabLane.bar;
            const auto at = (onChip ? bar.chipBounds (0) : bar.addBounds()).getCentre();
            ASSERT_EQ (bar.targetAt (at), onChip ? 0 : (int) QuorNoteInstrumentBar::addChip);
            ASSERT_TRUE (bar.isInterestedInFileDrag ({ f.getFullPathName() }));
            bar.filesDropped ({ f.getFullPathName() }, at.x, at.y);
        };
    };
    return {
        { "a drop on the grid", [] (Loading& t, const juce::File& f) { t.editor().filesDropped ({ f.getFullPathName() }, 10, 10); }, 1, false },
        { "a drop on the sample list", [] (Loading& t, const juce::File& f)
          { inside (t.editor()).samplerView.sampleList.filesDropped ({ f.getFullPathName() }, 5, 5); }, 0, false },
        { "a drop on the keymap strip", [] (Loading& t, const juce::File& f)
          { inside (t.editor()).samplerView.keymapStrip.filesDropped ({ f.getFullPathName() }, 5, 5); }, 0, false },
        { "a drop on an instrument's chip", barDrop (true), 0, true },
        { "a drop beside the chips", barDrop (false), 1, true },
        { "Import sample(s)", [] (Loading& t, const juce::File& f)
          {
              inside (t.editor()).chooseSamplesToImport();
              t.answer ("Import sample(s)", { f });
          }, 1, false },
        { "Add sample(s) to this instrument", [] (Loading& t, const juce::File& f)
          {
              inside (t.editor()).chooseSamplesToAdd();
              t.answer ("Add sample(s) to this instrument", { f });
          }, 0, false },
        { "Load sample into slot", [] (Loading& t, const juce::File& f)
          {
              inside (t.editor()).chooseSampleForSlot (0);
              t.answer ("Load sample into slot", { f });
          }, 0, false },
        { "Load folder as instruments", [folder] (Loading& t, const juce::File&) { inside (t.editor()).sampleFolderChosen (folder); }, 1, false },
        { "a load of one file", [] (Loading& t, const juce::File& f)
          { EXPECT_TRUE (inside (t.editor()).loadSampleFile (f, EditorInternals::SampleLoadMode::append)); }, 1, false },
        { "an add of one file", [] (Loading& t, const juce::File& f) { EXPECT_TRUE (inside (t.editor()).addSampleFile (f)); }, 0, false },
    };
}

/** A new song of one instrument, "Kept", active. */
void songOfOneInstrument (Loading& t)
{
    t.h.processor.newSong();
    inside (t.editor()).resetAfterSongChange();
    t.song().instruments.push_back (instrumentOf ("Kept"));
    t.h.processor.publishSong();
    t.h.processor.setActiveInstrument (0);
    // The instrument bar shows its chip.
    inside (t.editor()).refreshInstrumentPanels();
    t.h.pump();
}
} // namespace

TEST_F (Loading, CompressedSoundIsReadBesideTheWindowByEveryRouteAndComesInWhole)
{
    // A few kilobytes of compressed audio may decode to an hour: however short it is, it is read
    // beside the window, with the pill, by every way a sound file comes in.
    const auto ogg = writeSoundAt (temp.dir.getChildFile ("tone.ogg"), juce::OggVorbisAudioFormat(), 16);
    const auto flac = writeSoundAt (temp.dir.getChildFile ("tone.flac"), juce::FlacAudioFormat(), 16);
    const auto folder = temp.dir.getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (ogg.copyFileTo (folder.getChildFile ("tone.ogg")));
    ASSERT_GT (decodedValues (ogg), 0u);
    ASSERT_GT (decodedValues (flac), 0u);

    testing_support::WorkGate gate;
    editor().holdWorkBesideTheWindow (gate.holder());

    for (const auto& route : soundRoutes (folder))
    {
        SCOPED_TRACE (route.name);
        const auto file = route.onBar ? flac : ogg;
        songOfOneInstrument (*this);
        const auto before = song();
        gate.shut();

        route.load (*this, file);

        // Being read beside the window: nothing of it in the song yet, the pill up with its Cancel.
        EXPECT_TRUE (song() == before);
        EXPECT_EQ (steps(), 0u);
        EXPECT_TRUE (EditorFileInternals (editor()).loader.isLoading());
        EXPECT_TRUE (EditorFileInternals (editor()).pill.isVisible());
        EXPECT_TRUE (EditorFileInternals (editor()).pill.getText().startsWith ("Loading " + file.getFileName()))
            << EditorFileInternals (editor()).pill.getText();
        EXPECT_TRUE (EditorFileInternals (editor()).pill.cancelButton.isVisible());

        gate.open();
        ASSERT_TRUE (h.finishLoad());
        h.pump();
        EXPECT_EQ (steps(), 1u);
        EXPECT_FALSE (EditorFileInternals (editor()).pill.isVisible());
        const auto& landed = route.lands == 0 ? song().instruments.at (0) : song().instruments.back();
        EXPECT_EQ ((int) song().instruments.size(), route.lands == 0 ? 1 : 2);
        ASSERT_FALSE (landed.samples.empty());
        EXPECT_EQ (landed.samples.back().name, file.getFileNameWithoutExtension().toStdString());
        EXPECT_EQ (landed.samples.back().frames.size(), decodedValues (file)) << "the whole sound came in";
        EXPECT_TRUE (editor().getStatusMessage().isEmpty()) << editor().getStatusMessage();
    }
}

TEST_F (Loading, ASecondOfSoundWithTensOfThousandsOfMarkersIsReadBesideTheWindowByEveryRoute)
{
    // Short by their sound, long by their headers: the window does not read them itself.
    struct Kind { const char* name; juce::MemoryBlock bytes; };
    const Kind kinds[] = { { "cues.wav", longsound::wavWithCuePoints (10000) }, { "markers.aiff", longsound::aiffWithMarkers (5000) } };
    testing_support::WorkGate gate;
    editor().holdWorkBesideTheWindow (gate.holder());

    for (const auto& kind : kinds)
    {
        const auto folder = temp.dir.getChildFile (juce::File (kind.name).getFileNameWithoutExtension());
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile (kind.name);
        writeBytes (file, kind.bytes);
        for (const auto& route : soundRoutes (folder))
        {
            SCOPED_TRACE (juce::String (kind.name) + ", " + route.name);
            songOfOneInstrument (*this);
            const auto before = song();
            gate.shut();

            route.load (*this, file);

            EXPECT_TRUE (song() == before);
            EXPECT_TRUE (EditorFileInternals (editor()).loader.isLoading());
            EXPECT_TRUE (EditorFileInternals (editor()).pill.isVisible());

            gate.open();
            ASSERT_TRUE (h.finishLoad());
            h.pump();
            const auto& landed = route.lands == 0 ? song().instruments.at (0) : song().instruments.back();
            ASSERT_FALSE (landed.samples.empty());
            EXPECT_EQ (landed.samples.back().name, file.getFileNameWithoutExtension().toStdString());
            EXPECT_EQ (landed.samples.back().frames.size(), 44100u) << "the whole sound came in";
        }
    }

    // A second of sound followed by two million empty chunks: its header is not walked here either.
    const auto chunks = temp.file ("chunks.wav");
    writeBytes (chunks, longsound::wavWithEmptyChunks (2000000));
    songOfOneInstrument (*this);
    gate.shut();
    editor().filesDropped ({ chunks.getFullPathName() }, 10, 10);
    EXPECT_TRUE (EditorFileInternals (editor()).loader.isLoading());
    EditorFileInternals (editor()).pill.cancelButton.onClick();
    gate.open();
    ASSERT_TRUE (h.finishLoad());
}

TEST_F (Loading, ABatchsCancelAnswersWhileAFileOfTensOfThousandsOfCuePointsIsRead)
{
    // Read as they were, the points of one file held the read for over a minute, and the Cancel
    // waited for it: the window with it.
    const testing_support::Watchdog watchdog (std::chrono::seconds (40), "the Cancel");
    juce::Array<juce::File> files;
    for (int i = 0; i < 4; ++i)
    {
        files.add (temp.file ("cues" + juce::String (i) + ".wav"));
        writeBytes (files.getLast(), longsound::wavWithCuePoints (10000));
    }
    const auto before = song();
    inside (editor()).chooseSamplesToImport();
    answer ("Import sample(s)", files);

    // Cancelled once a read has gone through its file's points, or once a file is in.
    auto& loader = EditorFileInternals (editor()).loader;
    ASSERT_TRUE (h.pumpUntil ([&] { return ! loader.isLoading() || loader.getProgress() > 0.9f || steps() > 0; }));
    ASSERT_TRUE (loader.isLoading()) << "the load ended before its Cancel";
    const auto taken = steps();
    EditorFileInternals (editor()).pill.cancelButton.onClick();

    EXPECT_FALSE (loader.isLoading());
    EXPECT_FALSE (EditorFileInternals (editor()).pill.isVisible());
    h.pump();
    EXPECT_EQ (steps(), taken) << "nothing more came in after the Cancel";
    auto message = editor().getStatusMessage();
    if (auto* list = editor().dialogHost().activeModal().get())
        message << list->getTitle() << ": " << list->getMessage();
    EXPECT_TRUE (message.contains (files.getLast().getFileName())) << message;
    if (taken == 0)
    {
        EXPECT_TRUE (song() == before);
    }
}

TEST_F (Loading, AnHourOfOggIsRefusedBeforeItIsDecodedInWordsOfTime)
{
    const auto hour = temp.file ("mix.ogg");
    writeBytes (hour, longsound::silentOgg (3600.0));
    editor().filesDropped ({ hour.getFullPathName() }, 10, 10);
    ASSERT_TRUE (h.finishLoad());
    h.pump();
    EXPECT_EQ (steps(), 0u);
    // On the status line, or in the list that opens when that is too long for it.
    auto message = editor().getStatusMessage();
    if (auto* list = editor().dialogHost().activeModal().get())
        message << list->getTitle() << ": " << list->getMessage();
    EXPECT_TRUE (message.contains ("mix.ogg")) << message;
    EXPECT_TRUE (message.contains ("longer than a sample may be (about 50 minutes of stereo at 44.1 kHz at most)")) << message;
}

TEST_F (Loading, SeveralFilesAreReadOneAfterAnotherBesideTheWindowWithThePillAndItsCancel)
{
    // Short WAVs, each of which alone is read at once.
    const auto files = wavs (3);
    testing_support::WorkGate gate;
    editor().holdWorkBesideTheWindow (gate.holder());
    const auto pillText = [this] { return EditorFileInternals (editor()).pill.getText(); };

    struct Case { const char* name; int cancelAfter; };
    const Case cases[] = { { "all come in", -1 }, { "Cancel during the first", 0 }, { "Cancel during the second", 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        h.processor.newSong();
        inside (editor()).resetAfterSongChange();
        editor().setStatusMessage ({});
        const auto before = song();
        gate.shut();

        inside (editor()).chooseSamplesToImport();
        answer ("Import sample(s)", files);
        EXPECT_TRUE (song() == before);
        EXPECT_TRUE (pillText().startsWith ("Loading s0.wav (1 of 3)")) << pillText();

        const auto cancel = [&]
        {
            EditorFileInternals (editor()).pill.cancelButton.onClick();
            gate.open();
            ASSERT_TRUE (h.finishLoad());
            h.pump();
            EXPECT_FALSE (EditorFileInternals (editor()).pill.isVisible());
            EXPECT_EQ (steps(), (std::size_t) c.cancelAfter) << "the files in before the Cancel stay, each its own step";
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (editor().getStatusMessage().contains (files[i].getFileName()), i >= c.cancelAfter) << editor().getStatusMessage();
        };
        if (c.cancelAfter == 0)
        {
            cancel();
            EXPECT_TRUE (song() == before);
            continue;
        }

        // One file in, the next held: the window ran between them, and the first is in the song
        // already, not kept back for the end.
        gate.letThrough (1);
        ASSERT_TRUE (h.pumpUntil ([&] { return pillText().startsWith ("Loading s1.wav (2 of 3)"); })) << pillText();
        ASSERT_EQ (instrumentCount(), 1);
        EXPECT_EQ (song().instruments[0].name, "s0");
        EXPECT_EQ (steps(), 1u);
        if (c.cancelAfter == 1)
        {
            cancel();
            EXPECT_EQ (instrumentCount(), 1);
            continue;
        }

        gate.open();
        ASSERT_TRUE (h.finishLoad());
        h.pump();
        ASSERT_EQ (instrumentCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (song().instruments[(size_t) i].name, "s" + std::to_string (i));
        EXPECT_EQ (steps(), 3u);
        EXPECT_TRUE (editor().getStatusMessage().isEmpty()) << editor().getStatusMessage();
    }
}

TEST_F (Loading, EveryWayOfLoadingASoundWaitsItsTurnBehindAnotherRead)
{
    // A compressed sound is being read beside the window; a second comes while it is, by each way
    // a sound file comes in. None is refused: each waits for the first, then is read beside the
    // window in its turn, and both arrive.
    const auto first = writeSoundAt (temp.dir.getChildFile ("first.ogg"), juce::OggVorbisAudioFormat(), 16);
    const auto second = writeSoundAt (temp.dir.getChildFile ("second.ogg"), juce::OggVorbisAudioFormat(), 16);
    const auto folder = temp.dir.getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (second.copyFileTo (folder.getChildFile ("second.ogg")));

    testing_support::WorkGate gate;
    editor().holdWorkBesideTheWindow (gate.holder());

    for (const auto& route : soundRoutes (folder))
    {
        SCOPED_TRACE (route.name);
        songOfOneInstrument (*this);
        editor().setStatusMessage ({});
        gate.shut();

        inside (editor()).chooseSamplesToImport();
        answer ("Import sample(s)", { first });
        ASSERT_TRUE (EditorFileInternals (editor()).loader.isLoading());
        route.load (*this, second);

        // Waiting its turn: nothing refused, nothing of either in the song yet.
        EXPECT_TRUE (editor().getStatusMessage().isEmpty()) << editor().getStatusMessage();
        EXPECT_EQ (steps(), 0u);
        EXPECT_TRUE (EditorFileInternals (editor()).pill.getText().startsWith ("Loading first.ogg"))
            << EditorFileInternals (editor()).pill.getText();

        gate.open();
        ASSERT_TRUE (h.finishLoad());
        h.pump();
        EXPECT_EQ (steps(), 2u);
        juce::StringArray names;
        for (const auto& instrument : song().instruments)
            for (const auto& sample : instrument.samples)
                names.add (juce::String (sample.name));
        EXPECT_TRUE (names.contains ("first") && names.contains ("second")) << names.joinIntoString (", ");
        EXPECT_TRUE (editor().getStatusMessage().isEmpty()) << editor().getStatusMessage();
        if (auto* report = editor().dialogHost().activeModal().get())
            report->confirm();
        h.pump();
    }
}
} // namespace sample_loading_test
