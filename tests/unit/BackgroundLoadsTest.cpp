// Long reads beside the window: a song holding a 256 MB sample, an IT module of 4,000 patterns and
// an instrument file holding a 256 MB sample are opened, imported and loaded through the editor on
// the desktop while keys typed to its window's peer keep coming; Cancel in the load's pill leaves
// the song as it was, and a load that ends after another song came in is dropped with a message.
// What is checked of the window is where the work runs, not how long it takes (a slower build or a
// busy machine stretches that without a fault): the read goes on while the message thread is held,
// and the message thread never holds the audio that was read. How long a key waits behind the
// message thread's work while a song loads is measured by bench/BigFileLoadBench.
#include "AllocationCounter.h"
#include "EditorFileInternals.h"
#include "EditorHarness.h"
#include "DisplayInput.h"
#include "ItFixture.h"
#include "TempFolder.h"
#include "Watchdog.h"
#include "WorkGate.h"
#include "ProcessorInternals.h"
#include "formats/InstrumentFile.h"
#include "formats/LoadWatch.h"
#include "formats/SongFile.h"
#include "ui/look/QuorLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace background_loads_test
{
using namespace testing_support;

namespace
{
constexpr int bigFrames = 1 << 26;   // 256 MB of float audio

/** A mono sample of 2^26 frames: a short click, then silence, so its file deflates small. */
core::Sample bigSample (const std::string& name)
{
    core::Sample sample;
    sample.name = name;
    std::vector<float> frames ((size_t) bigFrames, 0.0f);
    for (int i = 0; i < 64; ++i)
        frames[(size_t) i] = (i % 2 == 0 ? 0.5f : -0.5f);
    sample.frames = std::move (frames);
    sample.channels = 1;
    sample.sampleRate = 44100.0;
    return sample;
}

core::Instrument bigInstrument (const std::string& name)
{
    core::Instrument instrument;
    instrument.name = name;
    instrument.samples.push_back (bigSample (name));
    instrument.regions.push_back ({ 0, 0, 119 });
    return instrument;
}

/** An IT module of 4,000 patterns of 64 rows on two channels. */
ModuleFixtureBytes manyPatternsIt()
{
    ItModuleDesc desc;
    desc.samples.push_back ({ "s", 1, 64, 1, 32, -1, 0, 0, 8363, { 1, 2, 3, 4 } });
    const ItPatternDesc wide { packItPattern (64, { { 0, 0, 60, 1 }, { 63, 1, 62, 1 } }), 64 };
    desc.patterns.assign (4000, wide);
    return makeIt (desc);
}

/** Keys typed to the window's peer from a thread of their own, one every few milliseconds, as the
    display hands them in: each one waits in the message queue behind whatever the message thread
    is doing, and is counted as handled while a load was reading or not. */
class Typist : private juce::Thread
{
public:
    explicit Typist (QuorNoteEditor& e) : juce::Thread ("Typist"), editor (&e)
    {
        startThread();
    }

    ~Typist() override
    {
        stopThread (-1);
        *alive = false;
    }

    /** Keys handled while a load was reading, and the others: those that came after what was read
        was installed, or with no load at all. */
    struct Figures
    {
        int reading = 0, others = 0;
    };

    /** What was counted since the last call, with the keys still queued handled first. */
    Figures take()
    {
        pumpMessages();
        const std::scoped_lock lock (mutex);
        return std::exchange (figures, {});
    }

    int keysWhileReading()
    {
        const std::scoped_lock lock (mutex);
        return figures.reading;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            juce::MessageManager::callAsync ([this, alive = alive]
            {
                if (! *alive)
                    return;
                if (editor == nullptr)
                    return;
                // A load is finished and installed within one message, which it leaves gone.
                const bool reading = EditorFileInternals (*editor).loader.isLoading();
                if (auto* peer = editor->getPeer())
                    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
                const std::scoped_lock lock (mutex);
                ++(reading ? figures.reading : figures.others);
            });
            wait (8);
        }
    }

    juce::Component::SafePointer<QuorNoteEditor> editor;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::mutex mutex;
    Figures figures;
};

/** The heap memory the message thread takes and gives back while it lasts (in a build that counts
    it): a sample of 256 MB read on a load's thread, put in place, drawn and later replaced must
    never be copied or freed there. */
class MessageThreadHeap
{
public:
    static constexpr std::int64_t bound = (std::int64_t) bigFrames * (std::int64_t) sizeof (float) / 8;

    /** Checks that the message thread never held more than an eighth of the sample's size beyond
        what it held at the start, and freed no more than that. */
    void expectNoSampleHandled (const char* stretch) const
    {
        if (! alloccount::countsHere)
            return;
        std::printf ("%s: the message thread held at most %.1f MB more, and ended holding %.1f MB more\n", stretch,
                     (double) counting.peakBytes() / 1048576.0, (double) counting.heldBytes() / 1048576.0);
        EXPECT_LT (counting.peakBytes(), bound) << stretch;
        EXPECT_GT (counting.heldBytes(), -bound) << stretch;
    }

private:
    alloccount::Scope counting;
};

struct BackgroundLoadsOnDesktop : ::testing::Test
{
    BackgroundLoadsOnDesktop()
    {
        // A user past the first start: the welcome card's painting is not what is measured here.
        h.processor.setWelcomeShown (true);
        h.open();
        inside (editor()).showFileChooser = [] (EditorInternals::FileChooserRequest) {};
        EditorFileInternals (editor()).loader.beforeWork = [this] (quornote::BackgroundLoader::Kind, const formats::LoadWatch& watch)
        {
            gate.hold (watch);
        };
        h.showOnDesktop();
    }

    QuorNoteEditor& editor() { return *h.editor; }
    core::Song& song() { return inside (h.processor).song; }

    /** Lets the window draw what was read while keys keep coming (the pictures of a long sample
        are made a slice a paint), then checks that keys were handled while the file was read. */
    void expectKeysAnswered (const char* stretch)
    {
        const auto drawn = juce::Time::getMillisecondCounter() + 600;
        h.pumpUntil ([this, drawn]
        {
            if (auto* peer = editor().getPeer())
                peer->performAnyPendingRepaintsNow();
            return juce::Time::getMillisecondCounter() > drawn;
        });

        const auto figures = typist->take();
        std::printf ("%s: %d keys handled while reading, %d besides\n", stretch, figures.reading, figures.others);
        EXPECT_GT (figures.reading, 0) << stretch;
    }

    /** Whether a load started, got into its file and was still reading a moment later, with keys
        handled meanwhile. */
    bool loadRunsAndGetsOn()
    {
        if (! EditorFileInternals (editor()).loader.isLoading() || ! EditorFileInternals (editor()).pill.isVisible()
            || ! h.pumpUntil ([this] { return ! EditorFileInternals (editor()).loader.isLoading() || EditorFileInternals (editor()).loader.getProgress() > 0.05f; }))
            return false;
        const auto until = juce::Time::getMillisecondCounter() + 100;
        h.pumpUntil ([this, until] { return ! EditorFileInternals (editor()).loader.isLoading() || juce::Time::getMillisecondCounter() > until; });
        return EditorFileInternals (editor()).loader.isLoading() && EditorFileInternals (editor()).loader.getProgress() < 1.0f;
    }

    /** Whether the load started, keys were handled while it read, and the read then went through
        its whole file while the message thread was held, handling nothing: the read needs nothing
        of the window's thread. What it read waits in the queue to be put in place. A read too short
        to meet a key is held at the gate, when shut, until one was handled. */
    bool readGoesOnWhileTheWindowIsHeld()
    {
        const auto& loader = EditorFileInternals (editor()).loader;
        const bool met = loader.isLoading() && h.pumpUntil ([&] { return ! loader.isLoading() || typist->keysWhileReading() > 0; });
        gate.open();
        if (! met)
            return false;
        for (const auto giveUp = juce::Time::getMillisecondCounter() + 120000; loader.isLoading() && loader.getProgress() < 1.0f;)
        {
            if (juce::Time::getMillisecondCounter() > giveUp)
                return false;
            juce::Thread::sleep (1);
        }
        return loader.isLoading() && typist->keysWhileReading() > 0;
    }

    /** What the load looked like around a step that stops it (Cancel, say). */
    struct AroundStop
    {
        bool ran = false;
        float progressBefore = -1.0f;
        bool loadingAfter = true;
    };

    /** Wraps `step` so that it notes how far the read got before it, and whether a load still ran
        once it returned. */
    std::shared_ptr<AroundStop> wrapStoppingStep (std::function<void()>& step)
    {
        auto around = std::make_shared<AroundStop>();
        step = [this, around, inner = step]
        {
            const auto& loader = EditorFileInternals (editor()).loader;
            around->ran = true;
            around->progressBefore = loader.getProgress();
            inner();
            around->loadingAfter = loader.isLoading();
        };
        return around;
    }

    // Before the editor: it outlives any job held at it.
    testing_support::WorkGate gate;
    EditorHarness h;
    TempFolder temp;
    std::unique_ptr<Typist> typist;
};
} // namespace

