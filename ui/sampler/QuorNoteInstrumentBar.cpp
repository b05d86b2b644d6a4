/*
 * Lays out, paints and answers a row of instrument slots held as plain copies of names, labels and
 * root notes. Everything that needs geometry goes through visibleChipCount, so painting, hit
 * testing and the flash repaints agree on which chips are shown. Mouse, wheel, menu and drop
 * handlers turn a position into a target and report it through callbacks; they do not change the
 * slots or the selection themselves, and the owner answers with the setters. The timer copies
 * trigger times from the atomics into seenTriggerTimes, and painting reads only that copy.
 */
#include "QuorNoteInstrumentBar.h"

#include "QuorNoteInstrumentList.h"
#include "formats/SoundFileKinds.h"
#include "ui/look/ColourTheme.h"

#include <cmath>

using quornote::QuorColourId::outline;
using quornote::QuorColourId::surface;
using quornote::QuorColourId::text;
using quornote::QuorColourId::textDim;

QuorNoteInstrumentBar::QuorNoteInstrumentBar()
{
    // Both flags are needed: a click on a component that wants no focus would otherwise still hand
    // the focus to a parent.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

QuorNoteInstrumentBar::~QuorNoteInstrumentBar()
{
    // timerCallback reads the members, so the tick is stopped before they are destroyed.
    stopTimer();
}

//============================================================================== setters
void QuorNoteInstrumentBar::setNames (std::vector<juce::String> n)
{
    names = std::move (n);
    // A shorter list pulls the selection back to its last slot, without calling onSelect. With
    // index 5 and three new names it becomes 2.
    selectedIndex = names.empty() ? 0 : juce::jlimit (0, count() - 1, selectedIndex);
    repaint();
}

void QuorNoteInstrumentBar::setNoteLabels (std::vector<juce::String> labels)
{
    noteLabels = std::move (labels);
    repaint();
}

// Notes are matched to names by index. The list may be shorter than the names: a chip without an
// entry is painted as note -1, which leaves its colour unshifted.
void QuorNoteInstrumentBar::setRootNotes (std::vector<int> notes)
{
    rootNotes = std::move (notes);
    repaint();
}

// Clamps against the names held now, so a longer list has to be set before an index that lies in
// its new part. With 4 names, 9 becomes 3; a negative index becomes 0. onSelect is not called, so
// an owner may call this from its onSelect handler without a loop.
void QuorNoteInstrumentBar::setSelectedIndex (int i)
{
    const int c = (names.empty() || i < 0) ? 0 : juce::jmin (i, count() - 1);
    if (c != selectedIndex)
    {
        selectedIndex = c;
        repaint();
    }
}

void QuorNoteInstrumentBar::setFonts (const quornote::FontSet& f)
{
    fonts = f;
    repaint();
}

// The bar keeps the raw pointer and reads 256 entries from it on every tick, so the array must
// outlive the bar or be replaced by a call with nullptr first.
void QuorNoteInstrumentBar::setTriggerSource (const std::atomic<std::uint32_t>* times)
{
    triggerTimes = times;
    if (times == nullptr)
    {
        stopTimer();
        return;
    }
    // Takes the present times as already seen, so that the first tick does not mistake old
    // triggers for new ones. Relaxed loads are enough, because each entry stands alone and no
    // other data is read on the strength of it.
    for (size_t i = 0; i < seenTriggerTimes.size(); ++i)
        seenTriggerTimes[i] = times[i].load (std::memory_order_relaxed);
    setPollsAtRest (true);
    startTimer (timerMs);
}

//============================================================================== geometry
int QuorNoteInstrumentBar::visibleChipCount() const
{
    // Tries first to fit every chip with only the add chip beside them, then again with room kept
    // for the overflow chip too. At width 500, six names give 472 / 78 = 6, so all are shown;
    // seven do not fit, and 440 / 78 = 5 are shown with the overflow chip after them.
    const int n = count();
    if (n == 0)
        return 0;
    // The inner max keeps the dividend positive on a bar narrower than the reserve, so the
    // division gives 0 chips and not a negative count.
    if (std::max (2, getWidth() - overflowWidth) / chipPitch >= n)
        return std::min (n, maxChips);
    return std::min ({ n, maxChips, std::max (0, std::max (2, getWidth() - 60) / chipPitch) });
}

juce::Rectangle<int> QuorNoteInstrumentBar::chipBounds (int i) const
{
    return { chipPitch * i, 0, chipWidth, getHeight() };
}

// Empty when every slot has its own chip, otherwise the place right after the last visible one.
juce::Rectangle<int> QuorNoteInstrumentBar::overflowBounds() const
{
    const int v = visibleChipCount();
    if (count() == 0 || v >= count())
        return {};
    return { chipPitch * v, 0, overflowWidth, getHeight() };
}

juce::Rectangle<int> QuorNoteInstrumentBar::addBounds() const
{
    const int n = count(), width = getWidth();
    if (n > 0)
    {
        // The offset is 40 past an overflow chip (28 wide) and 8 past the last chip. At width 500
        // with seven names, five are visible and the add chip starts at 390 + 40 = 430. The min
        // keeps it inside the right edge when the chips leave a pixel or two too little.
        const int v = visibleChipCount();
        return { std::min (chipPitch * v + (v < n ? 40 : 8), std::max (0, width - addWidth)), 0, addWidth, getHeight() };
    }
    // Without slots the add chip becomes a centred invitation, up to 320 pixels wide.
    const int w = std::min (width, 320);
    return { (width - w) / 2, 0, w, getHeight() };
}

// Returns a slot index from 0 up, or one of the negative Target values. Callers rely on that
// split: a test for t >= 0 means "a chip".
int QuorNoteInstrumentBar::targetAt (juce::Point<int> p) const
{
    if (! getLocalBounds().contains (p))
        return nothing;
    // Has to come before the chip tests: a compact bar paints no chips, yet the chip geometry
    // would still yield rectangles for it.
    if (getWidth() < compactBelow)
        return compactBar;
    if (addBounds().contains (p))
        return addChip;
    const int v = visibleChipCount();
    if (v < count() && overflowBounds().contains (p))
        return overflowChip;
    if (p.x >= 0)
    {
        // Chips are 76 wide on a pitch of 78, so the last two pixels of each pitch belong to no
        // chip: x = 75 hits chip 0, x = 76 hits nothing, x = 78 hits chip 1.
        const int i = p.x / chipPitch;
        if (i < v && p.x < chipPitch * i + chipWidth)
            return i;
    }
    return nothing;
}

//============================================================================== menus
juce::PopupMenu QuorNoteInstrumentBar::buildChipMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (chipLoadSampleId, "Load sample...");
    menu.addItem (chipRenameId, "Rename...");
    menu.addSeparator();
    menu.addItem (chipDeleteId, "Delete");
    menu.addItem (chipDuplicateId, "Duplicate");
    return menu;
}

