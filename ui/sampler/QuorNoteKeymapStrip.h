// The key zones of the active instrument over a zoomable 120-key keyboard: select, move, resize
// and frame zones, take file and sample-row drops, glow where voices play. Edits nothing: the
// sampler view shell owns it and turns its callbacks into commands.
#pragma once

#include "core/SamplerFocus.h"
#include "edits/EditDoor.h"
#include "ui/look/SharedTick.h"
#include "ui/look/FontSet.h"

#include <array>
#include <cstdint>
#include <functional>

namespace core { struct Instrument; }

namespace quornote
{
class QuorNoteKeymapStrip : public juce::Component,
                            public juce::SettableTooltipClient,
                            public juce::FileDragAndDropTarget,
                            public juce::DragAndDropTarget,
                            public quornote::TickTimer
{
public:
    QuorNoteKeymapStrip (const commands::EditDoor& door, const core::SamplerFocus& focus);
    ~QuorNoteKeymapStrip() override;

    //============================================================================== Callbacks
    std::function<void (const juce::StringArray& paths)> onFilesDropped;
    std::function<void (int zone)> onZoneClicked;
    std::function<void (int zone, std::uint8_t low, std::uint8_t high)> onZoneEdited;
    std::function<void (int zone, juce::Point<int> screenPosition)> onZoneMenu;
    std::function<void (int zone)> onZoneDoubleClicked;
    std::function<void()> onActivityChanged;
    std::function<void (int sample, int key)> onSampleDroppedOnKey;

    //============================================================================== Interface
    void setFonts (const FontSet& newFonts);
    void setSelectedZone (int zone);
    int getSelectedZone() const noexcept             { return selectedZone; }
    void fitKeyRangeToZones();
    float getActivityInRange (int lo, int hi) const noexcept;

    /** The colour of a sample's zone; the sample list paints its rows by the same rule. */
    static juce::Colour zoneColour (int seed);

    /** The drag payload prefix of a sample-list row. */
    static constexpr const char* samplePayloadPrefix = "quorkeysample:";

    //============================================================================== Geometry
    float keyWidth() const noexcept;
    int keyAtX (float x) const noexcept;
    int zoneAtKey (int key) const noexcept;
    /** What of a zone a press at x takes: 0 none, 1 its low edge, 2 its high edge, 3 the whole zone. */
    int hitZone (int zone, float x) const noexcept;
    int zoneAreaHeight() const noexcept              { return std::max (getHeight() - 30, 0); }
    bool isInBottomRegion (int y) const noexcept;
    juce::Rectangle<float> getBarBounds() const noexcept;
    juce::Rectangle<float> getBarWindow() const noexcept;
    void scrollBarTo (int x);

    /** The range a zone is drawn and hit-tested at: its drag preview while dragged. */
    bool getZoneRange (int zone, int& low, int& high) const noexcept;

    /** Follows the notes the focus reports sounding: one step of the key glow. Timer work. */
    void updateKeyActivity();

    int getDropKey() const noexcept                  { return dropKey; }
    bool isFileDragOver() const noexcept             { return fileDragOver; }

    //============================================================================== Component and targets
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void timerCallback() override;

    //============================================================================== Visible key range
    int lowKey = 0;
    int highKey = 119;
    std::array<float, 128> keyActivity {};

private:
    /** The active instrument, or null when the focus names none that exists. */
    const core::Instrument* activeInstrument() const noexcept;
    bool isShowingNow() const;
    void updateTimer();
    void clearActivity();
    int span() const noexcept                        { return highKey - lowKey + 1; }
    void paintZones (juce::Graphics&, float keyW, int zh);

    const commands::EditDoor& door;
    const core::SamplerFocus& focus;
    FontSet fonts;

    int selectedZone = -1, hoveredZone = -1;
    bool fileDragOver = false;
    int dropKey = -1;

    /** The part of a zone a drag holds or the mouse hovers over. */
    enum class ZoneGrip { none, lowEdge, highEdge, wholeZone };
    ZoneGrip gripAt (int zone, float x) const noexcept;

    ZoneGrip dragMode = ZoneGrip::none, hoverMode = ZoneGrip::none;
    int dragZone = -1, dragAnchorKey = 0, dragOrigLow = 0, dragOrigHigh = 0, dragLow = 0, dragHigh = 0;
    bool panning = false, barDragging = false;
    int panAnchorLow = 0, panAnchorX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorNoteKeymapStrip)
};
} // namespace quornote
