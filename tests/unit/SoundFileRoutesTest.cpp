// Every sound file the user drops or chooses is loaded, or named once with why: a table over the
// routeKinds of file (good WAV and MP3, damaged ones, text, a pipe, a loop of links, a file gone, a rate
// held) and the ways they come (a drop where the user lets go of it: on the grid, on SAMPLES'
// waveform, on the sample list, on the keymap strip, on the instrument bar; a folder load; Import
// sample(s) and Add sample(s)). And the words: read whole, by name, a drop's report saying it was one.
#include "BadSoundFiles.h"
#include "CraftedFiles.h"
#include "EditorHarness.h"
#include "GridTestSupport.h"
#include "S3mFixture.h"
#include "TempFolder.h"
#include "TestAudio.h"
#include "formats/SoundFileKinds.h"
#include "ui/editor/EditorFileRules.h"
#include "ui/editor/SoundFileWords.h"
#include "ui/sampler/QuorNoteInstrumentBar.h"
#include "ui/sampler/SamplerViewShell.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace sound_file_routes_test
{
using namespace testing_support;

namespace
{
using ChooserRequest = EditorInternals::FileChooserRequest;

/** The first component of type T under the root that the user sees: it and its parents visible
    (the editor is painted headless, without a window). */
template <typename T>
T* shownChild (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
            continue;
        if (auto* found = dynamic_cast<T*> (child))
            return found;
        if (auto* found = shownChild<T> (*child))
            return found;
    }
    return nullptr;
}

/** Lets go of the paths over the point of the editor as the window hands a drop on: to the
    innermost component there that takes an interest in them, or one of its parents. False when
    nothing there takes the drag. */
bool dropFilesAt (QuorNoteEditor& editor, juce::Point<int> where, const juce::StringArray& paths)
{
    for (auto* c = editor.getComponentAt (where); c != nullptr; c = c->getParentComponent())
        if (auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (c); target != nullptr && target->isInterestedInFileDrag (paths))
        {
            const auto local = c->getLocalPoint (&editor, where);
            target->fileDragEnter (paths, local.x, local.y);
            target->filesDropped (paths, local.x, local.y);
            return true;
        }
    return false;
}

/** The centre of a component in the editor's coordinates. */
juce::Point<int> centreInEditor (QuorNoteEditor& editor, juce::Component& component)
{
    return editor.getLocalArea (&component, component.getLocalBounds()).getCentre();
}

int namedTimes (const juce::String& text, const juce::String& part)
{
    int count = 0;
    for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + part.length(), part))
        ++count;
    return count;
}

/** The routeKinds of file a user's folder holds, written into it. */
struct SoundKit
{
    explicit SoundKit (const juce::File& folder) : dir (folder)
    {
        dir.createDirectory();
        write ("kick.wav", testaudio::makeWav (1, 800));
        write ("SNARE.WAV", testaudio::makeWav (2, 600));

        // A good MP3, as Debian's lame encodes one; without lame that kind is left out.
        const auto source = dir.getChildFile ("tone-source.tmp");
        write (source.getFileName(), testaudio::makeWav (1, 44100));
        juce::ChildProcess lame;
        const auto mp3 = dir.getChildFile ("tone.mp3");
        if (lame.start (juce::StringArray { "lame", "--quiet", source.getFullPathName(), mp3.getFullPathName() }))
            lame.waitForProcessToFinish (30000);
        source.moveFileTo (juce::File::createTempFile ("away"));
        haveMp3 = mp3.existsAsFile();

        juce::Image picture (juce::Image::RGB, 16, 16, true);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (picture, png);
        write ("picture.mp3", png.getMemoryBlock());
        dir.getChildFile ("notes.txt").replaceWithText ("Kick on one, snare on three.");
        const auto wav = testaudio::makeWav (1, 4000);
        write ("cut.wav", juce::MemoryBlock (wav.getData(), wav.getSize() / 2));
        ::mkfifo (dir.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600);
        ::symlink ("loop.wav", dir.getChildFile ("loop.wav").getFullPathName().toRawUTF8());
        write ("held.wav", crafted::rawWav (1, 1, 400000000, 16, juce::MemoryBlock (256, true)));
        dir.getChildFile ("drums-b").createDirectory();
        write (".hidden.wav", testaudio::makeWav (1, 100));
    }

    void write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        dir.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    }

    juce::File dir;
    bool haveMp3 = false;
};

