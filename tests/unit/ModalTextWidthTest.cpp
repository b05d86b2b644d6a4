// What a question card says reads whole at every zoom in the smallest window: its message is
// measured at the width it is drawn at, a file's path longer than the card breaks inside it, and
// the message scrolls where the card cannot grow.
#include "EditorHarness.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorModal.h"

#include <gtest/gtest.h>

namespace modal_text_width_test
{
using testing_support::EditorHarness;

namespace
{
const juce::String firstKeptSong = "The song changed while the last session's song came in is kept as "
                               "/home/musician/.config/QuorStation/Song of 2026-12-18 03-17-42 beside the session.quor.";
const juce::String settingsSetAside = "The saved session could not be read (the file was cut short); QuorStation started with a new "
                                "song. The damaged file is kept as /home/musician-with-a-long-name/.config/QuorStation/"
                                "QuorStation.settings.damaged-20261218-031742.";
const juce::String quitQuestionWithPath = "QuorStation could not write this session: the disk is full while writing "
                                  "/home/musician-with-a-long-name/.config/QuorStation/QuorStation.settings. If you quit now, "
                                  "the work of this session is lost. Stay open to save the song elsewhere with Save As.";
const juce::String questionOfWords = "Another QuorStation saved its session after this one started, and this window's song, "
                                   "which no song file holds, could not be written beside it (the disk is full). If you quit "
                                   "now, the other's session stays and this song is lost. Stay open to save the song with Save As.";

struct OpenedQuestion
{
    EditorHarness h;
    quornote::QuorModal* modal = nullptr;
    juce::Font font;
};

/** The editor at the zoom in its smallest window, the question opened over it. */
void openQuestion (OpenedQuestion& o, int zoom, const juce::String& title, const juce::String& message, bool destructive)
{
    o.h.processor.setWelcomeShown (false);
    o.h.processor.setLastSeenVersion ("0.3.1");
    o.h.processor.setUserZoomPercent (zoom);
    const auto smallest = QuorNoteEditor::smallestSizeAt (zoom);
    auto& e = o.h.open (smallest.x, smallest.y);
    e.openModalAsync (title, message, false, {}, destructive ? "Quit anyway" : "OK", destructive ? "Stay open" : "",
                      destructive, [] (const juce::String&) {});
    ASSERT_TRUE (o.h.pumpUntil ([&e] { return e.dialogHost().activeModal().get() != nullptr; }));
    o.modal = e.dialogHost().activeModal().get();
    o.font = quornote::makeUiFont (inside (e).fonts.regular, 15.0f);
}

/** The height of plain words laid out at a width, as the framework lays them out. */
int plainHeightAt (const juce::String& text, const juce::Font& font, int width)
{
    juce::AttributedString attributed;
    attributed.append (text, font);
    juce::TextLayout layout;
    layout.createLayout (attributed, (float) width);
    return (int) std::ceil (layout.getHeight());
}

bool isMessageInk (juce::Colour pixel, juce::Colour background)
{
    // The scrolling view paints its text alone, on nothing.
    if (pixel.getAlpha() < 60)
        return false;
    return std::abs (pixel.getRed() - background.getRed()) + std::abs (pixel.getGreen() - background.getGreen())
         + std::abs (pixel.getBlue() - background.getBlue()) > 60;
}

/** Rows of the area in which its last column holds ink. */
int inkyRowsAtRightEdge (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int rows = 0;
    const int x = area.getRight() - 1;
    for (int y = area.getY(); y < juce::jmin (area.getBottom(), image.getHeight()); ++y)
        rows += isMessageInk (image.getPixelAt (x, y), background) ? 1 : 0;
    return rows;
}

/** The message as it is painted: the card's text area, or the whole of the view that scrolls. */
juce::Image paintedMessage (quornote::QuorModal& modal, juce::Rectangle<int>& areaInImage)
{
    if (modal.isMessageScrolling())
    {
        auto* view = modal.getMessageViewport().getViewedComponent();
        areaInImage = view->getLocalBounds();
        return view->createComponentSnapshot (view->getLocalBounds(), false, 1.0f);
    }
    const auto card = modal.getCardBounds();
    areaInImage = { 20, 51, card.getWidth() - 40, card.getHeight() - 51 - 20 - 34 - 11 };
    return modal.createComponentSnapshot (card, false, 1.0f);
}
} // namespace

TEST (QuorModalText, MeasuredAtTheWidthItIsDrawnAtEveryZoomInTheSmallestWindow)
{
    for (const int zoom : { 100, 150, 200 })
    {
        SCOPED_TRACE (juce::String (zoom) + " %");
        OpenedQuestion o;
        openQuestion (o, zoom, "Another QuorStation kept its session", questionOfWords, true);
        ASSERT_NE (o.modal, nullptr);
        auto& m = *o.modal;
        const auto card = m.getCardBounds();

        if (m.isMessageScrolling())
        {
            // The card is as tall as the window lets it, and the view holds every line.
            EXPECT_EQ (card.getHeight(), m.getHeight() - 32);
            const auto* view = m.getMessageViewport().getViewedComponent();
            EXPECT_EQ (view->getHeight(), plainHeightAt (questionOfWords, o.font, view->getWidth()));
            EXPECT_LE (view->getWidth() + m.getMessageViewport().getScrollBarThickness(), card.getWidth() - 40);
            continue;
        }

        // Drawn at the card's inner width: measured there, every line in the card.
        const int drawnWidth = card.getWidth() - 40;
        const int needed = plainHeightAt (questionOfWords, o.font, drawnWidth);
        EXPECT_EQ (m.getMessageHeight(), needed);
        const int room = m.getCardBounds().getHeight() - 116;
        EXPECT_GE (room, needed) << "the last line is cut and nothing scrolls";
        // Where the card cannot grow to the message, it scrolls.
        EXPECT_FALSE (card.getHeight() == m.getHeight() - 32 && room < needed);
    }
}

TEST (QuorModalText, LongPathsBreakInsideTheCardAndTheMessageScrollsWhereTheCardCannotGrow)
{
    struct Case
    {
        const char* what;
        juce::String title, message;
        bool destructive;
        bool scrollsAt200;
    };
    const auto thirdSong = "The song of the last session could not be kept (another QuorStation saved its session after this "
                           "one started); it is kept as /home/musician/.config/QuorStation/Song of 2026-12-18 03-17-42 "
                           "beside the session (2).quor.";
    const Case cases[] = {
        { "two kept songs", "Since the last session", firstKeptSong + "\n\n" + settingsSetAside, false, false },
        { "three notices", "Since the last session", firstKeptSong + "\n\n" + settingsSetAside + "\n\n" + thirdSong, false, true },
        { "the quit's question", "The session could not be saved", quitQuestionWithPath, true, false },
    };

    for (const auto& c : cases)
        for (const int zoom : { 100, 150, 200 })
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (zoom) + " %");
            OpenedQuestion o;
            openQuestion (o, zoom, c.title, c.message, c.destructive);
            ASSERT_NE (o.modal, nullptr);
            auto& m = *o.modal;
            const auto background = m.findColour (quornote::QuorColourId::surface);

            juce::Rectangle<int> area;
            const auto image = paintedMessage (m, area);
            ASSERT_FALSE (area.isEmpty());

            // A path cut at the text's edge leaves ink in its last column; a broken one ends before it.
            EXPECT_EQ (inkyRowsAtRightEdge (image, area, background), 0) << "a path runs off the card";

            // At 200 % the smallest window is too low for all three: the message scrolls.
            if (zoom == 200 && c.scrollsAt200)
            {
                EXPECT_EQ (m.getCardBounds().getHeight(), m.getHeight() - 32);
                EXPECT_TRUE (m.isMessageScrolling());
            }
        }
}
} // namespace modal_text_width_test
