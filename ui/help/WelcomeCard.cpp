// The welcome card: its tile table, layout, children and painting. The carousel and the version
// chip live in WelcomeCarousel.cpp.
#include "WelcomeCard.h"

#include "core/ProductName.h"
#include "WelcomeCardPainting.h"
#include "ui/look/ColourTheme.h"

namespace quornote
{
namespace
{
using namespace welcome;

// Values kept in tileTable and switched on in paintGlyph. recordDot has no case of its own there,
// so a value added here without one is drawn as the record dot.
enum Glyph { wave, magnifier, rhythmRing, stepCells, gridRows, recordDot };

// Takes opacity as a fraction where alphaByte takes a byte: 0.45 becomes 114.75 and rounds to 115.
juce::Colour alphaOf (juce::Colour c, float fraction) { return alphaByte (c, juce::roundToInt (fraction * 255.0f)); }

// Wraps the text to the area's width and draws it whole. A block taller than the area runs on
// below it, so a caller with a hard lower edge has to set a clip first, as paintTile does.
void drawAttributed (juce::Graphics& g, const juce::String& text, juce::Font font, juce::Colour colour,
                     float spacing, juce::Rectangle<float> area)
{
    const auto layout = wrappedText (text, font, colour, spacing, area.getWidth());
    // The height is only ever raised, never lowered. With room for the whole block, its first line
    // cannot be pushed above the area's top.
    layout.draw (g, area.withHeight (juce::jmax (area.getHeight(), layout.getHeight())));
}

// Draws in whatever colour the caller has set on g. Most sizes scale with the box, but stroke
// widths and small insets are fixed pixels chosen for a box about 14 wide, which is paintTile's 26
// pixel icon less 6 on each side.
void paintGlyph (juce::Graphics& g, int glyph, juce::Rectangle<float> box)
{
    const float gx = box.getX(), gy = box.getY(), gw = box.getWidth(), gh = box.getHeight();
    const float cx = box.getCentreX(), cy = box.getCentreY();

    switch (glyph)
    {
        case wave:
        {
            juce::Path p;
            p.startNewSubPath (gx, cy);
            // Both control points share an x, one at the top and one at the bottom, so each half
            // of the box holds a full up-and-down swing that returns to the centre line. The peaks
            // reach only about 0.14 of the box height.
            p.cubicTo (gx + 0.25f * gw, gy, gx + 0.25f * gw, gy + gh, cx, cy);
            p.cubicTo (gx + 0.75f * gw, gy, gx + 0.75f * gw, gy + gh, gx + gw, cy);
            g.strokePath (p, juce::PathStrokeType (1.6f));
            break;
        }
        case magnifier:
        {
            const float q = 0.34f * gw, mx = gx + q + 1.0f, my = gy + q + 1.0f;
            g.drawEllipse (mx - q, my - q, 2.0f * q, 2.0f * q, 1.5f);
            juce::Path handle;
            // An offset of 0.72 q on both axes lies about 1.02 q from the centre, so the handle
            // starts on the rim and does not cross the lens.
            handle.startNewSubPath (mx + 0.72f * q, my + 0.72f * q);
            handle.lineTo (gx + gw - 1.0f, gy + gh - 1.0f);
            g.strokePath (handle, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            break;
        }
        case rhythmRing:
        {
            g.drawEllipse (gx + 1.5f, gy + 1.5f, gw - 3.0f, gh - 3.0f, 1.3f);
            const float rx = gw / 2.0f - 2.0f, ry = gh / 2.0f - 2.0f;
            for (int k = 0; k < 4; ++k)
            {
                // Starts at -90 degrees because y grows downwards: the dots land at top, right,
                // bottom and left.
                const float angle = juce::degreesToRadians (-90.0f + 90.0f * (float) k);
                g.fillEllipse (cx + rx * std::cos (angle) - 1.4f, cy + ry * std::sin (angle) - 1.4f, 2.8f, 2.8f);
            }
            break;
        }
        case stepCells:
        {
            // Four cells share 0.7 of the width and the three gaps take 0.1 each, which fills the
            // box exactly: at 14 wide, 4 x 2.45 + 3 x 1.4 = 14.
            const float c = 0.7f * gw / 4.0f;
            for (int k = 0; k < 4; ++k)
            {
                const juce::Rectangle<float> cell (gx + (float) k * (c + 0.1f * gw), cy - gh / 4.0f, c, gh / 2.0f);
                if (k % 2 == 0)
                    g.fillRoundedRectangle (cell, 1.2f);
                else
                    g.drawRoundedRectangle (cell, 1.2f, 1.1f);
            }
            break;
        }
        case gridRows:
            for (int k = 0; k < 3; ++k)
                g.fillRoundedRectangle (gx, gy + 1.0f + (float) k * gh / 3.0f, gw, gh / 3.0f - 3.0f, 1.0f);
            break;
        default:
        {
            const float radius = 0.46f * juce::jmin (gw, gh);
            g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, 1.4f);
            const float dot = 0.46f * radius;
            g.fillEllipse (cx - dot, cy - dot, 2.0f * dot, 2.0f * dot);
            break;
        }
    }
}
} // namespace

// The bold flag counts only in the fallback. When a typeface is given, the weight is whatever that
// typeface has, so a bold title needs a bold typeface passed to setTypefaces.
juce::Font makeCardFont (const juce::Typeface::Ptr& typeface, float height, bool bold)
{
    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (height);
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

// The position in the table is the position on the card, three to a row, and also the index shared
// by the hotspots, hoveredTile and paintTile. The number after the description picks the colour in
// paintTile, the flag draws the NEW mark, and the last string is the id handed to the carousel on
// a click.
const std::array<WelcomeCard::Tile, 6> WelcomeCard::tileTable { {
    { wave, "Sampler", "Drop a sound or a whole module. Tune, loop, slice, crop.", 4, false, "sampler" },
    { magnifier, "Command palette", "Ctrl+P runs anything by name. Pin favourites to Alt+1-9.", 3, true, "palette" },
    { rhythmRing, "Rhythm generator", "Euclidean beats, world grooves, and scale-walk melodies.", 1, false, "rhythm" },
    { stepCells, "Step sequencer", "Click-to-build beat grid -- a HITS/VOL/FX/NOTE lens per step.", 0, false, "steps" },
    { gridRows, "Tracker grid", "Patterns with notes, effects, and up to 10 note lanes per track.", 2, false, "tracker" },
    { recordDot, "Record & Capture", "Play your MIDI keyboard in -- or grab a take you already played.", 5, true, "record" },
} };

// Depends on nothing but the size, so resized() and paint() can each call it and get matching
// rectangles. At 640 x 536 the content is 580 x 492, the footer starts at 484, the tiles at 132
// and the carousel at 324.
WelcomeCard::Layout WelcomeCard::layoutFor (int width, int height)
{
    Layout l;
    const int iw = juce::jmax (0, width - 60), ih = juce::jmax (0, height - 44);
    l.content = { 30, 22, iw, ih };

    int top = 22, bottom = 22 + ih;
    // Both cutters take no more than what is left between top and bottom, so heights never go
    // negative. On a short card the later pieces shrink to zero first; the footer is cut before
    // the rest and so survives longest.
    const auto cutBottom = [&] (int h) { h = juce::jmin (h, bottom - top); bottom -= h; return h; };
    const auto cutTop = [&] (int h) { h = juce::jmin (h, bottom - top); top += h; return h; };

    const int footerHeight = cutBottom (30);
    l.footerTop = bottom;
    cutBottom (10);

    // The braces matter: a braced list is evaluated left to right, so top is read before cutTop
    // moves it. Ordinary call parentheses would not promise that order.
    l.banner = { 30, top, iw, cutTop (50) };
    cutTop (10);
    l.intro = { 30, top, iw, cutTop (40) };
    cutTop (10);

    const int tilesTop = top, r = bottom - top;
    // The carousel has first claim on the remaining height, up to 150. If 150 or less is left,
    // tiles and hotspots get no height at all.
    const int carouselHeight = juce::jmin (r, 150);
    l.carousel = { 30, bottom - carouselHeight, iw, carouselHeight };

    const int tileW = juce::jmax (0, (iw - 18) / 3);
    // Hotspots and painted tiles have separate heights. The tiles give up a further 12 pixels
    // above the carousel: with 342 left, a hotspot is 183 / 2 = 91 high and a tile 171 / 2 = 85.
    const int hotspotH = juce::jmax (0, (r - carouselHeight - 9) / 2);
    const int tileH = juce::jmax (0, (r - carouselHeight - 12 - 9) / 2);
    for (int i = 0; i < 6; ++i)
    {
        // Index 4 is column 1, row 1: with tiles 187 wide, x = 30 + 196 = 226.
        const int x = 30 + (i % 3) * (tileW + 9);
        l.hotspots[(size_t) i] = { x, tilesTop + (i / 3) * (hotspotH + 9), tileW, hotspotH };
        l.tiles[(size_t) i] = { x, tilesTop + (i / 3) * (tileH + 9), tileW, tileH };
    }

    const int closeW = juce::jmin (78, iw);
    l.close = { 30 + iw - closeW, l.footerTop + (footerHeight - 26) / 2, closeW, 26 };
    // The tick box is placed from the Close button's left edge, so it follows when that button
    // narrows: 532 - 14 - 112 = 406.
    const int tickX = l.close.getX() - 14 - 112;
    l.tick = { tickX, l.footerTop + (footerHeight - 14) / 2, 112, 14 };
    // Raised 7 pixels from the footer's middle to leave room for the hint line that paint() writes
    // beneath it.
    l.link = { 30, l.footerTop + (footerHeight - 18) / 2 - 7, juce::jmin (150, iw), 18 };

    const int chipW = juce::jmin (juce::jmax (0, iw - 26), 150);
    const int chipH = juce::jmin (juce::jmax (0, l.banner.getHeight() - 18), 20);
    l.chip = { 30 + iw - 13 - chipW, 31, chipW, chipH };
    return l;
}

WelcomeCard::WelcomeCard()
{
    const auto product = getProductName();

    // The tick is read only at the moment of the click and passed to onClose. The card neither
    // hides itself nor stores the choice; that is up to the owner. An unset callback is skipped.
    closeButton.onClick = [this] { if (onClose) onClose (dontShowToggle.getToggleState()); };
    addAndMakeVisible (closeButton);

    dontShowToggle.setTooltip (juce::StringArray {
        "Don't show again",
        "Stop this card appearing when you open " + product + ".",
        "",
        "Tick it:  then click Close -- the tick on its own does nothing.",
        "Just Close:  hides it for now; it's back next time.",
        "Bring it back:  Settings > General > \"Show the welcome tips\"." }.joinIntoString ("\n"));
    addAndMakeVisible (dontShowToggle);

    guideLink.setJustificationType (juce::Justification::centredLeft);
    guideLink.setTooltip (juce::StringArray {
        "Open the full guide",
        "Opens Help -- every topic and every setting, searchable.",
        "",
        "This card:  closes as you go; it's back next time you open " + product + "." }.joinIntoString ("\n"));
    guideLink.onClick = [this] { if (onOpenGuide) onOpenGuide(); };
    addAndMakeVisible (guideLink);

    versionChip.onClick = [this] { if (onWhatsNew) onWhatsNew(); };
    addAndMakeVisible (versionChip);
    addAndMakeVisible (carousel);

    for (int i = 0; i < 6; ++i)
    {
        auto& spot = tileHotspots[(size_t) i];
        // i is captured by value because the callback outlives the loop.
        spot.onClick = [this, i] { carousel.showTipWithId (tileTable[(size_t) i].spotlightId); };
        // The exit of one tile and the enter of the next may arrive in either order.
        spot.onHover = [this, i] (bool entered)
        {
            // Moving from tile 0 to tile 1 with the enter first: hoveredTile is already 1 when
            // tile 0 reports its exit, so the exit leaves it alone. -1 matches no tile.
            if (entered)
                hoveredTile = i;
            else if (hoveredTile == i)
                hoveredTile = -1;
            // The tiles are painted by the card, not by the hotspots, so the card is what has to
            // be redrawn.
            repaint();
        };
        addAndMakeVisible (spot);
    }

    // Clicks on the card's own background reach the panel below; the grid keeps the keyboard.
    setInterceptsMouseClicks (false, true);
    setMouseClickGrabsKeyboardFocus (false);
    // The casts give the list one element type, which the differing child classes would not
    // otherwise have.
    for (juce::Component* c : { (juce::Component*) &closeButton, (juce::Component*) &dontShowToggle,
                                (juce::Component*) &guideLink, (juce::Component*) &versionChip, (juce::Component*) &carousel })
    {
        c->setMouseClickGrabsKeyboardFocus (false);
        c->setWantsKeyboardFocus (false);
    }
    for (auto& spot : tileHotspots)
        spot.setMouseClickGrabsKeyboardFocus (false);

    // Setting the size calls resized(), which gives the children their first bounds.
    setSize (640, 536);
}

// Hands the same pair to the carousel. A null typeface is fine for the card's own text, where
// makeCardFont falls back to the default font.
void WelcomeCard::setTypefaces (juce::Typeface::Ptr title, juce::Typeface::Ptr body)
{
    titleTypeface = title;
    bodyTypeface = body;
    // The parameters are moved from here, so the card's own copies have to be taken before this.
    carousel.titleTypeface = std::move (title);
    carousel.bodyTypeface = std::move (body);
    carousel.repaint();
    repaint();
}

void WelcomeCard::resized()
{
    const auto l = layoutFor (getWidth(), getHeight());
    carousel.setBounds (l.carousel);
    for (size_t i = 0; i < tileHotspots.size(); ++i)
        tileHotspots[i].setBounds (l.hotspots[i]);
    closeButton.setBounds (l.close);
    dontShowToggle.setBounds (l.tick);
    guideLink.setBounds (l.link);
    versionChip.setBounds (l.chip);
}

void WelcomeCard::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const auto l = layoutFor (W, H);
    const auto surface = findColour (QuorColourId::surface);
    const auto accent = findColour (QuorColourId::accent);
    const auto text = findColour (QuorColourId::text);

    // The 6 pixel margin leaves space inside the component for the shadow to show.
    const juce::Rectangle<int> body (6, 6, juce::jmax (0, W - 12), juce::jmax (0, H - 12));
    juce::DropShadow (alphaOf (juce::Colours::black, 0.45f), 14, { 0, 5 })
        .drawForRectangle (g, body);
    g.setColour (lifted (surface, 0.05f));
    g.fillRoundedRectangle (body.toFloat(), 10.0f);

    const float sheenX = 6.0f + (float) (W - 12) * 0.5f;
    // The sheen fades out 40 percent of the way down, at y = 215.6 for a height of 536. Below that
    // the fill is transparent, so covering the whole body tints only its upper part. The cast on 0
    // is needed to choose between the byte and float overloads of withAlpha.
    g.setGradientFill (juce::ColourGradient (alphaOf (juce::Colours::white, 0.05f), sheenX, 6.0f,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0), sheenX,
                                             6.0f + (float) (H - 12) * 0.4f, false));
    g.fillRoundedRectangle (body.toFloat(), 10.0f);

