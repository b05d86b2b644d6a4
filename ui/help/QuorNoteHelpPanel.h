// The help and settings overlay that covers the whole editor: a dimmed backdrop, a centred card
// with the title, a Help / Settings tab strip and one document pane per tab. Owned by
// QuorNoteEditor, which shows and hides it.
#pragma once

#include "QuorNoteDocPane.h"

#include <functional>

class QuorNoteHelpPanel : public juce::Component
{
public:
    /** The two tabs side by side: "Help" at x 0..139 and "Settings" at x 146..285. */
    class TabStrip : public juce::Component
    {
    public:
        TabStrip();

        std::function<void (int)> onTabChanged;
        int selectedTab = 0;
        juce::Typeface::Ptr typeface;

        /** Stores and repaints when it changed; never calls onTabChanged. */
        void setSelectedTab (int tab);

        /** The tab under an x position, or -1 between and right of the tabs. */
        static int tabAt (int x);

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
    };

    /** Where the card, its inner area and the community button lie at a panel size. */
    struct Geometry
    {
        juce::Rectangle<int> card, inner, header, button;
    };

    static Geometry geometryFor (int width, int height);

    explicit QuorNoteHelpPanel (core::TypedSettings& settings);
    ~QuorNoteHelpPanel() override;

    std::function<void()> onClose;
    core::TypedSettings& settings;
    juce::Typeface::Ptr typeface;
    quornote::QuorNoteDocPane helpPane { 0 };
    quornote::QuorNoteDocPane settingsPane { 1 };
    TabStrip tabStrip;
    int currentTab = 0;

    /** The community invite the button opens; the button is offered only when it is set. */
    juce::String communityUrl;

    /** Opens a web address; tests replace it. */
    std::function<void (const juce::String&)> openUrl = [] (const juce::String& url) { juce::URL (url).launchInDefaultBrowser(); };

    /** 0 Help, 1 Settings (clamped); selecting Settings brings its rows up to date. */
    void setTab (int tab);

    /** The Help tab on its home page. */
    void showHelpHome();
    /** The Help tab on a topic, clean: a search left from before would hide what was asked for. */
    void showHelpTopic (const juce::String& topicId);

    /** The title line: the product word and "  -  Help". */
    static juce::String titleText();

    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    /** What is typed into Help is a search: the focus the panel is given goes on to the search
        field of the page it shows (Esc, which the field leaves, still reaches the panel). */
    void focusGained (FocusChangeType) override;
    void resized() override;

private:
    juce::Font makePanelFont (float height) const;
    void focusSearchField();

    JUCE_DECLARE_NON_COPYABLE (QuorNoteHelpPanel)
};
