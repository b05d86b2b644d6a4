// QuorStation's session song coming in beside the window while another song is asked for in its
// place, through every route that replaces the song: its read goes on until Replace is chosen, a
// Cancel of the import card, of the question or of the other read leaves it coming in, and once
// read it waits while another song is on its way instead of taking that song's place. The session's
// read is held at a gate before it reads anything, so what the window does meanwhile is seen
// however fast the machine is.
#include "EditorFileInternals.h"
#include "EditorHarness.h"
#include "TempFolder.h"
#include "WorkGate.h"
#include "WrapperType.h"
#include "XmFixture.h"
#include "core/RecentSongs.h"
#include "formats/InstrumentFile.h"
#include "formats/SongFile.h"

#include <gtest/gtest.h>

namespace session_song_coming_test
{
using namespace testing_support;

namespace
{
using Kind = quornote::BackgroundLoader::Kind;

/** The song of the last session: a note nobody saved, which no song file keeps. */
core::Song sessionSong()
{
    auto song = makeDefaultSong();
    song.name = "Session";
    song.patterns[0].rows[0][0].note = 48;
    song.patterns[0].rows[0][0].instrument = 1;
    return song;
}

/** What the routes read: the session's song as bytes, another song, a damaged song file, a module,
    an .xi instrument and an instrument file. */
struct Files
{
    Files()
    {
        juce::String error;
        const auto sessionFile = temp.file ("session.quor");
        EXPECT_TRUE (formats::saveSongFile (sessionSong(), sessionFile, error)) << error;
        sessionFile.loadFileAsData (*sessionBytes);
        auto song = makeDefaultSong();
        song.name = "Other";
        EXPECT_TRUE (formats::saveSongFile (song, other, error)) << error;
        damaged.replaceWithText ("no song in here");
        const auto modules = juce::File (QUOR_TEST_DATA_DIR "/modules").findChildFiles (juce::File::findFiles, false, "*.xm");
        module = modules.isEmpty() ? juce::File() : modules.getFirst();
        XmInstrumentDesc strings;
        strings.name = "Strings";
        strings.samples = { XmSampleDesc {} };
        strings.samples[0].body.assign (100, 1);
        const auto xiBytes = strings.xi();
        EXPECT_TRUE (xi.replaceWithData (xiBytes.data(), xiBytes.size()));
        core::Instrument kit;
        kit.name = "Kit";
        kit.samples.emplace_back();
        kit.samples[0].name = "click";
        kit.samples[0].frames.assign (64, 0.25f);
        kit.regions.push_back ({ 0, 0, 119 });
        EXPECT_TRUE (formats::saveInstrumentFile (kit, instrument, error)) << error;
    }

    TempFolder temp;
    std::shared_ptr<juce::MemoryBlock> sessionBytes = std::make_shared<juce::MemoryBlock>();
    juce::File other = temp.file ("other.quor"), damaged = temp.file ("damaged.quor"), xi = temp.file ("strings.xi"),
               instrument = temp.file ("kit.quorinst"), module;
    juce::File settingsFile = temp.file ("QuorStation.settings");
};

/** QuorStation's window just started: the session's settings restored, its song awaited and its
    read held at `sessionGate`, the song shown standing in for it. The file choosers are caught. */
struct Station
{
    explicit Station (const Files& from)
    {
        QuorNoteAudioProcessor settingsOnly;
        auto chunk = settingsOnly.getSessionSettingsChunk();
        h.processor.restoreSessionAwaitingSong (chunk.getData(), (int) chunk.getSize());
        h.processor.setWelcomeShown (true);
        h.open();
        inside (editor()).showFileChooser = [this] (EditorInternals::FileChooserRequest r) { requests.push_back (std::move (r)); };

        // A job takes the hold set when it starts: only the session's read waits at the gate.
        sessionGate.shut();
        holdJobsAt (&sessionGate);
        editor().readSessionSongBeside (from.settingsFile, [bytes = from.sessionBytes] (formats::LoadWatch&, juce::MemoryBlock& out,
                                                                                           juce::String&)
        {
            out = *bytes;
            return true;
        });
        holdJobsAt (nullptr);
    }

    QuorNoteEditor& editor() { return *h.editor; }
    EditorFileInternals files() { return EditorFileInternals (editor()); }
    const core::Song& song() { return h.processor.getSong(); }
    bool showsTheSessionsSong() { return song().name == "Session" && song().patterns[0].rows[0][0].note == 48; }
    juce::String status() { return inside (editor()).statusMessage; }

    /** Jobs started from now on wait at `gate` before their work (none with null). */
    void holdJobsAt (WorkGate* gate)
    {
        if (gate == nullptr)
            files().loader.beforeWork = nullptr;
        else
            files().loader.beforeWork = [gate] (Kind, const formats::LoadWatch& watch) { gate->hold (watch); };
    }

    /** Whether the session's read still runs. */
    bool sessionReadRuns()
    {
        h.pump();
        return files().loader.isRunning (Kind::sessionSong);
    }

    /** Whether the pill shows the session's read (it shows the job started last). */
    bool pillShowsTheSessionsRead() { return files().pill.isVisible() && files().pill.getText().startsWith ("Loading QuorStation.settings"); }

