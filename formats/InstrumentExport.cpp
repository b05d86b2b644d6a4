/*
 * Decides whether a slot can be exported and, once the chooser closes, writes the instrument and
 * tells the editor only of failures.
 */
#include "formats/InstrumentExport.h"

#include "formats/InstrumentFile.h"

namespace formats
{

juce::String instrumentExportRefusal (const core::Song& song, int slot)
{
    // The bounds are tested first, so only an existing slot is indexed.
    if (slot < 0 || slot >= (int) song.instruments.size() || song.instruments[(size_t) slot].samples.empty())
        return "No instrument to export -- the active slot is empty.";
    return {};
}

juce::File withInstrumentFileExtension (const juce::File& chosen)
{
    // "Kick.QUORINST" is kept as typed, while "Kick.wav" becomes "Kick.quorinst".
    if (chosen.getFileExtension().toLowerCase() == ".quorinst")
        return chosen;
    return chosen.withFileExtension (".quorinst");
}

juce::String instrumentExportFailure (const juce::String& error, const juce::File& target)
{
    return "Could not export instrument: " + (error.isNotEmpty() ? error : target.getFileName());
}

void finishInstrumentExport (InstrumentExportHost* host, const core::Instrument& instrument, const juce::File& chosen)
{
    // Without a host nothing is written either, even if a file was chosen.
    if (host == nullptr)
        return;

    if (chosen != juce::File())
    {
        const auto target = withInstrumentFileExtension (chosen);
        juce::String error;
        if (! saveInstrumentFile (instrument, target, error))
            host->showStatusMessage (instrumentExportFailure (error, target));
    }

    // Reached after a cancel, a success and a failure alike.
    host->refocusPatternEditorAsync();
}

} // namespace formats
