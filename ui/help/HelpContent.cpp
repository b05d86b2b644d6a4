/*
 * Builds the two lists behind the help: a fixed table of topics, and the pages filed under them.
 * One writer object passes through a row of topic functions that add to its page list. The topic
 * key is state they share, set just before each call because the functions never name it
 * themselves. Each key used there has to match a key in the table.
 */
#include "HelpContent.h"
#include "HelpWriting.h"

namespace quornote
{
// The parameter has no name because none of these texts differs between the two wordings.
std::vector<DocSection> writeHelpTopics (const DocWording&)
{
    return {
        { "quickstart", "Quickstart",      "Q*", 0xffe0a030, "First sound in 30 seconds, and what lives where." },
        { "whatsnew",   "What's New",      "Nw", 0xff5fb463, "Everything added in this release." },
        { "samples",    "Samples",         "~/", 0xff3aa6a0, "Load, loop, slice, tune, and map across the keys." },
        { "kit_midi",   "Kit & MIDI",      "#K", 0xff9a7ad6, "One sound per key; record from a controller." },
        { "rhythm",     "Rhythm",          "Ry", 0xffd07ba6, "Euclidean beats, grooves, and scale-walk melodies." },
        { "grid",       "Tracker Grid",    "::", 0xff5fb463, "Write patterns the classic tracker way." },
        { "effects",    "Effects",         "FX", 0xff5fb463, "The Fx and Prm columns, grouped by what they do." },
        { "daw",        "Transport & DAW", ">>", 0xff5aa9e6, "The transport bar, host sync, the standalone app, and saving your work." },
        { "display",    "Display",         "[]", 0xffc1a574, "Zoom, themes, text size, view modes." },
        { "gestures",   "Gestures",        "->", 0xff8e8a82, "Every mouse and key gesture in one place." },
        { "glossary",   "Glossary",        "?A", 0xff8e8a82, "Plain definitions for any tracker word." },
    };
}

std::vector<DocPage> writeHelpPages (const DocWording& wording)
{
    using namespace helpwriting;
    HelpWriter writer (wording);

    // Release notes first, so the newest release is the first page of the whole help.
    writer.topic = "whatsnew";    writeReleaseNotes (writer);
    // Pages follow the order of these calls, not that of the topic table: effects comes after
    // display here but before daw there.
    writer.topic = "quickstart";  writeQuickstartPages (writer);
    writer.topic = "samples";     writeSamplesPages (writer);
    writer.topic = "kit_midi";    writeKitMidiPages (writer);
    writer.topic = "rhythm";      writeRhythmPages (writer);
    writer.topic = "grid";        writeGridPages (writer);
    writer.topic = "daw";         writeDawPages (writer);
    writer.topic = "display";     writeDisplayPages (writer);
    writer.topic = "effects";     writeEffectsPages (writer);
    writer.topic = "gestures";    writeGesturesPages (writer);
    writer.topic = "glossary";    writeGlossaryPages (writer);

    // A member of a local object is not moved on return by itself, so without std::move the whole
    // page vector would be copied.
    return std::move (writer.pages);
}
} // namespace quornote
