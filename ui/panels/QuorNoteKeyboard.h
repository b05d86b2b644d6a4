// The floating on-screen keyboard: two octaves of keys labelled with the computer keys that play
// them. Stand-in until the keyboard lands. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/PlaceholderPainter.h"

#include <array>
#include <functional>

class QuorNoteKeyboard : public juce::Component
{
public:
    QuorNoteKeyboard()
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    std::function<void (int)> onNoteOn;
    std::function<void (int)> onNoteOff;
    std::function<void()> onClose;
    std::function<void (bool)> onKeepOpenChanged;
    std::function<void()> onMouseUp;
    std::function<void (int)> onOctaveStep;

    int octave = 4;
    bool keepOpen = false;
    std::array<bool, 128> litNotes {};
    juce::Typeface::Ptr labelTypeface;

    void setOctave (int value)
    {
        value = juce::jlimit (0, 9, value);
        if (value != octave)
        {
            octave = value;
            repaint();
        }
    }

    void setLitNote (int note, bool lit)
    {
        if (note < 0 || note > 127 || litNotes[(size_t) note] == lit)
            return;
        litNotes[(size_t) note] = lit;
        repaint();
    }

    void setLabelTypeface (juce::Typeface::Ptr face) { labelTypeface = std::move (face); repaint(); }

    void paint (juce::Graphics& g) override { quornote::paintPlaceholder (g, *this, "QuorNoteKeyboard"); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteKeyboard)
};