    g.setColour (alphaOf (accent, 0.55f));
    // The stroke is centred on its path, so 0.75 in from the body's edge keeps the outer half of
    // the 1.2 line, 0.6, inside the body.
    g.drawRoundedRectangle (6.75f, 6.75f, juce::jmax (0.0f, (float) W - 13.5f), juce::jmax (0.0f, (float) H - 13.5f), 10.0f, 1.2f);

    const auto banner = l.banner.toFloat();
    g.setGradientFill (juce::ColourGradient (alphaOf (accent, 0.2f), banner.getX(), banner.getY(),
                                             alphaOf (accent, 0.07f), banner.getRight(), banner.getBottom(), false));
    g.fillRoundedRectangle (banner, 7.0f);
    g.setColour (alphaOf (accent, 0.45f));
    g.drawRoundedRectangle (banner, 7.0f, 1.0f);

    const int iw = l.content.getWidth();
    // The banner's inner height, 9 pixels off top and bottom, is split between the two lines; an
    // odd pixel goes to the second. The 43 and 31 below are the banner's corner plus 13 and 9, so
    // they must change together with layoutFor.
    const int v = juce::jmax (0, l.banner.getHeight() - 18), h1 = v / 2;
    g.setColour (text);
    g.setFont (makeCardFont (titleTypeface, 19.0f, true));
    g.drawText ("Welcome to " + getProductName(), 43, 31, juce::jmax (0, iw - 26), h1, juce::Justification::centredLeft);
    g.setColour (alphaOf (text, 0.7f));
    g.setFont (makeCardFont (bodyTypeface, 12.0f, false));
    g.drawText ("A sampler, groove-box and tracker -- in your DAW or standalone.", 43, 31 + h1,
                juce::jmax (0, iw - 26), v - h1, juce::Justification::centredLeft);

