// What a load of sound files tells the user: every file that did not load with its reason, every
// file whose rate it had to hold, and a full kit, as one line for the status line or as a list
// for a dialog. Free functions and a plain record, tested as tables.
#pragma once

#include "SampleFileLoad.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quornote
{

/** The reason of a file that loaded at another rate than its own: "Its rate of 400,000,000 Hz,
    more than a song file keeps, plays at 268,435,455 Hz." */
juce::String heldRateReason (double fileRate, double keptRate);

/** What a load of sound files has to say, in sections: what did not load ("Could not load 3
    files"), the rates held ("Sample rate held"), a full kit. In each, files that share a reason are
    named together before it, each once, by name; a path stands for a name only where two files of
    the words share that name. */
struct SoundLoadWords
{
    struct Section
    {
        juce::String headline;      // empty for a sentence of its own (a full kit)
        juce::StringArray lines;    // "a.wav and c.wav -- The data is ...."
    };
    std::vector<Section> sections;

    bool isEmpty() const noexcept { return sections.empty(); }
    /** The first section's headline: a dialog's title. */
    juce::String title() const;
    /** One paragraph for the status line: "Could not load 3 files: a.wav and c.wav -- Odd. b.wav --
        Short. Kit is full -- max 256 slots." */
    juce::String asOneLine() const;
    /** One bulleted line a group under its section's headline, a blank line between sections;
        without the first headline when it is the dialog's title. */
    juce::String asList (bool firstHeadlineIsTitle) const;
};

/** The words for the files that did not load (`notLoaded`, in the order met), those loaded at a
    held rate (`held`) and a full kit. The headline of one file that did not load is "Could not read
    that file" (or "Could not load that file" when its route did not take it), of more "Could not
    load N files". */
SoundLoadWords wordsForSoundLoad (const std::vector<SoundFileProblem>& notLoaded, const std::vector<SoundFileProblem>& held = {},
                                  bool kitFull = false);

/** The status line's one message for the files that did not load: wordsForSoundLoad's one line.
    Empty for none. */
juce::String describeFilesNotLoaded (const std::vector<SoundFileProblem>& problems);

} // namespace quornote