/** What became of a file: loaded, named with why it did not load, or loaded and named for the
    rate it holds; '-' where the route does not meet it. */
struct RouteOutcome
{
    const char* name;
    const char* byRoute;   // one letter a route, in the order of `routeLetters` below: L, N, H or -
};

// The routes: G a drop on the grid, W on SAMPLES' waveform, S on the sample list, K on the keymap
// strip, B on the instrument bar, F Load folder..., I Import sample(s), A Add sample(s).
constexpr const char* routeLetters = "GWSKBFIA";

const RouteOutcome routeKinds[] = {
    // Where a drop or a folder does not take MP3, it says that Import sample... reads it.
    { "kick.wav",    "LLLLLLLL" },
    { "SNARE.WAV",   "LLLLNLLL" },    // the bar loads one file of a drop: the first
    { "tone.mp3",    "NNLLNNLL" },
    { "picture.mp3", "NNNNNNNN" },
    { "notes.txt",   "NNNNNNNN" },
    { "cut.wav",     "NNNNNNNN" },
    { "pipe.wav",    "NNNNNNNN" },
    { "loop.wav",    "NNNNNNNN" },
    { "held.wav",    "HHHHNHHH" },
    { "gone.wav",    "NNNNN-NN" },    // gone by the time it is read; a folder cannot list it
    { "drums-b",     "-----N--" },    // a folder inside the folder
    { ".hidden.wav", "--------" },    // hidden: the user does not see it, and it does not load
};

struct RouteRig
{
    explicit RouteRig (char route)
    {
        // A user who has met the program: no welcome card over the panels.
        h.processor.setWelcomeShown (false);
        h.processor.setLastSeenVersion ("0.3.1");
        const bool sampler = route == 'S' || route == 'K';
        if (sampler)
        {
            h.processor.setSamplerMode (1);
            h.processor.setTrackerFolded (true);
            h.processor.setRhythmFolded (true);
        }
        // Files added go to an instrument of their own.
        if (route == 'S' || route == 'K' || route == 'A')
        {
            core::Instrument kit;
            kit.name = "Kit";
            kit.samples.push_back (testaudio::makeSample ("base", 1, 64));
            kit.regions.push_back ({ 0, 0, 119 });
            auto song = h.processor.getSong();
            song.instruments.push_back (kit);
            h.processor.setSong (std::move (song), true);
            h.processor.setActiveInstrument (0);
        }
        h.open (1100, 800);
        // As the window shows it: what the pointer is over is found among visible components.
        editor().setVisible (true);
        inside (editor()).showFileChooser = [this] (ChooserRequest r) { requests.push_back (std::move (r)); };
        if (sampler)
            if (auto* shell = shownChild<quornote::SamplerViewShell> (editor()))
            {
                shell->setActiveTab (1);
                h.pump();
            }
    }

    QuorNoteEditor& editor() { return *h.editor; }

    void answer (const juce::Array<juce::File>& files)
    {
        ASSERT_EQ (requests.size(), 1u);
        auto request = std::move (requests[0]);
        requests.clear();
        request.onResult (files);
    }

    /** Every sample name of the song that the route brought. */
    juce::StringArray loadedNames()
    {
        juce::StringArray names;
        for (const auto& instrument : h.processor.getSong().instruments)
            for (const auto& sample : instrument.samples)
                if (sample.name != "base")
                    names.add (juce::String::fromUTF8 (sample.name.c_str()));
        return names;
    }

    /** Everything the editor says: its status line and the dialog open over it. */
    juce::String told()
    {
        auto text = editor().getStatusMessage();
        if (auto* modal = editor().dialogHost().activeModal().get())
            text << "\n" << modal->getTitle() << "\n" << modal->getMessage();
        return text;
    }

    FakeKeyState keys;
    platform::ScopedKeyStateOverride keyOverride { keys };
    EditorHarness h;
    std::vector<ChooserRequest> requests;
};
} // namespace

