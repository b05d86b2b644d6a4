// The never-shown model of the active sample on which the loop-shape actions and the
// zero-crossing search run. Owned by QuorNoteEditor, a hidden child of its content; it reports
// a loop it changed and a sample it stopped mirroring through callbacks.
#pragma once

#include "core/SamplerFocus.h"
#include "edits/EditDoor.h"
#include "ui/look/FontSet.h"
#include "ui/look/SharedTick.h"

#include <cstdint>
#include <functional>
#include <string>

namespace core { struct Sample; }

class QuorNoteWaveformStrip : public juce::Component,
                              public juce::TooltipClient,
                              public quornote::TickTimer
{
public:
    QuorNoteWaveformStrip (commands::EditDoor& door, core::SamplerFocus& focus);
    ~QuorNoteWaveformStrip() override;

    /** Called after a loop-shape action changed the active sample's loop and published it. */
    std::function<void()> onLoopChanged;

    /** Called when the mirror leaves a sample for another one, or for none: the sample it showed
        went, was replaced, or changed its length or channels. */
    std::function<void()> onSampleReplaced;

    commands::EditDoor& door;
    core::SamplerFocus& focus;
    quornote::FontSet fonts;

    // The mirror of the active sample as last read. Never read through: the song's frames move
    // under any edit, undo or removal, so every operation looks the sample up again.
    const float* sampleData = nullptr;
    std::int32_t numFrames = 0;
    std::int32_t numChannels = 1;

    void setFonts (const quornote::FontSet& f) { fonts = f; }

    /** The editor's call after the active instrument or the instrument set changed: takes the
        active sample's values when they differ from the mirror's. */
    void sampleChanged();

    /** The editor's call after the sample's data was edited: takes the values again. */
    void sampleEdited();

    /** Frames of the active sample now (0 without one). */
    std::int32_t getNumFrames() const;

    /** The nearest frame within 2048 of `frame` where the active sample's first channel changes
        sign (never frame 0; the lower one of two equally near); `frame` itself when there is none. */
    std::int64_t findNearestZeroCrossing (std::int64_t frame) const;

    /** Applies loop-shape code 10, 11, 12 (loop type none, forward, ping-pong), 22 (reset) or
        23 (fit to the whole sample) to the active sample as one "Set loop" step; any other code,
        or a loop that would not change, does nothing. A loop type switched on where start is not
        below end loops the whole sample. The frame is not used by these codes. */
    void performAction (int code, std::int64_t frame);

    juce::String getTooltip() override { return {}; }
    void timerCallback() override;

private:
    struct Mirror
    {
        const float* data = nullptr;
        std::uint64_t store = 0;    // the sample's frame store (core::SampleFrames): kept by edits
        std::int32_t frames = 0;
        std::int32_t channels = 1;
        // A sample replaced by one of the same length can reuse the frame store: its name and
        // rate tell it apart.
        std::string name;
        double rate = 0.0;
    };

    /** The active sample, or null when there is none with at least one frame. */
    const core::Sample* findActiveSample() const;
    Mirror readActiveSample() const;
    void take (const Mirror&);
    bool isMirrored (const Mirror&) const;
    /** The same sample as the mirror's, though an edit may have moved its values. */
    bool isSameSample (const Mirror&) const;
    std::uint64_t mirroredStore = 0;

    std::string mirroredName;
    double mirroredRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (QuorNoteWaveformStrip)
};
