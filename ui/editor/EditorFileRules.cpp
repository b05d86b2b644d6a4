#include "EditorFileRules.h"

#include "engine/ExportRender.h"

#include <algorithm>
#include <cmath>

namespace quornote
{
juce::String lowerExtensionOf (const juce::String& path)
{
    // juce::File takes only absolute paths; a relative one has no file and so no extension.
    if (! juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path).getFileExtension().toLowerCase();
}

bool isAudioExtension (const juce::String& e)
{
    return e == ".wav" || e == ".aif" || e == ".aiff" || e == ".flac" || e == ".ogg";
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
    while (p.isDigit())
        ++p;

    auto run = juce::String (start, p);
    const int firstNonZero = run.indexOfAnyOf ("123456789");
    return firstNonZero < 0 ? juce::String ("0") : run.substring (firstNonZero);
}
} // namespace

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
            if (x.length() != y.length())
                return x.length() < y.length() ? -1 : 1;
            if (const int c = x.compare (y); c != 0)
                return c < 0 ? -1 : 1;
            continue;
        }

        const auto c = juce::CharacterFunctions::toLowerCase (p.getAndAdvance());
        const auto d = juce::CharacterFunctions::toLowerCase (q.getAndAdvance());
        if (c != d)
            return c < d ? -1 : 1;
    }
}

juce::Array<juce::File> listAudioFilesInFolder (const juce::File& folder)
{
    juce::Array<juce::File> files;
    if (! folder.isDirectory())
        return files;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*"))
        if (isAudioExtension (file.getFileExtension().toLowerCase()))
            files.add (file);

    std::stable_sort (files.begin(), files.end(),
                      [] (const juce::File& x, const juce::File& y) { return compareFileNamesNaturally (x, y) < 0; });
    return files;
}

juce::File withSongFileExtension (const juce::File& chosen)
{
    if (chosen.getFileExtension().toLowerCase() == ".quor")
        return chosen;
    return chosen.withFileExtension (".quor");
}

juce::String formatMinutesSeconds (double seconds)
{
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

std::vector<ExportAudioDialog::ScopeOption> makeExportScopes (const engine::SongSnapshot& snapshot, int currentSlot,
                                                              double sampleRate)
{
    using engine::RenderScope;
    const int n = (int) snapshot.sequence.size();
    const int patternCount = (int) snapshot.patterns.size();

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
    if (n > 0 && patternCount > 0)
        p = juce::jlimit (0, patternCount - 1, snapshot.sequence[(size_t) juce::jlimit (0, n - 1, currentSlot)]);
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
    report.format = extension == ".mod" ? "MOD" : extension == ".s3m" ? "S3M" : extension == ".it" ? "IT" : "XM";
    report.bpm = song.bpm;
    report.speed = song.ticksPerRow > 0 ? song.ticksPerRow : 24 / std::max<std::int32_t> (song.lpb, 1);
    report.rowsPerBeat = song.lpb;
    report.channels = (std::int32_t) song.tracks.size();
    report.patterns = (std::int32_t) song.patterns.size();
    report.instruments = (std::int32_t) song.instruments.size();
    report.playOrder = (std::int32_t) song.sequence.size();
    report.isStandalone = standalone;

    report.notes = result.notes;
    for (const auto& message : result.messages)
        report.notes.push_back ({ message, {}, 0, 0 });
    return report;
}
} // namespace quornote
