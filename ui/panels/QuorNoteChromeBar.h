// The bar across the top of the editor: title, undo and redo, slice sensitivity, meter, keyboard,
// MIDI drag, zoom and menu, stepping through eight layouts as the window narrows. Holds display
// state only and reports through its callbacks. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/SharedTick.h"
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

    /** Left and right levels with their peak holds, the CPU ring, and the master volume as a
        fader over the bars; a pulsing "MUTED" while the volume is all the way down. */
    class MasterMeter : public juce::Component,
                        public juce::SettableTooltipClient,
                        private quornote::TickTimer
    {
    public:
        MasterMeter();

        std::function<void (float)> onGainChange;
        float levelLeft = 0.0f, levelRight = 0.0f, cpu = 0.0f, holdLeft = 0.0f, holdRight = 0.0f;
        float gain = 1.0f;
        bool hovered = false, dragging = false;
        float pulse = 1.0f, pulsePhase = 0.0f;
        int mode = 0;

        /** Peaks and load of the last poll; holds fall 10 % a call unless a peak lifts them. */
        void setLevels (float left, float right, float load);
        void setMode (int m);
        /** Runs the 40-ms pulse while muted and on screen; stops it (dot fully lit) otherwise. */
        void updateMutedPulse();
        void refreshTooltip();

        /** Sets the gain as the bar's setter does: tooltip, pulse, repaint; reports nothing. */
        void showGain (float newGain);

        int getBarsWidth() const;
        /** The column of the CPU ring and figure at the right end. */
        int getLabelWidth() const;
        /** The figure beside the CPU ring: "CPU 12%" in mode 0, "12%" in mode 1, none in mode 2. */
        static juce::String cpuLabel (int mode, float load);
        bool isPulsing() const { return isTimerRunning(); }
        /** How many times the meter asked to be repainted; tests read it. */
        int repaintRequests = 0;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void visibilityChanged() override                  { updateMutedPulse(); }
        void parentHierarchyChanged() override             { updateMutedPulse(); }
        juce::MouseCursor getMouseCursor() override         { return juce::MouseCursor::LeftRightResizeCursor; }
        void paint (juce::Graphics&) override;

    private:
        void timerCallback() override;
        bool shouldPulse() const;
        bool pressCounts (const juce::MouseEvent&) const;
        void setGainFromX (float x);
        void takeGain (float newGain, bool report);
        void requestRepaint();
        /** Repaints, of the bars and the CPU figure, only what differs between what the window
            may show and the new levels: a wide meter is not redrawn whole at every poll. */
        void repaintMovedMarks();

        /** The values the window may still show of one moving mark, since the last repaint of it
            was asked: paints widen the span, asking for a repaint narrows it to the new value. */
        struct ShownSpan
        {
            float lo = 0.0f, hi = 0.0f;
            void include (float v) noexcept { lo = juce::jmin (lo, v); hi = juce::jmax (hi, v); }
            bool differsFrom (float v) const noexcept { return lo != v || hi != v; }
        };
        // Meter fractions of the left level and hold, the right level and hold, then the CPU load.
        std::array<ShownSpan, 5> shown;
        std::array<float, 5> marks() const;
    };

    /** Stands in for the meter in narrow windows: opens a volume slider in a callout. */
    class VolChip : public juce::Component,
                    public juce::SettableTooltipClient
    {
    public:
        explicit VolChip (QuorNoteChromeBar& bar);
        void setValue (float g);
        /** The callout slider's changes set the chip, the meter and the bar's gain report. */
        void wireSlider (juce::Slider&);
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        QuorNoteChromeBar& owner;
        float gain = 1.0f;
    };

    /** A small slider glyph that opens the slice sensitivity slider in a callout. */
    class SensChip : public juce::Component,
                     public juce::SettableTooltipClient
    {
    public:
        explicit SensChip (QuorNoteChromeBar& bar);
        void setValue (float v);
        /** The callout slider's changes set the bar's sensitivity, the chip and the report. */
        void wireSlider (juce::Slider&);
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        QuorNoteChromeBar& owner;
        float value = 0.5f;
    };

    /** The slider a chip opens (named "volCallout" or "sensCallout"); it reaches the bar through a
        safe pointer, since a callout can outlive the plug-in's window. */
    static std::unique_ptr<juce::Slider> makeCalloutSlider (const juce::String& name, double value, const juce::String& tooltip);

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
    VolChip volChip { *this };
    KeyboardButton keyboardButton;
    MenuButton menuButton { *this };
    MidiDragChip midiChip { *this };
    UndoRedoButton undoButton { *this, false }, redoButton { *this, true };
    bool compactUndoRedo = false;
    juce::TextButton zoomButton { "100%" };
    float sliceSensitivity = 0.5f;
    SensChip sensChip { *this };

    void setStandalone (bool on);
    void setZoomPercent (int percent);
    /** Shows a gain set elsewhere on the meter and the volume chip; reports nothing. */
    void setMasterGain (float g)          { meter.showGain (g); volChip.setValue (g); }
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
