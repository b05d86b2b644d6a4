// The card that lists the capture buffer's takes: audition one, set the silence that starts a new
// take and the instrument auditions play through, and drop a take into the grid. Owned by the editor's slot.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/ModalScaffold.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

struct CaptureTakeNote
{
    int startLine = 0;     // grid lines from the take's first note
    int pitch = 0;         // 0..127
    int lengthLines = 0;
};

/** One take as the editor lists it in the flyout. */
struct CaptureTake
{
    juce::String ageText;
    juce::String summaryText;
    bool isChord = false;
    std::vector<CaptureTakeNote> notes;
    int index = 0;         // the take's index in the editor's list (equals its row)
};

namespace quornote
{
class CaptureFlyout : public juce::Component
{
public:
    // The first five arguments and the tempo have members of the same name to land in. FontSet
    // comes in by reference but is held by value, so the flyout does not depend on the caller's
    // object afterwards.
    CaptureFlyout (std::vector<CaptureTake> takes, juce::String bufferLabel, juce::Colour accent, const FontSet& fonts,
                   int splitBeats, double tempoBpm, std::function<void (int, int, int)> onCapture);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    // No rectangle is stored in the class: positions come from the geometry getters below, so a
    // new size needs no more than a repaint.
    void resized() override { repaint(); }

    // The callbacks from here to onChoosePreviewThrough start empty and are not constructor
    // arguments, unlike onCapture. Calling an empty std::function throws, so test one before
    // calling it.
    std::function<void()> onClose;
    std::function<void()> onClearBuffer;
    std::function<void (int)> onSplitBeatsChanged;
    std::function<void (int)> onPreviewTake;
    std::function<void()> onStopPreview;
    std::function<void (juce::Point<int>)> onChoosePreviewThrough;

    std::vector<CaptureTake> takes;
    juce::String bufferLabel;
    juce::Colour accent;
    FontSet fonts;
    std::function<void (int, int, int)> onCapture;
    juce::Point<int> anchor;
    // Neither this nor tempoBpm has a default value, unlike the plain fields after them, so a
    // constructor that leaves one out leaves it indeterminate.
    int splitBeats;
    // At 120 BPM a beat lasts 60 / 120 = 0.5 s, so 5 beats make the 2.5 s of splitText's example.
    double tempoBpm;
    bool draggingSplit = false;
    int target = 0;       // 0 "At cursor", 1 "New pattern"
    int placeMode = 0;    // 0 "Merge", 1 "Overwrite"
    int selectedTake = 0;
    int scrollOffset = 0;
    // Rows count from 0, so -1 stands for no row here and in the other index fields that start at
    // -1.
    int hoveredRow = -1, hoveredPlayButton = -1;
    int previewingTake = -1;
    double previewProgress = 0.0;
    // Starts at -1 together with the label "As recorded"; setPreviewThrough takes both values in
    // one call so that the pair can stay in step.
    int previewInstrument = -1;
    juce::String previewInstrumentLabel { "As recorded" };
    bool previewFieldHovered = false;
    int hoveredTargetSegment = -1, hoveredModeSegment = -1;
    bool clearHovered = false;
    int pressedCaptureRow = -1;
    bool closed = false;

    void setTakes (std::vector<CaptureTake>);
    void setPreviewingTake (int take);
    void setPreviewProgress (double);
    void setPreviewThrough (int instrument, const juce::String& label);
    void close();
    bool isClosed() const noexcept { return closed; }

    //============================================================================== geometry
    int getVisibleRowCount() const;
    juce::Rectangle<int> getCardBounds() const;
    juce::Rectangle<int> getTargetRowBounds() const;
    juce::Rectangle<int> getModeRowBounds() const;
    juce::Rectangle<int> getSplitTrackBounds() const;
    juce::Rectangle<int> getSplitHitBounds() const;
    juce::Rectangle<int> getPreviewThroughBounds() const;
    juce::Rectangle<int> getPreviewFieldHitBounds() const;
    juce::Rectangle<int> getTakeListBounds() const;
    juce::Rectangle<int> getTakeRowBounds (int take) const;
    juce::Rectangle<int> getPlayButtonBounds (int take) const;
    juce::Rectangle<int> getCaptureButtonBounds (int take) const;
    juce::Rectangle<int> getClearButtonBounds() const;

    int hitTargetSegment (juce::Point<int>) const;
    int hitModeSegment (juce::Point<int>) const;
    int hitPlayButton (juce::Point<int>) const;
    int hitCaptureButton (juce::Point<int>) const;
    int hitTakeRow (juce::Point<int>) const;
    int splitBeatsForX (int x) const;

    void updateScroll();
    void moveSelection (int delta);
    void captureSelected();

    /** "5 beats · ~2.5s". */
    static juce::String splitText (int beats, double tempoBpm);

private:
    // The cast gives a signed count, so it can be compared with row indices that may be -1 without
    // the -1 turning into a huge unsigned number.
    int takeCount() const noexcept { return (int) takes.size(); }
    int rowClamp() const;
    void setSplitFromX (int x);
    void drawSegmented (juce::Graphics&, juce::Rectangle<int>, const juce::String& left, const juce::String& right,
                        int selected, int hovered, juce::Colour colour, bool enabled);
    void paintTakeRow (juce::Graphics&, int take);
    void paintKeyHints (juce::Graphics&, juce::Rectangle<int> card);
    void repaintTakeRow (int take);

    // The lambdas capture this and ask for the card when called, so the scaffold sees the current
    // bounds rather than those at construction. Being the last member, it is built after the
    // others and destroyed before them.
    ModalScaffold scaffold { *this, [this] { return getCardBounds(); }, [this] { close(); } };
};
} // namespace quornote
