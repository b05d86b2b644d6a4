// The strip of instrument chips above the compact waveform editor. Stand-in until the bar lands:
// names, selection, callbacks and setters the editor uses. Held by QuorNoteTabLane.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class QuorNoteInstrumentBar : public juce::Component
{
public:
    QuorNoteInstrumentBar()
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    std::function<void (int)> onSelect;
    std::function<void()> onAddEmpty;
    std::function<void (int)> onDelete;
    std::function<void (int)> onDuplicate;
    std::function<void (int)> onRename;
    std::function<void (int, juce::File)> onFileDroppedOnChip;
    std::function<void (juce::File)> onFileDroppedNew;
    std::function<void (int)> onLoadSample;

    std::vector<juce::String> names;
    std::vector<juce::String> noteLabels;
    std::vector<int> rootNotes;
    int selectedIndex = 0;
    /** The processor's per-instrument start times (256 entries), written by the audio thread. */
    const std::atomic<std::uint32_t>* triggerTimes = nullptr;
    quornote::FontSet fonts;

    void setNames (std::vector<juce::String> n)
    {
        names = std::move (n);
        selectedIndex = names.empty() ? 0 : juce::jlimit (0, (int) names.size() - 1, selectedIndex);
        repaint();
    }

    void setNoteLabels (std::vector<juce::String> labels) { noteLabels = std::move (labels); repaint(); }
    void setRootNotes (std::vector<int> notes)             { rootNotes = std::move (notes); repaint(); }

    void setSelectedIndex (int i)
    {
        const int c = (names.empty() || i < 0) ? 0 : juce::jmin (i, (int) names.size() - 1);
        if (c != selectedIndex)
        {
            selectedIndex = c;
            repaint();
        }
    }

    void setFonts (const quornote::FontSet& f)                      { fonts = f; repaint(); }
    void setTriggerSource (const std::atomic<std::uint32_t>* times) { triggerTimes = times; }

    void paint (juce::Graphics& g) override { quornote::paintPlaceholder (g, *this, "QuorNoteInstrumentBar"); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteInstrumentBar)
};
