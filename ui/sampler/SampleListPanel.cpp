// The sample list on the KEYZONES page: rows, clicks, row drags to the keymap strip, wheel
// scrolling, file drops and painting.
#include "SamplerViewShell.h"

#include "SampleColour.h"
#include "SampleDropFiles.h"
#include "SamplerShellTexts.h"
#include "ui/look/ColourTheme.h"

#include <cmath>

namespace quornote
{
using Panel = SamplerViewShell::SampleListPanel;

namespace
{
juce::Font regularFont (const FontSet* fonts, float height)
{
    // A missing font set or typeface falls back to JUCE's default font, so the panel can paint
    // without either.
    return fonts != nullptr && fonts->regular != nullptr ? makeUiFont (fonts->regular, height) : juce::Font (height);
}

juce::Colour rowColour (const core::Sample& sample, int row)
{
    // A sample without a seed of its own is coloured by its row, so its colour changes if it moves
    // in the list.
    return zoneColour (sampleColourSeed (sample.colourSeed, row));
}
} // namespace

Panel::SampleListPanel()
{
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

// Null when the door or focus is not set or the active index is out of range; callers treat that
// as an empty list. The pointer leads into the song's own vector, so fetch it again after anything
// that may edit the song.
const core::Instrument* Panel::instrument() const
{
    if (door == nullptr || focus == nullptr)
        return nullptr;
    const int index = focus->getActiveInstrument();
    if (index < 0 || index >= (int) door->getSong().instruments.size())
        return nullptr;
    return &door->getSong().instruments[(size_t) index];
}

int Panel::getSampleCount() const
{
    const auto* inst = instrument();
    return inst != nullptr ? (int) inst->samples.size() : 0;
}

int Panel::getVisibleHeight() const
{
    // Stops at 0 for a panel of 44 pixels or less, so the scroll and thumb sums do not see a
    // negative height.
    return getHeight() > 44 ? getHeight() - 44 : 0;
}

int Panel::getMaxScroll() const
{
    // Zero when the rows fit, which callers take as nothing to scroll.
    return juce::jmax (0, getSampleCount() * rowPitch - getVisibleHeight());
}

int Panel::rowAt (int y) const
{
    // Without this check a point in the header of a scrolled list would hit a row hidden behind
    // it.
    if (y < headerHeight)
        return -1;
    // Adds back the pixels scrolled away before dividing. The whole pitch counts, so any gap under
    // a card belongs to that card's row.
    const int row = (scrollOffset + y - headerHeight) / rowPitch;
    return row < 0 || row >= getSampleCount() ? -1 : row;
}

juce::var Panel::dragPayload (int row)
{
    // The payload is the prefix followed by the row number, so it names a place in the list, not a
    // particular sample: it fits only while the order stays as it was at the press.
    return juce::var (juce::String (QuorNoteKeymapStrip::samplePayloadPrefix) + juce::String (row));
}

//============================================================================== mouse
void Panel::mouseDown (const juce::MouseEvent&)
{
    // Cleared on each press and set when a drag begins, so one press starts at most one drag.
    dragStarted = false;
}

void Panel::mouseUp (const juce::MouseEvent& e)
{
    const int y = e.getPosition().y;
    // Rows are selected on release, not on press, so that dragging one to the keymap leaves the
    // selection alone.
    if (e.mouseWasDraggedSinceMouseDown() || y < headerHeight)
        return;
    const int row = (scrollOffset + y - headerHeight) / rowPitch;
    if (row < 0 || row >= getSampleCount())
        return;

    selectedRow = row;
    repaint();
    // Called last, when the new selection is already stored.
    if (onRowClicked)
        onRowClicked (row);
}

void Panel::mouseDrag (const juce::MouseEvent& e)
{
    // The distance is rounded before it is compared, so 5.5 pixels starts a drag and 5.4 does not.
    if (dragStarted || std::lround (e.position.getDistanceFrom (e.mouseDownPosition)) < 6)
        return;

    // The row under the press travels, wherever the mouse has got to since.
    const int row = rowAt ((int) std::lround (e.mouseDownPosition.y));
    if (row < 0)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr)
        return;

    // Set only once a container is found; without one, each further movement tries again.
    dragStarted = true;
    container->startDragging (dragPayload (row), this, juce::ScaledImage (createDragImage (row), 1.0),
                              false, nullptr, &e.source);
}

void Panel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
    {
        // Ctrl+wheel is the editor's zoom, wherever the mouse is.
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
        return;
    }

