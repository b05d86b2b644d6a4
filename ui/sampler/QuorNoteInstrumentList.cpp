/*
 * Shows the instrument slots as rows of a list box, with one extra row at the end for adding, and
 * reports clicks and menu choices through callbacks. setInstruments replaces the names and resizes
 * the thumbnail caches with them, so both share the row index. Each paint of a row fetches its
 * sample through getSampleData, checks the row's cache against it and reads one more slice of
 * peaks; while a scan is unfinished, the timer asks for another paint. The free functions at the
 * top also serve callers that need peaks, slot numbers or drag descriptions.
 */
#include "QuorNoteInstrumentList.h"

#include "ui/look/ColourTheme.h"

#include <cmath>

namespace quornote
{
namespace
{
const juce::String dragPrefix ("quorinst:");

// Falls back to JUCE's default face until setFonts has supplied a typeface.
juce::Font fontOf (const juce::Typeface::Ptr& face, float height)
{
    return face != nullptr ? makeUiFont (face, height) : juce::Font (height);
}
} // namespace

// Only prepares the scan: the peaks come from later calls to advance or finish. Negative frames or
// widths count as 0 and channels as at least 1.
void startRowWavePeaks (RowWaveCache& cache, const float* data, int frames, int channels, int width)
{
    cache.scan.start ({ data, std::max (1, channels), 0, std::max (0, frames), std::max (0, width), PeakLayout::firstChannel },
                      cache.peaks);
    // The identity of what was scanned. paintThumbnail compares these three values to decide
    // whether the peaks still fit, so they must be stored with every start.
    cache.source = data;
    cache.sourceFrames = frames;
    cache.width = width;
}

// Reads the whole sample in one call, for callers that cannot wait for the slices of repeated
// paints.
void buildRowWavePeaks (RowWaveCache& cache, const float* data, int frames, int channels, int width)
{
    startRowWavePeaks (cache, data, frames, channels, width);
    cache.scan.finish (cache.peaks);
}

// Takes the 1-based slot number and writes it in hexadecimal, at least two digits: 10 gives "0A",
// 256 gives "100".
juce::String slotNumberText (int slot)
{
    return juce::String::toHexString (slot).toUpperCase().paddedLeft ('0', 2);
}

// The reverse of getDragSourceDescription: "quorinst:12" gives row 12, counted from 0, and other
// text gives -1. The row is not compared with any list, so the caller has to check its range.
int instrumentFromDragDescription (const juce::var& description)
{
    const auto text = description.toString();
    if (! text.startsWith (dragPrefix))
        return -1;
    return text.substring (dragPrefix.length()).getIntValue();
}

//==============================================================================
QuorNoteInstrumentList::QuorNoteInstrumentList()
{
    list.setModel (this);
    list.setRowHeight (24);
    list.setOutlineThickness (0);
    // The list box and its viewport are components of their own with their own focus flags, so
    // switching them off on this one alone would not cover clicks on the rows.
    for (auto* c : std::initializer_list<juce::Component*> { this, &list, list.getViewport() })
    {
        c->setWantsKeyboardFocus (false);
        c->setMouseClickGrabsKeyboardFocus (false);
    }
    addAndMakeVisible (list);
}

QuorNoteInstrumentList::~QuorNoteInstrumentList()
{
    stopTimer();
    // The list box holds a plain pointer to this object as its model, so it is cleared while the
    // object is still whole.
    list.setModel (nullptr);
}

// Fires once per request: the repaint reaches paintThumbnail, which starts the timer again if a
// row still has columns to read.
void QuorNoteInstrumentList::timerCallback()
{
    stopTimer();
    list.repaint();
}

void QuorNoteInstrumentList::setFonts (const FontSet& f)
{
    fonts = f;
    repaint();
}

void QuorNoteInstrumentList::setInstruments (std::vector<juce::String> newNames, int active)
{
    names = std::move (newNames);
    activeIndex = active;
    // Caches stay with their row index, not their instrument. One that now belongs to another
    // sample is found out by paintThumbnail's comparison and rebuilt.
    waveCaches.resize (names.size());
    // Has to follow the change of names, because the list box asks getNumRows for the new count
    // here.
    list.updateContent();
    if (active >= 0 && active < getNumRows())
        list.selectRow (active);
    repaint();
    list.repaint();
}

// Needed when sample data is changed in place: with the same pointer, length and width,
// paintThumbnail would go on showing the old peaks.
void QuorNoteInstrumentList::clearWaveCaches()
{
    for (auto& cache : waveCaches)
        cache = {};
    list.repaint();
}

// Asks the same three things as paintThumbnail: the callback succeeds, gives a pointer, and
// reports at least one frame.
bool QuorNoteInstrumentList::hasSampleData (int row) const
{
    if (! getSampleData || row < 0 || row >= (int) names.size())
        return false;
    const float* data = nullptr;
    int frames = 0, channels = 0;
    return getSampleData (row, data, frames, channels) && data != nullptr && frames > 0;
}

//============================================================================== menus
juce::PopupMenu QuorNoteInstrumentList::buildAddMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (addEmptyId, "Add empty slot");
    menu.addItem (addLoadSamplesId, "Load sample(s)...");
    menu.addItem (addLoadFolderId, "Load folder...");
    return menu;
}

