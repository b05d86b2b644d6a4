// The action toast's timing and colours, and the status line drawn over the editor.
#include "DisplayAtoms.h"
#include "EditorHarness.h"
#include "GuiEvents.h"
#include "formats/SongFile.h"

#include <gtest/gtest.h>

namespace editor_toast_test
{
using testing_support::EditorHarness;
using Toast = EditorInternals::ActionToast;

namespace
{
int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

/** How many pixels of the image's area lie within a small distance of the colour. */
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 40)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;
    return count;
}

/** A toast in a themed parent at the editor's toast size, with a clock the test moves. */
struct ToastRig
{
    juce::uint32 clock = 5000;
    quornote::QuorLookAndFeel lnf;
    juce::Component parent;
    Toast toast;

    ToastRig()
    {
        parent.setLookAndFeel (&lnf);
        parent.setSize (640, 34);
        parent.addChildComponent (toast);
        toast.setBounds (parent.getLocalBounds());
        toast.now = [this] { return clock; };
    }

    ~ToastRig() { parent.setLookAndFeel (nullptr); }

    juce::Image paint()
    {
        juce::Image image (juce::Image::RGB, 640, 34, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        toast.paint (g);
        return image;
    }

    juce::Colour accent() const { return toast.findColour (quornote::QuorColourId::accent); }
    juce::Colour text() const   { return toast.findColour (quornote::QuorColourId::text); }
};
} // namespace

TEST (ActionToast, FadesFromFifteenHundredAndHidesAtTwentyTwoHundred)
{
    ToastRig rig;
    rig.toast.show ("Copied");
    const auto start = rig.toast.shownAt;
    EXPECT_TRUE (rig.toast.isVisible());
    EXPECT_TRUE (rig.toast.isTimerRunning());

    EXPECT_FLOAT_EQ (rig.toast.opacityAt (start + 1500), 1.0f);
    EXPECT_FLOAT_EQ (rig.toast.opacityAt (start + 1850), 0.5f);

    rig.clock = start + 2199;
    rig.toast.timerCallback();
    EXPECT_TRUE (rig.toast.isVisible());

    rig.clock = start + 2200;
    rig.toast.timerCallback();
    EXPECT_FALSE (rig.toast.isVisible());
    EXPECT_FALSE (rig.toast.isTimerRunning());
    EXPECT_TRUE (rig.toast.message.isEmpty());
    EXPECT_EQ (rig.toast.shownAt, 0u);
}

TEST (ActionToast, ASecondMessageRestartsTheTime)
{
    ToastRig rig;
    rig.toast.show ("Copied");
    rig.clock += 2000;
    rig.toast.show ("Pasted");
    EXPECT_FLOAT_EQ (rig.toast.opacityAt (rig.clock), 1.0f);

    rig.clock += 2199;
    rig.toast.timerCallback();
    EXPECT_TRUE (rig.toast.isVisible());
    EXPECT_EQ (rig.toast.message, "Pasted");
    rig.clock += 1;
    rig.toast.timerCallback();
    EXPECT_FALSE (rig.toast.isVisible());
}

TEST (ActionToast, ACounterOfZeroIsStoredAsOne)
{
    ToastRig rig;
    rig.clock = 0;
    rig.toast.show ("Copied");
    EXPECT_EQ (rig.toast.shownAt, 1u);
}

TEST (ActionToast, ElapsedTimeSurvivesTheCounterWrapping)
{
    ToastRig rig;
    rig.clock = 0xFFFFFF00u;
    rig.toast.show ("Copied");
    EXPECT_FLOAT_EQ (rig.toast.opacityAt (0xFFFFFF00u + 1850u), 0.5f);
}

TEST (ActionToast, EmptyMessageRunsItsTimeWithoutDrawing)
{
    ToastRig rig;
    rig.toast.show ({});
    EXPECT_TRUE (rig.toast.isVisible());
    EXPECT_TRUE (rig.toast.isTimerRunning());
    const auto image = rig.paint();
    EXPECT_EQ (countNear (image, image.getBounds(), juce::Colours::black, 0), 640 * 34);
}

TEST (ActionToast, LabelBeforeColonIsDrawnInTheAccent)
{
    struct Case { const char* message; bool twoColours; };
    for (const auto& c : { Case { "Undid: Edit note", true }, Case { "Copied", false }, Case { ": starts with a colon", false } })
    {
        SCOPED_TRACE (c.message);
        ToastRig rig;
        rig.toast.show (c.message);
        const auto image = rig.paint();

        // The text rows of the pill, inside its outline.
        const juce::Rectangle<int> textRows (0, 6 + 8, 640, 12);
        const int accentPixels = countNear (image, textRows.withTrimmedLeft (30).withTrimmedRight (30), rig.accent(), 60);
        const int textPixels = countNear (image, textRows, rig.text(), 60);
        EXPECT_GT (textPixels, 0);
        if (c.twoColours)
            EXPECT_GT (accentPixels, 10);
        else
            EXPECT_LT (accentPixels, 3);
    }
}