    const int maxScroll = getMaxScroll();
    if (maxScroll == 0)
        return;

    // Positive wheel movement scrolls towards the top: at offset 10, a deltaY of 0.25 gives a
    // delta of 15, and the resulting -5 is held at 0.
    const int delta = (int) std::lround (wheel.deltaY * 60.0f);   // halves away from zero
    const int next = scrollOffset - delta;
    scrollOffset = next < 0 ? 0 : juce::jmin (maxScroll, next);
    repaint();
}

//============================================================================== files
bool Panel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One matching file is enough to accept the drag, and filesDropped hands on the full list, so
    // its callback can receive files of other kinds too.
    return anyHasSampleDropExtension (files);
}

void Panel::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragOver = true;
    repaint();
}

void Panel::fileDragExit (const juce::StringArray&)
{
    fileDragOver = false;
    repaint();
}

void Panel::filesDropped (const juce::StringArray& files, int, int)
{
    // The drop ends the hover itself, without relying on a call to fileDragExit.
    fileDragOver = false;
    repaint();
    if (onFilesDropped)
        onFilesDropped (files);
}

//============================================================================== painting
juce::Image Panel::createDragImage (int row) const
{
    juce::Image image (juce::Image::ARGB, 196, 26, true);
    const auto* inst = instrument();
    // A row that no longer exists yields the cleared, fully transparent image, which is still a
    // valid one to drag.
    if (inst == nullptr || row < 0 || row >= (int) inst->samples.size())
        return image;

    const auto& sample = inst->samples[(size_t) row];
    const auto colour = rowColour (sample, row);
    const juce::Colour ink (0xFF101216);   // dark on every sample colour, in every theme

    juce::Graphics g (image);
    g.setColour (colour.withAlpha ((juce::uint8) 235));
    g.fillRoundedRectangle (1.0f, 1.0f, 194.0f, 24.0f, 4.0f);
    g.setColour (ink.withAlpha ((juce::uint8) 153));
    g.drawRoundedRectangle (1.5f, 1.5f, 193.0f, 23.0f, 4.0f, 1.0f);
    g.setColour (ink.withAlpha ((juce::uint8) 224));
    g.setFont (regularFont (fonts, 12.0f));
    g.drawText (juce::String (sample.name), 9, 1, 178, 24, juce::Justification::centredLeft, true);
    return image;
}