TEST (SoundFileRoutes, EveryFileIsLoadedOrNamedOnceWithWhy)
{
    TempFolder temp;
    const SoundKit kit (temp.file ("kit"));

    for (int r = 0; routeLetters[r] != 0; ++r)
    {
        const char route = routeLetters[r];
        SCOPED_TRACE (juce::String ("route ") + route);
        RouteRig rig (route);

        // The files the route meets, in the folder's order as a user selects them.
        juce::Array<juce::File> files;
        juce::StringArray paths;
        for (const auto& kind : routeKinds)
            if (kind.byRoute[r] != '-' && (kit.haveMp3 || juce::String (kind.name) != "tone.mp3"))
            {
                files.add (kit.dir.getChildFile (kind.name));
                paths.add (files.getLast().getFullPathName());
            }

        auto& editor = rig.editor();
        switch (route)
        {
            case 'G': ASSERT_TRUE (dropFilesAt (editor, centreInEditor (editor, *shownChild<PatternEditor> (editor)), paths)); break;
            case 'W': ASSERT_TRUE (dropFilesAt (editor, centreInEditor (editor, *shownChild<quornote::QuorNoteWaveformEditor> (editor)), paths)); break;
            case 'S':
            case 'K':
            {
                auto* shell = shownChild<quornote::SamplerViewShell> (editor);
                ASSERT_NE (shell, nullptr);
                auto& target = route == 'S' ? (juce::Component&) shell->sampleList : (juce::Component&) shell->keymapStrip;
                ASSERT_TRUE (target.isVisible() && ! target.getBounds().isEmpty());
                ASSERT_TRUE (dropFilesAt (editor, centreInEditor (editor, target), paths));
                break;
            }
            case 'B':
            {
                auto* bar = shownChild<QuorNoteInstrumentBar> (editor);
                ASSERT_NE (bar, nullptr);
                ASSERT_TRUE (dropFilesAt (editor, editor.getLocalArea (bar, bar->addBounds()).getCentre(), paths));
                break;
            }
            case 'F':
                inside (editor).showLoadSampleFolderDialog();
                rig.answer ({ kit.dir });
                break;
            case 'I':
                inside (editor).chooseSamplesToImport();
                rig.answer (files);
                break;
            case 'A':
                inside (editor).chooseSamplesToAdd();
                rig.answer (files);
                break;
            default: FAIL();
        }
        ASSERT_TRUE (rig.h.finishLoad());
        rig.h.pump();

        const auto told = rig.told();
        const auto loaded = rig.loadedNames();
        for (const auto& kind : routeKinds)
        {
            const auto expected = kind.byRoute[r];
            if (expected == '-' || (! kit.haveMp3 && juce::String (kind.name) == "tone.mp3"))
                continue;
            SCOPED_TRACE (kind.name);
            const auto stem = juce::File (kit.dir.getChildFile (kind.name)).getFileNameWithoutExtension();
            EXPECT_EQ (loaded.contains (stem), expected != 'N') << loaded.joinIntoString (", ");
            EXPECT_EQ (namedTimes (told, kind.name), expected == 'L' ? 0 : 1) << told;
        }
        // By name: no path of the folder is said.
        EXPECT_FALSE (told.contains (kit.dir.getFullPathName())) << told;

        // Read whole: on the status line when it has the room, else in the list that opens.
        if (editor.dialogHost().activeModal().get() == nullptr)
        {
            EXPECT_TRUE (editor.showsStatusMessageWhole()) << told;
        }
    }
}

namespace
{
/** The drop target a user's drag meets at the point: the innermost component there that is one. */
juce::FileDragAndDropTarget* dropTargetAt (QuorNoteEditor& editor, juce::Point<int> where)
{
    for (auto* c = editor.getComponentAt (where); c != nullptr; c = c->getParentComponent())
        if (auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (c))
            return target;
    return nullptr;
}

/** Every kind of the table, in both cases, and names of kinds no route reads. */
juce::StringArray extensionsToTry()
{
    juce::StringArray extensions;
    for (const auto& kind : formats::soundFileKinds)
        extensions.add (kind.extension);
    extensions.addArray ({ ".wave", ".txt", ".m4a", ".opus", "" });
    for (int i = extensions.size(); --i >= 0;)
        if (extensions[i].isNotEmpty())
            extensions.add (extensions[i].toUpperCase());
    return extensions;
}
} // namespace

