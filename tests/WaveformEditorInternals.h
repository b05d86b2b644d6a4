// What a test sees inside a waveform editor that its owner does not: the well it draws through
// (the range and selection it was given, its peaks), the playhead overlay, and the view, selection,
// HUD and marker state its pointer handling and timer keep.
#pragma once

#include "ui/sampler/QuorNoteWaveformEditor.h"

#include <utility>

// One forwarder per private operation.
#define QUOR_WAVE_CALL(name) \
    template <typename... Args> decltype (auto) name (Args&&... args) { return editor.name (std::forward<Args> (args)...); }

namespace quornote
{
struct WaveformEditorInternals
{
    explicit WaveformEditorInternals (QuorNoteWaveformEditor& e) : well (e.well), playheads (e.playheads), editor (e) {}

    QUOR_WAVE_CALL (getNumFrames)
    QUOR_WAVE_CALL (getVisibleFrames)
    QUOR_WAVE_CALL (frameAtX)
    QUOR_WAVE_CALL (getOverviewBounds)
    QUOR_WAVE_CALL (getOverviewWindow)
    QUOR_WAVE_CALL (isSelectionValid)
    QUOR_WAVE_CALL (getSelectionStart)
    QUOR_WAVE_CALL (getSelectionEnd)
    QUOR_WAVE_CALL (getLoopType)
    QUOR_WAVE_CALL (isHudActive)
    QUOR_WAVE_CALL (getHudExpansion)
    QUOR_WAVE_CALL (getHoverFrame)
    QUOR_WAVE_CALL (getMarkerShown)
    QUOR_WAVE_CALL (isMarkerVisible)
    QUOR_WAVE_CALL (getMarkerAlpha)
    QUOR_WAVE_CALL (getMarkerLetter)
    QUOR_WAVE_CALL (getHudCardBounds)
    juce::String getTooltipAt (juce::Point<int> position) const { return editor.getTooltipAt (position); }
    QUOR_WAVE_CALL (setClock)

    QuorNoteWaveformWell& well;
    QuorNoteWaveformEditor::PlayheadOverlay& playheads;

private:
    QuorNoteWaveformEditor& editor;
};

#undef QUOR_WAVE_CALL

/** The waveform editor's inside, for a test to look at. */
inline WaveformEditorInternals inside (QuorNoteWaveformEditor& e) { return WaveformEditorInternals (e); }
} // namespace quornote