juce::PopupMenu QuorNoteInstrumentList::buildRowMenu (int row) const
{
    juce::PopupMenu menu;
    // Only the wording depends on the sample; the id, and so the callback, is the same.
    menu.addItem (rowLoadSamplesId, hasSampleData (row) ? "Replace sample(s)..." : "Load sample(s)...");
    menu.addSeparator();
    menu.addItem (rowRenameId, "Rename...");
    menu.addItem (rowDuplicateId, "Duplicate");
    menu.addSeparator();
    menu.addItem (rowDeleteId, "Delete");
    return menu;
}

void QuorNoteInstrumentList::present (juce::PopupMenu menu, juce::Point<int> screenPos, std::function<void (int)> answer)
{
    if (presentMenu)
        presentMenu (std::move (menu), screenPos, std::move (answer));
    else
        showStyledPopupMenu (this, menuLnf, std::move (menu), screenPos, std::move (answer), 0.0f);
}

void QuorNoteInstrumentList::showAddMenu (juce::Point<int> screenPos)
{
    // The slots may change while the menu is open: its answer counts for the list it was opened on.
    const int count = (int) names.size();
    present (buildAddMenu(), screenPos, [safe = juce::Component::SafePointer<QuorNoteInstrumentList> (this), count] (int result)
    {
        if (safe == nullptr || (int) safe->names.size() != count)
            return;
        // Loading from the add menu passes count, the index just past the last slot, where the row
        // menu passes the row itself.
        if (result == addEmptyId && safe->onAddEmpty)
            safe->onAddEmpty();
        else if (result == addLoadSamplesId && safe->onLoadSamples)
            safe->onLoadSamples (count);
        else if (result == addLoadFolderId && safe->onLoadFolder)
            safe->onLoadFolder();
    });
}

void QuorNoteInstrumentList::showRowMenu (int row, juce::Point<int> screenPos)
{
    const int count = (int) names.size();
    if (row < 0 || row >= count)
        return;
    present (buildRowMenu (row), screenPos, [safe = juce::Component::SafePointer<QuorNoteInstrumentList> (this), row, count] (int result)
    {
        // The row was captured when the menu opened, so an answer after slots were added or
        // removed is dropped and does not act on a neighbour.
        if (safe == nullptr || (int) safe->names.size() != count)
            return;
        auto& l = *safe;
        const auto run = [row] (const std::function<void (int)>& f) { if (f) f (row); };
        switch (result)
        {
            case rowLoadSamplesId: run (l.onLoadSamples); break;
            case rowRenameId:      run (l.onRename); break;
            case rowDuplicateId:   run (l.onDuplicate); break;
            case rowDeleteId:      run (l.onDelete); break;
            default: break;
        }
    });
}

//============================================================================== list model
void QuorNoteInstrumentList::resized()
{
    list.setBounds (getLocalBounds());
}

// The extra row is the add row. Its index equals names.size(), so it must be told apart before
// names is indexed.
int QuorNoteInstrumentList::getNumRows()
{
    return (int) names.size() + 1;
}

void QuorNoteInstrumentList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    const int n = (int) names.size();
    if (row == n)
    {
        if (e.mods.isRightButtonDown())
            showAddMenu (e.getScreenPosition());
        else if (onAddEmpty)
            onAddEmpty();
        return;
    }
    if (row < 0 || row > n)
        return;

    if (e.mods.isRightButtonDown())
    {
        showRowMenu (row, e.getScreenPosition());
        return;
    }
    // A plain click first selects the row and then previews it, so the preview handler runs with
    // the selection already reported.
    if (onSelect)
        onSelect (row);
    if (onPreview)
        onPreview (row);
}

void QuorNoteInstrumentList::backgroundClicked (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        showAddMenu (e.getScreenPosition());
}

// Only the first selected row is dragged. The add row gives an empty var, for which the list box
// starts no drag.
juce::var QuorNoteInstrumentList::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    if (rows.isEmpty())
        return {};
    const int row = rows[0];
    if (row < 0 || row >= (int) names.size())
        return {};
    return dragPrefix + juce::String (row);
}