TEST_F (BackgroundLoadsOnDesktop, LongReadsKeepTheWindowAnsweringCancelKeepsTheSongAndLateResultsAreDropped)
{
    Watchdog watchdog (std::chrono::seconds (240), "the background loads");
    juce::String error;

    const auto previousFile = temp.dir.getChildFile ("previous.quor");
    auto previous = makeDefaultSong();
    previous.name = "Previous";
    ASSERT_TRUE (formats::saveSongFile (previous, previousFile, error)) << error;

    const auto bigSongFile = temp.dir.getChildFile ("big.quor");
    {
        auto big = makeDefaultSong();
        big.name = "Big";
        big.instruments.push_back (bigInstrument ("long"));
        ASSERT_TRUE (formats::saveSongFile (big, bigSongFile, error)) << error;
    }
    const auto bigInstrumentFile = temp.dir.getChildFile ("big.quorinst");
    ASSERT_TRUE (formats::saveInstrumentFile (bigInstrument ("pad"), bigInstrumentFile, error)) << error;
    const auto itFile = temp.dir.getChildFile ("many.it");
    {
        const auto bytes = manyPatternsIt();
        ASSERT_TRUE (itFile.replaceWithData (bytes.b.data(), bytes.b.size()));
    }

    inside (editor()).openSong (previousFile.getFullPathName());
    ASSERT_TRUE (h.finishLoad());
    ASSERT_EQ (song().name, "Previous");
    const auto before = song();
    const auto identity = h.processor.getSongIdentity();

    typist = std::make_unique<Typist> (editor());

    // Cancel, clicked in the pill while the sample decodes, leaves the song, its file and its
    // saved mark as they were, and stops the read: the click is handled while the read still
    // runs, the load is gone when Cancel returns, and nothing it read ever lands.
    {
        const MessageThreadHeap heap;
        inside (editor()).openSong (bigSongFile.getFullPathName());
        ASSERT_TRUE (loadRunsAndGetsOn());
        auto& pill = EditorFileInternals (editor()).pill;
        EXPECT_TRUE (pill.getText().startsWith ("Loading big.quor -- ")) << pill.getText();
        const auto cancel = pill.onCancel;
        const auto atCancel = wrapStoppingStep (pill.onCancel);
        clickOnDisplay (pill.cancelButton);
        pill.onCancel = cancel;
        ASSERT_TRUE (atCancel->ran) << "the click reached Cancel";
        EXPECT_LT (atCancel->progressBefore, 1.0f) << "Cancel came while the read went on";
        EXPECT_FALSE (atCancel->loadingAfter) << "the read was stopped, not left to end";
        EXPECT_FALSE (EditorFileInternals (editor()).loader.isLoading());
        EXPECT_FALSE (pill.isVisible());
        EXPECT_TRUE (song() == before);
        EXPECT_EQ (h.processor.getSongIdentity(), identity);
        EXPECT_EQ (h.processor.getSongFile(), previousFile);
        EXPECT_FALSE (h.processor.isSongChangedSinceSaved());
        expectKeysAnswered ("a song cancelled");
        EXPECT_TRUE (song() == before) << "nothing the cancelled read held landed later";
        heap.expectNoSampleHandled ("a song cancelled");
    }

    // The song opens whole once read; its read went on while the window was held.
    {
        const MessageThreadHeap heap;
        inside (editor()).openSong (bigSongFile.getFullPathName());
        ASSERT_TRUE (readGoesOnWhileTheWindowIsHeld());
        ASSERT_TRUE (h.finishLoad());
        ASSERT_EQ (song().name, "Big");
        ASSERT_EQ (song().instruments.size(), 1u);
        EXPECT_EQ ((std::int64_t) song().instruments[0].samples[0].getNumFrames(), (std::int64_t) bigFrames);
        EXPECT_EQ (h.processor.getSongFile(), bigSongFile);
        EXPECT_FALSE (h.processor.isSongChangedSinceSaved());
        expectKeysAnswered ("a song with a 256 MB sample");
        heap.expectNoSampleHandled ("a song with a 256 MB sample");
    }

    // The module is read first, then its dialog asks as it always did. The song it replaces, with
    // its 256 MB sample, is freed off the message thread.
    {
        const MessageThreadHeap heap;
        // Its file is small: read at once, it could end before the first key comes.
        gate.shut();
        inside (editor()).importModule (itFile.getFullPathName());
        ASSERT_TRUE (EditorFileInternals (editor()).loader.isLoading());
        EXPECT_EQ (EditorFileInternals (editor()).pill.getText(), "Loading many.it");
        ASSERT_TRUE (readGoesOnWhileTheWindowIsHeld());
        ASSERT_TRUE (h.finishLoad());
        ASSERT_TRUE (h.pumpUntil ([this] { return editor().dialogHost().moduleImportModal().get() != nullptr; }));
        editor().dialogHost().moduleImportModal().get()->confirm();
        h.pump();
        EXPECT_EQ (song().patterns.size(), 4000u);
        expectKeysAnswered ("a module of 4,000 patterns");
        heap.expectNoSampleHandled ("a module of 4,000 patterns");
    }

    {
        const MessageThreadHeap heap;
        EditorFileInternals (editor()).instrumentFileChosen (bigInstrumentFile);
        ASSERT_TRUE (readGoesOnWhileTheWindowIsHeld());
        ASSERT_TRUE (h.finishLoad());
        ASSERT_EQ (song().instruments.size(), 2u);
        EXPECT_EQ (song().instruments[1].name, "pad");
        EXPECT_EQ ((std::int64_t) song().instruments[1].samples[0].getNumFrames(), (std::int64_t) bigFrames);
        expectKeysAnswered ("an instrument with a 256 MB sample");
        heap.expectNoSampleHandled ("an instrument with a 256 MB sample");
    }

    // A song that comes in while a load runs: the host restoring its project, or the user's New
    // song. What was read for the song that went lands in no other, and the user is told.
    QuorNoteAudioProcessor host;
    host.setSong (std::move (previous), true);
    juce::MemoryBlock project;
    host.getStateInformation (project);

    struct Way
    {
        const char* name;
        std::function<void()> start;
        std::function<void()> replace;
        const char* message;
        bool cancels;   // the load is stopped at once rather than dropped when it ends
    };
    const Way ways[] = {
        { "an instrument while the host restores its project",
          [&] { EditorFileInternals (editor()).instrumentFileChosen (bigInstrumentFile); },
          [&] { h.processor.setStateInformation (project.getData(), (int) project.getSize()); },
          "big.quorinst was not added: the song it was loading for was replaced.", false },
        { "a song while the user starts a new one",
          [&]
          {
              inside (h.processor).markSongSaved();
              inside (editor()).openSong (bigSongFile.getFullPathName());
          },
          [&] { EditorFileInternals (editor()).startNewSong(); },
          "big.quor was not opened: another song came in while it loaded.", true },
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        const MessageThreadHeap heap;
        way.start();
        ASSERT_TRUE (loadRunsAndGetsOn());
        way.replace();
        if (way.cancels)
        {
            EXPECT_FALSE (EditorFileInternals (editor()).loader.isLoading()) << "the read was stopped, not left to end";
        }
        const auto replaced = song();
        ASSERT_TRUE (h.finishLoad());
        EXPECT_TRUE (song() == replaced);
        EXPECT_EQ (inside (editor()).statusMessage, way.message);
        EXPECT_FALSE (EditorFileInternals (editor()).pill.isVisible());
        expectKeysAnswered (way.name);
        heap.expectNoSampleHandled (way.name);
    }

    typist = nullptr;
}