// Item ids are slot index + 1, since 0 is the answer of a dismissed menu, and n + 1 is the add
// item. With five slots, ids 1 to 5 select slots 0 to 4 and 6 adds one. showOverflowMenu decodes
// the same scheme, so the two must change together.
juce::PopupMenu QuorNoteInstrumentBar::buildOverflowMenu() const
{
    juce::PopupMenu menu;
    const int n = count();
    for (int k = 0; k < n; ++k)
    {
        const auto& name = names[(size_t) k];
        menu.addItem (k + 1, quornote::slotNumberText (k + 1) + "  " + (name.trim().isEmpty() ? juce::String ("--") : name),
                      true, k == selectedIndex);
    }
    menu.addSeparator();
    menu.addItem (n + 1, "+ Add empty instrument", n < maxChips);
    return menu;
}

void QuorNoteInstrumentBar::present (juce::PopupMenu menu, juce::Point<int> screenPos, std::function<void (int)> answer)
{
    if (presentMenu)
        presentMenu (std::move (menu), screenPos, std::move (answer));
    else
        quornote::showStyledPopupMenu (this, menuLnf, std::move (menu), screenPos, std::move (answer), 0.0f);
}

void QuorNoteInstrumentBar::showChipMenu (int index, juce::Point<int> screenPos)
{
    // The answer counts for the slots the menu was opened on.
    const int n = count();
    if (index < 0 || index >= n)
        return;
    // The answer may come long after this call returns, when the bar may be gone; the SafePointer
    // then reads as null. The slot count is captured to be compared with the count at that time.
    present (buildChipMenu(), screenPos, [safe = juce::Component::SafePointer<QuorNoteInstrumentBar> (this), index, n] (int result)
    {
        if (safe == nullptr || safe->count() != n)
            return;
        const auto run = [index] (const std::function<void (int)>& f) { if (f) f (index); };
        switch (result)
        {
            case chipLoadSampleId: run (safe->onLoadSample); break;
            case chipRenameId:     run (safe->onRename); break;
            case chipDeleteId:     run (safe->onDelete); break;
            case chipDuplicateId:  run (safe->onDuplicate); break;
            default: break;
        }
    });
}

