// Import of Extended Modules (.xm) as complete songs and of Extended Instruments (.xi) as one
// instrument. Free functions; the caller owns what they return and installs it.
#pragma once

#include "model/Song.h"
#include "formats/ModuleByteReader.h"
#include "formats/ModuleImportResult.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

/** Counts of the XM effects that were dropped, reported as import notes. */
struct XmEffectTallies
{
    std::int32_t finePanning = 0;               // E8x
    std::int32_t invertLoop = 0;                // EFx
    std::array<std::int32_t, 256> byEffect {};  // effects without counterpart, by XM effect number
};

/** The module as a song, or nothing when the file is refused. A refused file leaves a short
    reason in `whyRefused` when one is given; the caller decides how to word the failure. */
std::optional<ModuleImportResult> importXmFile (const juce::File& file, juce::String* whyRefused = nullptr);

/** The instrument of an .xi file, or nothing when the file is refused. */
std::optional<XiImportResult> importXiFile (const juce::File& file, juce::String* whyRefused = nullptr);

/** The same imports over bytes already in memory; `fallbackName` names an unnamed instrument. */
std::optional<ModuleImportResult> importXmData (const void* data, std::size_t size, juce::String* whyRefused = nullptr);
std::optional<XiImportResult> importXiData (const void* data, std::size_t size, const juce::String& fallbackName,
                                            juce::String* whyRefused = nullptr);

/** The module import over a reader, which may hand back the memory of a file's samples. */
std::optional<ModuleImportResult> importXmData (const ModuleByteReader& bytes, juce::String* whyRefused);

/** Reads one XM instrument with its samples at the reader's position into a default instrument
    and leaves the reader after its last sample body. The root base is 48 for XM, 60 for XI.
    `fastTrackerBytes`, when given, is set when the instrument holds bytes that FastTracker 2
    fills and the older ModPlug Tracker left at zero (MIDI settings, sample-name lengths). */
bool readXmInstrument (ModuleByteReader& reader, core::Instrument& instrument, bool xmRootBase,
                       bool* fastTrackerBytes = nullptr);

/** Reads one packed XM pattern at the reader's position into a pattern just added to the song. */
bool readXmPattern (ModuleByteReader& reader, core::Pattern& pattern, int moduleChannels, int keptChannels,
                    std::int32_t& droppedVolumeCommands, XmEffectTallies& tallies);

/** Carries an XM volume-column byte into the cell: a volume, or an effect in a free slot. */
void convertXmVolumeColumn (std::uint8_t volume, core::NoteColumn& cell, std::int32_t& droppedVolumeCommands);