TEST (BackgroundLoad, WhatAReadHandsBackAndNobodyTakesIsFreedOffTheMessageThread)
{
    // Stands for a song that was read: it notes the thread that frees it.
    struct Read
    {
        std::atomic<int>* freedOnMessageThread;
        ~Read() { freedOnMessageThread->store (juce::MessageManager::getInstance()->isThisTheMessageThread() ? 1 : 0); }
    };

    core::BackgroundRelease release;
    std::atomic<int> freedOnMessageThread { -1 };
    bool finished = false;
    {
        quornote::BackgroundLoad load (
            juce::File(),
            [&freedOnMessageThread] (formats::LoadWatch&) -> quornote::BackgroundLoad::Finish
            {
                const std::shared_ptr<Read> read (new Read { &freedOnMessageThread });
                return [read] {};
            },
            [&finished] (quornote::BackgroundLoad&) { finished = true; }, release);

        // The read ends and posts its finish; the load goes (a Cancel, a closed window) before
        // the message thread takes it.
        for (int i = 0; i < 5000 && load.getProgress() < 1.0f; ++i)
            juce::Thread::sleep (1);
        ASSERT_EQ (load.getProgress(), 1.0f);
    }
    pumpMessages();
    release.waitUntilFreed();
    EXPECT_FALSE (finished);
    EXPECT_EQ (freedOnMessageThread.load(), 0);
}

