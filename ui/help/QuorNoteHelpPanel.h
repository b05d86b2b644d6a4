// The help and settings overlay that covers the whole editor. Stand-in until the panel lands:
// its panes, tab and close callback. Owned by QuorNoteEditor.
#pragma once

#include "QuorNoteDocPane.h"

#include <functional>

class QuorNoteHelpPanel : public juce::Component
{
public:
    explicit QuorNoteHelpPanel (QuorNoteAudioProcessor& p) : processor (p)
    {
        setWantsKeyboardFocus (true);
        addAndMakeVisible (helpPane);
        addChildComponent (settingsPane);
    }

    std::function<void()> onClose;
    QuorNoteAudioProcessor& processor;
    quornote::QuorNoteDocPane helpPane { 0 };
    quornote::QuorNoteDocPane settingsPane { 1 };
    int currentTab = 0;

    void setTab (int tab)
    {
        currentTab = juce::jlimit (0, 1, tab);
        helpPane.setVisible (currentTab == 0);
        settingsPane.setVisible (currentTab == 1);
    }

    void showHelpHome()
    {
        setTab (0);
        helpPane.openPage ({});
    }

    void resized() override
    {
        const auto card = getLocalBounds().reduced (40);
        helpPane.setBounds (card);
        settingsPane.setBounds (card);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black.withAlpha (0.6f)); }
    void mouseDown (const juce::MouseEvent&) override { if (onClose) onClose(); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key != juce::KeyPress::escapeKey || ! onClose)
            return false;
        onClose();
        return true;
    }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteHelpPanel)
};
