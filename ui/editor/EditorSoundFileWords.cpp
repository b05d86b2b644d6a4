// What a load of sound files tells the user once its last file is in: every file that did not load
// with why, every rate held and a full kit, on the status line when that fits there whole, else as
// a list that opens over the editor; and the report of a folder load or a drop of folders, which
// says all of it itself rather than covering a status line that would.
#include "QuorNoteEditor.h"
#include "SoundFileWords.h"

void QuorNoteEditor::tellSoundFilesLoaded (const SoundFilesLoaded& done)
{
    const auto words = quornote::wordsForSoundLoad (done.notLoaded, done.heldRates, done.kitFull);
    if (words.isEmpty())
        return;

    // A question open over the editor is never replaced unanswered: the status line waits behind it.
    const auto line = words.asOneLine();
    if (statusLine.fitsWhole (line) || dialogs.activeModal().get() != nullptr)
    {
        setStatusMessage (line);
        return;
    }
    openModalAsync (words.title(), words.asList (true), false, {}, "OK", {}, false, [] (const juce::String&) {});
}

void QuorNoteEditor::reportSoundFolder (const SoundFilesLoaded& done, bool noAudioFiles, bool dropped)
{
    auto report = quornote::makeFolderReport (done.loaded, done.kitFull, noAudioFiles, dropped);
    // The report says the full kit itself.
    const auto words = quornote::wordsForSoundLoad (done.notLoaded, done.heldRates);
    if (! words.isEmpty())
        report.message << "\n\n" << words.asList (false);
    openModalAsync (report.title, report.message, false, {}, "OK", {}, false, [] (const juce::String&) {});
}
