// The welcome card's tip carousel (its deck, layout, flipping and painting) and its version chip.
#include "WelcomeCard.h"

#include "core/ProductName.h"
#include "formats/SoundFileKinds.h"
#include "WelcomeCardPainting.h"
#include "ui/look/ColourTheme.h"

namespace quornote
{
using namespace welcome;

//============================================================================== deck
std::vector<WelcomeCard::Carousel::Tip> WelcomeCard::Carousel::makeDeck (bool standalone)
{
    // Only the text of the fourth tip depends on standalone; the order, groups and ids of the deck
    // are the same either way.
    const juce::String product = standalone ? "QuorStation" : "QuorNote";
    const juce::String newcomer = product + " works fine as a plain sampler - no pressure. Drop a sound in, press Play"
                                + (standalone ? ", and play it from your keys or a MIDI keyboard."
                                              : " (the transport, or your DAW), and trigger it from a MIDI clip.")
                                + " Explore the rest whenever you're curious.";

    using Keys = std::vector<std::pair<juce::String, juce::String>>;
    // Each row fills Tip in field order: title, colourKind, group, layout, lines, keys, id. So
    // "Keyboard basics", 2, 0, 1 has colour kind 2, sits in group 0 and is drawn as a key list.
    // Tips of one group must stay next to each other, because layOut widens the gap between dots
    // wherever the group changes. In a layout 2 tip paintText draws at most two lines and the
    // first key pair, so further entries would not show.
    std::vector<Tip> deck {
        { "First sound in 30 seconds", 0, 0, 0,
          { "Drag a sound file onto the waveform strip.",
            "Press Play (the transport bar, or your DAW) - it plays either way.",
            "Draw notes in a MIDI clip, or arm Space and type on the keys." }, {}, {} },
        { "First beat in 30 seconds", 1, 0, 0,
          { "Open the RHYTHM panel (between Samples and the grid).",
            "Set hits + steps, or click the name to pick a groove.",
            "Hit STAMP - it writes the notes into the grid." }, {}, {} },
        { "Keyboard basics", 2, 0, 1, {},
          Keys { { "Space", "Edit Mode" }, { "Tab", "Next track" }, { "QWERTY", "Note keys" },
                 { "Delete", "Clear cell" }, { "Ctrl+Z", "Undo / redo" }, { "Ctrl+wheel", "Zoom plugin" } }, {} },
        { "New to this?", 0, 1, 2, { newcomer }, Keys { { "Space", "then type QWERTY to play notes" } }, {} },
        { "Loop / beat producer", 3, 1, 2,
          { "Drop a loop and it auto-detects root + tempo; slice it, tune it, or let the RHYTHM panel generate a "
            "groove and STAMP it into the grid. It all follows the song tempo." }, {}, {} },
        { "Tracker veteran", 2, 1, 2,
          { "It's a real tracker: Space edit mode, QWERTY note keys, hex effects, scoped copy/paste, full undo. "
            "The grid lives under Samples + Rhythm." },
          Keys { { "Ctrl+Shift+C", "Copy one column - Alt+X cut" } }, {} },
        { "Spotlight: the sampler", 4, 2, 2,
          { "Drop a sound in and it just plays.",
            juce::String (formats::listInWords (formats::kindNamesTaken (formats::SoundFileRoute::editorDrop), " or "))
                + " -- or a whole .xm / .mod / .s3m / .it module. One-shots tune themselves and loops "
            "keep their pitch, then you can tune, loop, slice, reverse or crop them right in the editor." }, {}, {} },
        { "Spotlight: the command palette", 3, 2, 2,
          { "Press Ctrl+P. Type what you want. It runs.",
            "Every action, setting and help page sits in one searchable list that finds what you type from the "
            "letters you remember -- imp finds Import module, und finds Undo. Each row shows its shortcut, so it "
            "teaches you the keys, and anything that can't run right now tells you why instead of doing nothing. "
            "Star a move with Ctrl+F and it lands on Alt+1 ... Alt+9 anywhere in the program." }, {}, {} },
        { "Spotlight: rhythm generator", 1, 2, 2,
          { "Two numbers become a groove.",
            "Spread a few hits over a number of steps and you get instantly-musical Euclidean patterns. Pick a "
            "ready-made world groove, make it melodic with scale walks, and STAMP it into the grid." }, {}, {} },
        { "Spotlight: the step sequencer", 0, 2, 2,
          { "Build a beat by clicking, not typing.",
            "Flip the RHYTHM panel to STEPS for a click-to-build grid -- a row of steps for every track and lane. An "
            "edit lens turns a click into a note, a volume, an effect or a pitch, all on the same pattern the "
            "tracker uses." }, {}, {} },
        { "Spotlight: the tracker", 2, 2, 2,
          { "A real tracker -- now with note lanes.",
            "Type notes and hex effects top to bottom, row by row, the classic tracker way. One track holds up to 10 "
            "note lanes, so a chord or a full kick / snare / hat groove lives in one place -- and your patterns "
            "chain into a song." }, {}, {} },
        { "Spotlight: record & capture", 5, 2, 2,
          { "Play it in -- or grab what you already played.",
            "Arm REC and every note from your MIDI keyboard lands in the pattern as you play, held chords fanning "
            "across the track's lanes so each voice keeps its own place. Forgot to hit record? CAP keeps a rolling "
            "buffer of the last few minutes anyway -- open it, hear any take back, and drop it in at your cursor or "
            "into a new pattern." }, {}, {} },
    };

    // Ids are matched to tips by the exact title, so a spotlight title reworded in the deck must
    // be reworded here too, or its tip stays without an id and showTipWithId cannot reach it.
    const std::pair<const char*, const char*> spotlights[] {
        { "Spotlight: the sampler", "sampler" },       { "Spotlight: the command palette", "palette" },
        { "Spotlight: rhythm generator", "rhythm" },   { "Spotlight: the step sequencer", "steps" },
        { "Spotlight: the tracker", "tracker" },       { "Spotlight: record & capture", "record" },
    };
    for (auto& tip : deck)
    {
        // A pair with an empty key text would still be painted as a blank chip 12 pixels wide, so
        // such pairs are dropped here and the painting code need not test for them.
        tip.keys.erase (std::remove_if (tip.keys.begin(), tip.keys.end(), [] (const auto& pair) { return pair.first.isEmpty(); }),
                        tip.keys.end());
        for (const auto& [title, id] : spotlights)
            if (tip.title == title)
                tip.id = id;
    }
    return deck;
}

WelcomeCard::Carousel::Carousel() : tips (makeDeck (isStandalone()))
{
    // Flipping tips with the mouse must not take the keyboard focus from the component that has
    // it.
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

void WelcomeCard::Carousel::showTipWithId (const juce::String& id)
{
    // Tips outside the spotlight list have no id, so without this test an empty id would match the
    // first of them and flip the deck.
    if (id.isEmpty())
        return;
    for (size_t i = 0; i < tips.size(); ++i)
    {
        if (tips[i].id == id)
        {
            currentIndex = (int) i;
            // currentIndex is a plain public field, so whoever changes it has to ask for the
            // repaint as well.
            repaint();
            return;
        }
    }
}

//============================================================================== layout and mouse
void WelcomeCard::Carousel::layOut()
{
    // The margins are 16 pixels left and right and 12 above and below. Clamping at zero here, and
    // each piece to what is left below, keeps every rectangle from getting a negative size when
    // the carousel is tiny.
    const int iw = juce::jmax (0, getWidth() - 32), ih = juce::jmax (0, getHeight() - 24);
    const int headerHeight = juce::jmin (ih, 20);

    // The header row is cut from the right: next arrow, a gap of 4, previous arrow, and the title
    // gets the rest. At a width of 400 the row spans 16 to 384, next takes 364 to 384, previous
    // 340 to 360, and the title 16 to 340.
    juce::Rectangle<int> row (16, 12, iw, headerHeight);
    nextBounds = row.removeFromRight (juce::jmin (20, row.getWidth()));
    row.removeFromRight (juce::jmin (4, row.getWidth()));
    prevBounds = row.removeFromRight (juce::jmin (20, row.getWidth()));
    titleBounds = row;

    // The dots get what the header leaves, up to 16 pixels, and the body gets the remainder. At a
    // height of 200, ih is 176, the dots start at 172 and the body runs from 32 to 172. If ih is
    // only 10, the header takes all of it and dots and body have no height.
    const int dotsHeight = juce::jmin (juce::jmax (0, ih - headerHeight), 16);
    const int dotsTop = 12 + ih - dotsHeight;
    bodyBounds = { 16, 12 + headerHeight, iw, dotsTop - 12 - headerHeight };

    // layOut runs on every resize and every paint, so the old dots must go first or they would
    // pile up. With an empty deck none are left to hit.
    dotBounds.clear();
    if (tips.empty())
        return;

    // Each offset is the left edge of a dot relative to the first one: 14 further within a group,
    // 22 further where a new group starts. The twelve tips in groups of 3, 3 and 6 end at offset
    // 170, which with the last dot's own 7 pixels makes a row 177 wide. At a card width of 400 it
    // is centred by starting at 16 + 184 - 88 = 112.
    std::vector<int> offsets { 0 };
    for (size_t i = 1; i < tips.size(); ++i)
        offsets.push_back (offsets.back() + (tips[i].group == tips[i - 1].group ? 14 : 22));
    const int sum = offsets.back() + 7;
    const int firstX = 16 + iw / 2 - sum / 2;
    for (const int offset : offsets)
        dotBounds.emplace_back (firstX + offset, dotsTop + 5, 7, 7);
}

void WelcomeCard::Carousel::resized() { layOut(); }

// Works on the rectangles left by the last layOut. The arrows return negative codes so that every
// result from 0 up can be used directly as a tip index.
int WelcomeCard::Carousel::tipUnder (juce::Point<int> p) const
{
    if (prevBounds.contains (p))
        return -2;
    if (nextBounds.contains (p))
        return -3;
    // Each 7-pixel dot is widened to a 15-pixel target. Dots 14 apart then overlap by one pixel
    // column, where the lower index wins.
    for (size_t i = 0; i < dotBounds.size(); ++i)
        if (dotBounds[i].expanded (4).contains (p))
            return (int) i;
    return -1;
}

// The position of the release decides what is hit, not that of the press, so dragging off an arrow
// before letting go leaves the tip as it was.
void WelcomeCard::Carousel::mouseUp (const juce::MouseEvent& e)
{
    // Also keeps the modulo below from dividing by zero.
    if (tips.empty())
        return;
    const int n = (int) tips.size();
    const int hit = tipUnder (e.getPosition());
    // Both arrows wrap around. Adding n - 1 instead of subtracting 1 keeps the dividend from going
    // negative: from tip 0 of 12, (0 + 11) % 12 gives 11.
    if (hit == -2)
        currentIndex = (currentIndex + n - 1) % n;
    else if (hit == -3)
        currentIndex = (currentIndex + 1) % n;
    else if (hit >= 0)
        currentIndex = hit;
    repaint();
}

juce::MouseCursor WelcomeCard::Carousel::getMouseCursor()
{
    // This callback gets no mouse event, so the position is asked for here and put through the
    // same hit test as mouseUp; the hand therefore shows just where a click would land.
    const auto p = getMouseXYRelative();
    return tipUnder (p) == -1 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor;
}

//============================================================================== painting
juce::Colour WelcomeCard::Carousel::tipColour() const
{
    // Needs a deck that isn't empty and an index within it; paint makes sure of both before
    // calling. Kinds without a case of their own, such as the 4 and 5 in the deck, take the
    // theme's accent.
    switch (tips[(size_t) currentIndex].colourKind)
    {
        case 0: return findColour (0x20010015);
        case 1: return findColour (0x20010010);
        case 2: return findColour (0x2001000D);
        case 3: return findColour (0x2001000F);
        default: return findColour (QuorColourId::accent);
    }
}

// All text in the carousel gets its font here, so the tip title and the key chips are set in
// bodyTypeface too.
juce::Font WelcomeCard::Carousel::font (float height, bool bold) const { return makeCardFont (bodyTypeface, height, bold); }

// Returns the chip's width, the text plus 6 pixels on either side, so that the caller can place
// the description to its right.
int WelcomeCard::Carousel::paintKeyChip (juce::Graphics& g, int x, int y, const juce::String& key, juce::Colour tip) const
{
    const auto chipFont = font (10.5f, false);
    const int chipWidth = (int) chipFont.getStringWidthFloat (key) + 12;
    g.setColour (alphaByte (tip, 0x29));
    g.fillRoundedRectangle ((float) x, (float) y, (float) chipWidth, 16.0f, 4.0f);
    g.setColour (alphaByte (tip, 0x80));
    // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
    // filled shape.
    g.drawRoundedRectangle ((float) x + 0.5f, (float) y + 0.5f, (float) juce::jmax (0, chipWidth - 1), 15.0f, 4.0f, 1.0f);
    g.setColour (alphaByte (findColour (QuorColourId::text), 0xF2));
    g.setFont (chipFont);
    g.drawText (key, x, y, chipWidth, 16, juce::Justification::centred);
    return chipWidth;
}

void WelcomeCard::Carousel::paintSteps (juce::Graphics& g, const Tip& tip, juce::Colour colour) const
{
    const int bx = bodyBounds.getX(), bw = bodyBounds.getWidth();
    int y = bodyBounds.getY() + 2;
    for (int k = 0; k < tip.lines.size(); ++k)
    {
        g.setColour (alphaByte (colour, 0x33));
        g.fillEllipse ((float) bx, (float) y + 1.0f, 18.0f, 18.0f);
        g.setColour (colour);
        g.setFont (font (10.5f, true));
        g.drawText (juce::String (k + 1), bx, y + 1, 18, 18, juce::Justification::centred);

        // The text starts 26 pixels in: 18 for the numbered disc and 8 of gap.
        const auto layout = wrappedText (tip.lines[k], font (12.0f, false), alphaByte (findColour (QuorColourId::text), 0xD9),
                                     1.1f, (float) (bw - 26));
        layout.draw (g, { (float) bx + 26.0f, (float) y, (float) (bw - 26), layout.getHeight() });
        y += juce::jmax (juce::roundToInt (layout.getHeight()) + 4, 24);
    }
}

void WelcomeCard::Carousel::paintKeys (juce::Graphics& g, const Tip& tip, juce::Colour colour) const
{
    const int bx = bodyBounds.getX(), by = bodyBounds.getY(), columnWidth = bodyBounds.getWidth() / 2;
    for (size_t k = 0; k < tip.keys.size(); ++k)
    {
        // Keys run down the first column, then the second, three to a column. Index 4 gives column
        // 1, row 1, so it sits at bx + columnWidth, by + 24. Six pairs fill the body; a seventh
        // would start at its right edge.
        const int x = bx + (int) (k / 3) * columnWidth, y = by + (int) (k % 3) * 24;
        const int chipWidth = paintKeyChip (g, x, y, tip.keys[k].first, colour);
        g.setColour (alphaByte (findColour (QuorColourId::text), 0xCC));
        g.setFont (font (11.5f, false));
        g.drawText (tip.keys[k].second, x + chipWidth + 8, y, columnWidth - chipWidth - 12, 16, juce::Justification::centredLeft);
    }
}

// With two or more lines the first is a headline and the second the body; a single line is the
// body. y moves down by the measured height of each piece, so the drawing order is also the
// layout.
void WelcomeCard::Carousel::paintText (juce::Graphics& g, const Tip& tip, juce::Colour colour) const
{
    if (tip.lines.isEmpty())
        return;
    const auto text = findColour (QuorColourId::text);
    const float bx = (float) bodyBounds.getX(), bw = (float) bodyBounds.getWidth();
    int y = bodyBounds.getY();

    if (tip.lines.size() >= 2)
    {
        const auto headline = wrappedText (tip.lines[0], font (13.5f, true), lifted (colour, 0.06f), 0.0f, bw);
        headline.draw (g, { bx, (float) y, bw, headline.getHeight() });
        y += juce::roundToInt (headline.getHeight()) + 7;
    }

    const auto body = wrappedText (tip.lines[tip.lines.size() >= 2 ? 1 : 0], font (12.0f, false), alphaByte (text, 0xD1), 1.4f, bw);
    {
        // A body too long for the card is cut at the bottom of bodyBounds instead of running over
        // the dots. The inner scope ends the clip before the key chip is drawn.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (bodyBounds.withTop (y));
        body.draw (g, { bx, (float) y, bw, body.getHeight() });
    }

    if (tip.keys.empty())
        return;
    // The chip goes 6 pixels below the full height of the wrapped body, whether or not the clip
    // cut some of it off.
    y += juce::roundToInt (body.getHeight()) + 6;
    const int chipWidth = paintKeyChip (g, (int) bx, y, tip.keys.front().first, colour);
    g.setColour (alphaByte (text, 0xBF));
    g.setFont (font (11.5f, false));
    g.drawText (tip.keys.front().second, (int) bx + chipWidth + 8, y, (int) bw - chipWidth - 12, 16,
                juce::Justification::centredLeft);
}

void WelcomeCard::Carousel::paint (juce::Graphics& g)
{
    // tips is public and can change without a resize, so the rectangles and dots are worked out
    // again before they are drawn.
    layOut();
    if (tips.empty())
        return;

    // currentIndex can be set from outside as well. It must be brought into range before tipColour
    // and the lines below index the deck with it.
    currentIndex = juce::jlimit (0, (int) tips.size() - 1, currentIndex);
    const auto& tip = tips[(size_t) currentIndex];
    const auto colour = tipColour();
    const auto secondary = findColour (QuorColourId::textDim);
    const juce::Rectangle<float> frame (0.5f, 0.5f, (float) juce::jmax (0, getWidth() - 1), (float) juce::jmax (0, getHeight() - 1));

    g.setColour (alphaByte (findColour (QuorColourId::background), 0x73));
    g.fillRoundedRectangle (frame, 9.0f);
    g.setColour (alphaByte (secondary, 0x4C));
    g.drawRoundedRectangle (frame, 9.0f, 1.0f);

    g.setColour (colour);
    g.setFont (font (10.5f, true));
    g.drawText (tip.title.toUpperCase(), titleBounds, juce::Justification::centredLeft);

    g.setColour (lifted (secondary, 0.1f));
    // The sign of d turns the chevron: for the previous arrow d is -2, so the strokes start 2
    // right of the centre and meet 2 left of it, pointing left.
    for (const int direction : { -1, 1 })
    {
        const auto c = (direction < 0 ? prevBounds : nextBounds).toFloat().getCentre();
        const float d = 2.0f * (float) direction;
        juce::Path chevron;
        chevron.startNewSubPath (c.x - d, c.y - 4.0f);
        chevron.lineTo (c.x + d, c.y);
        chevron.lineTo (c.x - d, c.y + 4.0f);
        g.strokePath (chevron, juce::PathStrokeType (1.4f));
    }

    if (tip.layout == 0)
        paintSteps (g, tip, colour);
    else if (tip.layout == 1)
        paintKeys (g, tip, colour);
    else
        paintText (g, tip, colour);

    for (size_t i = 0; i < dotBounds.size(); ++i)
    {
        const auto dot = dotBounds[i].toFloat();
        if ((int) i == currentIndex)
        {
            // The current dot grows by 0.7 on each side, 7 to 8.4, so it keeps its centre and the
            // row doesn't shift when the tip changes.
            g.setColour (colour);
            g.fillEllipse (dot.getX() - 0.7f, dot.getY() - 0.7f, 8.4f, 8.4f);
        }
        else
        {
            g.setColour (alphaByte (secondary, 0x66));
            g.fillEllipse (dot);
        }
    }
}

//============================================================================== version chip
WelcomeCard::VersionChip::VersionChip()
{
    // The empty entry becomes a blank line between the summary and the notes under it.
    setTooltip (juce::StringArray { "What's new", "The headline changes in this version, in the Help panel.", "",
                                    "This card:  closes as you go; it's back next time.",
                                    "Any time:  Help > What's New has every version." }.joinIntoString ("\n"));
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

void WelcomeCard::VersionChip::mouseEnter (const juce::MouseEvent&) { hovered = true; repaint(); }
void WelcomeCard::VersionChip::mouseExit (const juce::MouseEvent&) { hovered = false; repaint(); }

// A release outside the chip does nothing, so a press can be called off by dragging away.
void WelcomeCard::VersionChip::mouseUp (const juce::MouseEvent& e)
{
    if (onClick && e.x >= 0 && e.y >= 0 && e.x < getWidth() && e.y < getHeight())
        onClick();
}

juce::MouseCursor WelcomeCard::VersionChip::getMouseCursor() { return juce::MouseCursor::PointingHandCursor; }

void WelcomeCard::VersionChip::paint (juce::Graphics& g)
{
    const auto accent = findColour (QuorColourId::accent);
    // Picks the idle or hover strength and turns the fraction into an alpha byte: the idle fill
    // 0.15 becomes 38, the hovered outline 0.85 becomes 217.
    const auto alpha = [this] (float normal, float hover) { return (juce::uint8) juce::roundToInt ((hovered ? hover : normal) * 255.0f); };
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) juce::jmax (0, getWidth() - 1), (float) juce::jmax (0, getHeight() - 1));

    g.setColour (accent.withAlpha (alpha (0.15f, 0.3f)));
    g.fillRoundedRectangle (area, 4.5f);
    g.setColour (accent.withAlpha (alpha (0.45f, 0.85f)));
    g.drawRoundedRectangle (area, 4.5f, 1.0f);
    g.setColour (findColour (QuorColourId::text).withAlpha (alpha (0.72f, 0.97f)));
    // The chip keeps the framework's own font whatever the theme's faces are.
    g.setFont (juce::Font (12.0f));
    g.drawText (juce::String ("What's new in ") + welcomeCardVersion, getLocalBounds(), juce::Justification::centred);
}
} // namespace quornote
