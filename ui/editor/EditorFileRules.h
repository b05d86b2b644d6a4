// The rules behind the editor's file actions that need no editor: which files a drop or a folder
// load takes and in what order, the names songs are saved under, the export dialog's choices and
// the module import's report. Free functions, tested as tables.
#pragma once

#include "engine/SongSnapshot.h"
#include "formats/ModuleImportResult.h"
#include "ui/dialogs/ExportAudioDialog.h"
#include "ui/dialogs/ModuleImportModal.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quornote
{
/** Most instruments a song holds: imports, folder loads and drops stop here. */
constexpr int maxInstruments = 256;

/** The extension of a path as juce::File gives it, lower-cased (".wav"); empty when the last dot
    lies in a folder's name or there is none. */
juce::String lowerExtensionOf (const juce::String& path);

/** ".wav", ".aif", ".aiff", ".flac", ".ogg" (lower-cased extensions). */
bool isAudioExtension (const juce::String& lowerExtension);

/** ".xm", ".mod", ".s3m", ".it". */
bool isModuleExtension (const juce::String& lowerExtension);

/** File names in natural order, ignoring case: runs of digits compare by their value, so kick2
    comes before kick10 and Snare.wav equals snare.wav. Negative, 0 or positive. */
int compareFileNamesNaturally (const juce::File& a, const juce::File& b);

/** The folder's own visible audio files (no sub-folders) in natural name order; empty when the
    folder does not exist or is no folder. */
juce::Array<juce::File> listAudioFilesInFolder (const juce::File& folder);

/** The file "Save As" writes: any extension but ".quor" (in any case) becomes ".quor", a name
    without one gains it. */
juce::File withSongFileExtension (const juce::File& chosen);

/** Whole seconds, halves away from zero, as M:SS ("1:15", "0:05", "60:00"). */
juce::String formatMinutesSeconds (double seconds);

/** The export dialog's three choices (whole song, loop range, current pattern) for a snapshot
    of the song, the transport's current sequence slot and the rate the export renders at. A
    native song's lengths are its rows at the starting tempo; a module song's are the engine's
    one pass through the range, as the export will play it. */
std::vector<ExportAudioDialog::ScopeOption> makeExportScopes (const engine::SongSnapshot& snapshot, int currentSlot,
                                                              double sampleRate);

/** The import dialog's summary of a module import read from `file`. */
ModuleImportReport makeModuleImportReport (const ModuleImportResult& result, const juce::File& file, bool standalone);
} // namespace quornote
