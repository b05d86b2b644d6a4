// What a test sees inside a waveform editor that its owner does not: the well it draws through
// (the range and selection it was given, its peaks) and the playhead overlay.
#pragma once

#include "ui/sampler/QuorNoteWaveformEditor.h"

namespace quornote
{
struct WaveformEditorInternals
{
    explicit WaveformEditorInternals (QuorNoteWaveformEditor& e) : well (e.well), playheads (e.playheads) {}

    QuorNoteWaveformWell& well;
    QuorNoteWaveformEditor::PlayheadOverlay& playheads;
};

/** The waveform editor's inside, for a test to look at. */
inline WaveformEditorInternals inside (QuorNoteWaveformEditor& e) { return WaveformEditorInternals (e); }
} // namespace quornote
