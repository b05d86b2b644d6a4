// The transport bar inside TRANSPORT: play, record, capture, Space mode, position, loop,
// metronome, follow and tempo. Stand-in until the strip lands: display state, setters and
// callbacks the editor uses. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

#include <functional>

namespace quornote
{
/** The tempo field of the strip; `editable` is also the strip's standalone flag. */
struct TransportStripItem
{
    double value = 120.0;
    bool editable = false;
};

class QuorNoteTransportStrip : public juce::Component
{
public:
    QuorNoteTransportStrip() { setMouseClickGrabsKeyboardFocus (false); }

    std::function<void()> onPlayStop;
    std::function<void (int)> onSpaceModeChange;
    std::function<void()> onLoopClick;
    std::function<void()> onMetronomeToggle;
    std::function<void()> onFollowToggle;
    std::function<void()> onRecordArmToggle;
    std::function<void (int)> onCaptureDrop;
    std::function<void (juce::Point<int>)> onCaptureMenu;
    std::function<void (bool)> onRecordPolyChange;
    std::function<void (int)> onRecordQuantizeChange;
    std::function<void (bool)> onNoteReleaseChange;
    std::function<void (double)> onTempoChange;
    std::function<void()> onPopupClosed;

    FontSet fonts;
    bool playing = false;
    bool metronomeOn = false;
    bool followOn = false;
    bool recordArmed = false;
    bool recordPoly = true;
    int recordQuantize = 1;
    bool noteReleaseEnd = false;
    bool captureEnabled = true;
    float captureLevel = 0.0f;
    int captureTakeCount = 0;
    bool captureTakeOpen = false;
    juce::String productName { "QuorNote" };
    int spaceMode = 0;
    int loopMode = 0;
    juce::String loopRangeText;
    juce::String positionText { "--" };
    juce::String elapsedText;
    TransportStripItem tempoItem;

    void setPlaying (bool on)                  { playing = on; }
    void setMetronome (bool on)                { metronomeOn = on; }
    void setFollowPlayback (bool on)           { followOn = on; }
    void setRecordArmed (bool on)              { recordArmed = on; }
    void setRecordPoly (bool on)               { recordPoly = on; }
    void setRecordQuantize (int lines)         { recordQuantize = lines; }
    void setNoteRelease (bool endOnRelease)    { noteReleaseEnd = endOnRelease; }
    void setCaptureEnabled (bool on)           { captureEnabled = on; }
    void setCaptureLevel (float level)         { captureLevel = juce::jlimit (0.0f, 1.0f, level); }
    void setCaptureTakeCount (int count)       { captureTakeCount = juce::jmax (0, count); }
    void setCaptureTakeOpen (bool open)        { captureTakeOpen = open; }
    void setProductName (const juce::String& n) { productName = n; }
    void setSpaceMode (int mode)               { spaceMode = mode; }
    void setLoopMode (int mode, const juce::String& rangeText) { loopMode = mode; loopRangeText = rangeText; }
    void setPositionText (const juce::String& t) { positionText = t; }
    void setElapsedText (const juce::String& t)  { elapsedText = t; }
    void setTempo (double bpm)                 { tempoItem.value = bpm; }
    void setFonts (const FontSet& f)           { fonts = f; repaint(); }

    void setStandalone (bool on)
    {
        if (on == tempoItem.editable)
            return;
        tempoItem.editable = on;
        resized();
        repaint();
    }

    void paint (juce::Graphics& g) override { paintPlaceholder (g, *this, "QuorNoteTransportStrip"); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteTransportStrip)
};
} // namespace quornote
