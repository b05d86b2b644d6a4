// The instrument export of the editor: the check before the save chooser opens and the work
// when it closes. Free functions; the editor implements InstrumentExportHost and owns the chooser.
#pragma once

#include "model/Song.h"

#include <juce_core/juce_core.h>

namespace formats
{

/** What the instrument export needs of the editor. */
class InstrumentExportHost
{
public:
    virtual ~InstrumentExportHost() = default;
    /** Replaces the status line and repaints. */
    virtual void showStatusMessage (const juce::String& message) = 0;
    /** Hands the keyboard focus back to the pattern editor, asynchronously. */
    virtual void refocusPatternEditorAsync() = 0;
};

/** The status message that refuses to open the chooser for the slot, or an empty string when
    the slot holds an instrument with samples. */
juce::String instrumentExportRefusal (const core::Song& song, int slot);

/** The chosen file with the ".quorinst" extension (any other extension is replaced). */
juce::File withInstrumentFileExtension (const juce::File& chosen);

/** What a failed export says on the status line: the writer's reason, or the file's name. */
juce::String instrumentExportFailure (const juce::String& error, const juce::File& target);

/** Runs when the save chooser closes: `host` is null when the editor has gone, `chosen` is empty
    when the user cancelled, `instrument` is the copy of the instrument that was active when the
    chooser opened (its slot may have been deleted or refilled since). Writes the instrument file
    and reports a failure on the host's status line. */
void finishInstrumentExport (InstrumentExportHost* host, const core::Instrument& instrument, const juce::File& chosen);

} // namespace formats