TEST (BackgroundLoad, GoingStopsTheReadAtItsNextLookNotAtItsEnd)
{
    // A read that would end only once its load is gone: a load that waited for the end of its
    // read as it went (a Cancel, another song, a closed window) would never go.
    Watchdog watchdog (std::chrono::seconds (120), "a load dropped while it read");
    core::BackgroundRelease release;
    std::atomic<bool> gone { false }, sawCancel { false };
    juce::WaitableEvent reading;
    bool finished = false;
    {
        quornote::BackgroundLoad load (
            juce::File(),
            [&] (formats::LoadWatch& watch) -> quornote::BackgroundLoad::Finish
            {
                watch.setProgress (0.0f);
                reading.signal();
                while (! gone)
                {
                    if (formats::loadCancelled())
                    {
                        sawCancel = true;
                        return nullptr;
                    }
                    juce::Thread::sleep (1);
                }
                return [] {};
            },
            [&finished] (quornote::BackgroundLoad&) { finished = true; }, release);
        ASSERT_TRUE (reading.wait (60000));
    }
    // The load went without waiting; the release thread waits for the read, which ends at its
    // next look at the cancel.
    pumpMessages();
    release.waitUntilFreed();
    gone = true;
    EXPECT_TRUE (sawCancel);
    EXPECT_FALSE (finished);
}

