// The four fold panels, the fold group, the split handle between RHYTHM and TRACKER, the
// on-screen keyboard's toggle and the welcome card's visibility rule.
#include "QuorNoteEditor.h"
#include "core/StateKeys.h"

#include <algorithm>

namespace keys = core::stateKeys;
using quornote::FoldablePanel;

//============================================================================== fold group
void QuorNoteEditor::FoldGroup::add (FoldablePanel* panel)
{
    if (panel == nullptr)
        return;

    panels.push_back (panel);
    panel->canFold = [this, panel, previous = panel->canFold] (bool folded)
    {
        if (previous && ! previous (folded))
            return false;
        if (canFoldAny && ! canFoldAny (panel, folded))
            return false;
        return true;
    };
}

std::vector<QuorNoteEditor::FoldGroup::SnapshotEntry> QuorNoteEditor::FoldGroup::snapshot() const
{
    std::vector<SnapshotEntry> entries;
    for (auto* panel : panels)
        if (panel != nullptr)
            entries.push_back ({ panel, panel->isFolded() });
    return entries;
}

//============================================================================== construction
void QuorNoteEditor::wireFoldPanels()
{
    const auto setUp = [this] (FoldablePanel& panel, const char* glyph, const char* title)
    {
        panel.card.setGlyph (glyph);
        panel.card.setTitle (title);
        panel.hideCardStripe();
        panel.setCardOutlined();
        panel.setFonts (fonts);
    };

    setUp (samplesFold, "~/", "SAMPLES");
    setUp (trackerFold, "::", "TRACKER");
    setUp (rhythmFold, "o:", "RHYTHM");
    foldGroup.add (&samplesFold);
    foldGroup.add (&trackerFold);
    foldGroup.add (&rhythmFold);
    samplesFold.title = "SAMPLES";
    trackerFold.title = "TRACKER";
    rhythmFold.title = "RHYTHM";

    samplesFold.onFoldChanged = [this] (bool folded) { samplesFoldChanged (folded); };
    trackerFold.onFoldChanged = [this] (bool folded) { trackerFoldChanged (folded); };
    samplesFold.onLayoutChanged = [this] { resized(); };
    trackerFold.onLayoutChanged = [this] { resized(); };
    rhythmFold.onLayoutChanged = [this] { resized(); };

    setUp (transportFold, ">", "TRANSPORT");
    transportFold.title = "TRANSPORT";
    transportFold.onLayoutChanged = [this]
    {
        resized();
        transportFold.repaint();
    };
    transportFold.onFoldChanged = [this] (bool folded) { storeFold (keys::transportFolded, audioProcessor.isTransportFolded(), folded); };
    rhythmFold.onFoldChanged = [this] (bool folded) { rhythmFoldChanged (folded); };
}

void QuorNoteEditor::wireSplitHandle()
{
    content.addChildComponent (splitHandle);
    splitHandle.onDrag = [this] (const juce::MouseEvent& e) { splitHandleDragged (e); };
    splitHandle.onDoubleClick = [this] { resetSplitRatio(); };
}

void QuorNoteEditor::restoreFolds()
{
    // Stored folds come back as stored, both RHYTHM and TRACKER folded included.
    const FoldGroup::BusyScope busy (foldGroup);
    samplesFold.requestFold (audioProcessor.isSamplesFolded(), false);
    trackerFold.requestFold (audioProcessor.isTrackerFolded(), false);
    rhythmFold.requestFold (audioProcessor.isRhythmFolded(), false);
    transportFold.requestFold (audioProcessor.isTransportFolded(), false);
}

//============================================================================== fold callbacks
void QuorNoteEditor::storeFold (const juce::Identifier& key, bool stored, bool folded)
{
    // A fold made for room belongs to this window's size, not to the user's settings; a fold the
    // user makes is theirs, and no larger size undoes it.
    if (makingRoom)
        return;
    const auto panelOf = [this, &key]() -> FoldablePanel*
    {
        if (key == keys::rhythmFolded)    return &rhythmFold;
        if (key == keys::samplesFolded)   return &samplesFold;
        if (key == keys::transportFolded) return &transportFold;
        return nullptr;
    };
    // What the keep-open rule opens the user did not: it neither holds the panel open nor asks
    // for room (the fold that set the rule off asked already).
    auto* panel = panelOf();
    if (panel != nullptr && ! foldingByRule)
    {
        foldedForRoom.erase (std::remove (foldedForRoom.begin(), foldedForRoom.end(), panel), foldedForRoom.end());

        // A panel the user opens stays open at this size: room for the grid is made again, from
        // the others, once it has opened. One the user folds leaves room that may give back
        // what was folded for the others.
        openedByHand.erase (std::remove (openedByHand.begin(), openedByHand.end(), panel), openedByHand.end());
        if (! foldGroup.busy)
        {
            if (! folded)
                openedByHand.push_back (panel);
            roomAskedByHand = true;
        }
    }

    // Compared with the processor's copy, so a missing key that already means this fold stays missing.
    if (stored != folded)
        audioProcessor.setFold (key, folded);
}

