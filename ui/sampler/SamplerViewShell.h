// The sampler view shown in SAMPLES in sampler mode: sub-tabs, sample operations, key zones and
// sample list. Stand-in until the shell lands: callbacks and setters the editor uses.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

#include <functional>

class QuorNoteAudioProcessor;

namespace quornote
{
class SamplerViewShell : public juce::Component
{
public:
    explicit SamplerViewShell (QuorNoteAudioProcessor& p) : processor (p) {}

    std::function<void (bool)> onTabChanged;
    std::function<void()> onAddSampleRequested;
    std::function<void (const juce::StringArray&)> onFilesDropped;
    std::function<void()> onChanged;
    std::function<void()> onSampleSelected;
    std::function<void()> onHelpRequested;
    std::function<void (int)> onZoomIn;
    std::function<void (int)> onZoomOut;
    std::function<void()> onZoomFit;
    std::function<void()> onOpApplied;

    QuorNoteAudioProcessor& processor;
    FontSet fonts;
    int activeTab = 0;

    void setFonts (const FontSet& f)      { fonts = f; repaint(); }

    void setActiveTab (int tab)
    {
        if (tab == activeTab)
            return;
        activeTab = tab;
        if (onTabChanged)
            onTabChanged (tab != 0);
        resized();
        repaint();
    }

    juce::Rectangle<int> getWaveformArea() const { return { 0, 94, getWidth(), juce::jmax (0, getHeight() - 94) }; }

    // The shell's own work; empty until the shell lands.
    void applySampleMenuChoice (int /*instrument*/, int /*sample*/, int /*choice*/) {}

    void paint (juce::Graphics& g) override { paintPlaceholder (g, *this, "SamplerViewShell"); }

private:
    JUCE_DECLARE_NON_COPYABLE (SamplerViewShell)
};
} // namespace quornote
