// Reading a sound file into a sample (decode and analysis) on any thread: at once, or watched by a
// background load (BackgroundLoad.h). Free functions; the caller owns the sample.
#pragma once

#include "model/Song.h"
#include "formats/LoadWatch.h"

#include <juce_core/juce_core.h>

namespace quornote
{

/** Decodes and analyses the file into the sample (name, frames, rate, root and tempo). `input`,
    when given, is read instead of opening the file (not for MP3, which is read by name); else the
    file is opened through the file gate. False for a file that holds no frames; `unreadable` says
    whether it also held no audio this program reads, and `whyNot` (when given) then says what the
    user is told after "Could not read that file: ": what the file is, with its path, when it is no
    file to read (a folder, device or pipe, or too large), else its name and the decoder's reason. */
bool readSoundFile (const juce::File& file, core::Sample& sample, bool& unreadable, juce::InputStream* input = nullptr,
                    juce::String* whyNot = nullptr);

/** readSoundFile for a background load: the file, opened through the file gate, tells the watch
    how much of it was read, and runs dry once the load is cancelled, so that the decoder stops at
    its next read. */
bool readSoundFileWatched (const juce::File& file, core::Sample& sample, bool& unreadable, juce::String& whyNot,
                           formats::LoadWatch& watch);

} // namespace quornote
