// What a song or an instrument may hold: exactly what the song and instrument file readers accept
// (their LoadBudget, their entry bounds, their pattern and track limits). A save, a session's
// song, an export, a module import and every edit are held to it, so the program never holds or
// writes a song that its own reader would refuse to open again. Free functions.
#pragma once

#include "formats/LoadBudget.h"
#include "model/Song.h"

#include <juce_core/juce_core.h>

namespace formats
{

/** Why the song file of this song would not open again, as a sentence for the user that names
    what passes which limit, or empty when it would open. `subject` begins the sentence ("The
    song has", "The module has", "The song would have"): "The song has 4,000 patterns of 64 rows ×
    64 tracks: more than a song file can hold (it would need more than 128 MB to open)." `limits`
    is the budget the reader would read the file within (its default one unless a test says
    otherwise). Cheap for a song far below the limits (a few passes over its counts); a song near
    them has its documents written in memory to measure them. */
juce::String whySongFileCannotHold (const core::Song& song, const juce::String& subject = "The song has",
                                    LoadBudget limits = {});

/** The same for the instrument file of one instrument (`subject`: "The instrument has"). */
juce::String whyInstrumentFileCannotHold (const core::Instrument& instrument,
                                          const juce::String& subject = "The instrument has", LoadBudget limits = {});

} // namespace formats
