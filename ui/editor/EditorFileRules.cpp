/*
 * Decides which dropped or loaded paths each sound-file route takes, and words the editor's
 * answers about files, folders, exports and module imports. The central check is
 * whyRouteDoesNotTake: an empty string means the path is taken, anything else is the sentence
 * shown to the user. Folder listing and drop reporting both build on it, so a rule changed there
 * changes both. The functions keep no state between calls; each works from its arguments, the
 * format tables and, for paths, the disk.
 */
#include "EditorFileRules.h"

#include "engine/ExportRender.h"

#include <algorithm>
#include <cmath>

namespace quornote
{
// The result keeps its leading dot and is lower case, the form that the literal comparisons below,
// such as ".xm", depend on.
juce::String lowerExtensionOf (const juce::String& path)
{
    // juce::File takes only absolute paths; a relative one has no file and so no extension.
    if (! juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path).getFileExtension().toLowerCase();
}

// An extension counts as audio only if both routes take it, so one added to a single route does
// not pass here.
bool isAudioExtension (const juce::String& e)
{
    return routeTakesExtension (SoundFileRoute::editorDrop, e) && routeTakesExtension (SoundFileRoute::folderLoad, e);
}

bool isModuleExtension (const juce::String& e)
{
    return e == ".xm" || e == ".mod" || e == ".s3m" || e == ".it";
}

namespace
{
/** The digits of a run without its leading zeros ("007" → "7", "000" → "0"). */
juce::String significantDigits (juce::String::CharPointerType& p)
{
    auto start = p;
    // p is the caller's own pointer, so this also moves the caller past the whole run;
    // compareFileNamesNaturally needs that to make progress.
    while (p.isDigit())
        ++p;

    auto run = juce::String (start, p);
    const int firstNonZero = run.indexOfAnyOf ("123456789");
    // An all-zero run must give "0" rather than an empty string, or its length would rank it below
    // other one-digit numbers only by accident of being empty.
    return firstNonZero < 0 ? juce::String ("0") : run.substring (firstNonZero);
}
} // namespace

// Orders "kick2.wav" before "kick10.wav": the letters match, then "2" has fewer digits than "10".
// Case and leading zeros are ignored, so "Kick01.wav" and "kick1.wav" give 0; a zero result does
// not mean the names are identical.
int compareFileNamesNaturally (const juce::File& a, const juce::File& b)
{
    const auto nameA = a.getFileName(), nameB = b.getFileName();
    auto p = nameA.getCharPointer(), q = nameB.getCharPointer();

    for (;;)
    {
        if (p.isEmpty() || q.isEmpty())
            return p.isEmpty() ? (q.isEmpty() ? 0 : -1) : 1;

        if (p.isDigit() && q.isDigit())
        {
            // Any length of digits: more significant digits is the larger number, else digit by digit.
            const auto x = significantDigits (p), y = significantDigits (q);
            // With leading zeros gone, length alone settles unequal lengths. Nothing is converted
            // to an integer, so a very long run of digits cannot overflow.
            if (x.length() != y.length())
                return x.length() < y.length() ? -1 : 1;
            if (const int c = x.compare (y); c != 0)
                return c < 0 ? -1 : 1;
            // Both pointers already stand after their runs, so go back to the end-of-name test
            // before reading another character.
            continue;
        }

        const auto c = juce::CharacterFunctions::toLowerCase (p.getAndAdvance());
        const auto d = juce::CharacterFunctions::toLowerCase (q.getAndAdvance());
        if (c != d)
            return c < d ? -1 : 1;
    }
}

bool routeTakesExtension (SoundFileRoute route, const juce::String& e)
{
    return formats::routeTakes (route, e.toStdString());
}

namespace
{
juce::String inWords (const std::vector<std::string>& items, const juce::String& lastJoin)
{
    return juce::String (formats::listInWords (items, lastJoin.toStdString()));
}
} // namespace

juce::String extensionsInWords (SoundFileRoute route, const juce::String& lastJoin)
{
    return inWords (formats::extensionsTaken (route), lastJoin);
}

juce::String kindsInWords (SoundFileRoute route, const juce::String& lastJoin)
{
    return inWords (formats::kindNamesTaken (route), lastJoin);
}

// Returns an empty string when the route takes the path, otherwise a sentence giving the reason.
// Callers test for emptiness, so each refusal must produce some text.
juce::String whyRouteDoesNotTake (SoundFileRoute route, const juce::String& path)
{
    const auto extension = lowerExtensionOf (path);
    const bool folder = juce::File::isAbsolutePath (path) && juce::File (path).isDirectory();
    const bool editor = route == SoundFileRoute::editorDrop;
    // A folder is judged by the route alone, never by its name, so a directory called "kit.wav" is
    // not mistaken for a sound file. Modules and songs are let in for the editor drop on top of
    // what the format table lists.
    const bool taken = folder ? editor
                              : routeTakesExtension (route, extension)
                                    || (editor && (isModuleExtension (extension) || extension == ".quor"));
    if (taken)
        return {};

    const auto takes = (route == SoundFileRoute::folderLoad ? "A folder load takes " : "A drop here takes ")
                     + extensionsInWords (route);
    if (folder)
        return route == SoundFileRoute::folderLoad ? "It is a folder inside the folder; only the folder's own files load."
                                                   : "It is a folder; a drop on the grid loads the sound files in it.";
    // Files that another menu item can read get a pointer to it instead of a bare refusal.
    const auto onRoute = formats::onRoute (route, extension.toStdString());
    if (onRoute == formats::OnRoute::pointedOn || onRoute == formats::OnRoute::letInToPoint)
        return takes + "; " + importSampleMenuItem + " in the menu reads " + juce::String (formats::kindName (extension.toStdString())) + ".";
    if (editor)
        return takes + " files, folders of them, modules and songs.";
    return takes + " files.";
}

// An absolute path is shown by its file name; a relative one is shown as given, since no
// juce::File can be made from it.
SoundFileProblem notTakenProblem (const juce::String& path, const juce::String& reason)
{
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    return { file == juce::File() ? path : file.getFileName(), reason, path, false };
}

// Adds one entry per path without filtering, so the list should hold only paths that were left
// out.
std::vector<SoundFileProblem> passedOverInDrop (SoundFileRoute route, const juce::StringArray& paths)
{
    std::vector<SoundFileProblem> passedOver;
    for (const auto& path : paths)
    {
        auto why = whyRouteDoesNotTake (route, path);
        // Here the file's type is fine and it lost only to the one-file limit, so the rule check
        // has no reason to offer.
        if (why.isEmpty() && route == SoundFileRoute::instrumentBarDrop)
            why = "A drop on the instrument bar loads one file, the first it takes.";
        passedOver.push_back (notTakenProblem (path, why));
    }
    return passedOver;
}

// Splits the folder's direct children into files to load and entries with a reason. A path that is
// not a directory gives two empty lists.
FolderContents listFolderForLoad (const juce::File& folder)
{
    FolderContents contents;
    if (! folder.isDirectory())
        return contents;

    // Subfolders are fetched, though not entered, so that they can be reported as not taken.
    // Hidden files are skipped and so go unreported.
    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*");
    std::stable_sort (children.begin(), children.end(),
                      [] (const juce::File& x, const juce::File& y) { return compareFileNamesNaturally (x, y) < 0; });

    // What the user sees in the folder and does not get is named, never passed over.
    for (const auto& child : children)
    {
        if (const auto why = whyRouteDoesNotTake (SoundFileRoute::folderLoad, child.getFullPathName()); why.isNotEmpty())
            contents.notTaken.push_back (notTakenProblem (child.getFullPathName(), why));
        else
            contents.audioFiles.add (child);
    }
    return contents;
}

juce::Array<juce::File> listAudioFilesInFolder (const juce::File& folder)
{
    return listFolderForLoad (folder).audioFiles;
}

// noAudioFiles wins over the other results: loaded and kitFull are then ignored.
FolderReport makeFolderReport (int loaded, bool kitFull, bool noAudioFiles, bool dropped)
{
    if (noAudioFiles)
        return { "No samples found", juce::String (dropped ? "The drop held no audio files" : "That folder has no audio files")
                                         + " (" + extensionsInWords (dropped ? SoundFileRoute::editorDrop : SoundFileRoute::folderLoad, ", ")
                                         + ")." };

    auto message = juce::String (loaded) + (loaded == 1 ? " sample loaded" : " samples loaded") + ", one per slot.";
    if (kitFull)
        message << "\n\nThe kit is full (max " << maxInstruments << " slots) -- some files were not loaded.";
    return { dropped ? "Drop loaded" : "Folder loaded", message };
}

// An existing ".QUOR" is kept as typed; another extension is replaced, so "song.xm" becomes
// "song.quor".
juce::File withSongFileExtension (const juce::File& chosen)
{
    if (chosen.getFileExtension().toLowerCase() == ".quor")
        return chosen;
    return chosen.withFileExtension (".quor");
}

juce::String formatMinutesSeconds (double seconds)
{
    // Rounding comes before the split into minutes, so 59.6 gives "1:00" and not "0:60". Infinite
    // or NaN lengths show as "0:00".
    const auto whole = (long long) std::llround (std::isfinite (seconds) ? seconds : 0.0);
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

//==============================================================================
namespace
{
/** Seconds of the scope as the export will play it: tempo and speed changes and jumps make rows
    a poor measure, so the engine steps them. */
double scopeSeconds (const engine::SongSnapshot& snapshot, const engine::RenderScope& scope, double sampleRate)
{
    return exportSongSeconds (makeExportSnapshot (snapshot, scope), sampleRate);
}

juce::String about (double seconds)
{
    return "(about " + formatMinutesSeconds (seconds) + ").";
}
} // namespace

// Returns three options in fixed order, whether or not they can be used; available tells which
// can.
std::vector<ExportAudioDialog::ScopeOption> makeExportScopes (const engine::SongSnapshot& snapshot, int currentSlot,
                                                              double sampleRate)
{
    using engine::RenderScope;
    const int n = (int) snapshot.sequence.size();
    const int patternCount = (int) snapshot.patterns.size();

    // Sized up front because the references below point into the vector; growing it later could
    // leave them dangling.
    std::vector<ExportAudioDialog::ScopeOption> scopes (3);

    auto& whole = scopes[0];
    whole.label = "Whole song";
    whole.scope = { RenderScope::wholeSong, -1 };
    whole.available = n > 0;
    whole.seconds = whole.available ? scopeSeconds (snapshot, whole.scope, sampleRate) : 0.0;
    whole.description = "The full sequence, slot 00 to the end " + about (whole.seconds);

    auto& loop = scopes[1];
    const int s = snapshot.seqLoopStart, e = snapshot.seqLoopEnd;
    loop.label = "Loop range";
    loop.scope = { RenderScope::loopRange, -1 };
    // Both ends are inclusive: with 4 slots, 1 to 3 is valid and 1 to 4 is not.
    loop.available = s >= 0 && e >= s && e < n;
    if (loop.available)
    {
        loop.seconds = scopeSeconds (snapshot, loop.scope, sampleRate);
        loop.description = "Sequence slots " + juce::String (s) + " to " + juce::String (e) + " " + about (loop.seconds);
    }
    else
    {
        loop.description = "No loop range is set (the [ and ] markers).";
    }

    auto& current = scopes[2];
    int p = 0;
    // Two clamps: the slot into the sequence, then the pattern number found there into the pattern
    // list, so neither lookup can run out of bounds.
    if (n > 0 && patternCount > 0)
        p = juce::jlimit (0, patternCount - 1, snapshot.sequence[(size_t) juce::jlimit (0, n - 1, currentSlot)]);
    // With no patterns, p is 0 and fails this test, which leaves zero rows and makes the option
    // unavailable.
    const int patternRows = p < patternCount ? snapshot.patterns[(size_t) p].rows : 0;
    current.label = "Current pattern";
    current.scope = { RenderScope::currentPattern, p };
    current.available = patternRows > 0;
    current.seconds = current.available ? scopeSeconds (snapshot, current.scope, sampleRate) : 0.0;
    current.description = "Just pattern " + juce::String (p) + " " + about (current.seconds);

    return scopes;
}

//==============================================================================
ModuleImportReport makeModuleImportReport (const ModuleImportResult& result, const juce::File& file, bool standalone)
{
    const auto& song = result.song;
    const auto extension = file.getFileExtension().toLowerCase();

    ModuleImportReport report;
    report.fileName = file.getFileName();
    report.title = juce::String::fromUTF8 (song.name.c_str()).trim();
    // Any extension other than these three is reported as XM.
    report.format = extension == ".mod" ? "MOD" : extension == ".s3m" ? "S3M" : extension == ".it" ? "IT" : "XM";
    report.bpm = song.bpm;
    // Without a tick count, speed is derived from lines per beat: 4 gives 24 / 4 = 6. The lower
    // limit of 1 prevents division by zero.
    report.speed = song.ticksPerRow > 0 ? song.ticksPerRow : 24 / std::max<std::int32_t> (song.lpb, 1);
    report.rowsPerBeat = song.lpb;
    report.channels = (std::int32_t) song.tracks.size();
    report.patterns = (std::int32_t) song.patterns.size();
    report.instruments = (std::int32_t) song.instruments.size();
    report.playOrder = (std::int32_t) song.sequence.size();
    report.isStandalone = standalone;

    report.notes = result.notes;
    // Plain messages follow the structured notes, wrapped as notes with their other fields empty
    // or zero.
    for (const auto& message : result.messages)
        report.notes.push_back ({ message, {}, 0, 0 });
    return report;
}
} // namespace quornote