//============================================================================== painting
void QuorNoteInstrumentList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto& lnf = getLookAndFeel();
    const auto surface = lnf.findColour (QuorColourId::surface);
    const auto text = lnf.findColour (QuorColourId::text);
    const auto textDim = lnf.findColour (QuorColourId::textDim);
    const auto accent = lnf.findColour (QuorColourId::accent);
    const auto w = (float) width, h = (float) height;
    const int n = (int) names.size();

    if (row == n)
    {
        const juce::Rectangle<float> box (4.0f, 2.0f, std::max (0.0f, w - 8.0f), std::max (0.0f, h - 4.0f));
        g.setColour (accent.withAlpha ((juce::uint8) 31));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (accent.withAlpha ((juce::uint8) 102));
        g.drawRoundedRectangle (box, 5.0f, 1.0f);
        g.setColour (accent.brighter (0.1f));
        g.setFont (fontOf (fonts.medium, 12.5f));
        g.drawText ("+ Add instrument", juce::Rectangle<int> (12, 0, std::max (0, width - 12), height),
                    juce::Justification::centredLeft, true);
        return;
    }
    if (row < 0 || row > n)
        return;

    // The highlight follows activeIndex; the list box's own selected flag, the unnamed last
    // parameter, is ignored.
    const bool active = row == activeIndex;
    if (active)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 56));
        g.fillRoundedRectangle ({ 4.0f, 1.5f, std::max (0.0f, w - 8.0f), std::max (0.0f, h - 3.0f) }, 5.0f);
        g.setColour (accent);
        g.fillRoundedRectangle ({ 4.0f, 3.0f, 2.5f, h - 6.0f }, 1.25f);
    }
    else if (row % 2 == 1)
    {
        g.setColour (surface.withAlpha ((juce::uint8) 76));
        g.fillRoundedRectangle ({ 4.0f, 1.0f, std::max (0.0f, w - 8.0f), std::max (0.0f, h - 2.0f) }, 4.0f);
    }

    g.setColour (active ? accent.brighter (0.15f) : textDim);
    g.setFont (fontOf (fonts.medium, 11.0f));
    g.drawText (slotNumberText (row + 1), juce::Rectangle<int> (14, 0, 24, height), juce::Justification::centredLeft, false);

    // Must run before the name is drawn, as a drawn thumbnail raises the margin. At width 200 the
    // thumbnail is 64 wide from x = 128 and the margin becomes 78, so the name gets 200 - 42 - 78
    // = 80 pixels and ends at 122.
    int rightMargin = 10;
    paintThumbnail (row, g, width, height, rightMargin);

    const auto& name = names[(size_t) row];
    g.setColour (active ? text : text.withAlpha ((juce::uint8) 204));
    g.setFont (fontOf (fonts.regular, 12.5f));
    g.drawText (name.trim().isEmpty() ? juce::String ("--") : name,
                juce::Rectangle<int> (42, 0, std::max (0, std::max (0, width - 42) - rightMargin), height),
                juce::Justification::centredLeft, true);
}

void QuorNoteInstrumentList::paintThumbnail (int row, juce::Graphics& g, int width, int height, int& rightMargin)
{
    // About a third of the row, at most 72 pixels; below 28 none is drawn, and the name keeps the
    // room.
    const int pw = std::min (72, juce::roundToInt ((double) width * 0.32));
    const int left = width - pw - 8;
    const int ph = std::max (1, height - 8);
    if (pw < 28 || left < 46 || ! getSampleData || row >= (int) waveCaches.size())
        return;

    auto& cache = waveCaches[(size_t) row];
    const float* data = nullptr;
    int frames = 0, channels = 0;
    if (! getSampleData (row, data, frames, channels) || data == nullptr || frames <= 0)
    {
        // Forgets the old pointer too, so that a later sample at the same address and length is
        // not taken for the one scanned before.
        cache = {};
        return;
    }

    // A long sample is read a slice a paint, as the waveform well reads it; the rest follows on
    // the next tick.
    if (cache.peaks.empty() || cache.source != data || cache.sourceFrames != frames || cache.width != pw)
        startRowWavePeaks (cache, data, frames, channels, pw);
    // One timer serves all rows: its tick repaints the list, and each visible unfinished row then
    // reads its next slice.
    if (! cache.scan.advance (cache.peaks, ColumnPeakScan::sliceValues))
        startTimer (16);

    const auto& lnf = getLookAndFeel();
    const int centre = ph / 2 + 4;
    g.setColour (lnf.findColour (QuorColourId::textDim).withAlpha ((juce::uint8) 56));
    g.drawHorizontalLine (centre, (float) left, (float) (width - 8));

    g.setColour (lnf.findColour (QuorColourId::text).withAlpha (row == activeIndex ? 0.9f : 0.4f));
    const auto mid = (float) centre;
    const float scale = (float) ph * 0.5f - 0.5f;
    // Draws only the columns read so far, so the wave of a long sample grows from paint to paint.
    for (int i = 0; i < cache.scan.getDoneColumns(); ++i)
    {
        const float y1 = mid - scale * cache.peaks[(size_t) (2 * i)];
        const float y2 = mid - scale * cache.peaks[(size_t) (2 * i + 1)];
        // The extra pixel keeps a silent column visible as a line. In a 24 pixel row the centre is
        // 12 and the scale 7.5, so peaks of 1 and -1 span 4.5 to 20.5.
        const float top = std::min (y1, y2), bottom = std::max (y1, y2) + 1.0f;
        if (bottom > top)
            g.fillRect (juce::Rectangle<float> ((float) (left + i), top, 1.0f, bottom - top));
    }
    rightMargin = pw + 14;
}
} // namespace quornote
