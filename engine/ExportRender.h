// What an audio export renders: its settings, the frame arithmetic and the snapshot of the chosen
// range. The export job (formats/ExportJob.h) renders it and writes the file.
#pragma once

#include "engine/RenderScope.h"
#include "engine/SongSnapshot.h"

#include <cstdint>

namespace quornote
{
/** The FORMAT segments of the export dialog, in order. */
enum ExportFormat : int
{
    exportWav = 0,
    exportFlac = 1,
    exportOgg = 2
};

struct ExportRenderSettings
{
    double sampleRate = 48000.0;
    std::int32_t bitsPerSample = 24;     // WAV: 16, 24 or 32 (float); 16 for FLAC and Ogg (unused there)
    std::int32_t numChannels = 2;
    std::int32_t maxSeconds = 600;
    float tailSeconds = 2.0f;
    std::int32_t format = exportWav;
    std::int32_t flacQuality = 5;        // the FLAC writer's default compression level
    std::int32_t oggQuality = 5;         // the Ogg writer's "160 kbps"
    float gain = 1.0f;
    float normaliseTarget = 0.0f;        // peak to normalise to; 0 leaves the level alone
};

/** How many frames an export renders: the song once, then the release tail, cut at the cap. */
struct ExportFrames
{
    std::int64_t rows = 0;          // rows of the sequence; nothing to render without any
    std::int64_t songFrames = 0;
    std::int64_t tailFrames = 0;
    std::int64_t totalFrames = 0;
    bool cutAtCap = false;          // the song and its tail run past the cap
};

ExportFrames computeExportFrames (const engine::SongSnapshot&, const ExportRenderSettings&);

/** Seconds of one pass through the snapshot's sequence: the engine's length of one pass, which
    follows tempo and speed changes, pattern breaks and jumps, and ends where the song ends or
    comes back on itself, for native songs and imported modules alike. */
double exportSongSeconds (const engine::SongSnapshot&, double sampleRate);

/** The snapshot an export renders: the built song with every loop flag off, its sequence cut to
    the scope (loop range or one pattern) with the loop markers unset. A loop range or pattern
    that no longer exists in the song leaves an empty sequence, which the job refuses. */
engine::SongSnapshot makeExportSnapshot (const engine::SongSnapshot& built, const engine::RenderScope& scope);

/** The gain that brings the measured peak to the target, at most 64; 1 for silence. */
float normaliseGain (float peak, float target) noexcept;
} // namespace quornote