TEST (ActionToast, ClicksPassThroughToThePanelsBelow)
{
    EditorHarness h;
    auto& e = h.open();
    inside (e).toast.show ("Copied");
    const auto inside = ::inside (e).toast.getBounds().getCentre();
    auto* hit = ::inside (e).content.getComponentAt (inside);
    EXPECT_NE (hit, &::inside (e).toast);
    EXPECT_NE (hit, nullptr);
}

//============================================================================== status line
TEST (StatusLine, DrawsAccentTextInTheMiddleOfTheEditor)
{
    EditorHarness h;
    h.processor.setWelcomeShown (false);
    h.processor.setLastSeenVersion ("0.3.1");
    auto& e = h.open();
    const auto accent = e.findColour (quornote::QuorColourId::accent);
    const juce::Rectangle<int> middle (0, 667 / 2 - 12, 920, 24);

    const auto before = countNear (h.snapshot(), middle, accent, 30);
    inside (e).statusMessage = "Could not open the song: the file is damaged";
    e.repaint();
    const auto after = countNear (h.snapshot(), middle, accent, 30);
    EXPECT_GT (after, before + 50);
}

TEST (StatusLine, LongMessagesTakeAtMostThreeLines)
{
    EditorHarness h;
    h.processor.setWelcomeShown (false);
    h.processor.setLastSeenVersion ("0.3.1");
    auto& e = h.open();
    const auto accent = e.findColour (quornote::QuorColourId::accent);
    const auto plain = h.snapshot();

    juce::String longText;
    for (int i = 0; i < 60; ++i)
        longText << "The file could not be read. ";
    inside (e).statusMessage = longText;
    const auto image = h.snapshot();

    int top = image.getHeight(), bottom = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); x += 2)
            if (distance (image.getPixelAt (x, y), accent) <= 30 && distance (plain.getPixelAt (x, y), accent) > 30)
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    ASSERT_LT (top, bottom);
    EXPECT_LE (bottom - top, 3 * 20);
}

TEST (StatusLine, IsNotDrawnUnderTheHelpPanel)
{
    EditorHarness h;
    auto& e = h.open();
    inside (e).helpPanel.setVisible (true);
    inside (e).helpPanel.toFront (false);
    const auto withoutMessage = h.snapshot();

    inside (e).statusMessage = "Could not save the song";
    const auto withMessage = h.snapshot();
    for (int y = 0; y < withMessage.getHeight(); y += 3)
        for (int x = 0; x < withMessage.getWidth(); x += 3)
            ASSERT_EQ (withMessage.getPixelAt (x, y), withoutMessage.getPixelAt (x, y)) << x << ", " << y;

    inside (e).helpPanel.setVisible (false);
    const auto accent = e.findColour (quornote::QuorColourId::accent);
    EXPECT_GT (countNear (h.snapshot(), { 0, 667 / 2 - 12, 920, 24 }, accent, 30), 50);
}

//============================================================================== status line, read and gone
namespace
{
/** The editor on the desktop with a clock of the test's on its status line, the welcome card
    out of the way. */
struct StatusLineRig
{
    EditorHarness h;
    QuorNoteEditor* e = nullptr;
    juce::uint32 clock = 10000;
    juce::TemporaryFile bad { ".wav" };

    StatusLineRig()
    {
        h.processor.setWelcomeShown (false);
        h.processor.setLastSeenVersion ("0.3.1");
        e = &h.open();
        h.showOnDesktop();
        // The readouts the polls fill show as they do a moment after the window opens: a picture
        // taken before the first poll would differ from one taken after in them alone.
        inside (*e).updateTransportReadout();
        inside (*e).syncSettingsFromProcessor();
        inside (*e).statusLine.now = [this] { return clock; };
        juce::MemoryBlock noise (4096);
        juce::Random (3).fillBitsRandomly (noise.getData(), noise.getSize());
        bad.getFile().replaceWithData (noise.getData(), noise.getSize());
    }

    /** A sound file that cannot be read, dropped on the editor as the user drops it. */
    void dropBadFile()
    {
        e->filesDropped ({ bad.getFile().getFullPathName() }, 300, 300);
        h.pump();
    }