void QuorNoteInstrumentBar::showOverflowMenu (juce::Point<int> screenPos)
{
    const int n = count();
    if (n == 0)
        return;
    present (buildOverflowMenu(), screenPos, [safe = juce::Component::SafePointer<QuorNoteInstrumentBar> (this), n] (int result)
    {
        if (safe == nullptr || result == 0 || safe->count() != n)
            return;
        if (result == n + 1)
        {
            // The limit is tested again here because the answer can also come through presentMenu,
            // which is not bound by the disabled state of the item.
            if (safe->onAddEmpty && n < maxChips)
                safe->onAddEmpty();
        }
        else if (result >= 1 && result <= n && safe->onSelect)
            safe->onSelect (result - 1);
    });
}

//============================================================================== mouse
void QuorNoteInstrumentBar::mouseMove (const juce::MouseEvent& e)
{
    // Repaints only when the pointer crosses into another target, not on every move within one.
    const int t = targetAt (e.getPosition());
    if (t != hoverTarget)
    {
        hoverTarget = t;
        repaint();
    }
}

void QuorNoteInstrumentBar::mouseExit (const juce::MouseEvent&)
{
    if (hoverTarget != nothing)
    {
        hoverTarget = nothing;
        repaint();
    }
}

void QuorNoteInstrumentBar::mouseDown (const juce::MouseEvent& e)
{
    const int t = targetAt (e.getPosition());
    // Both lead to the menu of all slots, the only way to reach a slot that has no chip. With no
    // slots showOverflowMenu returns at once, so a click on an empty compact bar does nothing.
    if (t == compactBar || t == overflowChip)
        showOverflowMenu (e.getScreenPosition());
    else if (t == addChip)
    {
        if (count() < maxChips && onAddEmpty)
            onAddEmpty();
    }
    else if (t >= 0)
    {
        // A right click opens the menu for the chip under the pointer and leaves the selection
        // where it was.
        if (e.mods.isRightButtonDown())
            showChipMenu (t, e.getScreenPosition());
        else if (onSelect)
            onSelect (t);
    }
}

// Steps the selection by one slot per accepted wheel event, up for the previous slot and down for
// the next, whatever the size of the delta. It stops at both ends and does not wrap. The new index
// is only reported: selectedIndex moves when the owner calls setSelectedIndex.
void QuorNoteInstrumentBar::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel with a modifier is not the bar's: the base class passes it on to the parent
    // component.
    if (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown())
    {
        Component::mouseWheelMove (e, wheel);
        return;
    }
    if (! onSelect || count() <= 1)
        return;

    const auto now = clock();
    // Limits stepping to one slot per 60 ms, so a burst of events from a smooth wheel does not run
    // through the list. Zero means no step yet. The unsigned difference stays right when the
    // counter wraps.
    if (lastWheelTime != 0 && now - lastWheelTime < wheelGuardMs)
        return;

    int next = -1;
    if (wheel.deltaY > 0 && selectedIndex >= 1)
        next = selectedIndex - 1;
    else if (wheel.deltaY < 0 && selectedIndex < count() - 1)
        next = selectedIndex + 1;
    if (next < 0)
        return;
    // Stamped only when a step is made, so wheel events at the end of the list do not delay the
    // first step back.
    lastWheelTime = now;
    onSelect (next);
}

