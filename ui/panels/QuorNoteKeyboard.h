// The floating on-screen keyboard: two octaves and a note of keys labelled with the computer keys
// that play them, the octave, a pin to keep it open and a close cross. Reports presses as notes;
// never sounds or takes the keyboard focus itself. Owned by QuorNoteEditor.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class QuorNoteKeyboard : public juce::Component
{
public:
    struct Key
    {
        float x, y, width, height;
        int semitone;
        bool isBlack;
        bool upperOctave;
        const char* label;
    };

    QuorNoteKeyboard();

    std::function<void (int)> onNoteOn;
    std::function<void (int)> onNoteOff;
    std::function<void()> onClose;
    std::function<void (bool)> onKeepOpenChanged;
    std::function<void()> onMouseUp;
    std::function<void (int)> onOctaveStep;

    std::vector<Key> keys;
    int octave = 4;
    int pressedKey = -1;
    int hoveredKey = -1;
    bool keepOpen = false, pinHovered = false, closeHovered = false;
    std::array<bool, 128> litNotes {};
    juce::Typeface::Ptr labelTypeface;

    void setOctave (int value);
    void setLitNote (int note, bool lit);
    void setLabelTypeface (juce::Typeface::Ptr face);

    /** The key under a point, black keys first; -1 for none. */
    int keyAt (juce::Point<float>) const;
    /** The note a key plays at the current octave, clamped to 0..127. */
    int noteOf (int keyIndex) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool inPin (juce::Point<float>) const;
    bool inClose (juce::Point<float>) const;
    void pressKey (int keyIndex);
    void releaseKey();
    juce::Font captionFont (float height) const;

    int pressedNote = -1;

    JUCE_DECLARE_NON_COPYABLE (QuorNoteKeyboard)
};