TEST (SoundFileRoutes, EveryTargetsHoverLetsInWhatItsRoutesKindsSay)
{
    using Route = formats::SoundFileRoute;
    // Each place a user lets go of files (the rig's letter as above), and the route it takes them by.
    struct Target { char rig; Route route; };
    const Target targets[] = { { 'G', Route::editorDrop }, { 'W', Route::editorDrop }, { 'S', Route::sampleDrop },
                               { 'K', Route::sampleDrop }, { 'B', Route::instrumentBarDrop } };
    TempFolder temp;
    const auto extensions = extensionsToTry();

    for (const auto& t : targets)
    {
        SCOPED_TRACE (juce::String ("target ") + t.rig);
        RouteRig rig (t.rig);
        auto& editor = rig.editor();
        juce::Component* over = nullptr;
        switch (t.rig)
        {
            case 'G': over = shownChild<PatternEditor> (editor); break;
            case 'W': over = shownChild<quornote::QuorNoteWaveformEditor> (editor); break;
            case 'S': over = &shownChild<quornote::SamplerViewShell> (editor)->sampleList; break;
            case 'K': over = &shownChild<quornote::SamplerViewShell> (editor)->keymapStrip; break;
            case 'B': over = shownChild<QuorNoteInstrumentBar> (editor); break;
            default: break;
        }
        ASSERT_NE (over, nullptr);
        const auto where = t.rig == 'B' ? editor.getLocalArea (over, static_cast<QuorNoteInstrumentBar*> (over)->addBounds()).getCentre()
                                        : centreInEditor (editor, *over);
        auto* target = dropTargetAt (editor, where);
        ASSERT_NE (target, nullptr);

        for (const auto& extension : extensions)
        {
            const auto path = temp.file ("sound" + extension).getFullPathName();
            EXPECT_EQ (target->isInterestedInFileDrag ({ path }),
                       formats::hoverLetsIn (t.route, extension.toLowerCase().toStdString()))
                << path;
        }
    }

    // The choosers offer what their route reads, and a folder load takes it.
    RouteRig rig ('I');
    juce::StringArray offered;
    offered.addTokens (inside (rig.editor()).buildAudioWildcard(), ";", {});
    const auto folder = temp.file ("every kind");
    folder.createDirectory();
    for (const auto& extension : extensions)
        if (extension.isNotEmpty() && extension == extension.toLowerCase())
            folder.getChildFile ("sound" + extension).replaceWithText ("-");
    const auto listed = quornote::listFolderForLoad (folder).audioFiles;
    for (const auto& extension : extensions)
    {
        if (extension.isEmpty() || extension != extension.toLowerCase())
            continue;
        SCOPED_TRACE (extension);
        EXPECT_EQ (offered.contains ("*" + extension), formats::routeTakes (Route::chooser, extension.toStdString()));
        EXPECT_EQ (listed.contains (folder.getChildFile ("sound" + extension)), formats::routeTakes (Route::folderLoad, extension.toStdString()));
    }
}

TEST (SoundFileRoutes, EveryKindARouteTakesIsOneTheEditorDecodesAndEveryPointerLeadsToTheChooser)
{
    RouteRig rig ('I');
    auto& formatsRead = inside (rig.editor()).formatManager;
    for (const auto& kind : formats::soundFileKinds)
    {
        SCOPED_TRACE (kind.extension);
        EXPECT_EQ (juce::String (kind.extension), juce::String (kind.extension).toLowerCase());
        EXPECT_TRUE (juce::String (kind.extension).startsWithChar ('.'));
        EXPECT_STRNE (kind.name, "");
        bool takenSomewhere = false;
        for (const auto route : formats::allSoundFileRoutes)
        {
            const auto meets = formats::onRoute (route, kind.extension);
            takenSomewhere = takenSomewhere || meets == formats::OnRoute::taken;
            if (meets == formats::OnRoute::pointedOn || meets == formats::OnRoute::letInToPoint)
            {
                EXPECT_TRUE (formats::routeTakes (formats::SoundFileRoute::chooser, kind.extension))
                    << "the words send the user to Import sample...";
            }
        }
        if (takenSomewhere)
        {
            EXPECT_NE (formatsRead.findFormatForFileExtension (kind.extension), nullptr) << "no decoder reads it";
        }
    }
}