//============================================================================== file drops
bool QuorNoteInstrumentBar::isDroppableAudio (const juce::File& file)
{
    return formats::routeTakes (formats::SoundFileRoute::instrumentBarDrop, file.getFileExtension().toLowerCase().toStdString());
}

// One suitable path is enough to let the whole drag in. This asks hoverLetsIn while the drop asks
// routeTakes, so filesDropped judges every path again. Relative paths are left out before a
// juce::File is built, as its constructor expects an absolute one.
bool QuorNoteInstrumentBar::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path)
            && formats::hoverLetsIn (formats::SoundFileRoute::instrumentBarDrop,
                                     juce::File (path).getFileExtension().toLowerCase().toStdString()))
            return true;
    return false;
}

void QuorNoteInstrumentBar::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDragMove (files, x, y);
}

void QuorNoteInstrumentBar::fileDragMove (const juce::StringArray&, int x, int y)
{
    // Folds the add, overflow and compact targets (-2, -6, -5) into -1: only a chip is marked as
    // the place a drop would land on.
    const int t = std::max (-1, targetAt ({ x, y }));
    if (t != dropTarget)
    {
        dropTarget = t;
        repaint();
    }
}

void QuorNoteInstrumentBar::fileDragExit (const juce::StringArray&)
{
    if (dropTarget != -1)
    {
        dropTarget = -1;
        repaint();
    }
}

void QuorNoteInstrumentBar::filesDropped (const juce::StringArray& files, int x, int y)
{
    // Found afresh from the drop position, because dropTarget is cleared here so that the amber
    // mark goes whether or not a file is taken.
    const int t = targetAt ({ x, y });
    dropTarget = -1;
    repaint();

    // The first path named like a sound the bar takes is the drop's file; the editor names the
    // others, and says what that one is when it is no sound (a folder named so, a path gone).
    juce::File file;
    juce::StringArray passedOver;
    for (const auto& path : files)
    {
        // An empty File means none is taken yet. Of three paths where only the second and third
        // are droppable, the second is taken, and the first and third go to passedOver.
        if (file == juce::File() && juce::File::isAbsolutePath (path) && isDroppableAudio (juce::File (path)))
            file = juce::File (path);
        else
            passedOver.add (path);
    }
    if (file == juce::File())
        return;

    // Every place that is not a chip, including the overflow chip and the compact bar, counts as a
    // drop for a new slot.
    if (t >= 0)
    {
        if (onFileDroppedOnChip)
            onFileDroppedOnChip (t, file, passedOver);
    }
    else if (onFileDroppedNew)
        onFileDroppedNew (file, passedOver);
}

//============================================================================== flashes
void QuorNoteInstrumentBar::timerCallback()
{
    if (triggerTimes == nullptr)
        return;
    const auto now = clock();
    const int visible = visibleChipCount();
    bool moving = false;
    for (size_t i = 0; i < seenTriggerTimes.size(); ++i)
    {
        const auto value = triggerTimes[i].load (std::memory_order_relaxed);
        // Zero means never triggered. The difference is unsigned, so it holds across a wrap of the
        // millisecond counter: now = 5 and value = 0xFFFFFFFB give 10 ms.
        bool due = value != 0 && now - value < flashMs;
        // A changed time is due once whatever its age, so that a reset to 0 also repaints the
        // chip.
        if (value != seenTriggerTimes[i])
        {
            seenTriggerTimes[i] = value;
            due = true;
        }
        // Only the chips whose flash moved: the others and their texts stay as they are.
        if (due && (int) i < visible)
            repaint (chipBounds ((int) i));
        moving = moving || due;
    }
    // Asks for further ticks while any slot is due, hidden ones included.
    if (moving)
        wakeTick();
}