    /** The card's pixels as the window shows them. */
    juce::Image cardPixels()
    {
        const auto card = inside (*e).statusLine.getCardBounds();
        return h.snapshot().getClippedImage (card.isEmpty() ? juce::Rectangle<int> (400, 300, 120, 60) : card);
    }

    bool waitUntilSeen()
    {
        h.pumpUntil ([this] { return inside (*e).statusLine.seen; });
        return inside (*e).statusLine.seen;
    }

    void click (juce::Point<int> at)
    {
        auto* peer = e->getPeer();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), {}, 0.0f, 0.0f, time + 20);
        h.pump();
    }

    void key (juce::KeyPress press)
    {
        auto* peer = e->getPeer();
        peer->handleKeyUpOrDown (true);
        peer->handleKeyPress (press);
        peer->handleKeyUpOrDown (false);
        h.pump();
    }

    /** The status line's clock moved on by `ms` in steps of its timer. */
    void wait (int ms)
    {
        for (int t = 0; t < ms; t += EditorInternals::StatusLine::periodMs)
        {
            clock += EditorInternals::StatusLine::periodMs;
            inside (*e).statusLine.timerCallback();
        }
    }
};

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (StatusLineOnDesktop, ALoadFailureIsReadOnItsCardAndGoesWithTheNextAction)
{
    StatusLineRig r;
    auto& e = *r.e;
    r.dropBadFile();
    ASSERT_TRUE (inside (e).statusMessage.startsWith ("Could not read that file: " + r.bad.getFile().getFileName()));

    // On a card of its own, in the middle of the editor, the text in the accent colour.
    const auto card = inside (e).statusLine.getCardBounds();
    ASSERT_FALSE (card.isEmpty());
    EXPECT_TRUE (card.contains (e.getLocalBounds().getCentre()));
    const auto surface = e.findColour (quornote::QuorColourId::surface);
    EXPECT_GT (countNear (r.cardPixels(), { 0, 0, card.getWidth(), card.getHeight() }, surface, 6), card.getWidth() * card.getHeight() / 2)
        << "the text stands on the card's own ground";
    EXPECT_GT (countNear (r.cardPixels(), { 0, 0, card.getWidth(), card.getHeight() }, e.findColour (quornote::QuorColourId::accent), 40), 50);

    // Seen, then a note typed in the grid: the message goes.
    ASSERT_TRUE (r.waitUntilSeen());
    r.key (juce::KeyPress ('z', {}, 'z'));
    EXPECT_TRUE (inside (e).statusMessage.isEmpty());

    // The same with a click anywhere.
    r.dropBadFile();
    ASSERT_TRUE (r.waitUntilSeen());
    r.click (inside (e).patternEditor.getScreenBounds().getCentre() - e.getScreenPosition());
    EXPECT_TRUE (inside (e).statusMessage.isEmpty());

    // Left alone, it goes once it has been in view long enough to read it.
    r.dropBadFile();
    ASSERT_TRUE (r.waitUntilSeen());
    const int reading = EditorInternals::StatusLine::readingTimeMs (inside (e).statusMessage);
    EXPECT_GE (reading, 6000);
    r.wait (reading - 1000);
    EXPECT_FALSE (inside (e).statusMessage.isEmpty());
    r.wait (1200);
    EXPECT_TRUE (inside (e).statusMessage.isEmpty());
    EXPECT_FALSE (inside (e).statusLine.isTimerRunning()) << "nothing ticks once it is gone";
}

TEST (StatusLineOnDesktop, IsNeverDrawnOverAnOpenDialogAndWaitsBehindIt)
{
    StatusLineRig r;
    auto& e = *r.e;

    const std::function<void()> openers[] = { [&e] { inside (e).showExportAudioDialog(); }, [&e] { inside (e).postCommandPalette (false); } };
    for (const auto& open : openers)
    {
        open();
        r.h.pump();
        ASSERT_NE (e.dialogHost().keyHolder(), nullptr);
        const auto withoutMessage = r.h.snapshot();

        // A failure arriving while the dialog is open (a background load ending, say).
        r.dropBadFile();
        ASSERT_FALSE (inside (e).statusMessage.isEmpty());
        EXPECT_TRUE (sameImage (r.h.snapshot(), withoutMessage)) << "nothing of it is drawn over the dialog";

        // Time behind the dialog and keys typed into it do not count.
        r.wait (30000);
        r.key (juce::KeyPress ('q', {}, 'q'));
        EXPECT_FALSE (inside (e).statusMessage.isEmpty());

        // The dialog closes: the message is read now.
        r.key (juce::KeyPress (juce::KeyPress::escapeKey));
        r.h.pumpUntil ([&e] { return e.dialogHost().keyHolder() == nullptr; });
        ASSERT_EQ (e.dialogHost().keyHolder(), nullptr);
        EXPECT_FALSE (inside (e).statusMessage.isEmpty());
        EXPECT_FALSE (sameImage (r.cardPixels(), withoutMessage.getClippedImage (inside (e).statusLine.getCardBounds())));
        inside (e).clearStatusMessage();
    }
}

