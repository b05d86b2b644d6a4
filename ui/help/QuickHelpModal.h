// The quick-help cards: a compact, tabbed cheat sheet over the editor, one topic at a time, for
// the sampler's gestures and for the step grid's views. Opened and owned by the editor's slots.
#pragma once

#include "ui/look/QuorModalShell.h"

#include <vector>

namespace quornote
{
/** One line of a topic: a gesture drawn as a key chip, and what it does. */
struct QuickHelpRow
{
    juce::String gesture;
    juce::String meaning;
};

/** One tab of a quick-help card. */
struct QuickHelpTopic
{
    juce::String label;
    juce::String heading;
    juce::String description;
    juce::uint32 accent = 0;
    std::vector<QuickHelpRow> rows;
};

/** The fixed sizes of one kind of card, in pixels. */
struct QuickHelpLayout
{
    int cardWidth = 512;
    int contentHeight = 236;
    int tabStripWidth = 120;
    int sideTabsMinWidth = 340;
    int rowHeight = 24;
    int gestureColumnWidth = 146;
    int tabSlotHeight = 30;
    int descriptionHeight = 40;
    int descriptionMaxLines = 3;
};

/** The sampler help's topics: the four waveform topics, and in context 1 three more. */
std::vector<QuickHelpTopic> samplerHelpTopics (int context);

/** The step-grid help's four view topics. */
std::vector<QuickHelpTopic> lensLegendTopics();

class QuickHelpModal : public QuorModalShell
{
public:
    QuickHelpModal (const juce::String& title, const juce::String& subtitle, const juce::String& tabHeader,
                    const juce::String& footerHint, std::vector<QuickHelpTopic> topics, int initialTopic,
                    FontSet fonts, QuickHelpLayout layout, float backdropOpacity);

    juce::MouseCursor getMouseCursor() override;

    int getSelectedTopic() const noexcept                            { return selectedTopic; }
    const std::vector<QuickHelpTopic>& getTopics() const noexcept    { return topics; }
    const std::vector<juce::Rectangle<int>>& getTabBounds() const    { return tabBounds; }
    const QuickHelpLayout& getLayout() const noexcept                { return layout; }

    /** Where the selected topic was last painted (its heading's top left and width). */
    juce::Rectangle<int> getTopicArea() const noexcept               { return topicArea; }

    /** The chips the last paint drew for the selected topic, in row order. */
    const std::vector<juce::Rectangle<int>>& getChipBounds() const   { return chipBounds; }

    juce::Rectangle<int> getPreferredSize() const override;
    void paintContent (juce::Graphics&, juce::Rectangle<int> area) override;
    void contentClicked (juce::Point<int> position) override;

private:
    void paintTabColumn (juce::Graphics&, juce::Rectangle<int> strip);
    void paintTabRow (juce::Graphics&, juce::Rectangle<int> strip);
    void paintTopic (juce::Graphics&, juce::Rectangle<int> area);

    std::vector<QuickHelpTopic> topics;
    juce::String tabHeader;
    QuickHelpLayout layout;
    int selectedTopic = 0;
    std::vector<juce::Rectangle<int>> tabBounds;
    juce::Rectangle<int> topicArea;
    std::vector<juce::Rectangle<int>> chipBounds;
};

class SamplerHelpModal : public QuickHelpModal
{
public:
    /** context 0: the waveform gestures; 1: everything in the sampler view. */
    SamplerHelpModal (int context, int initialTopic, FontSet fonts);

    const int context;
    const int initialTopic;   // as the opener asked, before clamping
};

class LensLegendModal : public QuickHelpModal
{
public:
    LensLegendModal (int initialTopic, FontSet fonts);

    const int initialTopic;   // as the opener asked, before clamping
};
} // namespace quornote