// Works from the time the last tick recorded, not from the live atomics, so the level falls in a
// straight line from that trigger: 100 ms after it, 0.75 is left.
float QuorNoteInstrumentBar::flashLevel (int index, juce::uint32 now) const
{
    if (index < 0 || index >= maxChips)
        return 0.0f;
    const auto seen = seenTriggerTimes[(size_t) index];
    const auto age = now - seen;
    if (seen == 0 || age >= flashMs)
        return 0.0f;
    return 1.0f - (float) age / (float) flashMs;
}

//============================================================================== painting
juce::Colour QuorNoteInstrumentBar::chipColour (juce::uint32 base, int note)
{
    // Turns the base hue by the distance from note 60, at most 0.18 of the colour circle at 36
    // semitones either way. Note 72 turns it by 12 / 36 * 0.18 = 0.06. A note outside 0..127, such
    // as the -1 of a missing root, keeps the base hue.
    const juce::Colour c (base);
    float hue = c.getHue();
    if (note >= 0 && note < 128)
    {
        hue += (float) juce::jlimit (-36, 36, note - 60) / 36.0f * 0.18f;
        // Brings the hue back into 0..1 from either side. Amber's hue is about 0.106, so note 24
        // gives -0.074, which becomes 0.926.
        hue -= std::floor (hue);
    }
    return juce::Colour::fromHSV (hue, std::min (c.getSaturation(), 0.85f), std::max (c.getBrightness(), 0.65f), 1.0f);
}

void QuorNoteInstrumentBar::paint (juce::Graphics& g)
{
    g.fillAll (findColour (surface));
    if (getWidth() < compactBelow)
        paintCompact (g);
    else
        paintWide (g);
}

