// The bar across the top of the editor: title, undo and redo, slice sensitivity, meter, keyboard,
// MIDI drag, zoom and menu, stepping through eight layouts as the window narrows. Holds display
// state only and reports through its callbacks. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/MonoButtonLnf.h"

#include <array>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

class QuorNoteChromeBar : public juce::Component
{
public:
    class UndoRedoButton : public juce::Button
    {
    public:
        UndoRedoButton (QuorNoteChromeBar& bar, bool redo);
        void setHintText (const juce::String& hint);
        void setCompact (bool on);
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        QuorNoteChromeBar& owner;
        bool isRedo;
        juce::String label;
        bool compact = false;
    };

    /** Opens the main menu at its bottom-left corner (through onMenu). */
    class MenuButton : public juce::Button
    {
    public:
        explicit MenuButton (QuorNoteChromeBar& bar) : juce::Button ("Menu"), owner (bar) {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        QuorNoteChromeBar& owner;
    };

    /** Its toggle state is the on-screen keyboard's visibility, set by the editor. */
    class KeyboardButton : public juce::Button
    {
    public:
        KeyboardButton() : juce::Button ("keyboard") {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    /** Dragged out, it asks the owner for the current pattern as a MIDI file and drags that file. */
    class MidiDragChip : public juce::Component,
                         public juce::SettableTooltipClient
    {
    public:
        explicit MidiDragChip (QuorNoteChromeBar& bar) : owner (bar) {}
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override {}
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        /** Whether an external drag would be started for this path: an existing file, not a folder. */
        static bool canDragPath (const juce::String& path);

        /** Starts the file drag; tests replace it to see what would be dragged. */
        std::function<bool (const juce::StringArray&, juce::Component*, std::function<void()>)> startExternalDrag;

        QuorNoteChromeBar& owner;
        bool hovered = false;
        bool dragging = false;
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

    /** What one width step shows; the eight steps are `layoutLevels`. */
    struct LayoutLevel
    {
        bool compactUndoRedo;
        int meterWidth;   // 0: the meter is hidden
        int meterMode;
        bool showKeyboardButton;
        bool showMidiChip;
        bool showVolChip;
    };
    static const std::array<LayoutLevel, 8> layoutLevels;

    /** Width the controls of level i need, the 14-px margin included when i is wider than `current`. */
    static int neededWidth (int level, int current);

    /** The level for the room left beside the title, given the level in use. */
    static int chooseLevel (int available, int current);

    QuorNoteChromeBar();
    ~QuorNoteChromeBar() override;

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
    juce::Typeface::Ptr displayTypeface, monoTypeface;
    quornote::MonoButtonLnf monoButtonLnf;
    LayoutLevel layout = layoutLevels[0];
    int layoutIndex = 0;
    MasterMeter meter;
    VolChip volChip;
    KeyboardButton keyboardButton;
    MenuButton menuButton { *this };
    MidiDragChip midiChip { *this };
    UndoRedoButton undoButton { *this, false }, redoButton { *this, true };
    bool compactUndoRedo = false;
    juce::TextButton zoomButton { "100%" };
    float sliceSensitivity = 0.5f;
    SensChip sensChip;

    void setStandalone (bool on);
    void setZoomPercent (int percent);
    void setMasterGain (float g)          { meter.gain = juce::jlimit (0.0f, 1.0f, g); volChip.setValue (g); }
    void setSliceSensitivity (float s)    { sliceSensitivity = juce::jlimit (0.0f, 1.0f, s); sensChip.setValue (sliceSensitivity); }

    /** Enables the buttons, sets their labels and rebuilds their tooltips from the history's state. */
    void setUndoRedoState (bool canUndo, const juce::String& undoName, bool canRedo, const juce::String& redoName);

    /** The product word's block width plus its margins; where the undo button starts. */
    int getTitleWidth() const;

    /** The product word the title and tooltips use in this build. */
    static juce::String productWord();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteChromeBar)
};
