// What a test sees of the editor's palette catalogue that the program does not: its groups of
// fixed commands, one group at a time.
#pragma once

#include "ui/editor/QuorNoteEditor.h"

struct PaletteCatalogueInternals
{
    static quornote::PaletteCatalogue& of (QuorNoteEditor& e) { return e.paletteCatalogue; }
};