TEST (StatusLineOnDesktop, AStartNoticeIsReadOnlyWhileItsWindowHasTheFocus)
{
    // A notice that names the songs the last quits kept beside the session is there to be read:
    // a minute behind another program's window, which holds the focus, takes nothing of its time.
    StatusLineRig r;
    auto& e = *r.e;
    const juce::String notice = "The song of the last session could not be kept (another QuorStation saved its session after "
                                "this one started); it is kept as /home/me/Song.quor.";
    int seen = 0;
    e.showStartNotice (notice, [&seen] { ++seen; });
    ASSERT_TRUE (e.showsStatusMessageWhole());
    ASSERT_TRUE (r.waitUntilSeen());
    const auto reading = EditorInternals::StatusLine::readingTimeMs (notice);

    const auto other = openWindowOfAnotherProgram();
    ASSERT_TRUE (giveWindowTheFocus (other));
    ASSERT_TRUE (r.h.pumpUntil ([&e] { return ! e.getPeer()->isFocused(); }));
    EXPECT_TRUE (e.isShowing()) << "the window still shows, behind the other";
    r.wait (60000);
    EXPECT_EQ (e.getStatusMessage(), notice) << "its reading time ran behind another program's window";
    EXPECT_EQ (seen, 0);

    // Back in front with the focus, it goes once it has been there its reading time.
    ASSERT_TRUE (giveWindowTheFocus ((unsigned long) (juce::pointer_sized_uint) e.getPeer()->getNativeHandle()));
    ASSERT_TRUE (r.h.pumpUntil ([&e] { return e.getPeer()->isFocused(); }));
    r.wait (reading - 1000);
    EXPECT_EQ (e.getStatusMessage(), notice);
    r.wait (1200);
    EXPECT_TRUE (e.getStatusMessage().isEmpty());
    EXPECT_EQ (seen, 1);
    closeWindowOfAnotherProgram (other);
}

TEST (StatusLine, AStartNoticeTheLineCannotShowWholeOpensInACardOfItsOwn)
{
    // One song kept beside the session is named on the status line; two, each with its folder, are
    // more than its three lines hold, and a cut line would hide one of them.
    const juce::String kept = "The song changed while the last session's song came in is kept as "
                              "/home/musician/.config/QuorStation/Song of 2026-12-18 03-17-42 beside the session.quor.";
    {
        EditorHarness h;
        auto& e = h.open();
        e.showStartNotice (kept);
        h.pump();
        EXPECT_EQ (e.getStatusMessage(), kept);
        EXPECT_EQ (e.dialogHost().activeModal().get(), nullptr);
    }
    EditorHarness h;
    auto& e = h.open();
    const juce::String other = "The song of the last session could not be kept (another QuorStation saved its session after "
                               "this one started); it is kept as /home/musician/.config/QuorStation/Song of 2026-12-18 "
                               "03-17-42 beside the session (2).quor.";
    e.showStartNotice (kept + "\n" + other);
    ASSERT_TRUE (h.pumpUntil ([&e] { return e.dialogHost().activeModal().get() != nullptr; }));
    auto* card = e.dialogHost().activeModal().get();
    EXPECT_EQ (card->getTitle(), "Since the last session");
    EXPECT_EQ (card->getMessage(), kept + "\n\n" + other);
    EXPECT_TRUE (e.getStatusMessage().isEmpty()) << "nothing of it is cut on the status line";
}

