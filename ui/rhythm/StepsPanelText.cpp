// The steps panel's texts: how a step reads in each lens, the lane note chip's label, the hints.
#include "QuorNoteStepsPanel.h"
#include "ui/look/NoteNames.h"
#include "ui/pattern/GridText.h"

#include <cmath>

namespace quornote
{
juce::String hexByte (int value)
{
    // Always two digits: 10 gives "0A", and 300 is held at "FF".
    return juce::String::toHexString (juce::jlimit (0, 255, value)).toUpperCase().paddedLeft ('0', 2);
}

// An effect letter and a two-digit hex parameter. Only 0 with parameter 0 counts as no effect;
// effect 0 with parameter 0x37 reads "037".
juce::String effectText (std::uint8_t effect, std::uint8_t parameter)
{
    if (effect == 0 && parameter == 0)
        return {};

    static const char* const lettersFrom16 = "GHIJKPRTXOL?SZ";   // effects 16..29
    juce::String letter;
    if (effect < 16)
        letter = juce::String::toHexString ((int) effect).toUpperCase();
    else if (effect < 30)
        letter = juce::String::charToString ((juce::juce_wchar) lettersFrom16[effect - 16]);
    else
        letter = "?";
    return letter + hexByte (parameter);
}

// Lens 3 reads the note and lens 2 the effect; any other lens reads the volume.
juce::String stepReadoutText (const core::NoteColumn& cell, int lens)
{
    if (lens == 3)
        return formatNoteName (cell.note);
    if (lens == 2)
    {
        const auto text = effectText (cell.effect, cell.param);
        return text.isEmpty() ? juce::String ("--") : text;
    }

    // A cell without a volume reads as full. A volume of 80 gives "80 / 0x50 / 63%".
    const int v = cell.volume == core::NoteColumn::noVolume ? 127 : (int) cell.volume;
    const int percent = (int) std::lround (v / 127.0 * 100.0);
    return juce::String (v) + " / 0x" + hexByte (v) + " / " + juce::String (percent) + "%";
}

// The instrument is one-based. A number outside the song's list, an empty name or the name "--"
// leaves just the note.
juce::String laneNoteLabel (const core::Song& song, int instrument, int note, bool mixed)
{
    juce::String prefix;
    if (instrument >= 1 && instrument <= (int) song.instruments.size())
    {
        const auto name = juce::String::fromUTF8 (song.instruments[(size_t) instrument - 1].name.c_str());
        if (name.isNotEmpty() && name.trim() != "--")
            prefix = name + " ";
    }

    // A negative note would give a negative table index, so it reads as note 0. Note 60 takes name
    // 0 and octave 5.
    const int safeNote = juce::jmax (0, note);
    return prefix + noteNameTable[(size_t) (safeNote % 12)] + juce::String (safeNote / 12) + (mixed ? "  ~" : "");
}

juce::String lensHint (int lens)
{
    switch (lens)
    {
        case 0:  return juce::String::fromUTF8 ("click=full \xc2\xb7 shift=med \xc2\xb7 alt=soft");
        case 1:  return juce::String::fromUTF8 ("volume per hit \xc2\xb7 \"--\"=default(max)");
        case 2:  return juce::String::fromUTF8 ("effect per step \xc2\xb7 click=picker");
        case 3:  return juce::String::fromUTF8 ("note per hit \xc2\xb7 click=toggle");
        default: return {};
    }
}

// Pages count from 0, the bars shown from 1, and a bar is 16 steps. With 64 steps a page and 40
// steps in all there are 3 bars, so page 0 reads "1-3"; a page holding one bar shows a single
// number.
juce::String barPageLabel (int page, int stepsPerPage, int stepCount)
{
    const int perPage = juce::jmax (1, stepsPerPage / 16);
    const int totalBars = (juce::jmax (0, stepCount) + 15) / 16;
    const int first = page * perPage + 1;
    const int last = juce::jmin (totalBars, (page + 1) * perPage);
    return last > first ? juce::String (first) + "-" + juce::String (last) : juce::String (first);
}

std::vector<QuorPickerItem> makeStepNoteItems (int current)
{
    std::vector<QuorPickerItem> items;
    items.reserve (120);
    // Each item's id is its note number, so a current note outside 0 .. 119 marks none.
    for (int i = 0; i < 120; ++i)
        items.push_back ({ i, juce::String (noteNameTable[(size_t) (i % 12)]) + juce::String (i / 12), {}, i == current });
    return items;
}
} // namespace quornote
