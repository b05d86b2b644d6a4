// A sampler view shell over a processor holding one instrument, with its callbacks counted and
// its menus caught instead of shown, for the shell's and the key zones' tests.
#pragma once

#include "GuiEvents.h"
#include "ProcessorInternals.h"
#include "MessagePump.h"
#include "core/QuorNoteAudioProcessor.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/sampler/SamplerViewShell.h"

#include <cmath>
#include <string>
#include <vector>

namespace testing_support
{
inline core::KeyRegion keyRegion (int sample, int low, int high)
{
    core::KeyRegion r;
    r.sampleIndex = sample;
    r.lowNote = (std::uint8_t) low;
    r.highNote = (std::uint8_t) high;
    return r;
}

/** A decaying sine of `frames` frames (mono), so every sample operation changes it. */
inline core::Sample sineSample (const std::string& name, int frames = 4000, int root = 60,
                                core::RootSource source = core::RootSource::None)
{
    core::Sample s;
    s.name = name;
    s.sampleRate = 44100.0;
    s.rootNote = (std::uint8_t) root;
    s.rootSource = source;
    for (int i = 0; i < frames; ++i)
        s.frames.push_back (0.5f * std::sin ((float) i * 0.07f) * (1.0f - 0.5f * (float) i / (float) frames) + 0.05f);
    s.loopType = 1;
    s.loopStart = (std::uint32_t) (frames / 4 + 3);
    s.loopEnd = (std::uint32_t) (frames * 3 / 4 + 5);
    return s;
}

struct ShellRig
{
    quornote::QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    quornote::SamplerViewShell shell { processor, processor };

    int changed = 0, selected = 0, opsApplied = 0, addRequests = 0, helpRequests = 0;
    std::vector<bool> tabChanges;
    std::vector<juce::StringArray> drops;

    /** The last menu the shell opened, where it opened, and its answer path. */
    struct Menu
    {
        juce::PopupMenu menu;
        juce::Point<int> at;
        std::function<void (int)> answer;
    };
    std::vector<Menu> menus;

    explicit ShellRig (std::vector<core::Sample> samples = { sineSample ("Kick"), sineSample ("Bass", 4000, 48), sineSample ("Lead", 4000, 72) },
                       std::vector<core::KeyRegion> regions = { keyRegion (0, 36, 47), keyRegion (1, 60, 72), keyRegion (2, 80, 90) })
    {
        core::Instrument instrument;
        instrument.name = "Kit";
        instrument.samples = std::move (samples);
        instrument.regions = std::move (regions);
        inside (processor).song.instruments = { instrument };
        liveInside (processor).activeInstrument = 0;
        inside (processor).selectedSample = 0;

        lnf.setTheme (quornote::makeThemeForIndex (0));
        shell.setLookAndFeel (&lnf);
        shell.setSize (920, 400);

        shell.onChanged = [this] { ++changed; };
        shell.onSampleSelected = [this] { ++selected; };
        shell.onOpApplied = [this] { ++opsApplied; };
        shell.onAddSampleRequested = [this] { ++addRequests; };
        shell.onHelpRequested = [this] { ++helpRequests; };
        shell.onTabChanged = [this] (bool keyzones) { tabChanges.push_back (keyzones); };
        shell.onFilesDropped = [this] (const juce::StringArray& paths) { drops.push_back (paths); };
        shell.presentMenu = [this] (juce::PopupMenu m, juce::Point<int> at, std::function<void (int)> answer)
        {
            menus.push_back ({ std::move (m), at, std::move (answer) });
        };
    }

    ~ShellRig() { shell.setLookAndFeel (nullptr); }

    core::Instrument& instrument() { return inside (processor).song.instruments[0]; }

    std::size_t undoCount() const { return processor.getNumUndoEntries(); }
    std::string undoName() const { return processor.getUndoName(); }

    /** (id, text, enabled, ticked) of every item of a menu, section headers as id 0. */
    struct Item
    {
        int id;
        juce::String text;
        bool enabled, ticked;
        bool operator== (const Item&) const = default;
    };

    static std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        juce::PopupMenu::MenuItemIterator it (menu);
        while (it.next())
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                continue;
            items.push_back ({ item.isSectionHeader ? 0 : item.itemID, item.text, item.isEnabled, item.isTicked });
        }
        return items;
    }

    /** A plain left click at a point of a component (press and release, not moved). */
    static void click (juce::Component& c, juce::Point<int> p = { 5, 5 })
    {
        c.mouseDown (mouseAt (c, p, juce::ModifierKeys::leftButtonModifier));
        c.mouseUp (mouseAt (c, p, juce::ModifierKeys::leftButtonModifier));
    }
};
} // namespace testing_support
