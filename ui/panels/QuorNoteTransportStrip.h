// The one-row transport bar inside TRANSPORT: play, record arm with its options, the capture
// chip, the Space-bar mode switch, position and time, loop, metronome, follow, TAP and tempo.
// Keeps display state only and reports every action through its callbacks. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/QuorMenuLnf.h"

#include <functional>
#include <vector>

namespace quornote
{
/** What lies under a point of the strip. */
enum class TransportStripControl
{
    none = 0,        // nothing, or the tempo field
    play,
    record,
    recordOptions,
    capture,
    captureMenu,
    spaceMode,
    loop,
    tap,
    metronome,
    follow,
    more
};

/** A value field of the strip with its own range, steps and change callback (the tempo). */
struct TransportStripItem
{
    juce::Rectangle<int> bounds;
    double value = 120.0;
    double minimum = 20.0;
    double maximum = 999.0;
    bool integerOnly = false;
    bool editable = false;           // for the tempo item also the strip's standalone flag
    juce::String unit { "BPM" };
    double wheelStep = 1.0;
    double fineStep = 0.1;
    double dragStep = 0.5;
    bool dragging = false;
    bool moved = false;
    double dragStartValue = 0.0;
    int dragStartY = 0;
    int dragStartX = 0;
    std::function<void (double)> onChange;
};

/** Where every control of the strip lies for one size; absent controls are empty. */
struct TransportStripGeometry
{
    int layoutMode = 0;              // 0 full, 1 compact, 2 narrow
    juce::Rectangle<int> play, record, recordOptions, capture, captureMenu, spaceSwitch,
                         metronome, follow, position, loop, tap, more, tempo;
};

/** The layout mode for a width, from the mode the strip is in: a narrower mode is taken at once,
    a fuller one only 24 px past its threshold. Compact exists only in the standalone program. */
int transportStripLayoutMode (int width, int height, bool standalone, int currentMode);

/** Every control's rectangle for a size and a layout mode. */
TransportStripGeometry layoutTransportStrip (int width, int height, bool standalone, int layoutMode);

class QuorNoteTransportStrip : public juce::Component,
                               public juce::TooltipClient
{
public:
    QuorNoteTransportStrip();
    ~QuorNoteTransportStrip() override;

    //============================================================================== callbacks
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

    //============================================================================== display state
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
    int hoveredSpaceHalf = -1;
    int loopMode = 0;
    juce::String loopRangeText;
    juce::String positionText { "--" };
    juce::String elapsedText;
    TransportStripControl hoveredControl = TransportStripControl::none;
    TransportStripItem* hoveredItem = nullptr;
    TransportStripItem tempoItem;
    TransportStripItem* dragItem = nullptr;
    TransportStripItem* editItem = nullptr;
    juce::TextEditor valueEditor;
    juce::Rectangle<int> playRect, recordRect, recordOptionsRect, captureRect, captureMenuRect, spaceSwitchRect,
                         metronomeRect, followRect, positionRect, loopRect, tapRect, moreRect;
    int layoutMode = 0;
    QuorMenuLnf menuLnf;
    bool tapFlash = false;
    double lastTapMillis = -1.0;     // below 0: no tap yet
    std::vector<double> tapIntervals;

    /** The monotonic millisecond clock tap tempo reads; replaceable for tests. */
    std::function<double()> tapClock;

    //============================================================================== setters (repaint only on a change)
    void setPlaying (bool);
    void setMetronome (bool);
    void setFollowPlayback (bool);
    void setRecordArmed (bool);
    void setRecordPoly (bool);
    void setRecordQuantize (int lines);
    void setNoteRelease (bool endOnRelease);
    void setCaptureEnabled (bool);
    void setCaptureLevel (float);
    void setCaptureTakeCount (int);
    void setCaptureTakeOpen (bool);
    void setProductName (const juce::String&);
    void setSpaceMode (int);
    void setLoopMode (int mode, const juce::String& rangeText);
    void setPositionText (const juce::String&);
    void setElapsedText (const juce::String&);
    void setTempo (double bpm);
    void setStandalone (bool);
    void setFonts (const FontSet&);

    //============================================================================== hit testing
    TransportStripControl controlAt (juce::Point<int>) const;
    int spaceHalfAt (juce::Point<int>) const;
    /** The tempo item when the point lies in its field and it is editable, else null. */
    TransportStripItem* itemAt (juce::Point<int>);

    //============================================================================== tempo field and tap tempo
    /** The value as the field shows it: whole when within 0.05 of a whole number, else one decimal. */
    static juce::String formatValue (double v, bool integerOnly);
    void beginValueEdit (TransportStripItem&);
    void commitValueEdit();
    void cancelValueEdit();
    void tapTempo();

    //============================================================================== menus and tooltips
    juce::PopupMenu buildRecordOptionsMenu() const;
    juce::PopupMenu buildCaptureMenu() const;
    juce::PopupMenu buildMoreMenu() const;
    void handleRecordOptionsResult (int id);
    void handleCaptureMenuResult (int id);
    void handleMoreMenuResult (int id);
    void showRecordOptionsMenu();
    void showCaptureMenu();
    void showMoreMenu();

    /** The loop chip's label: "Off", "Song", "Patt" or the range in brackets. */
    juce::String loopChipLabel() const;

    /** What follows "CAP" on the capture chip: "· 3 takes", or nothing while capture is off,
        no take is held or the layout is narrow. */
    juce::String captureCountText() const;

    /** The tooltip for a point of the strip; empty where none is shown. */
    juce::String tooltipAt (juce::Point<int>) const;
    juce::String getTooltip() override;

    //============================================================================== component
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool isStandaloneStrip() const noexcept { return tempoItem.editable; }
    juce::Rectangle<int> rectOf (TransportStripControl) const;
    void repaintControl (TransportStripControl);
    void showMenu (juce::PopupMenu, juce::Rectangle<int> below, void (QuorNoteTransportStrip::*handler) (int));
    juce::String loopLabel() const;

    juce::Font labelFont() const;
    juce::Font smallFont() const;
    void paintChip (juce::Graphics&, juce::Rectangle<int>, bool hovered, bool active) const;
    void paintChipLabel (juce::Graphics&, juce::Rectangle<int>, const juce::String& main, const juce::String& small, bool lit) const;
    void paintPlay (juce::Graphics&) const;
    void paintRecord (juce::Graphics&) const;
    void paintRecordOptions (juce::Graphics&) const;
    void paintCapture (juce::Graphics&) const;
    void paintSpaceSwitch (juce::Graphics&) const;
    /** The amber backing of a lit toggle; leaves the glyph's colour set. */
    void paintToggleBackdrop (juce::Graphics&, juce::Rectangle<float>, bool on, bool hovered) const;
    void paintMetronome (juce::Graphics&) const;
    void paintFollow (juce::Graphics&) const;
    void paintLoop (juce::Graphics&) const;
    void paintMore (juce::Graphics&) const;
    void paintTap (juce::Graphics&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorNoteTransportStrip)
};
} // namespace quornote