void QuorNoteEditor::applyKeepOpenRule()
{
    if (! foldGroup.busy && ! samplesFold.isSamplerToggleOn() && rhythmFold.isFolded() && trackerFold.isFolded())
    {
        const juce::ScopedValueSetter<bool> rule (foldingByRule, true);
        trackerFold.applyFold (false, true);
    }
}

void QuorNoteEditor::unfoldAtOnce (FoldablePanel& panel)
{
    panel.applyFold (false, false);
    resized();
}

void QuorNoteEditor::samplesFoldChanged (bool folded)
{
    storeFold (keys::samplesFolded, audioProcessor.isSamplesFolded(), folded);

    if (folded && ! foldGroup.busy && samplesFold.isSamplerToggleOn())
    {
        lastAutoFolded = &samplesFold;
        samplesFold.setSamplerToggle (false);
    }

    applyKeepOpenRule();
}

void QuorNoteEditor::trackerFoldChanged (bool folded)
{
    storeFold (keys::trackerFolded, audioProcessor.isTrackerFolded(), folded);
    // The grid folded or opened by the user asks for room again: where it opens, the panels the
    // program opened or left open meanwhile fold again before those the user opened.
    if (! foldGroup.busy && ! makingRoom && ! foldingByRule)
        roomAskedByHand = true;

    if (folded && rhythmFold.isFolded() && ! foldGroup.busy)
    {
        const juce::ScopedValueSetter<bool> rule (foldingByRule, true);
        unfoldAtOnce (rhythmFold);
    }

    // The grid takes no typing while it is folded away.
    if (folded)
    {
        savedEditMode = patternEditor.isEditMode();
        patternEditor.setEditMode (false);
    }
    else
    {
        patternEditor.setEditMode (savedEditMode);
    }
    patternEditor.repaint();

    if (! folded && ! foldGroup.busy && samplesFold.isSamplerToggleOn())
    {
        lastAutoFolded = &trackerFold;
        samplesFold.setSamplerToggle (false);
    }

    applyKeepOpenRule();
}

void QuorNoteEditor::rhythmFoldChanged (bool folded)
{
    storeFold (keys::rhythmFolded, audioProcessor.isRhythmFolded(), folded);

    if (folded && trackerFold.isFolded() && ! foldGroup.busy)
    {
        const juce::ScopedValueSetter<bool> rule (foldingByRule, true);
        unfoldAtOnce (trackerFold);
    }

    if (! folded && ! foldGroup.busy && samplesFold.isSamplerToggleOn())
    {
        lastAutoFolded = &rhythmFold;
        samplesFold.setSamplerToggle (false);
    }

    applyKeepOpenRule();
}

