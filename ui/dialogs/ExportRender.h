// What an audio export renders and writes: its settings, the frame arithmetic, the snapshot of the
// chosen range and the render-and-write job. The export dialog's render thread runs the job; tests
// call it directly, no window needed.
#pragma once

#include "engine/RenderScope.h"
#include "engine/SongSnapshot.h"

#include <cstdint>
#include <functional>
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <vector>

namespace quornote
{
/** The FORMAT segments of the export dialog, in order. */
enum ExportFormat : int
{
    exportWav = 0,
    exportFlac = 1,
    exportOgg = 2
};

/** ".wav", ".flac" or ".ogg" (WAV for an unknown format). */
juce::String getFormatExtension (int format);

/** The file with the format's extension: an audio extension already there (".wav", ".mp3", ...)
    is replaced, anything else after a dot is part of the name ("mix v1.2" becomes "mix v1.2.wav"). */
juce::File withExportExtension (const juce::File& file, int format);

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

/** Receives the fraction done (0..1); returning false cancels the export. */
using ExportProgress = std::function<bool (float fraction)>;

/** Makes the writer for a stream; takes ownership of the stream only when it returns a writer. */
using ExportWriterMaker = std::function<std::unique_ptr<juce::AudioFormatWriter> (std::unique_ptr<juce::OutputStream>& stream,
                                                                                 const ExportRenderSettings&)>;

/** The framework's WAV (16/24-bit integer, 32-bit float), FLAC (24-bit) or Ogg Vorbis writer;
    null when the codec refuses the settings (the stream then stays with the caller). */
std::unique_ptr<juce::AudioFormatWriter> makeExportWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                           const ExportRenderSettings&);

/** Writes one block of float channels as `writeFromFloatArrays` does, to the same bits; an
    integer writer gets the samples clipped and rounded here, several at a time, in `scratch`. */
bool writeFloatBlock (juce::AudioFormatWriter&, const float* const* channels, int numChannels, int numSamples,
                      std::vector<int>& scratch);

/** Renders the snapshot (twice when normalising) and writes it to a hidden temporary file beside
    the target. The file is closed by the job itself so that a failed write, flush or close
    shows, and it is read back with its format's reader: only when it holds every rendered frame
    does it replace the target. Any failure or cancel leaves the target as it was and removes the
    temporary file; `whyFailed` then says what failed and where. True when the target now holds
    the export. */
bool runExportJob (const engine::SongSnapshot&, const juce::File& target, const ExportRenderSettings&,
                   const ExportProgress& progress, const ExportWriterMaker& makeWriter = {},
                   juce::String* whyFailed = nullptr);
} // namespace quornote