void Panel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto textColour = findColour (QuorColourId::textDim);

    const auto headerFont = (fonts != nullptr && fonts->bold != nullptr ? makeUiFont (fonts->bold, 11.0f)
                                                                        : juce::Font (11.0f, juce::Font::bold))
                                .withExtraKerningFactor (0.06f);
    g.setFont (headerFont);
    g.setColour (textColour.withAlpha ((juce::uint8) 217));
    g.drawText ("SAMPLES", 12, 12, w - 24, 16, juce::Justification::centredLeft, true);
    g.setColour (textColour.withAlpha ((juce::uint8) 46));
    g.fillRect (12, 30, w - 24, 1);

    const auto* inst = instrument();
    const int count = inst != nullptr ? (int) inst->samples.size() : 0;
    if (count == 0)
    {
        g.setFont (regularFont (fonts, 10.5f));
        g.setColour (textColour.withAlpha ((juce::uint8) 115));
        g.drawText ("No instrument loaded. Drop a sample to start.", 12, 38, w - 24, 18, juce::Justification::centredLeft, true);
        return;
    }

    const int visible = getVisibleHeight();
    // The stored offset can be too large once samples are removed or the panel grows, so it is
    // brought back into range before any row is placed by it.
    scrollOffset = juce::jlimit (0, getMaxScroll(), scrollOffset);

    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (0, headerHeight, w, visible);

        for (int i = 0; i < count; ++i)
        {
            const int top = headerHeight + rowPitch * i - scrollOffset;
            // Skips cards, 30 pixels high, that lie wholly above or below the list area; the clip
            // region trims those partly inside.
            if (top + 30 <= headerHeight || top >= headerHeight + visible)
                continue;

            const auto& sample = inst->samples[(size_t) i];
            const auto colour = rowColour (sample, i);
            const bool selected = i == selectedRow;
            const auto card = juce::Rectangle<float> (12.0f, (float) top, (float) (w - 24), 30.0f);
            const auto outline = juce::Rectangle<float> (12.5f, (float) top + 0.5f, (float) (w - 25), 29.0f);

            g.setColour (selected ? colour.withAlpha ((juce::uint8) 46) : textColour.withAlpha ((juce::uint8) 15));
            g.fillRoundedRectangle (card, 3.0f);
            g.setColour (selected ? colour.withAlpha ((juce::uint8) 230) : textColour.withAlpha ((juce::uint8) 56));
            g.drawRoundedRectangle (outline, 3.0f, selected ? 1.5f : 1.0f);

            // A level of 1 lays a 0.28 fill and a 0.55 outline over the card. The caps keep alpha
            // within 1 for levels above about 3.6 and 1.8.
            const float level = getRowActivity ? getRowActivity (i) : 0.0f;
            if (level > 0.0f)
            {
                g.setColour (colour.withAlpha (juce::jmin (1.0f, level * 0.28f)));
                g.fillRoundedRectangle (card, 3.0f);
                g.setColour (colour.withAlpha (juce::jmin (1.0f, level * 0.55f)));
                g.drawRoundedRectangle (outline, 3.0f, 1.5f);
            }

            g.setColour (colour.withAlpha ((juce::uint8) 242));
            g.fillRoundedRectangle (13.0f, (float) top + 3.0f, 3.0f, 24.0f, 1.5f);

            g.setColour (textColour.withAlpha ((juce::uint8) 235));
            g.setFont (regularFont (fonts, 12.5f));
            g.drawText (juce::String (sample.name), 20, top + 4, juce::jmax (0, w - 40), 16, juce::Justification::topLeft, true);

            int low = -1, high = -1;
            // The first region that uses the sample supplies the key range shown, even if others
            // use it too. With no such region both notes stay at -1.
            for (const auto& region : inst->regions)
                if (region.sampleIndex == i)
                {
                    low = region.lowNote;
                    high = region.highNote;
                    break;
                }
            g.setColour (textColour.withAlpha ((juce::uint8) 140));
            g.setFont (regularFont (fonts, 10.5f));
            g.drawText (sampleInfoLine (sample.rootNote, low, high), 20, top + 19, w - 40, 12, juce::Justification::topLeft, true);
        }
    }

    if (count == 1)
    {
        g.setFont (regularFont (fonts, 10.5f));
        g.setColour (textColour.withAlpha ((juce::uint8) 102));
        g.drawText ("Add more samples to build a multisample -- each is mapped to its own keys by pitch.",
                    12, 76, w - 24, 16, juce::Justification::centredLeft, true);
    }

    const int maxScroll = getMaxScroll();
    if (maxScroll > 0 && visible >= 1)
    {
        const float vis = (float) visible;
        // The thumb's share of the track equals the visible share of the rows: 200 visible pixels
        // out of 800 give a thumb of 50. It then travels 150 pixels while the offset runs from 0
        // to 600, ending flush with the bottom. The floor of 24 keeps it visible in long lists.
        const float thumb = juce::jmax (24.0f, vis * vis / (float) (count * rowPitch));
        const float y = (float) headerHeight + (float) scrollOffset * (vis - thumb) / (float) maxScroll;
        g.setColour (textColour.withAlpha ((juce::uint8) 89));
        g.fillRoundedRectangle ((float) (w - 5), y, 3.0f, thumb, 1.5f);
    }

    // Painted last so that the tint lies over the rows and the scroll thumb.
    if (fileDragOver)
    {
        const auto area = juce::Rectangle<float> (3.0f, 3.0f, (float) (w - 6), (float) (h - 6));
        const auto accent = findColour (QuorColourId::accent);
        g.setColour (accent.withAlpha ((juce::uint8) 26));
        g.fillRoundedRectangle (area, 6.0f);
        g.setColour (accent.withAlpha ((juce::uint8) 217));
        g.drawRoundedRectangle (area.reduced (1.0f), 6.0f, 2.0f);
    }
}
} // namespace quornote
