// The .quor song file: a zip of the manifest, song, tracks and instrument documents, the
// samples' WAV audio and one binary block per pattern. Free functions; the caller owns the song.
#pragma once

#include "model/Song.h"
#include "formats/InstrumentDocument.h"
#include "formats/LoadBudget.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace formats
{

/** Writes the song to `destination` through a temporary file beside it; an existing file is
    replaced only when the new one is complete. False with `error` set; else `error` is untouched.
    A song that its reader would refuse (formats/SongLimits.h) is refused before anything is
    written, with the limit named in `error`.
    Audio that samples share in memory is written once; the audio is encoded as it is written, so
    the save holds no sample twice. A load watch on the writing thread hears how far it got and may
    stop it. Running out of memory is a failure like any other. */
bool saveSongFile (const core::Song& song, const juce::File& destination, juce::String& error);

/** Reads a song file leniently (defaults for missing keys, codes clamped, tracks and patterns made
    to fit each other). Null with `error` set when the file cannot be read as a song: among other
    things when its song document is missing, too large, damaged or no JSON object, when it asks
    for more than a LoadBudget allows, or when memory runs out. A song that opens without an entry
    its own documents call for (its tracks, a pattern's block, an instrument document before others,
    a sample's audio) sets `whatWasMissing`, when given, to the sentence that names them for the
    user; else it is emptied. */
std::unique_ptr<core::Song> loadSongFile (const juce::File& file, juce::String& error, juce::String* whatWasMissing = nullptr);

/** The bytes of the song file that saveSongFile would write, built in memory (for the session
    state); refused as saveSongFile refuses. */
bool writeSongToMemory (const core::Song& song, juce::MemoryBlock& bytes, juce::String& error);

/** Reads the bytes of a song file as loadSongFile reads a file, `whatWasMissing` too; no
    temporary file is involved. */
std::unique_ptr<core::Song> readSongFromMemory (const void* data, size_t numBytes, juce::String& error,
                                                juce::String* whatWasMissing = nullptr);

/** The same within the given budget instead of a default one. */
std::unique_ptr<core::Song> readSongFromMemory (const void* data, size_t numBytes, juce::String& error, LoadBudget& budget,
                                                juce::String* whatWasMissing = nullptr);

//==============================================================================
// The pieces, for the session state and the tests.

/** Version this reader understands; files asking for a newer minimum are refused. */
constexpr int songReaderVersion = 5;

/** Takes one JSON document of a song file: its entry name, its text and, for an instrument's
    document, the instrument's index in the song (-1 for the others). */
using SongDocumentUse = std::function<void (const juce::String& entry, const juce::String& text, int instrument)>;

/** Asked before an instrument's document is made: whether it is wanted, given the instrument's
    index and the entries its samples' audio lies in (see SampleAudioRef). */
using SongDocumentWanted = std::function<bool (int instrument, const std::vector<SampleAudioRef>& audio)>;

/** Hands `use` each JSON document of the song's file exactly as saveSongFile writes it, in the
    order it writes them: the manifest, the song, the tracks, then each instrument's, with the
    entries they name for audio that samples share. The rule of what a song file holds
    (formats/SongLimits.h) measures these same texts. An instrument's document is made only when
    `wanted`, if given, wants it. */
void forEachSongDocument (const core::Song& song, const SongDocumentUse& use, const SongDocumentWanted& wanted = nullptr);

juce::var manifestToJson (const core::Song& song);
/** The manifest of a file in which samples of different instruments name one audio entry, which
    only a reader of version 5 reads: older ones are told to refuse it. */
juce::var manifestToJson (const core::Song& song, bool audioSharedAcrossInstruments);
juce::var songToJson (const core::Song& song);
juce::var tracksToJson (const core::Song& song);

/** Rows, columns and cell size in a 12-byte header, then every row's cells of seven bytes. */
juce::MemoryBlock encodePatternBlock (const core::Pattern& pattern);

/** Fills the pattern from a block: false when the block is shorter than its header or its cells,
    has cell size 0, or claims more than core::maxPatternRows rows. Cells beyond `maxColumns` in a row
    are skipped, so no row grows wider than the song's tracks. */
bool decodePatternBlock (const juce::MemoryBlock& bytes, core::Pattern& pattern, int maxColumns);

/** Four-digit, zero-padded entry number (longer numbers as they are). */
juce::String padEntryNumber (int number);

} // namespace formats