void QuorNoteInstrumentBar::paintWide (juce::Graphics& g)
{
    const auto c3 = findColour (surface), c4 = findColour (outline), c5 = findColour (text), c6 = findColour (textDim);
    const auto b1 = c3.brighter (0.18f), b2 = c3.brighter (0.08f);
    const int h = getHeight(), n = count(), v = visibleChipCount();
    const auto now = clock();
    const juce::Font nameFont (11.0f), numberFont (10.0f), labelFont (9.0f, juce::Font::bold);

    // The root and label lists may be shorter than the names, so each has a fallback; names needs
    // none, since v never exceeds n.
    const auto rootOf = [this] (int i) { return i < (int) rootNotes.size() ? rootNotes[(size_t) i] : -1; };

    for (int i = 0; i < v; ++i)
    {
        if (! g.clipRegionIntersects (chipBounds (i)))
            continue;   // a frame of one chip's flash lays out no other chip
        const int x = chipPitch * i;
        const juce::Rectangle<float> r ((float) x + 1.0f, 1.0f, 74.0f, (float) std::max (0, h - 2));
        const bool selected = i == selectedIndex;

        juce::Colour fill = c3;
        // One fill wins, in this order: drop target, selected, hovered. A plain chip keeps the
        // surface colour, which is already painted, and skips the fill.
        if (i == dropTarget)
            fill = juce::Colour (amber).withAlpha ((juce::uint8) 64);
        else if (selected)
            fill = b1;
        else if (i == hoverTarget)
            fill = b2;
        if (fill != c3)
        {
            g.setColour (fill);
            g.fillRoundedRectangle (r, 3.0f);
        }
        g.setColour (c4.withAlpha (selected ? 0.55f : 0.3f));
        g.drawRoundedRectangle (r, 3.0f, 1.0f);

        if (const auto flash = flashLevel (i, now); flash > 0.0f)
        {
            g.setColour (chipColour (amber, rootOf (i)).withAlpha (flash));
            g.drawRoundedRectangle (r, 3.0f, 1.6f);
        }

        // The name takes up to 14 pixels and the lower line, with number and label, gets what is
        // left. At height 34: a = 30, nameH = 14, rest = 16, so the pill starts at (16 - 12) / 2 +
        // 14 + 2 = 18.
        const int a = std::max (0, h - 4), nameH = std::min (a, 14), rest = a - nameH;
        const auto& name = names[(size_t) i];
        const bool blank = name.trim().isEmpty();
        g.setFont (nameFont);
        if (blank)
            g.setColour (c6.withAlpha ((juce::uint8) 140));
        else
            g.setColour (selected ? c5 : c6);
        g.drawFittedText (blank ? juce::String ("--") : name, x + 6, 2, 64, nameH,
                          juce::Justification::centredLeft, 1, 1.0f);

        const auto label = i < (int) noteLabels.size() ? noteLabels[(size_t) i] : juce::String();
        if (label.isNotEmpty())
        {
            const int px = x + 42, py = (rest - 12) / 2 + nameH + 2;
            const auto pill = chipColour (amber, rootOf (i));
            g.setColour (selected ? pill : pill.withAlpha ((juce::uint8) 140));
            g.fillRoundedRectangle ({ (float) px, (float) py, 26.0f, 12.0f }, 3.0f);
            if (! selected)
            {
                g.setColour (pill.withAlpha ((juce::uint8) 166));
                g.drawRoundedRectangle ({ (float) px + 0.5f, (float) py + 0.5f, 25.0f, 11.0f }, 3.0f, 0.75f);
            }
            g.setColour (juce::Colours::white.withAlpha (selected ? 0.95f : 0.85f));
            g.setFont (labelFont);
            g.drawText (label, px, py, 26, 12, juce::Justification::centred, false);
        }

        g.setColour (selected ? juce::Colour (gold) : c6);
        g.setFont (numberFont);
        g.drawText (quornote::slotNumberText (i + 1), x + 6, nameH + 2, 18, rest, juce::Justification::centredLeft, false);

        if (selected)
        {
            g.setColour (juce::Colour (amber));
            g.fillRect (x + 2, h - 3, 72, 2);
        }
    }

    if (v < n)
    {
        const int x = chipPitch * v;
        // The overflow chip takes over the selected look and the amber underline when the selected
        // slot has no chip of its own, so the selection stays visible.
        const bool hiddenSelected = selectedIndex >= v;
        const juce::Rectangle<float> r ((float) x + 1.0f, 1.0f, 26.0f, (float) std::max (0, h - 2));
        g.setColour (hiddenSelected ? b1 : hoverTarget == overflowChip ? b2 : c3);
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (c4.withAlpha (hiddenSelected ? 0.55f : 0.35f));
        g.drawRoundedRectangle (r, 3.0f, 1.0f);

        const float cx = (float) x + 14.0f, cy = (float) (h / 2);
        juce::Path chevron;
        chevron.startNewSubPath (cx - 3.5f, cy - 1.75f);
        chevron.lineTo (cx, cy + 2.45f);
        chevron.lineTo (cx + 3.5f, cy - 1.75f);
        g.setColour (hiddenSelected ? juce::Colour (amber) : c5);
        g.strokePath (chevron, juce::PathStrokeType (1.5f));
        if (hiddenSelected)
        {
            g.setColour (juce::Colour (amber));
            g.fillRect (x + 2, h - 3, 24, 2);
        }
    }

    paintAddChip (g);
}

void QuorNoteInstrumentBar::paintAddChip (juce::Graphics& g)
{
    const auto c3 = findColour (surface), c4 = findColour (outline), c5 = findColour (text), c6 = findColour (textDim);
    const int n = count();
    const auto a = addBounds();
    const juce::Rectangle<float> inner ((float) a.getX() + 1.0f, (float) a.getY() + 1.0f,
                                        (float) std::max (0, a.getWidth() - 2), (float) std::max (0, a.getHeight() - 2));
    const bool hovered = hoverTarget == addChip;
    // At 256 slots the chip no longer reacts to the pointer and is drawn dimmed, matching
    // mouseDown, which then ignores it.
    if (hovered && n < maxChips)
    {
        g.setColour (c3.brighter (0.08f));
        g.fillRoundedRectangle (inner, 3.0f);
    }

    if (n > 0)
    {
        g.setColour (c4.withAlpha (n < maxChips ? 0.4f : 0.2f));
        g.drawRoundedRectangle (inner, 3.0f, 1.0f);
        g.setColour (n < maxChips ? c5 : c6.withAlpha ((juce::uint8) 89));
        g.setFont (juce::Font ((float) getHeight() * 0.55f));
        g.drawText ("+", a, juce::Justification::centred, false);
        return;
    }

    juce::Path outlinePath;
    outlinePath.addRoundedRectangle (inner, 3.0f);
    juce::Path dashed;
    const float dashes[] = { 6.0f, 4.0f };
    // The result is already the outline of the dashes (6 on, 4 off), which is why it is filled
    // below and not stroked.
    juce::PathStrokeType (1.4f).createDashedStroke (dashed, outlinePath, dashes, 2);
    g.setColour (juce::Colour (amber).withAlpha (hovered ? 0.85f : 0.55f));
    g.fillPath (dashed);
    g.setColour (c5);
    g.setFont (quornote::makeTabularFont (fonts.italic, 11.0f));
    g.drawText ("+  Drop a WAV or click to add", a, juce::Justification::centred, true);
}

