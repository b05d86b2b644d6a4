// Ready-made patterns and effects that the cell menu's Presets and Quick FX items write.
#include "ui/pattern/PatternEditor.h"

// The preset library comes with its own menus; until then the items write nothing.
void PatternEditor::insertPreset (int, int, int) {}
