/*
 * Drives the export dialog as a user would, through its controls, keys and clicks, and checks the
 * files it leaves on disk. A harness puts the dialog over a sized parent. Exports run on a real
 * render thread, and the dialog learns of the result when its timer polls; the tests wait for the
 * thread and then call that poll themselves, so no message loop is needed. A test therefore goes
 * from options to startExport, then finishRender, then the headline, detail and output file.
 * Scratch folders keep the written files apart.
 */
#include "ExportFixtures.h"
#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/dialogs/ExportAudioDialog.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/ModalSlot.h"
#include "ui/look/QuorLookAndFeel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

namespace export_audio_dialog_test
{
using namespace quornote;
using exporttest::makeToneSong;
using exporttest::ScratchFolder;
using Dialog = ExportAudioDialog;

namespace
{
const juce::Colour accentColour (0xFF3A7FBF);

// Built on first use and shared by the dialogs of all tests, so the embedded fonts are loaded
// once.
const FontSet& testFonts()
{
    static const FontSet fonts = FontSet::createEmbedded();
    return fonts;
}

// The entries are in the order of the dialog's segments, so index 1 is the loop range and 2 the
// current pattern. Scopes without a pattern of their own carry -1. An unavailable loop has zero
// length and a description that says why.
std::vector<Dialog::ScopeOption> makeScopes (double wholeSeconds = 10.0, bool loopAvailable = true, bool wholeAvailable = true)
{
    return {
        { "Whole song", { engine::RenderScope::wholeSong, -1 }, wholeSeconds, wholeAvailable, "The full sequence, slot 00 to the end (about 0:10)." },
        { "Loop range", { engine::RenderScope::loopRange, -1 }, loopAvailable ? 4.0 : 0.0, loopAvailable,
          loopAvailable ? "Sequence slots 0 to 0 (about 0:04)." : "No loop range is set (the [ and ] markers)." },
        { "Current pattern", { engine::RenderScope::currentPattern, 0 }, 4.0, true, "Just pattern 0 (about 0:04)." },
    };
}

Dialog::SnapshotBuilder builderFor (core::Song song)
{
    // Captures its own copy of the song, so later changes to the caller's song do not reach the
    // render. The scope passed in is ignored: the snapshot holds the whole song.
    return [song] (const engine::RenderScope&) { return engine::buildSongSnapshot (song); };
}

/** The editor's root layer with the look and feel, and a dialog over it at the layer's size. */
struct Harness
{
    // Declared before the components, so it is destroyed after them.
    QuorLookAndFeel lnf;
    juce::Component layer;
    std::unique_ptr<Dialog> dialog;
    int closes = 0;

    Harness (std::vector<Dialog::ScopeOption> scopes, const juce::File& folder, core::Song song = makeToneSong (16),
             double hostRate = 44100.0, juce::String name = "x", int width = 920, int height = 667)
    {
        layer.setLookAndFeel (&lnf);
        layer.setSize (width, height);
        // The scopes, name and song are moved in, since the harness has no further use for them.
        dialog = std::make_unique<Dialog> (std::move (scopes), hostRate, std::move (name), folder, accentColour.getARGB(),
                                           testFonts(), builderFor (std::move (song)));
        dialog->onClose = [this] { ++closes; };
        layer.addAndMakeVisible (*dialog);
        dialog->setBounds (layer.getLocalBounds());
        // Modal as in the editor, so a test can check that closing ends the modal state.
        dialog->enterModalState (true);
    }

    // The dialog goes while its parent still has the look; an export still running has to be
    // stopped by the dialog's own destructor.
    ~Harness()
    {
        dialog.reset();
        layer.setLookAndFeel (nullptr);
    }

    /** Waits for the render thread (not for a clock; the bound only ends a wait for a render that
        never ends), then runs the dialog's poll once. */
    void finishRender()
    {
        // Uses the steady clock, so a change of the system time cannot shorten the wait.
        const auto start = std::chrono::steady_clock::now();
        while (! dialog->isRenderDone() && std::chrono::steady_clock::now() - start < std::chrono::minutes (2))
            std::this_thread::yield();
        // A fatal failure leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE (dialog->isRenderDone());
        // Stands in for the next timer tick: here the dialog takes over the result, lets go of its
        // thread, and shows the outcome or closes.
        dialog->timerCallback();
    }

