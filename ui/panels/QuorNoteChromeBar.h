// The bar across the top of the editor: title, undo and redo, meter, sensitivity, keyboard, MIDI
// drag, zoom and menu. Stand-in until the bar lands: callbacks, setters and the controls the
// editor reaches. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/PlaceholderPainter.h"

#include <functional>

class QuorNoteChromeBar : public juce::Component
{
public:
    class UndoRedoButton : public juce::Button
    {
    public:
        explicit UndoRedoButton (bool redo) : juce::Button (redo ? "Redo" : "Undo"), isRedo (redo) {}
        void setHintText (const juce::String& hint) { if (hint != label) { label = hint; repaint(); } }
        void setCompact (bool on)                   { compact = on; }
        void paintButton (juce::Graphics&, bool, bool) override {}

        bool isRedo;
        juce::String label;
        bool compact = false;
    };

    class KeyboardButton : public juce::Button
    {
    public:
        KeyboardButton() : juce::Button ("keyboard") {}
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    class MasterMeter : public juce::Component
    {
    public:
        std::function<void (float)> onGainChange;
        float levelLeft = 0.0f, levelRight = 0.0f, cpu = 0.0f, holdLeft = 0.0f, holdRight = 0.0f;
        float gain = 1.0f;
        int mode = 0;

        void setLevels (float left, float right, float load) { levelLeft = left; levelRight = right; cpu = load; }
        void setMode (int m)                                 { mode = m; }
        void updateMutedPulse() {}
        void refreshTooltip() {}
    };

    class VolChip : public juce::Component
    {
    public:
        float gain = 1.0f;
        void setValue (float g) { gain = juce::jlimit (0.0f, 1.0f, g); }
    };

    class SensChip : public juce::Component
    {
    public:
        float value = 0.5f;
        void setValue (float v) { value = juce::jlimit (0.0f, 1.0f, v); }
    };

    QuorNoteChromeBar() = default;

    std::function<void (float)> onMasterGainChange;
    std::function<void()> onZoomReset;
    std::function<void()> onKeyboardToggle;
    std::function<void()> onMenu;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<juce::String()> getMidiDragFile;
    std::function<void()> onMidiDragFinished;
    std::function<void (float)> onSliceSensitivityChange;

    bool isStandalone = false;
    MasterMeter meter;
    VolChip volChip;
    KeyboardButton keyboardButton;
    UndoRedoButton undoButton { false }, redoButton { true };
    juce::TextButton zoomButton { "100%" };
    float sliceSensitivity = 0.5f;
    SensChip sensChip;

    void setStandalone (bool on)          { if (on != isStandalone) { isStandalone = on; repaint(); } }
    void setZoomPercent (int percent)
    {
        const auto text = juce::String (percent) + "%";
        if (zoomButton.getButtonText() != text)
            zoomButton.setButtonText (text);
    }
    void setMasterGain (float g)          { meter.gain = juce::jlimit (0.0f, 1.0f, g); volChip.setValue (g); }
    void setSliceSensitivity (float s)    { sliceSensitivity = juce::jlimit (0.0f, 1.0f, s); sensChip.setValue (sliceSensitivity); }

    void setUndoRedoState (bool canUndo, const juce::String& undoName, bool canRedo, const juce::String& redoName)
    {
        undoButton.setEnabled (canUndo);
        undoButton.setHintText (undoName);
        redoButton.setEnabled (canRedo);
        redoButton.setHintText (redoName);
    }

    void paint (juce::Graphics& g) override
    {
        quornote::paintPlaceholder (g, *this, "QuorNoteChromeBar  " + zoomButton.getButtonText());
    }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteChromeBar)
};
