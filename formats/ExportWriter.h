// The writers of an audio export: the framework's WAV, FLAC and Ogg Vorbis writers, and a plain
// WAV writer of its own that takes the renderer's floats straight to the file's bytes. The export
// job (ExportJob.h) makes one per export and owns it.
#pragma once

#include "engine/ExportRender.h"

#include <functional>
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <vector>

namespace quornote
{
/** ".wav", ".flac" or ".ogg" (WAV for an unknown format). */
juce::String getFormatExtension (int format);

/** The file with the format's extension: an audio extension already there (".wav", ".mp3", ...)
    is replaced, anything else after a dot is part of the name ("mix v1.2" becomes "mix v1.2.wav"). */
juce::File withExportExtension (const juce::File& file, int format);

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
} // namespace quornote