TEST (SoundFileWords, NameEachFileOnceBeforeItsReasonAndAPathOnlyWhereANameIsShared)
{
    using P = quornote::SoundFileProblem;
    const P held { "loud.ogg", quornote::heldRateReason (400000000.0, 268435455.0), "/m/loud.ogg" };
    struct Case
    {
        std::vector<P> notLoaded, held;
        bool kitFull;
        const char* line;
        const char* list;
    };
    const Case cases[] = {
        { {}, {}, false, "", "" },
        { { { "a.wav", "Odd.", "/m/a.wav" } }, {}, false, "Could not read that file: a.wav -- Odd.", "* a.wav -- Odd." },
        { { { "a.mp3", "Not here.", "/m/a.mp3", false } }, {}, false, "Could not load that file: a.mp3 -- Not here.", "* a.mp3 -- Not here." },
        { { { "a.wav", "Odd.", "/m/a.wav" }, { "b.wav", "Short.", "/m/b.wav" }, { "c.wav", "Odd.", "/m/c.wav" } }, {}, false,
          "Could not load 3 files: a.wav and c.wav -- Odd. b.wav -- Short.",
          "* a.wav and c.wav -- Odd.\n* b.wav -- Short." },
        // Two files of one name in two folders: their paths tell them apart.
        { { { "kick.wav", "Odd.", "/a/kick.wav" }, { "kick.wav", "Odd.", "/b/kick.wav" }, { "hat.wav", "Odd.", "/a/hat.wav" } }, {}, false,
          "Could not load 3 files: /a/kick.wav, /b/kick.wav and hat.wav -- Odd.",
          "* /a/kick.wav, /b/kick.wav and hat.wav -- Odd." },
        { {}, { held }, false,
          "Sample rate held: loud.ogg -- Its rate of 400,000,000 Hz, more than a song file keeps, plays at 268,435,455 Hz.",
          "* loud.ogg -- Its rate of 400,000,000 Hz, more than a song file keeps, plays at 268,435,455 Hz." },
        { { { "a.wav", "Odd.", "/m/a.wav" } }, { held }, true,
          "Could not read that file: a.wav -- Odd. Sample rate held: loud.ogg -- Its rate of 400,000,000 Hz, more than a song "
          "file keeps, plays at 268,435,455 Hz. Kit is full -- max 256 slots.",
          "* a.wav -- Odd.\n\nSample rate held:\n* loud.ogg -- Its rate of 400,000,000 Hz, more than a song file keeps, plays at "
          "268,435,455 Hz.\n\nKit is full -- max 256 slots." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const auto words = quornote::wordsForSoundLoad (c.notLoaded, c.held, c.kitFull);
        EXPECT_EQ (words.asOneLine(), c.line);
        // The list's bullet is written "*" above.
        EXPECT_EQ (words.asList (true).replace (juce::String::fromUTF8 ("\xe2\x80\xa2"), "*"), c.list);
        EXPECT_EQ (quornote::describeFilesNotLoaded (c.notLoaded), c.notLoaded.empty() ? juce::String()
                                                                                       : quornote::wordsForSoundLoad (c.notLoaded).asOneLine());
    }
}

TEST (SoundFileRoutes, TenBadFilesDroppedOnTheGridAreEachNamedInAListReadWhole)
{
    TempFolder temp;
    juce::StringArray paths;
    for (const auto& file : testaudio::writeTenBadSoundFiles (temp.dir))
        paths.add (file.getFullPathName());

    RouteRig rig ('G');
    auto& editor = rig.editor();
    ASSERT_TRUE (dropFilesAt (editor, centreInEditor (editor, *shownChild<PatternEditor> (editor)), paths));
    // Several files are read beside the window, one after another.
    ASSERT_TRUE (rig.h.finishLoad());
    rig.h.pump();

    // More than the status line's lines hold: the list opens, naming each once.
    auto* list = editor.dialogHost().activeModal().get();
    ASSERT_NE (list, nullptr) << editor.getStatusMessage();
    EXPECT_EQ (list->getTitle(), "Could not load 10 files");
    for (const auto& path : paths)
        EXPECT_EQ (namedTimes (list->getMessage(), juce::File (path).getFileName()), 1) << list->getMessage();
    EXPECT_TRUE (list->getMessage().contains ("The audio says its sample rate is 0 Hz; a WAV file is read at 1 to 2,147,483,647 Hz."))
        << list->getMessage();
    EXPECT_EQ (rig.h.processor.getSong().instruments.size(), 0u);
}

TEST (SoundFileRoutes, AFoldersReportSaysWhatDidNotLoadAndADropsSaysItWasADrop)
{
    TempFolder temp;
    const auto folder = temp.file ("loops");
    folder.createDirectory();
    for (const auto* name : { "a1.wav", "a2.wav", "a3.wav", "a4.wav" })
        folder.getChildFile (name).replaceWithData (testaudio::makeWav (1, 500).getData(), testaudio::makeWav (1, 500).getSize());
    folder.getChildFile ("song.mp3").replaceWithText ("x");
    const auto wav = testaudio::makeWav (1, 4000);
    folder.getChildFile ("cut.wav").replaceWithData (wav.getData(), wav.getSize() / 2);

    for (const bool dropped : { false, true })
    {
        SCOPED_TRACE (dropped ? "dropped" : "Load folder");
        RouteRig rig ('F');
        auto& editor = rig.editor();
        if (dropped)
        {
            ASSERT_TRUE (dropFilesAt (editor, centreInEditor (editor, *shownChild<PatternEditor> (editor)), { folder.getFullPathName() }));
        }
        else
        {
            inside (editor).showLoadSampleFolderDialog();
            rig.answer ({ folder });
        }
        ASSERT_TRUE (rig.h.finishLoad());
        rig.h.pump();

        auto* report = editor.dialogHost().activeModal().get();
        ASSERT_NE (report, nullptr);
        EXPECT_EQ (report->getTitle(), dropped ? "Drop loaded" : "Folder loaded");
        EXPECT_TRUE (report->getMessage().startsWith ("4 samples loaded, one per slot.\n\nCould not load 2 files:\n")) << report->getMessage();
        EXPECT_EQ (namedTimes (report->getMessage(), "song.mp3"), 1);
        EXPECT_EQ (namedTimes (report->getMessage(), "cut.wav"), 1);
        EXPECT_TRUE (report->getMessage().contains ("Import sample... in the menu reads MP3.")) << report->getMessage();
        // Nothing waits behind the report to be read after it.
        EXPECT_TRUE (editor.getStatusMessage().isEmpty()) << editor.getStatusMessage();
        EXPECT_EQ (rig.h.processor.getSong().instruments.size(), 4u);
    }
}

TEST (SoundFileRoutes, AGoodMp3DroppedAloneOnTheGridSaysWhereItIsRead)
{
    TempFolder temp;
    const SoundKit kit (temp.file ("kit"));
    if (! kit.haveMp3)
        GTEST_SKIP() << "lame is not installed: no MP3 to drop";

    RouteRig rig ('G');
    auto& editor = rig.editor();
    const auto mp3 = kit.dir.getChildFile ("tone.mp3").getFullPathName();
    ASSERT_TRUE (dropFilesAt (editor, centreInEditor (editor, *shownChild<PatternEditor> (editor)), { mp3 }));
    rig.h.pump();
    EXPECT_EQ (editor.getStatusMessage(), "Could not load that file: tone.mp3 -- A drop here takes .wav, .aif, .aiff, .flac and .ogg; "
                                          "Import sample... in the menu reads MP3.");
    EXPECT_EQ (rig.h.processor.getSong().instruments.size(), 0u);
}

TEST (SoundFileRoutes, SoundsDroppedWithAModuleAreNamedAsTheModuleAloneIsImported)
{
    TempFolder temp;
    S3mInstrumentDesc instrument { 1, "lead", std::vector<std::uint8_t> (64, 0x80) };
    const auto module = makeS3m ({ 0 }, { instrument }, { { { 0, 0, 0x40, 1 } } });
    const auto tune = temp.file ("tune.s3m");
    ASSERT_TRUE (tune.replaceWithData (module.b.data(), module.b.size()));
    const auto kick = temp.file ("kick.wav");
    kick.replaceWithData (testaudio::makeWav (1, 500).getData(), testaudio::makeWav (1, 500).getSize());

    RouteRig rig ('G');
    auto& editor = rig.editor();
    ASSERT_TRUE (dropFilesAt (editor, centreInEditor (editor, *shownChild<PatternEditor> (editor)),
                         { kick.getFullPathName(), tune.getFullPathName() }));
    EXPECT_EQ (editor.getStatusMessage(), "Could not load that file: kick.wav -- A drop that holds a module or song opens that alone: "
                                          "tune.s3m.");
    ASSERT_TRUE (rig.h.finishLoad());
    rig.h.pump();
    EXPECT_NE (editor.dialogHost().moduleImportModal().get(), nullptr);
    EXPECT_EQ (rig.h.processor.getSong().instruments.size(), 0u);
}
} // namespace sound_file_routes_test