void QuorNoteEditor::makeRoomForTheGrid()
{
    // Asked once per size, and again when the user opens a panel at it: what the user unfolds at
    // this size stays open, and the other panels make the room.
    const juce::Point<int> size (content.getWidth(), content.getHeight());
    const bool newSize = size != roomMadeFor;
    if ((! newSize && ! roomAskedByHand) || size.x < 1 || size.y < 1)
        return;

    // A grid folded away, or given up for the sampler, needs no rows. The size counts as asked
    // only once the grid is back: the sampler's big view left at a size it was zoomed to, or the
    // grid unfolded there, must still find its rows. A panel still moving lays the editor out
    // again where it stops: room is made for that.
    if (trackerFold.isFolded() || trackerFold.isAnimating() || samplesFold.isSamplerToggleOn() || rhythmFold.isAnimating()
        || samplesFold.isAnimating() || transportFold.isAnimating())
        return;
    roomMadeFor = size;
    roomAskedByHand = false;
    if (newSize)
    {
        // What the user opened at the size before and was folded there beside a panel opened
        // later is, at this one, a fold made for room like the others.
        for (auto* panel : openedByHand)
            if (panel->isFolded())
                foldedForRoom.push_back (panel);
        openedByHand.clear();
    }

    // In steps mode with RHYTHM open the split handle shares the room between the steps and the
    // grid as the user set it, where the area holds the steps at their least (112, as resized()
    // shares it) and TRACKER with the grid's rows; a shorter one leaves the grid few rows or none
    // whatever the split, and room is made as without it. A window below its smallest size (a
    // host that ignores it) keeps the split as it is.
    constexpr int leastSteps = 112, sequenceStripHeight = 36;
    constexpr int leastTracker = quornote::FoldablePanel::chromeHeight + sequenceStripHeight + tallestGridChrome
                               + minimumGridRows * PatternEditor::rowHeight;
    const bool belowSmallest = getHeight() < smallestSizeAt (juce::roundToInt (userZoom * 100.0f)).y;
    if (rhythmFold.isSamplerToggleOn() && ! rhythmFold.isFolded() && (splitAreaHeight >= leastSteps + leastTracker || belowSmallest))
        return;

    const juce::ScopedValueSetter<bool> room (makingRoom, true);
    const FoldGroup::BusyScope busy (foldGroup);

    // The panels the user opened here are open while room is measured: one folded beside a panel
    // opened after it comes back once that one is folded again, or where the grid keeps its rows.
    for (auto* panel : openedByHand)
        if (panel->isFolded() && ! panel->isAnimating())
            panel->applyFold (false, false);

    // A larger size gives back what a smaller one folded, the last fold first, as far as the grid
    // keeps its rows (the first size the editor is laid out at is often not the one it is shown at).
    while (! foldedForRoom.empty())
    {
        auto* panel = foldedForRoom.back();
        if (panel->isFolded() && ! panel->isAnimating())
        {
            panel->applyFold (false, false);   // lays the editor out again
            if (patternEditor.getVisibleRowCount() < minimumGridRows)
            {
                panel->applyFold (true, false);
                break;
            }
        }
        foldedForRoom.pop_back();
    }

    for (auto* panel : { &rhythmFold, &samplesFold, &transportFold })
    {
        if (patternEditor.getVisibleRowCount() >= minimumGridRows)
            break;
        if (panel->isFolded() || panel->isAnimating() || isOpenedByHand (*panel))
            continue;
        panel->applyFold (true, false);
        foldedForRoom.push_back (panel);
    }

    // The panels the user opened here leave the grid its fewest rows: where they cannot all, the
    // one opened last folds those opened before it, the earliest first. They stay the user's: the
    // next room made here opens them again first, and a larger size gives them back.
    using Panel = quornote::EditorLayout::Panel;
    const auto panelOf = [this] (Panel panel) -> FoldablePanel&
    {
        return panel == Panel::transport ? transportFold : panel == Panel::samples ? samplesFold : rhythmFold;
    };
    std::vector<Panel> opened;
    for (auto* panel : openedByHand)
        opened.push_back (panel == &transportFold ? Panel::transport : panel == &samplesFold ? Panel::samples : Panel::rhythm);
    constexpr int leastTrackerContent = tallestGridChrome + rowsBesideAnOpenedPanel * PatternEditor::rowHeight;
    for (const auto panel : quornote::EditorLayout::foldsBesideOpenedPanels (layoutInput(), opened, leastTrackerContent))
        panelOf (panel).applyFold (true, false);
}

bool QuorNoteEditor::isOpenedByHand (const FoldablePanel& panel) const
{
    return std::find (openedByHand.begin(), openedByHand.end(), &panel) != openedByHand.end();
}

bool QuorNoteEditor::noRoomLeftAbove() const
{
    for (const auto* panel : { &rhythmFold, &samplesFold, &transportFold })
        if (! panel->isFolded() && ! isOpenedByHand (*panel))
            return false;
    return true;
}

//============================================================================== split handle
void QuorNoteEditor::splitHandleDragged (const juce::MouseEvent& e)
{
    if (splitAreaHeight <= 0)
        return;

    const float y = e.getEventRelativeTo (&content).position.y;
    splitRatio = juce::jlimit (0.1f, 0.9f, (y - (float) splitAreaTop) / (float) splitAreaHeight);
    audioProcessor.setSplitRatio (splitRatio);
    resized();
}

void QuorNoteEditor::resetSplitRatio()
{
    splitRatio = 0.35f;
    audioProcessor.setSplitRatio (0.35f);
    resized();
}

//============================================================================== keyboard and welcome card
void QuorNoteEditor::toggleOnScreenKeyboard()
{
    const bool wasVisible = keyboard.isVisible();
    keyboard.setVisible (! wasVisible);
    keyboardDismissCatcher.setVisible (! wasVisible && ! keyboard.keepOpen);
    chromeBar.keyboardButton.setToggleState (! wasVisible, juce::dontSendNotification);
    chromeBar.keyboardButton.repaint();

    if (! wasVisible)
        keyboard.setOctave (juce::jlimit (0, 9, patternEditor.getOctave()));

    patternEditor.grabKeyboardFocus();
}

void QuorNoteEditor::updateWelcomeCardVisibility()
{
    const bool show = (audioProcessor.isWelcomeShown() || welcomeFlags.versionChanged)
                   && ! audioProcessor.getPlaybackState().playing.load (std::memory_order_relaxed)
                   && ! welcomeFlags.cardDismissed
                   && ! helpPanel.isVisible();

    if (show == welcomeCard.isVisible())
        return;

    welcomeCard.setVisible (show);
    if (show)
    {
        welcomeCard.toFront (false);
        // A message on the status line (the damaged-session notice among them) is read over it.
        statusLine.toFront (false);
    }
}