    // Calls the handler directly, so the result does not depend on keyboard focus; true means the
    // dialog used the key.
    bool press (const juce::KeyPress& key)              { return dialog->keyPressed (key); }
    void click (juce::Point<int> p)                     { dialog->mouseDown (testing_support::mouseAt (*dialog, p)); }
};

const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);
const juce::KeyPress returnKey (juce::KeyPress::returnKey);

/** About ten minutes of sound: long enough that an export is still measuring when cancelled. */
core::Song makeLongSong()
{
    // 96 lines at 4 to the beat are 24 beats, or 12 seconds at 120 BPM; 50 slots make 600 seconds.
    auto song = makeToneSong (96, 120.0, 4, 50);
    // Every slot plays pattern 0, so the length comes from the sequence alone.
    for (auto& slot : song.sequence)
        slot = 0;
    return song;
}

bool anyExportThreadRunning()
{
    // Linux lists each thread of the process as a folder here, with its name in "comm". The system
    // keeps at most 15 characters of a name, and this one is exactly 15 long; a longer name would
    // be cut and the comparison would fail. The trim removes the newline at the end.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == "QuorNote Export")
            return true;
    return false;
}

/** The system names a new thread a moment after it starts and removes an ended one a moment
    after it has finished its work, later still on a busy machine: waits until it shows the
    expected state (false after a minute). */
bool exportThreadShows (bool running)
{
    const auto start = std::chrono::steady_clock::now();
    while (anyExportThreadRunning() != running)
    {
        // Giving up with false lets the calling test fail instead of hanging.
        if (std::chrono::steady_clock::now() - start > std::chrono::minutes (1))
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

TEST (ExportDialog, DurationsAndEstimates)
{
    // Seconds are rounded to the nearest whole before they are split, so 61.5 becomes 62 and shows
    // as 1:02. Negative lengths show as zero, and minutes run past 59 because there is no hours
    // field.
    struct Duration { double seconds; const char* text; };
    const Duration durations[] = {
        { 0.0, "0:00" }, { -3.0, "0:00" }, { 0.5, "0:01" }, { 59.4, "0:59" }, { 61.5, "1:02" }, { 600.0, "10:00" }, { 3600.0, "60:00" },
    };
    for (const auto& d : durations)
        EXPECT_EQ (Dialog::formatDuration (d.seconds), d.text) << d.seconds;

    // WAV size is seconds x rate x 2 channels x bytes per sample: one second at 44100 Hz and 16
    // bits is 176400 bytes, or 172.266 KB. Bit depth index 2 takes 4 bytes and doubles that. Ogg
    // comes to 24000 bytes per second, so 10 seconds give 234.375 KB. An empty range still shows 1
    // KB.
    struct Estimate { double seconds, rate; int format, bitDepth; const char* text; };
    const Estimate estimates[] = {
        { 0.0, 44100.0, exportWav, 0, "Est. ~1 KB  (0:00)" },
        { 12.0, 44100.0, exportWav, 0, "Est. ~2.0 MB  (0:12)" },
        { 1.0, 44100.0, exportWav, 0, "Est. ~172.266 KB  (0:01)" },
        { 1.0, 44100.0, exportWav, 2, "Est. ~344.531 KB  (0:01)" },
        { 12.0, 44100.0, exportFlac, 0, "Est. ~1.7 MB  (0:12)" },     // rate x seconds x 3.3 bytes
        { 10.0, 48000.0, exportOgg, 1, "Est. ~234.375 KB  (0:10)" },
        { 600.0, 96000.0, exportWav, 2, "Est. ~439.5 MB  (10:00)" },
    };
    for (const auto& e : estimates)
        EXPECT_EQ (Dialog::makeEstimateText (e.seconds, e.rate, e.format, e.bitDepth), e.text) << e.seconds << " s";
}

TEST (ExportDialog, CardAndButtonsSitWhereTheyShould)
{
    ScratchFolder folder;
    Harness h (makeScopes(), folder.dir);
    auto& d = *h.dialog;

    // Centred: (920 - 500) / 2 = 210, and (667 - 446) / 2 is 110 in whole numbers. The content is
    // inset by 22, from x 232 to 688, and the rows below share those edges: the Export button ends
    // at 586 + 102 = 688.
    EXPECT_EQ (Dialog::getCardBounds (920, 667), juce::Rectangle<int> (210, 110, 500, 446));
    EXPECT_EQ (d.getExportButton().getBounds(), juce::Rectangle<int> (586, 501, 102, 30));
    EXPECT_EQ (d.getCancelButton().getBounds(), juce::Rectangle<int> (475, 501, 102, 30));
    EXPECT_EQ (d.getScopeControl().getBounds(), juce::Rectangle<int> (232, 209, 456, 30));
    EXPECT_EQ (d.getFormatControl().getBounds(), juce::Rectangle<int> (232, 279, 456, 30));
    EXPECT_EQ (d.getBitDepthControl().getBounds(), juce::Rectangle<int> (232, 353, 220, 28));
    EXPECT_EQ (d.getSampleRateBox().getBounds(), juce::Rectangle<int> (468, 353, 220, 28));
    EXPECT_EQ (d.getTailBox().getBounds(), juce::Rectangle<int> (320, 391, 132, 28));
    EXPECT_EQ (d.getNormalizeControl().getBounds(), juce::Rectangle<int> (542, 391, 96, 28));
    EXPECT_EQ (d.getBrowseButton().getBounds(), juce::Rectangle<int> (586, 445, 102, 28));

    // A small editor shrinks the card with 16 px margins.
    EXPECT_EQ (Dialog::getCardBounds (400, 300), juce::Rectangle<int> (16, 16, 368, 268));

    // The dialog follows its parent's size.
    h.layer.setSize (1000, 800);
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 0, 1000, 800));
}

TEST (ExportDialog, StartsWithTheDefaultsAndFollowsTheHostRate)
{
    ScratchFolder folder;
    // The empty song name leads to the file name "Untitled".
    Harness h (makeScopes(), folder.dir, makeToneSong(), 44100.0, {});
    auto& d = *h.dialog;

    EXPECT_EQ (d.getOutputFile(), folder.dir.getChildFile ("Untitled.wav"));
    EXPECT_EQ (d.getSampleRateBox().getItemText (0), "Follow host (44 kHz)");
    EXPECT_EQ (d.getSampleRateBox().getSelectedId(), 1);
    EXPECT_EQ (d.getTailBox().getText(), "2.0 s");
    // Index 1 is 24 bits.
    EXPECT_EQ (d.getBitDepthControl().getSelectedIndex(), 1);
    EXPECT_EQ (d.getScopeDescription(), "The full sequence, slot 00 to the end (about 0:10).");
    EXPECT_EQ (d.getFormatDescription(), "Uncompressed PCM. Biggest file, zero loss, opens everywhere.");
    // The estimate includes the tail: 10 seconds of song and 2 of tail at 44100 x 2 channels x 3
    // bytes are 3175200 bytes, about 3.0 MB.
    EXPECT_EQ (d.getEstimateText(), "Est. ~3.0 MB  (0:12)");   // 24-bit at 44100 Hz

    d.getBitDepthControl().setSelectedIndex (0);
    EXPECT_EQ (d.getEstimateText(), "Est. ~2.0 MB  (0:12)");
    // Item 1 is no tail, which takes the length back to 10 seconds.
    d.getTailBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (d.getEstimateText(), "Est. ~1.7 MB  (0:10)");

    // The settings must follow the controls changed above. The 600 seconds are the cap that a
    // longer song is cut at, and a normalise target of 0 means that normalising is off.
    const auto settings = d.makeRenderSettings();
    EXPECT_EQ (settings.sampleRate, 44100.0);
    EXPECT_EQ (settings.bitsPerSample, 16);
    EXPECT_EQ (settings.tailSeconds, 0.0f);
    EXPECT_EQ (settings.maxSeconds, 600);
    EXPECT_EQ (settings.normaliseTarget, 0.0f);

    // No host rate: 48 kHz, also when rendering.
    Harness noHost (makeScopes(), folder.dir, makeToneSong(), 0.0);
    EXPECT_EQ (noHost.dialog->getSampleRateBox().getItemText (0), "Follow host (48 kHz)");
    EXPECT_EQ (noHost.dialog->getChosenSampleRate(), 48000.0);
    // An explicit rate replaces the fallback of 48 kHz.
    noHost.dialog->getSampleRateBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (noHost.dialog->makeRenderSettings().sampleRate, 96000.0);
    noHost.dialog->getNormalizeControl().setSelectedIndex (1);
    // The target is a linear peak a little under full scale, compared with a tolerance because it
    // is a float.
    EXPECT_NEAR (noHost.dialog->makeRenderSettings().normaliseTarget, 0.989f, 1e-6f);
}

TEST (ExportDialog, FormatSetsExtensionBitDepthAndDescription)
{
    ScratchFolder folder;
    Harness h (makeScopes(), folder.dir);
    auto& d = *h.dialog;

    // What the dialog should show for a format, and the bit depth the render would get.
    struct Case { int format; const char* extension; const char* description; float alpha; bool bitsEnabled; int bits; };
    // WAV comes last on purpose: after FLAC and Ogg have forced 16 bits and disabled the control,
    // going back must bring back the 24 bits chosen before.
    const Case cases[] = {
        { exportFlac, ".flac", "Lossless + compressed -- same quality as WAV, roughly half the size.", 0.45f, false, 16 },
        { exportOgg, ".ogg", "Lossy + small. Great for sharing a quick demo; not for mastering.", 0.45f, false, 16 },
        { exportWav, ".wav", "Uncompressed PCM. Biggest file, zero loss, opens everywhere.", 1.0f, true, 24 },
    };
    for (const auto& c : cases)
    {
        d.getFormatControl().setSelectedIndex (c.format);
        EXPECT_EQ (d.getOutputFile().getFileExtension(), c.extension);
        EXPECT_EQ (d.getFormatDescription(), c.description);
        EXPECT_NEAR (d.getBitDepthControl().getAlpha(), c.alpha, 0.005f);   // kept as a byte
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (d.getBitDepthControl().isSegmentEnabled (i), c.bitsEnabled);
        // The selection survives while the control is disabled; the forced 16 bits appear in the
        // render settings instead.
        EXPECT_EQ (d.getBitDepthControl().getSelectedIndex(), 1);   // "24" stays selected
        EXPECT_EQ (d.makeRenderSettings().bitsPerSample, c.bits);
    }

    d.getFormatControl().setSelectedIndex (exportFlac);
    EXPECT_EQ (d.getEstimateText(), "Est. ~1.7 MB  (0:12)");   // 44100 x 12 s x 3.3 bytes
}

TEST (ExportDialog, ScopesThatCannotRenderAreDisabled)
{
    ScratchFolder folder;
    Harness noLoop (makeScopes (10.0, false), folder.dir);
    EXPECT_FALSE (noLoop.dialog->getScopeControl().isSegmentEnabled (1));
    EXPECT_TRUE (noLoop.dialog->getScopeControl().isSegmentEnabled (2));

    // Code can select a disabled segment, and the description then gives the reason why it cannot
    // be rendered.
    noLoop.dialog->getScopeControl().setSelectedIndex (1);
    EXPECT_EQ (noLoop.dialog->getScopeDescription(), "No loop range is set (the [ and ] markers).");

    // With an empty sequence the first segment that can render is chosen.
    Harness noSong (makeScopes (0.0, false, false), folder.dir);
    EXPECT_FALSE (noSong.dialog->getScopeControl().isSegmentEnabled (0));
    // Segments 0 and 1 are both unavailable here, which leaves the current pattern.
    EXPECT_EQ (noSong.dialog->getScopeControl().getSelectedIndex(), 2);
}

TEST (ExportDialog, NothingToRenderEndsInExportFailed)
{
    ScratchFolder folder;
    auto empty = makeToneSong();
    empty.sequence.clear();

    std::vector<Dialog::ScopeOption> none;
    // Each scope is copied and switched off, the current pattern included, which makeScopes
    // reports as available.
    for (auto scope : makeScopes (0.0, false, false))
    {
        scope.available = false;
        none.push_back (scope);
    }
    Harness h (none, folder.dir, empty);
    auto& d = *h.dialog;
    // With nothing available the choice falls back to the first segment.
    EXPECT_EQ (d.getScopeControl().getSelectedIndex(), 0);

    // Starting is still possible; the render itself finds nothing to do, and its reason is added
    // on a second line below the general sentence.
    d.startExport();
    h.finishRender();
    EXPECT_TRUE (d.isFinished());
    EXPECT_EQ (d.getHeadline(), "Export failed");
    EXPECT_EQ (d.getDetail(), "Export failed. Check that the destination is writable.\n"
                              "There is nothing to render in the chosen range.");
    EXPECT_EQ (d.getProgress(), 0.0f);
    EXPECT_EQ (d.getCancelButton().getButtonText(), "Done");
    EXPECT_FALSE (d.getOutputFile().exists());
    // A failure stays on screen until the user leaves it with Done.
    EXPECT_EQ (h.closes, 0);
}

TEST (ExportDialog, ALoopRangeThatNoLongerHoldsFails)
{
    ScratchFolder folder;
    auto song = makeToneSong (16, 125.0, 4, 2);
    // The sequence has 2 slots, so an end of 4 is out of range. The dialog still offers the loop,
    // because its options were made without looking at this song; the range has to be checked
    // again when rendering.
    song.seqLoopStart = 1;
    song.seqLoopEnd = 4;      // beyond the sequence since the dialog opened
    Harness h (makeScopes(), folder.dir, song);
    auto& d = *h.dialog;

    d.getScopeControl().setSelectedIndex (1);
    d.startExport();
    h.finishRender();
    EXPECT_EQ (d.getHeadline(), "Export failed");
    EXPECT_FALSE (d.getOutputFile().exists());
}

TEST (ExportDialog, UnwritableFolderFails)
{
    ScratchFolder folder;
    // A plain file stands where a folder is needed, so creating "blocker/take.wav" fails whatever
    // rights the test runs with. Removing write permission would not stop a test run as root.
    const auto blocker = folder.dir.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    Harness h (makeScopes(), folder.dir);
    auto& d = *h.dialog;

    d.fileChosen (blocker.getChildFile ("take.wav"));
    d.startExport();
    h.finishRender();
    EXPECT_EQ (d.getHeadline(), "Export failed");
    // The sentence, then what failed and where.
    EXPECT_TRUE (d.getDetail().startsWith ("Export failed. Check that the destination is writable.\n")) << d.getDetail();
    EXPECT_TRUE (d.getDetail().contains (blocker.getFullPathName())) << d.getDetail();
}

TEST (ExportDialog, APipeChosenAsTheFileIsRefusedAndLeftAsItWas)
{
    ScratchFolder folder;
    const auto pipe = folder.dir.getChildFile ("take.wav");
    // Opening a pipe for writing normally blocks until something reads from it, so the export has
    // to recognise the pipe beforehand or its thread could hang.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    Harness h (makeScopes(), folder.dir);
    auto& d = *h.dialog;

    d.fileChosen (pipe);
    d.startExport();
    h.finishRender();
    EXPECT_EQ (d.getHeadline(), "Export failed");
    EXPECT_TRUE (d.getDetail().endsWith ("\nCould not replace " + pipe.getFullPathName() + ": it is a device or pipe, not a file."))
        << d.getDetail();
    EXPECT_TRUE (std::filesystem::is_fifo (pipe.getFullPathName().toStdString()));
    // The pipe is the one visible entry, and the next line makes sure that no hidden temporary
    // file was left beside it.
    EXPECT_EQ (folder.dir.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.dir.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}

TEST (ExportDialog, ChosenFileTakesTheFormatsExtension)
{
    ScratchFolder folder;
    Harness h (makeScopes(), folder.dir);
    auto& d = *h.dialog;
    const auto original = d.getOutputFile();

    // An empty file is what a cancelled chooser gives, and it must leave the earlier choice alone.
    d.fileChosen (juce::File());
    EXPECT_EQ (d.getOutputFile(), original);

    struct Case { int format; const char* chosen; const char* shown; };
    // The extension of a known audio type is replaced, but ".2" in "mix v1.2" belongs to the name,
    // so ".wav" is added after it. "take.WAV" already fits when case is ignored and is kept as
    // typed. The last row leaves WAV and "take.wav" set for the export below.
    const Case cases[] = {
        { exportWav, "take.mp3", "take.wav" },
        { exportWav, "take", "take.wav" },
        { exportWav, "take.WAV", "take.WAV" },
        { exportOgg, "demo.wav", "demo.ogg" },
        { exportWav, "mix v1.2", "mix v1.2.wav" },
        { exportFlac, "mix v1.2.wav", "mix v1.2.flac" },
        { exportWav, "take.mp3", "take.wav" },
    };
    for (const auto& c : cases)
    {
        // The format is set first, because the extension given to the chosen file depends on it.
        d.getFormatControl().setSelectedIndex (c.format);
        d.fileChosen (folder.dir.getChildFile (c.chosen));
        EXPECT_EQ (d.getOutputFile(), folder.dir.getChildFile (c.shown)) << c.chosen;
    }

    // What is shown is what is written.
    d.startExport();
    h.finishRender();
    EXPECT_EQ (d.getHeadline(), "Export complete");
    EXPECT_TRUE (folder.dir.getChildFile ("take.wav").existsAsFile());
    EXPECT_FALSE (folder.dir.getChildFile ("take.mp3").exists());
}

TEST (ExportDialog, AnExistingDefaultFileIsOnlyReplacedAfterAsking)
{
    ScratchFolder folder;
    // The song name ends in ".2", which must not be taken for an extension and replaced: the
    // default file is "mix v1.2.wav".
    const auto earlier = folder.dir.getChildFile ("mix v1.2.wav");
    ASSERT_TRUE (earlier.replaceWithText ("the take before"));
    Harness h (makeScopes(), folder.dir, makeToneSong (16), 44100.0, "mix v1.2");
    auto& d = *h.dialog;
    ASSERT_EQ (d.getOutputFile(), earlier);

    // The first press asks instead of rendering: the button turns to "Replace", a warning takes
    // the place of the estimate, and the file is not touched.
    d.startExport();
    EXPECT_FALSE (d.isRendering());
    EXPECT_EQ (d.getExportButton().getButtonText(), "Replace");
    EXPECT_TRUE (d.getEstimateText().contains ("already exists")) << d.getEstimateText();
    EXPECT_EQ (earlier.loadFileAsString(), "the take before");

    // Changing an option asks again; the second press replaces.
    d.getBitDepthControl().setSelectedIndex (0);
    EXPECT_EQ (d.getExportButton().getButtonText(), "Export");
    // The option change has withdrawn the question, so this press asks anew and the one after it
    // renders.
    d.startExport();
    EXPECT_FALSE (d.isRendering());
    d.startExport();
    ASSERT_TRUE (d.isRendering());
    h.finishRender();
    EXPECT_EQ (d.getHeadline(), "Export complete");
    EXPECT_NE (earlier.loadFileAsString(), "the take before");
}

TEST (ExportDialog, AFileChosenInTheChooserIsReplacedAtOnce)
{
    ScratchFolder folder;
    const auto earlier = folder.dir.getChildFile ("take.wav");
    ASSERT_TRUE (earlier.replaceWithText ("the take before"));
    Harness h (makeScopes(), folder.dir);
    auto& d = *h.dialog;

    // Picking the existing file by hand counts as agreement to replace it, so a single press
    // starts the render.
    d.fileChosen (earlier);
    d.startExport();
    ASSERT_TRUE (d.isRendering());
    h.finishRender();
    EXPECT_EQ (d.getHeadline(), "Export complete");
    EXPECT_NE (earlier.loadFileAsString(), "the take before");
}

TEST (ExportDialog, RendersShowsProgressAndFinishes)
{
    ScratchFolder folder;
    Harness h (makeScopes(), folder.dir);
    auto& d = *h.dialog;

    EXPECT_TRUE (h.press (returnKey));   // Return in the editing view starts the export
    EXPECT_TRUE (d.isRendering());
    EXPECT_EQ (d.getHeadline(), "Rendering \"x.wav\"...");
    // Still 0%, since no poll has run since the start.
    EXPECT_EQ (d.getDetail(), "0%  -  offline (faster than realtime)");
    EXPECT_FALSE (d.getExportButton().isVisible());
    EXPECT_FALSE (d.getScopeControl().isVisible());
    EXPECT_TRUE (d.getCancelButton().isVisible());
    // Cancel moves to the place of the hidden Export button.
    EXPECT_EQ (d.getCancelButton().getBounds(), juce::Rectangle<int> (586, 501, 102, 30));
    EXPECT_TRUE (d.isTimerRunning());

    // Outside clicks and Return change nothing while rendering.
    h.click ({ 5, 5 });
    // Return is reported as used even though it does nothing here, so it does not travel on to the
    // editor.
    EXPECT_TRUE (h.press (returnKey));
    EXPECT_FALSE (d.isClosed());

    h.finishRender();
    // The poll has let go of the finished thread and stopped the timer, so nothing goes on running
    // behind the result.
    EXPECT_FALSE (d.hasRenderThread());
    EXPECT_FALSE (d.isTimerRunning());
    EXPECT_TRUE (d.isFinished());
    EXPECT_EQ (d.getHeadline(), "Export complete");
    const auto file = folder.dir.getChildFile ("x.wav");
    ASSERT_TRUE (file.existsAsFile());
    // The size comes from the file on disk rather than from the estimate.
    EXPECT_EQ (d.getDetail(), "Exported \"x.wav\"  (" + juce::File::descriptionOfSizeInBytes (file.getSize()) + ")");
    EXPECT_EQ (d.getProgress(), 1.0f);
    EXPECT_EQ (d.getCancelButton().getButtonText(), "Done");
    EXPECT_TRUE (d.getCancelButton().isEnabled());

    h.click ({ 5, 5 });                  // still ignored when finished
    EXPECT_EQ (h.closes, 0);
    EXPECT_TRUE (h.press (returnKey));
    EXPECT_EQ (h.closes, 1);
    EXPECT_TRUE (d.isClosed());
    EXPECT_FALSE (d.isCurrentlyModal());
    // Closing twice must not tell the owner twice.
    d.close();
    EXPECT_EQ (h.closes, 1);
}

TEST (ExportDialog, LongSongIsReportedAsCut)
{
    ScratchFolder folder;
    // 12 seconds for each of 100 slots, twice the 600 second cap.
    auto song = makeToneSong (96, 120.0, 4, 100);   // 20 minutes
    for (auto& slot : song.sequence)
        slot = 0;
    // At 1000 Hz the ten minutes kept are about 3.6 MB in 24-bit stereo.
    Harness h (makeScopes (1200.0), folder.dir, song, 1000.0);   // a low host rate keeps the file small
    auto& d = *h.dialog;
    // Without a tail the song alone decides the length.
    d.getTailBox().setSelectedId (1, juce::sendNotificationSync);

    d.startExport();
    h.finishRender();
    const auto file = folder.dir.getChildFile ("x.wav");
    EXPECT_EQ (d.getDetail(), "Exported \"x.wav\"  (" + juce::File::descriptionOfSizeInBytes (file.getSize()) + ", cut at 10:00)");
}

TEST (ExportDialog, EscCancelsOnceThenClosesSilently)
{
    ScratchFolder folder;
    Harness h (makeScopes(), folder.dir, makeLongSong(), 96000.0);
    auto& d = *h.dialog;
    d.getNormalizeControl().setSelectedIndex (1);   // a long measuring pass before anything is written

    d.startExport();
    // Escape asks the thread to stop and returns at once. The dialog stays open with its button
    // disabled until a poll sees that the thread has ended.
    EXPECT_TRUE (h.press (escapeKey));
    EXPECT_EQ (d.getCancelButton().getButtonText(), "Cancelling...");
    EXPECT_FALSE (d.getCancelButton().isEnabled());
    EXPECT_FALSE (d.isClosed());

    EXPECT_TRUE (h.press (escapeKey));   // again: nothing new
    EXPECT_EQ (d.getCancelButton().getButtonText(), "Cancelling...");
    EXPECT_FALSE (d.isClosed());

    h.finishRender();
    // A cancelled render closes the dialog without a result page, so isFinished stays false, and
    // no partial file is left in the folder.
    EXPECT_TRUE (d.isClosed());
    EXPECT_EQ (h.closes, 1);
    EXPECT_FALSE (d.isFinished());
    EXPECT_TRUE (folder.files().isEmpty());
}

TEST (ExportDialog, CancelAfterACompleteWriteKeepsTheFile)
{
    ScratchFolder folder;
    Harness h (makeScopes(), folder.dir);
    auto& d = *h.dialog;

    d.startExport();
    // Waits without polling, so the file is complete while the dialog still believes it is
    // rendering.
    while (! d.isRenderDone())
        std::this_thread::yield();
    // The cancel comes too late to stop anything: the poll closes the dialog as asked but must not
    // delete the finished file.
    d.cancelOrClose();                    // before the next poll
    d.timerCallback();

    EXPECT_TRUE (d.isClosed());
    EXPECT_EQ (h.closes, 1);
    EXPECT_FALSE (d.isFinished());
    EXPECT_TRUE (folder.dir.getChildFile ("x.wav").existsAsFile());
}

TEST (ExportDialog, DestroyedMidRenderReturnsAtOnceWithNoThreadLeft)
{
    ScratchFolder folder;
    {
        Harness h (makeScopes(), folder.dir, makeLongSong(), 96000.0);
        h.dialog->getNormalizeControl().setSelectedIndex (1);
        h.dialog->startExport();
        // Shows that the thread name can be seen at all; otherwise the check for its absence at
        // the end would prove nothing.
        ASSERT_TRUE (exportThreadShows (true));

        // Destroyed once the render is well into the file: the render stops at its next report
        // rather than going on to its end, so no file is written (a render that ended would have
        // put its file in place).
        const auto longWait = std::chrono::steady_clock::now() + std::chrono::minutes (2);
        while (h.dialog->getProgress() < 0.01f && std::chrono::steady_clock::now() < longWait)
            std::this_thread::yield();
        const auto progressBefore = h.dialog->getProgress();
        // Without real progress the test would cover a render that had barely begun.
        ASSERT_GE (progressBefore, 0.01f);
        EXPECT_LT (progressBefore, 1.0f) << "destroyed while the render went on";
        // The destructor has to stop the thread and wait for it, because the thread works with the
        // dialog's data. onClose is not called: the owner is the one removing the dialog.
        h.dialog.reset();
        EXPECT_EQ (h.closes, 0);
    }
    EXPECT_TRUE (exportThreadShows (false));
    EXPECT_TRUE (folder.files().isEmpty());
}

TEST (ExportDialog, CloseWhileRenderingStopsTheThreadFirst)
{
    ScratchFolder folder;
    Harness h (makeScopes(), folder.dir, makeLongSong(), 96000.0);
    auto& d = *h.dialog;
    d.getNormalizeControl().setSelectedIndex (1);
    d.startExport();

    // Unlike Escape, close does not wait for a poll: it stops the thread and lets go of it before
    // returning, then reports the close once.
    d.close();
    EXPECT_FALSE (d.hasRenderThread());
    EXPECT_TRUE (exportThreadShows (false));
    EXPECT_EQ (h.closes, 1);
    EXPECT_TRUE (folder.files().isEmpty());
}

TEST (ExportDialog, KeysAndClicksWhileEditing)
{
    ScratchFolder folder;
    Harness h (makeScopes(), folder.dir);

    // Undo and redo keys travel on: the editor keeps every key a dialog leaves from the song.
    EXPECT_FALSE (h.press (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (h.press (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (h.press (juce::KeyPress ('z', {}, 'z')));
    // Escape closes only without modifiers; with Shift it is left unused.
    EXPECT_FALSE (h.press (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (h.closes, 0);

    h.click (Dialog::getCardBounds (920, 667).getCentre());
    EXPECT_EQ (h.closes, 0);
    // (5, 5) is outside the card, which starts at (210, 110), and in the editing view that closes
    // the dialog.
    h.click ({ 5, 5 });
    EXPECT_EQ (h.closes, 1);
    h.click ({ 5, 5 });
    // Once closed, Escape is still used up but does not close a second time.
    EXPECT_TRUE (h.press (escapeKey));
    EXPECT_EQ (h.closes, 1);
    EXPECT_TRUE (h.dialog->isClosed());
}

TEST (ExportDialog, ClosesThroughItsOwnersSlotOnce)
{
    ScratchFolder folder;
    QuorLookAndFeel lnf;
    juce::Component layer;
    layer.setLookAndFeel (&lnf);
    layer.setSize (920, 667);

    int released = 0;
    {
        // The inner scope ends the slot before the layer lets go of its look, so a dialog still
        // open would go first.
        ModalSlot<Dialog> slot;
        slot.onReleased = [&] { ++released; };
        // The slot takes ownership, adds the dialog to the layer, sizes it and makes it modal, the
        // steps the harness does by hand.
        auto& d = slot.open (std::make_unique<Dialog> (makeScopes(), 44100.0, "x", folder.dir, accentColour.getARGB(), testFonts(),
                                                       builderFor (makeToneSong())), layer);
        EXPECT_EQ (d.getBounds(), layer.getLocalBounds());
        EXPECT_TRUE (d.isCurrentlyModal());

        // The close starts inside one of the dialog's own methods, so deleting it there would
        // leave that method running on a destroyed object. The slot releases it in a later
        // message, which pumpMessages delivers.
        d.keyPressed (escapeKey);
        EXPECT_EQ (slot.get(), &d);       // never deleted inside its own close
        testing_support::pumpMessages();
        EXPECT_EQ (slot.get(), nullptr);
        EXPECT_EQ (released, 1);
    }
    layer.setLookAndFeel (nullptr);
}

TEST (ExportDialog, ProgressBarFillsInTheAccent)
{
    ScratchFolder folder;
    Harness h (makeScopes(), folder.dir);
    auto& d = *h.dialog;
    // Shows the progress view at 40% without a render. The fill is 0.4 x 456, about 182 px, so it
    // ends near x 414: the pixel at 240 lies inside it and the one at 532 in the empty part.
    d.showProgressForPreview (0.4f);

    const auto image = testing_support::paintToImage (d);
    // Bar: content (232, 132) + 64 + 22 + 12 = y 230, 10 px high, 456 px wide.
    EXPECT_EQ (image.getPixelAt (240, 235).withAlpha (1.0f), accentColour);
    EXPECT_EQ (image.getPixelAt (232 + 300, 235).withAlpha (1.0f), d.findColour (QuorColourId::background).withAlpha (1.0f));
}
} // namespace export_audio_dialog_test
