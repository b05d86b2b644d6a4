// The few things the system asks of the operating system, behind one small interface:
// physical memory and its pages, a millisecond clock, the user's data folders and key state, and
// what a write to a pipe whose reader is gone does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <juce_core/juce_core.h>

namespace platform
{
/** Total physical memory of the machine in bytes (0 when it cannot be read). */
std::uint64_t getPhysicalMemoryBytes();

/** The size of a page of memory, the unit discardMemoryPages() works in. */
std::size_t getMemoryPageSize();

/** Gives the memory of whole pages of a block the program owns back to the system; afterwards they
    read as zeros until written. False (nothing done) where the system cannot; `start` and `bytes`
    must be multiples of the page size. */
bool discardMemoryPages (void* start, std::size_t bytes);

/** A millisecond counter that wraps at 2^32, for activity times and pacing. */
std::uint32_t getMillisecondCounter();

/** The user's application data folder (on Linux ~/.config), created on demand when
    `subFolder` is given; e.g. getUserDataFolder ("QuorNote"). */
juce::File getUserDataFolder (const juce::String& subFolder = {});

/** The system's temporary folder. */
juce::File getTempFolder();

/** The user's music, documents and home folders as the system names them; they may not exist. */
juce::File getUserMusicFolder();
juce::File getUserDocumentsFolder();
juce::File getUserHomeFolder();

/** From now on a write into a pipe or socket whose reader has gone fails (EPIPE) where it is made
    instead of ending the whole process with a signal: a program holding unsaved work carries on
    without that output. For the whole process; call once at start. */
void ignoreBrokenPipes();
} // namespace platform