void QuorNoteInstrumentBar::paintCompact (juce::Graphics& g)
{
    const auto c3 = findColour (surface), c4 = findColour (outline), c5 = findColour (text), c6 = findColour (textDim);
    const int w = getWidth(), h = getHeight(), n = count();
    const juce::Rectangle<float> box (4.0f, 3.0f, (float) std::max (0, w - 8), (float) std::max (0, h - 6));
    g.setColour (hoverTarget == compactBar ? c3.brighter (0.08f) : c3.brighter (0.18f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (c4.withAlpha ((juce::uint8) 140));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    if (n == 0)
    {
        g.setColour (c6.withAlpha ((juce::uint8) 166));
        g.setFont (quornote::makeTabularFont (fonts.italic, 11.0f));
        g.drawText ("drag a WAV", 4, 3, w - 8, h - 6, juce::Justification::centred, true);
        return;
    }

    // names is indexed with this, and selectedIndex is a public field, so it is clamped here as
    // well as in the setters.
    const int s = juce::jlimit (0, n - 1, selectedIndex);
    const int ih = std::max (0, h - 6);
    // w0 is the width still free, handed out in turn to the chevron, the number, the label and
    // last the name. At width 110: 86, less 12 is 74, less 18 is 56, and with a label less 36 is
    // 20 for the name.
    int w0 = std::max (0, w - 24);
    const int cz = std::min (w0, 12);
    w0 -= cz;
    const int nw = std::min (w0, 18);
    w0 -= nw;

    g.setColour (juce::Colour (gold));
    g.setFont (juce::Font (10.0f));
    g.drawText (quornote::slotNumberText (s + 1), 12, 3, nw, ih, juce::Justification::centredLeft, false);

    const auto label = s < (int) noteLabels.size() ? noteLabels[(size_t) s] : juce::String();
    if (label.isNotEmpty())
    {
        const int zone = std::min (w0, 36);
        // Centres the 30 pixel pill in its zone at the right of the free width. At width 110 that
        // is 3 + 18 + 56 - 36 + 12 = 53, between the name, which ends at 50, and the chevron,
        // which starts at 86.
        const int px = (zone - 30) / 2 + nw + w0 - zone + 12, py = (ih - 14) / 2 + 3;
        g.setColour (juce::Colour (amber));
        g.fillRoundedRectangle ({ (float) px, (float) py, 30.0f, 14.0f }, 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.95f));
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText (label, px, py, 30, 14, juce::Justification::centred, false);
        w0 -= zone;
    }

    const auto& name = names[(size_t) s];
    const bool blank = name.trim().isEmpty();
    g.setColour (blank ? c6.withAlpha (0.55f) : c5);
    g.setFont (juce::Font (11.0f));
    g.drawFittedText (blank ? juce::String ("--") : name, nw + 12, 3, w0, ih, juce::Justification::centredLeft, 1, 1.0f);

    const float zoneX = (float) (w - 12 - cz), cy = (float) (ih / 2 + 3);
    const float cx = zoneX + (float) cz * 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 3.0f, cy - 1.5f);
    chevron.lineTo (cx, cy + 2.1f);
    chevron.lineTo (cx + 3.0f, cy - 1.5f);
    g.setColour (c6);
    g.strokePath (chevron, juce::PathStrokeType (1.4f));
}
