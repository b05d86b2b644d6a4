// What the module and XI importers hand back: the imported song or instrument with the notes
// and messages on what could not be carried over. The caller owns the result and moves out of it.
#pragma once

#include "model/Song.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** One line of the import report. Importers add a note only when its count is above 0. */
struct ModuleImportNote
{
    /** What a note's count counts: pattern cells (an effect's uses), samples or instruments. */
    enum class Counted { cells, samples, instruments };

    ModuleImportNote() = default;
    ModuleImportNote (juce::String t, juce::String d, std::int32_t n = 0, std::uint8_t f = 0, Counted c = Counted::cells)
        : title (std::move (t)), detail (std::move (d)), count (n), flag (f), counted (c) {}

    juce::String title;
    juce::String detail;
    std::int32_t count = 0;
    std::uint8_t flag = 0;      // 1: the import dialog draws the marker in its alternative colour
    Counted counted = Counted::cells;
};

struct ModuleImportResult
{
    core::Song song;
    juce::StringArray messages;             // one-line remarks without a count
    std::vector<ModuleImportNote> notes;    // in the order the importer added them
};

struct XiImportResult
{
    core::Instrument instrument;
    juce::StringArray messages;
};