    drawAttributed (g, "Drop a sound in and play it -- from MIDI, a clip, or the QWERTY keys. Build kits, generate beats, "
                       "write patterns, or just use it as a sampler. There's no \"right\" way to use it.",
                    makeCardFont (bodyTypeface, 12.5f, false), alphaOf (text, 0.88f), 1.16f, l.intro.toFloat());

    for (int i = 0; i < 6; ++i)
        paintTile (g, i, l.tiles[(size_t) i]);

    g.setColour (alphaByte (accent, 0x29));
    // Falls in the middle of the 10 pixel gap that layoutFor cuts above the footer.
    g.fillRect (30, l.footerTop - 5, iw, 1);
    g.setColour (alphaByte (text, 0x94));
    g.setFont (makeCardFont (bodyTypeface, 11.0f, false));
    // 212 is the Close button's 78, the gap of 14, the tick's 112 and 8 to spare: at full size the
    // hint ends at 398 and the tick starts at 406.
    g.drawText ("Re-enable any time in Settings -> General", 30, l.footerTop + 8, juce::jmax (0, iw - 212), 30,
                juce::Justification::centredLeft);
}

void WelcomeCard::paintTile (juce::Graphics& g, int index, juce::Rectangle<int> tile) const
{
    const auto& row = tileTable[(size_t) index];
    const bool hovered = hoveredTile == index;
    juce::Colour colour;
    // Kind 4 and unlisted numbers take the accent. Kind 5 is a fixed colour and does not follow
    // the theme as the others do.
    switch (row.colourKind)
    {
        case 0: colour = findColour (0x20010015); break;
        case 1: colour = findColour (0x20010010); break;
        case 2: colour = findColour (0x2001000D); break;
        case 3: colour = findColour (0x2001000F); break;
        case 5: colour = juce::Colour (0xFFE0484D); break;
        default: colour = findColour (QuorColourId::accent); break;
    }

    const int x = tile.getX(), y = tile.getY(), tileW = tile.getWidth(), tileH = tile.getHeight();
    g.setColour (lifted (findColour (QuorColourId::surface), hovered ? 0.2f : 0.1f));
    g.fillRoundedRectangle (tile.toFloat(), 8.0f);

    // The half pixel inset centres the one pixel line on whole pixels, which keeps its straight
    // edges crisp.
    const juce::Rectangle<float> outline ((float) x + 0.5f, (float) y + 0.5f, (float) juce::jmax (0, tileW - 1),
                                          (float) juce::jmax (0, tileH - 1));
    g.setColour (hovered ? alphaOf (colour, 0.6f) : alphaByte (findColour (QuorColourId::textDim), 0x59));
    g.drawRoundedRectangle (outline, 8.0f, hovered ? 1.4f : 1.0f);

    if (row.isNew)
    {
        g.setColour (colour);
        g.setFont (makeCardFont (bodyTypeface, 9.0f, true));
        g.drawText ("NEW", x + 11, y + 9, juce::jmax (0, tileW - 22), juce::jmax (0, tileH - 18), juce::Justification::topRight);
    }

    const juce::Rectangle<int> icon (x + 11, y + 10, juce::jmin (juce::jmax (0, tileW - 22), 26),
                                     juce::jmin (juce::jmax (0, tileH - 20), 26));
    g.setColour (alphaByte (colour, 0x2E));
    g.fillRoundedRectangle (icon.toFloat(), 7.0f);
    g.setColour (colour);
    paintGlyph (g, row.glyph, icon.toFloat().reduced (6.0f));

    const int innerBottom = y + tileH - 10;
    // From here each part takes what the one above leaves, clamped at zero for tiny tiles. For a
    // tile 85 high, counted from its top: icon ends at 36, title runs 43 to 59, and the
    // description has 16 down to 75.
    const int gap = juce::jlimit (0, 7, innerBottom - icon.getBottom());
    const int titleTop = icon.getBottom() + gap;
    const int titleH = juce::jlimit (0, 16, innerBottom - titleTop);
    g.setColour (findColour (QuorColourId::text));
    g.setFont (makeCardFont (titleTypeface, 12.5f, true));
    g.drawText (row.title, x + 11, titleTop, juce::jmax (0, tileW - 22), titleH, juce::Justification::topLeft);

    // The description may wrap past its area, so it is clipped 2 pixels inside the tile's edge.
    // The saved state lifts the clip on return; otherwise the next tile would be clipped to this
    // one.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (x + 2, y + 2, juce::jmax (0, tileW - 4), juce::jmax (0, tileH - 4));
    const int descTop = titleTop + titleH;
    drawAttributed (g, row.description, makeCardFont (bodyTypeface, 10.5f, false), findColour (QuorColourId::textDim),
                    1.12f, { (float) x + 11.0f, (float) descTop, (float) juce::jmax (0, tileW - 22),
                             (float) juce::jmax (0, innerBottom - descTop) });
}
} // namespace quornote