TEST (StatusLine, AStartNoticeInACardIsSeenOnlyOnceItIsAnswered)
{
    // The songs the last quits kept are named again at the next start unless the musician answered
    // the card: one another question took the place of is not seen.
    const juce::String kept = "The song changed while the last session's song came in is kept as "
                              "/home/musician/.config/QuorStation/Song of 2026-12-18 03-17-42 beside the session.quor.";
    const auto notice = kept + "\n" + kept.replace ("session.quor", "session (2).quor");
    struct Case { const char* what; std::function<void (QuorNoteEditor&, quornote::QuorModal&)> then; int seen; };
    const Case cases[] = {
        { "answered OK", [] (QuorNoteEditor&, quornote::QuorModal& card) { card.confirm(); }, 1 },
        { "closed with Escape", [] (QuorNoteEditor&, quornote::QuorModal& card) { card.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, 1 },
        { "another question over it", [] (QuorNoteEditor& e, quornote::QuorModal&)
          { e.openModalAsync ("Replace song?", "Sure?", false, {}, "Replace", "Cancel", false, {}); }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorHarness h;
        auto& e = h.open();
        int seen = 0;
        e.showStartNotice (notice, [&seen] { ++seen; });
        ASSERT_TRUE (h.pumpUntil ([&e] { return e.dialogHost().activeModal().get() != nullptr; }));
        h.pump();
        EXPECT_EQ (seen, 0) << "shown is not seen";
        c.then (e, *e.dialogHost().activeModal().get());
        h.pump();
        EXPECT_EQ (seen, c.seen);
    }
}

TEST (StatusLine, AStartNoticeStaysWhateverComesInBesideTheWindow)
{
    // What QuorStation says of its start stays until it is read: a song put in place (the
    // session's coming in, or one dropped) does not take it away, and what that song's arrival has
    // to say is shown after it.
    EditorHarness h;
    auto& e = h.open();
    const juce::String notice = "The song of the last session could not be kept (too big); QuorStation restored the session before it.";
    e.showStartNotice (notice);
    const auto song = juce::File::createTempFile (".quor");
    auto other = makeDefaultSong();
    other.bpm = 133.0;
    juce::MemoryBlock bytes;
    juce::String error;
    ASSERT_TRUE (formats::writeSongToMemory (other, bytes, error)) << error;
    ASSERT_TRUE (song.replaceWithData (bytes.getData(), bytes.getSize()));
    e.filesDropped ({ song.getFullPathName() }, 10, 10);
    ASSERT_TRUE (h.pumpUntil ([&h] { return h.processor.getSong().bpm == 133.0; }));
    h.pump();
    EXPECT_EQ (e.getStatusMessage(), notice);
    e.setStatusMessage ("The song opened without samples/0.wav.");
    EXPECT_EQ (e.getStatusMessage(), notice + " The song opened without samples/0.wav.");
    song.deleteFile();
}

namespace
{
struct MessageTipProbe : juce::Component, juce::TooltipClient
{
    juce::String getTooltip() override { return "Probe\nA control with a tip."; }
};
} // namespace

TEST (StatusLineOnDesktop, NoTipCoversAFailureMessage)
{
    // A drop's failure is read in the middle of the editor while the pointer still rests where the
    // files were let go, over the grid and its tips.
    StatusLineRig r;
    auto& e = *r.e;
    ASSERT_NE (inside (e).tooltipWindow, nullptr);
    auto& tips = *inside (e).tooltipWindow;
    auto& tick = tips.getTick();
    const auto ownClock = tick.clock;
    double now = ownClock();
    tick.clock = [&now] { return now; };
    const auto restFor = [&] (double ms) { now += ms; tick.tick(); };

    MessageTipProbe probe;
    e.addAndMakeVisible (probe);
    probe.setBounds (e.getLocalBounds().withSizeKeepingCentre (500, 260));
    const auto centre = e.getLocalBounds().getCentre();
    const auto pointAt = [&] (juce::Point<int> at)
    {
        e.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                       juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                                       juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        r.h.pump();
    };
    const auto card = [&] { return e.getLocalArea (&inside (e).statusLine, inside (e).statusLine.getCardBounds()); };
    const auto coversTheCard = [&] { return tips.isVisible() && tips.getBounds().intersects (card()); };

    // A tip read when the failure comes goes with it.
    pointAt (centre);
    restFor (700);
    ASSERT_TRUE (tips.isVisible());
    r.dropBadFile();
    ASSERT_FALSE (card().isEmpty());
    ASSERT_TRUE (card().contains (centre));
    EXPECT_FALSE (coversTheCard()) << "the tip shown before the message stays over it";

    // The pointer resting there shows none over it.
    pointAt (centre + juce::Point<int> (3, 2));
    restFor (700);
    EXPECT_FALSE (coversTheCard());
    pointAt (centre + juce::Point<int> (-40, 10));
    restFor (100);
    EXPECT_FALSE (coversTheCard()) << "a tip that follows at once goes over it";

    // With the message gone, the tips are back.
    ASSERT_TRUE (r.waitUntilSeen());
    r.wait (EditorInternals::StatusLine::readingTimeMs (inside (e).statusMessage) + 400);
    ASSERT_TRUE (inside (e).statusMessage.isEmpty());
    pointAt (centre + juce::Point<int> (1, 1));
    restFor (700);
    EXPECT_TRUE (tips.isVisible());

    tick.clock = ownClock;
    e.removeChildComponent (&probe);
}
} // namespace editor_toast_test
