// Writes the pattern shown in the grid to a temporary MIDI file that the chrome bar's MIDI
// chip drags out of the program. Owned by the editor; deletes its last file when destroyed.
#pragma once

#include "formats/MidiFileWriter.h"

#include <functional>

namespace formats
{

class PatternDragOut
{
public:
    /** What the drag-out needs of the editor. */
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual const core::Song& getDragOutSong() const = 0;
        /** The pattern editor's current pattern index (may be out of range). */
        virtual int getDragOutPatternIndex() const = 0;
        /** The dragOutVelocity setting, 0..3. */
        virtual int getDragOutVelocitySetting() const = 0;
    };

    explicit PatternDragOut (Source& source, juce::File tempFolder = {});
    ~PatternDragOut();

    /** Writes the current pattern and returns the file's full path, or an empty string when
        there is no such pattern or the file could not be written. */
    juce::String writeDragOutFile();

    /** The provider function object the editor installs on the MIDI chip. */
    std::function<juce::String()> makeProvider() { return [this] { return writeDragOutFile(); }; }

    /** The editor's random identifier in the file names (dashed, lower-case hexadecimal). */
    juce::String getIdentifier() const { return identifier; }
    juce::File getRememberedFile() const { return remembered; }

    /** The velocity option for a dragOutVelocity setting: from the cells, or 80, 100, 127. */
    static int fixedVelocityForSetting (int setting) noexcept;

private:
    Source& source;
    juce::File tempFolder;
    juce::String identifier;
    juce::File remembered;

    JUCE_DECLARE_NON_COPYABLE (PatternDragOut)
};

} // namespace formats
