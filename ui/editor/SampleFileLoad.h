// Reading a sound file into a sample (decode and analysis) on any thread: at once, or watched by a
// background load (BackgroundLoad.h). Free functions; the caller owns the sample.
#pragma once

#include "model/Song.h"
#include "formats/LoadWatch.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quornote
{

/** Why a sound file became no sample, or what of it the sample does not keep: its name and the
    reason, or, with no name, a sentence that names the file itself. */
struct SoundFileProblem
{
    SoundFileProblem() = default;
    SoundFileProblem (juce::String fileName, juce::String why, juce::String fullPath = {}, bool wasTaken = true)
        : name (std::move (fileName)), reason (std::move (why)), path (std::move (fullPath)), taken (wasTaken) {}

    juce::String name, reason;
    /** The file's full path: said in place of its name where two files of one message share it. */
    juce::String path;
    /** False for a file its route did not take (a drop target that takes other files), so never read. */
    bool taken = true;

    /** What the user is told after "Could not read that file: ". */
    juce::String sentence() const;
};

/** Decodes and analyses the file into the sample (name, frames, rate, root and tempo). `input`,
    when given, is read instead of opening the file (its name still says whether it may be MP3);
    else the file is opened through the file gate. False for a file that holds no frames;
    `unreadable` says whether it also held no audio this program reads, and `whyNot` (when given)
    then names it and says why: what the file is when it is no file to read (a folder, device or
    pipe, or too large), else the decoder's reason. Read, `whyNot` is empty, or names it with the
    rate held when the file states one a sample does not keep. */
bool readSoundFile (const juce::File& file, core::Sample& sample, bool& unreadable, juce::InputStream* input = nullptr,
                    SoundFileProblem* whyNot = nullptr);

/** Why a file that readSoundFile passed over without a word (gone, or holding no frames) did not
    load, for a load that names every file the user chose. */
SoundFileProblem passedOver (const juce::File& file);

/** readSoundFile for a background load: the file, opened through the file gate, tells the watch
    how much of it was read, and runs dry once the load is cancelled, so that the decoder stops at
    its next read. */
bool readSoundFileWatched (const juce::File& file, core::Sample& sample, bool& unreadable, SoundFileProblem& whyNot,
                           formats::LoadWatch& watch);

} // namespace quornote
