// A sequence strip over a small song of its own in a processor of its own (the strip's edit door),
// with a clock, menus and prompts that tests answer instead of a user, and a record of every
// callback the strip made.
#pragma once

#include "GuiEvents.h"
#include "ProcessorInternals.h"
#include "SequenceStripInternals.h"
#include "MessagePump.h"
#include "edits/PatternCommands.h"
#include "core/QuorNoteAudioProcessor.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/sequence/QuorNoteSequenceStrip.h"

#include <gtest/gtest.h>
#include <map>

namespace sequence_strip_testing
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
using testing_support::rightButton;

/** One item of a built menu. */
struct MenuItem
{
    juce::String text;
    bool enabled = false, ticked = false;
};

/** Every item with an id, submenus included; an item of a disabled submenu counts as disabled. */
inline void collectItems (const juce::PopupMenu& menu, bool enabled, std::map<int, MenuItem>& items)
{
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            collectItems (*item.subMenu, enabled && item.isEnabled, items);
        else if (item.itemID != 0)
            items[item.itemID] = { item.text, enabled && item.isEnabled, item.isTicked };
    }
}

inline std::map<int, MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::map<int, MenuItem> items;
    collectItems (menu, true, items);
    return items;
}

/** A song of `patterns` patterns of `rows` rows each and the given sequence. */
inline core::Song makeSong (int patterns, std::vector<std::int32_t> sequence, int rows = 64)
{
    core::Song song;
    song.addTrack ("Track 1");
    for (int i = 0; i < patterns; ++i)
    {
        song.addPattern (rows);
        song.patterns.back().name = "Pattern " + std::to_string (i);
    }
    song.sequence = std::move (sequence);
    return song;
}

struct Prompt
{
    juce::String title, message, initialText, confirmText;
    bool withTextField = false, destructive = false;
    std::function<void (const juce::String&)> confirm;
};

struct Rig
{
    explicit Rig (core::Song initial = makeSong (3, { 0, 1, 2 }), int width = 640)
    {
        // Put in place as it is (loop flags included), not installed as a new song would be.
        song = std::move (initial);
        processor.publishSong();
        strip = std::make_unique<QuorNoteSequenceStrip> (song, playback, processor);
        strip->setLookAndFeel (&lnf);
        strip->stopTimer();   // the tests tick it themselves
        inside (*strip).setClock ([this] { return clock; });
        strip->setSize (width, 36);
        inside (*strip).setMenuShower ([this] (juce::PopupMenu menu, std::function<void (int)> result)
        {
            menus.push_back ({ std::move (menu), std::move (result) });
        });
        strip->onTextPrompt = [this] (const juce::String& title, const juce::String& message, bool withTextField,
                                      const juce::String& initialText, const juce::String& confirmText, bool destructive,
                                      std::function<void (const juce::String&)> confirm)
        {
            prompts.push_back ({ title, message, initialText, confirmText, withTextField, destructive, std::move (confirm) });
            return true;
        };
        strip->onEdit = [this] { ++edits; };
        strip->onSelectPattern = [this] (int p) { selected.push_back (p); };
        strip->onReturnFocus = [this] { ++focusReturns; };
        strip->onPlayFromSlot = [this] (int s) { played.push_back (s); };
        strip->onQueueSlot = [this] (int s) { queued.push_back (s); };
        strip->onOctaveChanged = [this] (int v) { octaves.push_back (v); };
        strip->onEditStepChanged = [this] (int v) { steps.push_back (v); strip->setEditStep (v); };
        strip->onPageModeChanged = [this] (int v) { pages.push_back (v); strip->setPageMode (v); };
        strip->onInsertScopeChanged = [this] (int v) { scopes.push_back (v); strip->setInsertScope (v); };
        strip->onAutoNoteOffChanged = [this] (bool v) { noteReleases.push_back (v); };
        strip->onEditModeChanged = [this] (bool v) { editModes.push_back (v); };
        strip->onSequenceLockChanged = [this] (bool v) { locks.push_back (v); };
        strip->onAddPattern = [this] { ++addRequests; };
        strip->onPatternGone = [this] (const juce::String& text) { goneMessages.push_back (text); };
    }

    ~Rig()
    {
        if (strip != nullptr)
            strip->setLookAndFeel (nullptr);
    }

    QuorNoteSequenceStrip& operator*() { return *strip; }
    QuorNoteSequenceStrip* operator->() { return strip.get(); }

    void down (juce::Point<int> p, juce::ModifierKeys mods = leftButton, int clicks = 1)
    {
        strip->mouseDown (testing_support::mouseAt (*strip, p, mods, clicks));
    }
    void drag (juce::Point<int> p, juce::Point<int> from, juce::ModifierKeys mods = leftButton)
    {
        strip->mouseDrag (testing_support::mouseAt (*strip, p, mods, 1, true, from));
    }
    void up (juce::Point<int> p, juce::ModifierKeys mods = leftButton)
    {
        strip->mouseUp (testing_support::mouseAt (*strip, p, mods.withoutMouseButtons()));
    }
    void doubleClick (juce::Point<int> p)
    {
        strip->mouseDoubleClick (testing_support::mouseAt (*strip, p, leftButton, 2));
    }
    void wheel (juce::Point<int> p, float deltaY, juce::ModifierKeys mods = {})
    {
        strip->mouseWheelMove (testing_support::mouseAt (*strip, p, mods), testing_support::wheel (deltaY));
    }
    /** Answers the last menu shown. */
    void choose (int id)
    {
        ASSERT_FALSE (menus.empty());
        auto result = menus.back().second;
        result (id);
    }
    /** Confirms the last prompt with a text. */
    void confirm (const juce::String& text = {})
    {
        ASSERT_FALSE (prompts.empty());
        prompts.back().confirm (text);
    }

    /** The centre of slot s's body and of its length box (no scroll). */
    static juce::Point<int> slotCentre (int s)   { return { 80 + 34 * s + 16, 12 }; }
    static juce::Point<int> lengthBox (int s)    { return { 80 + 34 * s + 16, 27 }; }

    quornote::QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    core::Song& song = inside (processor).song;
    commands::UndoHistory& history = inside (processor).undoHistory;
    engine::PlaybackState playback;
    juce::uint32 clock = 100000;
    std::unique_ptr<QuorNoteSequenceStrip> strip;

    std::vector<std::pair<juce::PopupMenu, std::function<void (int)>>> menus;
    std::vector<Prompt> prompts;
    int edits = 0, focusReturns = 0, addRequests = 0;
    std::vector<int> selected, played, queued, octaves, steps, pages, scopes;
    std::vector<bool> noteReleases, editModes, locks;
    std::vector<juce::String> goneMessages;
};
} // namespace sequence_strip_testing
