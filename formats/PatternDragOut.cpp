/*
 * Exports the source's current pattern as a MIDI file in a temporary folder and returns its path.
 * Each call asks the source afresh for song, index and velocity setting; only the last written
 * path is kept, so that a later export or the destructor can delete that file.
 */
#include "formats/PatternDragOut.h"

#include "formats/NameText.h"
#include "platform/Platform.h"

namespace formats
{

PatternDragOut::PatternDragOut (Source& s, juce::File folder)
    : source (s),
      tempFolder (folder == juce::File() ? platform::getTempFolder() : folder),
      identifier (juce::Uuid().toDashedString().toLowerCase())
{
}

PatternDragOut::~PatternDragOut()
{
    if (remembered.existsAsFile())
        remembered.deleteFile();
}

int PatternDragOut::fixedVelocityForSetting (int setting) noexcept
{
    switch (setting)
    {
        case 1: return 80;
        case 2: return 100;
        case 3: return 127;
        // Setting 0 and any value out of range give -1, which leaves velocities to the cells.
        default: return -1;
    }
}

juce::String PatternDragOut::writeDragOutFile()
{
    const auto& song = source.getDragOutSong();
    const int index = source.getDragOutPatternIndex();
    if (! song.isValidPattern (index))
        return {};

    const auto& pattern = song.patterns[(size_t) index];
    auto label = pattern.name.empty() ? "Pattern " + juce::String (index + 1)
                                      : nameText (pattern.name);
    label = juce::File::createLegalFileName (label);
    if (label.isEmpty())
        label = "Pattern";

    const auto target = tempFolder.getChildFile ("QuorNote_" + identifier + "_" + label + ".mid");

    // An unchanged label gives the same path, which is written again; a different one would leave
    // the earlier file behind.
    if (remembered != juce::File() && remembered != target && remembered.existsAsFile())
        remembered.deleteFile();

    MidiExportOptions options;
    options.ticksPerQuarter = 960;
    options.defaultVelocity = 100;
    options.writeTempo = true;
    options.writeTrackName = true;
    options.fixedVelocity = fixedVelocityForSetting (source.getDragOutVelocitySetting());

    if (! writePatternMidiFile (pattern, song.bpm, song.lpb, target, options))
        return {};

    remembered = target;
    return target.getFullPathName();
}

} // namespace formats
