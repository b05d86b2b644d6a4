// Names a set of played notes as a chord ("C/E", "A minor 7") for the grid's chord bubbles.
// Pure functions over a fixed template table; no state, callable from paint.
#pragma once

#include <string>

struct ChordMatch
{
    int root = -1;
    int templateIndex = -1;
    int bass = -1;
    int score = -2147483647 - 1;
};

/** MIDI note numbers in any order (negatives ignored) to a chord name; style 1 is Friendly
    ("C major over E"), any other Standard ("C/E"). Empty when there is nothing to name. */
std::string chordNameForNotes (const int* notes, int count, int style);

/** The best template and root for a 12-bit pitch-class mask; templateIndex -1 when none fits. */
ChordMatch detectChord (int pitchClassMask, int bassPitchClass);

std::string formatChordName (const ChordMatch& match, int style);