    void menu (int id, const juce::StringArray& recent = {}) { inside (editor()).handleMainMenuResult (id, recent); }

    void answerChooser (const juce::File& file)
    {
        ASSERT_FALSE (requests.empty());
        auto request = std::move (requests.back());
        requests.clear();
        request.onResult ({ file });
        h.pump();
    }

    quornote::QuorModal* question()
    {
        h.pump();
        return editor().dialogHost().activeModal().get();
    }

    quornote::ModuleImportModal* card()
    {
        h.pumpUntil ([this] { return editor().dialogHost().moduleImportModal().get() != nullptr; });
        return editor().dialogHost().moduleImportModal().get();
    }

    /** The import card opened for the module the route read, then Import: the question. */
    void importFromCard()
    {
        auto* c = card();
        ASSERT_NE (c, nullptr);
        c->confirm();
        h.pump();
    }

    // Outlives the editor, whose jobs it may hold until the editor cancels them.
    WorkGate sessionGate, askedGate;
    EditorHarness h;
    std::vector<EditorInternals::FileChooserRequest> requests;
};

/** A route that would replace the song, taken while the session's song comes in, and the answer
    given: `sessionSongIn` says whether the session's song then comes in, else the route's song
    took its place. With `readBeforeTheAnswer` the session's song is read while the route waits
    for its answer (its read, dialog or question). */
struct Route
{
    const char* name;
    std::function<void (Station&, const Files&)> ask, answer;
    bool sessionSongIn, readBeforeTheAnswer = false;
};


/** Cancel, whatever the question says. */
void closeQuestion (Station& s, const Files&)
{
    auto* q = s.question();
    ASSERT_NE (q, nullptr);
    q->close();
    s.h.pump();
}

/** Cancel of "Replace song?", which says that it keeps the session's song coming in. */
void cancelQuestion (Station& s, const Files& f)
{
    auto* q = s.question();
    ASSERT_NE (q, nullptr);
    EXPECT_TRUE (q->getMessage().contains ("Cancel keeps the last session's song coming in.")) << q->getMessage();
    closeQuestion (s, f);
}

void confirmQuestion (Station& s, const Files&)
{
    auto* q = s.question();
    ASSERT_NE (q, nullptr);
    q->confirm();
    s.h.pump();
}

void cancelCard (Station& s, const Files&)
{
    auto* c = s.card();
    ASSERT_NE (c, nullptr);
    c->close();
    s.h.pump();
}

void importModuleChosen (Station& s, const Files& f)
{
    s.menu (6);
    s.answerChooser (f.module);
}

void openChosen (Station& s, const juce::File& file)
{
    s.menu (3);
    s.answerChooser (file);
}

/** The route's own read is held at the station's second gate until the answer opens it. */
void holdingTheRead (Station& s, const std::function<void()>& start)
{
    s.askedGate.shut();
    s.holdJobsAt (&s.askedGate);
    start();
    s.holdJobsAt (nullptr);
}
} // namespace

TEST (SessionSongComing, EveryRouteLeavesItsReadRunningUntilReplaceIsChosen)
{
    const ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    core::clearRecentSongs();
    const Files files;
    if (files.module == juce::File())
        GTEST_SKIP() << "test data missing";

    const auto importThenCancel = [] (Station& s, const Files& f)
    {
        s.importFromCard();
        cancelQuestion (s, f);
    };
    const Route routes[] = {
        { "Import module..., the card's Cancel", importModuleChosen, cancelCard, true },
        { "Import module..., Import, the question's Cancel", importModuleChosen, importThenCancel, true },
        { "Import module..., Import, Replace", importModuleChosen,
          [] (Station& s, const Files& f) { s.importFromCard(); confirmQuestion (s, f); }, false },
        { "a module dropped, the card's Cancel",
          [] (Station& s, const Files& f) { s.editor().filesDropped ({ f.module.getFullPathName() }, 10, 10); }, cancelCard, true },
        { "the module's read cancelled with its pill",
          [] (Station& s, const Files& f)
          {
              holdingTheRead (s, [&] { importModuleChosen (s, f); });
              EXPECT_TRUE (s.files().pill.getText().startsWith ("Loading " + f.module.getFileName())) << s.files().pill.getText();
          },
          [] (Station& s, const Files&) { s.files().pill.cancelButton.onClick(); }, true },
        { "Open..., the question's Cancel", [] (Station& s, const Files& f) { openChosen (s, f.other); }, cancelQuestion, true },
        { "Open..., Replace", [] (Station& s, const Files& f) { openChosen (s, f.other); }, confirmQuestion, false },
        { "Open..., Replace, a file that holds no song",
          [] (Station& s, const Files& f) { openChosen (s, f.damaged); }, confirmQuestion, true },
        { "a song dropped, the question's Cancel",
          [] (Station& s, const Files& f) { s.editor().filesDropped ({ f.other.getFullPathName() }, 10, 10); }, cancelQuestion, true },
        { "Open Recent, the question's Cancel", [] (Station& s, const Files& f) { s.menu (100, { f.other.getFullPathName() }); },
          cancelQuestion, true },
        { "New, Cancel", [] (Station& s, const Files&) { s.menu (9); }, closeQuestion, true },
        { "New, confirmed", [] (Station& s, const Files&) { s.menu (9); }, confirmQuestion, false },
        // An instrument would be added to the song standing in: it waits for no answer, and is
        // refused while the session's song is read, saying so.
        { "an .xi through Import module...", [] (Station& s, const Files& f) { s.menu (6); s.answerChooser (f.xi); },
          [] (Station& s, const Files&) { EXPECT_TRUE (s.status().startsWith ("A song is still loading")) << s.status(); }, true },
        { "Import instrument (.quorinst)...", [] (Station& s, const Files& f) { s.menu (8); s.answerChooser (f.instrument); },
          [] (Station& s, const Files&) { EXPECT_TRUE (s.status().startsWith ("A song is still loading")) << s.status(); }, true },

        // Read while the song asked for is on its way, the session's song waits for the answer.
        { "read while the module is read, then the card's Cancel",
          [] (Station& s, const Files& f) { holdingTheRead (s, [&] { importModuleChosen (s, f); }); },
          [] (Station& s, const Files& f) { s.askedGate.open(); cancelCard (s, f); }, true, true },
        { "read while the import card is open, then its Cancel",
          [] (Station& s, const Files& f) { importModuleChosen (s, f); ASSERT_NE (s.card(), nullptr); }, cancelCard, true, true },
        { "read while the import's question is open, then its Cancel",
          [] (Station& s, const Files& f) { importModuleChosen (s, f); s.importFromCard(); }, cancelQuestion, true, true },
        { "read while the import's question is open, then Replace",
          [] (Station& s, const Files& f) { importModuleChosen (s, f); s.importFromCard(); }, confirmQuestion, false, true },
        { "read while the song chosen with Replace is read",
          [] (Station& s, const Files& f)
          {
              openChosen (s, f.other);
              holdingTheRead (s, [&] { confirmQuestion (s, f); });
          },
          [] (Station& s, const Files&) { s.askedGate.open(); }, false, true },
        { "read while New is asked, then Cancel", [] (Station& s, const Files&) { s.menu (9); }, closeQuestion, true, true },
    };

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        Station s (files);
        ASSERT_TRUE (s.sessionReadRuns());
        ASSERT_TRUE (s.pillShowsTheSessionsRead());
        route.ask (s, files);
        if (! s.sessionReadRuns())
        {
            ADD_FAILURE() << "the route stopped the session's read before any answer";
            continue;
        }
        if (route.readBeforeTheAnswer)
        {
            s.sessionGate.open();
            ASSERT_TRUE (s.h.pumpUntil ([&s] { return ! s.files().loader.isRunning (Kind::sessionSong); }));
            s.h.pump();
            EXPECT_FALSE (s.showsTheSessionsSong()) << "the session's song came in before the answer";
            EXPECT_TRUE (s.h.processor.isSessionSongAwaited());
        }
        route.answer (s, files);
        s.h.pumpUntil ([&s] { return s.pillShowsTheSessionsRead() || ! s.files().loader.isLoading(); });

        if (route.sessionSongIn)
        {
            // The read goes on, with its pill, and the song comes in that run.
            if (! route.readBeforeTheAnswer)
            {
                EXPECT_TRUE (s.sessionReadRuns()) << "the answer left no read of the session's song";
                EXPECT_TRUE (s.pillShowsTheSessionsRead()) << s.files().pill.getText();
            }
            s.sessionGate.open();
            ASSERT_TRUE (s.h.finishLoad());
            EXPECT_TRUE (s.h.pumpUntil ([&s] { return s.showsTheSessionsSong(); })) << s.song().name;
            EXPECT_FALSE (s.h.processor.isSessionSongToCome());
        }
        else
        {
            // Replace was chosen: the song asked for is in, the session's read stopped without a
            // word, as the question said.
            ASSERT_TRUE (s.h.finishLoad());
            s.h.pump();
            EXPECT_FALSE (s.showsTheSessionsSong());
            EXPECT_FALSE (s.h.processor.isSessionSongToCome());
            EXPECT_TRUE (s.status().isEmpty()) << s.status();
        }
    }
}

TEST (SessionSongComing, TheQuestionSaysWhatCancelKeepsOnceItsReadWasCancelled)
{
    const ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    const Files files;
    Station s (files);
    ASSERT_TRUE (s.pillShowsTheSessionsRead());
    s.files().pill.cancelButton.onClick();
    ASSERT_TRUE (s.h.finishLoad());

    // Not coming in this run, the song stays the session's: the next start brings it back.
    openChosen (s, files.other);
    auto* q = s.question();
    ASSERT_NE (q, nullptr);
    EXPECT_TRUE (q->getMessage().endsWith (" Cancel keeps the last session's song in the session: the next start brings it back."))
        << q->getMessage();
    q->close();
    s.h.pump();
    EXPECT_TRUE (s.h.processor.isSessionSongToCome());
    EXPECT_FALSE (s.showsTheSessionsSong());
}
} // namespace session_song_coming_test
