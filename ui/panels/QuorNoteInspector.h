// The inspector of the selected instrument and its selected sample, under the instrument list:
// root and tempo chips, the tune controls, key tracking, a waveform well with a preview playhead,
// the preview row, two switches and six facts. Shows what the editor pushes; every action leaves
// through a callback. Owned by QuorNoteEditor, laid out by the manager panel.
#pragma once

#include "ui/look/SharedTick.h"
#include "ui/look/FontSet.h"
#include "ui/sampler/QuorNoteWaveformWell.h"

#include <cstdint>
#include <functional>

namespace quornote
{
/** n (below 0 taken as 0) in upper-case hexadecimal, at least two digits: 0 → "00", 300 → "12C". */
juce::String formatSlotHex (int n);

class QuorNoteInspector : public juce::Component,
                          public juce::TooltipClient,
                          public quornote::TickTimer
{
public:
    enum class RootSource : std::uint8_t { None = 0, FromFile = 1, Detected = 2, UserSet = 3 };
    enum class TempoSource : std::uint8_t { None = 0, FromFileInfo = 1, FromFileName = 2, Estimated = 3 };
    enum TuneAction : int { SemitoneDown = 0, SemitoneUp = 1, CentDown = 2, CentUp = 3, Reset = 4 };

    struct UsageInfo
    {
        std::int32_t patterns = 0, placements = 0, notes = 0, tracks = 0;
        std::int32_t lowestNote = -1, highestNote = -1, firstSlot = -1, lastSlot = -1;
        bool operator== (const UsageInfo&) const = default;
    };

    struct SampleInfo
    {
        bool hasSample = false;
        juce::String name;
        std::int32_t slotNumber = 0;
        std::int32_t rootNote = -1;
        RootSource rootSource = RootSource::None;
        float rootConfidence = 0.0f;
        float tempoBpm = 0.0f;
        TempoSource tempoSource = TempoSource::None;
        double durationSeconds = 0.0;
        std::int64_t frameCount = 0;
        double sampleRate = 0.0;
        std::int32_t bitDepth = 0;          // of the file the sample came from; 0 when made or edited here
        bool floatingPoint = false;         // that file held floating-point values
        std::int32_t channels = 0;
        bool isModuleSample = false;
        juce::String loopTypeText;
        std::int32_t loopStart = 0, loopEnd = 0;
        std::int32_t usageCount = -1;
        UsageInfo usage;
        float tune = 0.0f;
        float fineTuning = 0.0f;
        bool keyTracking = true;
    };

    /** The tune block's rectangles at a width, from its top at y 89. */
    struct TuneLayout
    {
        bool narrow = false;
        int boxWidth = 0, height = 0;
        juce::Rectangle<int> pitchLabel, pitchBox, fineLabel, fineBox, reset, area;
        int secondLineY = 0, bottom = 0;
    };
    static TuneLayout computeTuneLayout (int width);

    /** Every rectangle of the inspector at a width; paint keeps the last one for the mouse. */
    struct Layout
    {
        juce::Rectangle<int> header, title, slotLabel, kindLine;
        juce::Rectangle<int> rootChip, tempoChip;
        TuneLayout tune;
        juce::Rectangle<int> keyTrackingRow, fixedSegment, trackSegment;
        juce::Rectangle<int> well;
        juce::Rectangle<int> previewRow, previewButton, loopHoldToggle, timeText;
        juce::Rectangle<int> autoPreviewSwitch, hostTempoSwitch;
        juce::Rectangle<int> factsGrid;
        std::array<juce::Rectangle<int>, 6> facts;
    };
    static Layout computeLayout (int width);

    /** The coarse semitones and cents of a tune as shown: semitones rounded half to even in
        -48..48, cents of the rest in -50..50. */
    static std::pair<int, int> splitTune (float tune);

    /** "0:01.50": minutes, seconds and hundredths of the position in the sample. */
    static juce::String formatElapsed (double position, double durationSeconds);

    QuorNoteInspector();
    ~QuorNoteInspector() override;

    void setInfo (const SampleInfo&);
    void setUsage (const UsageInfo&);
    void formatTune (float tune);
    juce::Rectangle<int> getTuneArea() const        { return hits.tune.area; }
    void setPreviewPlaying (bool);
    void setFonts (const FontSet&);
    void setAutoPreview (bool);
    void setFolded (bool);
    bool getAutoPreview() const noexcept            { return autoPreview; }
    bool getPreviewLoopHold() const noexcept        { return loopHold; }
    void togglePreviewLoopHold();
    void setUsageColour (juce::Colour);
    void invalidateWell();

    /** Typing a value into the PITCH (0) or FINE (1) box, as a double-click starts it. */
    void beginValueEdit (int field);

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
    juce::String getTooltip() override;

    /** The tooltip at a point of the inspector (what getTooltip answers for the mouse). */
    juce::String tooltipAt (juce::Point<int>) const;

    void timerCallback() override;

    //============================================================================== callbacks
    std::function<void (bool)> onPreviewStart;
    std::function<void()> onPreviewStop;
    std::function<bool (double&)> getPreviewPosition;
    std::function<void (bool)> onAutoPreviewChanged;
    std::function<void (bool)> onKeyTrackingChanged;
    std::function<void()> onHeaderClicked;
    std::function<void (juce::Point<int>)> onRootClicked;
    std::function<void (TuneAction)> onTuneAction;
    std::function<void (int)> onTuneDragStart;
    std::function<void (int, int, bool)> onTuneDrag;
    std::function<void()> onTuneDragEnd;
    std::function<void()> onTuneDragCancel;
    std::function<void (int, int)> onTuneValueEntered;
    std::function<void()> onReturnFocus;
    std::function<bool (const float*&, int&, int&)> getSampleData;

    //============================================================================== state
    SampleInfo info;
    juce::String rootText { "--" }, tempoText { "--" }, lengthText { "--" }, rateText { "--" },
                 bitText { "--" }, channelsText { "--" }, loopText { "--" }, usageText { "--" },
                 slotText, kindText, pitchText { "--" }, fineText { "--" }, totalText,
                 keyTrackingHelp, autoTuneText;
    FontSet fonts;
    juce::Colour usageColour { 0xFF5F86C8 };

    /** The rectangles of the last paint; empty before the first. */
    Layout hits;

    int dragField = -1;
    bool dragMoved = false;
    juce::Point<int> dragDown;

    juce::TextEditor valueEditor;
    int editingField = -1;

    bool previewPlaying = false;
    bool loopHold = false;
    bool autoPreview = true;
    bool folded = false;
    bool headerHover = false;

    double previewPosition = 0.0;
    bool positionSeen = false;
    int missedPolls = 0;

    QuorNoteWaveformWell well;

    static constexpr std::uint32_t gold = 0xFFE0A030, green = 0xFF5FB46A;

    /** The colour of the Root chip's dot, or transparent when it has none. */
    juce::Colour rootDotColour() const;
    /** The colour of the Tempo chip's dot, or transparent when it has none. */
    juce::Colour tempoDotColour() const;

private:
    void rebuildUsageText();
    void commitValueEdit();
    void cancelValueEdit();
    void repaintPreviewRow();
    void paintHeader (juce::Graphics&, const Layout&);
    void paintChips (juce::Graphics&, const Layout&);
    void paintTuneBlock (juce::Graphics&, const Layout&);
    void paintKeyTracking (juce::Graphics&, const Layout&);
    void paintPreviewRow (juce::Graphics&, const Layout&);
    void paintSwitches (juce::Graphics&, const Layout&);
    void paintFacts (juce::Graphics&, const Layout&);

    JUCE_DECLARE_NON_COPYABLE (QuorNoteInspector)
};
} // namespace quornote
