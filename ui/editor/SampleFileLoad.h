// Reading a sound file into a sample (decode and analysis) on any thread: at once, or watched by a
// background load (BackgroundLoad.h). Free functions; the caller owns the sample.
#pragma once

#include "model/Song.h"
#include "formats/LoadWatch.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quornote
{

/** Why a sound file became no sample: its name and the reason, or, with no name, a sentence that
    names the file itself (the file gate's, with its path). */
struct SoundFileProblem
{
    juce::String name, reason;

    /** What the user is told after "Could not read that file: ". */
    juce::String sentence() const;
};

/** Decodes and analyses the file into the sample (name, frames, rate, root and tempo). `input`,
    when given, is read instead of opening the file (its name still says whether it may be MP3);
    else the file is opened through the file gate. False for a file that holds no frames;
    `unreadable` says whether it also held no audio this program reads, and `whyNot` (when given)
    then says why: what the file is, with its path, when it is no file to read (a folder, device
    or pipe, or too large), else its name and the decoder's reason. */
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

/** The one status-line message of a load of several sound files for those that did not load, in
    the order met: "Could not read that file: " and the one's sentence, or how many could not be
    read and each name once, the names that share a reason before it ("Could not read 3 files:
    a.wav and b.wav -- The data is .... c.wav -- ..."). Empty for none. */
juce::String describeFilesNotLoaded (const std::vector<SoundFileProblem>& problems);

} // namespace quornote
