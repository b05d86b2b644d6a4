// The sample inspector in the lower half of the manager panel. Stand-in until the inspector
// lands: its records, callbacks and setters as the editor uses them. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

#include <cstdint>
#include <functional>

namespace quornote
{
class QuorNoteInspector : public juce::Component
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
        std::int32_t bitDepth = 0;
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

    QuorNoteInspector()
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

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

    SampleInfo info;
    FontSet fonts;
    juce::Colour usageColour { 0xFF5F86C8 };
    bool previewPlaying = false;
    bool loopHold = false;
    bool autoPreview = true;
    bool folded = false;

    void setInfo (const SampleInfo& i)            { info = i; repaint(); }
    void setUsage (const UsageInfo& u)            { if (! (u == info.usage)) { info.usage = u; repaint(); } }
    void formatTune (float /*tune*/)              {}
    juce::Rectangle<int> getTuneArea() const      { return {}; }
    void setPreviewPlaying (bool on)              { previewPlaying = on; }
    void setFonts (const FontSet& f)              { fonts = f; repaint(); }
    void setAutoPreview (bool on)                 { autoPreview = on; repaint(); }
    void setFolded (bool on)                      { folded = on; repaint(); }
    bool getAutoPreview() const                   { return autoPreview; }
    bool getPreviewLoopHold() const               { return loopHold; }
    void togglePreviewLoopHold()                  { loopHold = ! loopHold; }
    void setUsageColour (juce::Colour c)          { usageColour = c; repaint(); }
    void invalidateWell()                         {}

    void paint (juce::Graphics& g) override { paintPlaceholder (g, *this, "QuorNoteInspector"); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteInspector)
};
} // namespace quornote