TEST (ReadySong, ASnapshotBuiltWhereTheSongWasReadTakesTheSettingsGivenAfter)
{
    QuorNoteAudioProcessor processor;
    auto song = makeDefaultSong();
    song.loopPattern = true;
    song.loopSequence = false;
    auto ready = engine::makeReadySong (std::move (song));
    ready.song.moduleStyle = core::ModuleStyle::Authentic;   // the import dialog's choice
    processor.importSong (std::move (ready));

    // As the audio thread takes it: the song's patterns, with the dialog's style and the looping
    // every installed song starts with.
    ASSERT_TRUE (inside (processor).snapshots.acquire());
    const auto& snapshot = inside (processor).snapshots.current();
    EXPECT_EQ (snapshot.patterns.size(), inside (processor).song.patterns.size());
    EXPECT_EQ (snapshot.moduleStyle, (std::uint8_t) core::ModuleStyle::Authentic);
    EXPECT_EQ (snapshot.loopPattern, 0);
    EXPECT_EQ (snapshot.loopSequence, 1);
    EXPECT_EQ (snapshot.loopWholeSong, 1);
}

// A reader that cannot say how far it got is shown by a sweep along the pill's track, which moves
// with the pill's clock alone: the same moment paints the same pill, a later one moves it, and a
// whole turn of 1.6 s brings it back.
TEST (LoadPill, SweepMovesWithItsClock)
{
    quornote::QuorLookAndFeel lnf;
    quornote::LoadPill pill;
    pill.setLookAndFeel (&lnf);
    pill.setSize (500, 40);
    double ms = 1000.0;
    pill.now = [&ms] { return ms; };
    pill.show ("Loading big.it", [] { return -1.0f; });

    const auto paintAt = [&] (double at)
    {
        ms = at;
        juce::Image image (juce::Image::ARGB, pill.getWidth(), pill.getHeight(), true);
        juce::Graphics g (image);
        pill.paintEntireComponent (g, false);
        return image;
    };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    const auto first = paintAt (1000.0);
    EXPECT_TRUE (same (first, paintAt (1000.0)));
    EXPECT_FALSE (same (first, paintAt (1400.0)));
    EXPECT_TRUE (same (first, paintAt (2600.0)));
    pill.setLookAndFeel (nullptr);
}
} // namespace background_loads_test
