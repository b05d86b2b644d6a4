// The .quorinst instrument file: a zip of a manifest, the instrument document shared with the
// song file and one 32-bit float WAV per sample. Free functions; the caller owns the instrument.
#pragma once

#include "model/Song.h"

#include <juce_core/juce_core.h>

namespace formats
{

/** Version this reader understands; files asking for a newer minimum are refused. */
constexpr int instrumentReaderVersion = 3;

/** Writes the instrument to `target` through a temporary file beside it; an existing file is
    replaced only when the new one is complete. False with `error` set; else `error` is untouched. */
bool saveInstrumentFile (const core::Instrument& instrument, const juce::File& target, juce::String& error);

/** Reads an instrument file leniently (the song file's rules for the instrument document). On
    success `instrument` is replaced as a whole; on failure it is untouched and `error` is set.
    Besides the format's own failures, a read stops with a message when a document is too large or
    damaged, when the file asks for more than a LoadBudget allows, or when memory runs out. An
    instrument that opens without the audio entry of a sample whose document says it holds audio
    sets `whatWasMissing`, when given, to the sentence that names them for the user; else it is
    emptied. */
bool loadInstrumentFile (const juce::File& file, core::Instrument& instrument, juce::String& error,
                         juce::String* whatWasMissing = nullptr);

/** Reads the bytes of an instrument file as loadInstrumentFile reads a file. */
bool readInstrumentFromMemory (const void* data, size_t numBytes, core::Instrument& instrument, juce::String& error);

/** The manifest document, keys in file order, stamped with the current local time. */
juce::var instrumentManifestToJson();

} // namespace formats
