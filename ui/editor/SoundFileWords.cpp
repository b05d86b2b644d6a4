/*
 * Turns the problems met while loading sound files into text for the user. wordsForSoundLoad
 * builds the sections in a fixed order (not loaded, rate held, kit full), and leaves out those
 * with nothing to say. groupedLines writes the lines of the first two, joining files with the same
 * reason and asking labelOf how to name each. The finished record is then only laid out, by
 * asOneLine as a paragraph or by asList as bulleted blocks.
 */
#include "SoundFileWords.h"

#include "EditorFileRules.h"
#include "formats/NumberWords.h"

#include <algorithm>

namespace quornote
{

juce::String heldRateReason (double fileRate, double keptRate)
{
    return "Its rate of " + formats::hertzText (fileRate) + ", " + (fileRate > keptRate ? "more" : "less")
         + " than a song file keeps, plays at " + formats::hertzText (keptRate) + ".";
}

namespace
{
/** "a.wav", "a.wav and b.wav", "a.wav, b.wav and c.wav". */
juce::String listOfNames (const juce::StringArray& names)
{
    juce::String list;
    for (int i = 0; i < names.size(); ++i)
        list << (i == 0 ? "" : i == names.size() - 1 ? " and " : ", ") << names[i];
    return list;
}

/** How each file is named: by its name, or by its path where another file of the words has the
    same name at another path. */
juce::String labelOf (const SoundFileProblem& problem, const std::vector<const SoundFileProblem*>& all)
{
    // Compares name and path, so the same file met twice does not count as a clash: only a
    // different path under the same name does. A problem without a path keeps its name even in a
    // clash.
    const bool shared = std::any_of (all.begin(), all.end(), [&] (const SoundFileProblem* other)
    {
        return other->name == problem.name && other->path != problem.path;
    });
    return shared && problem.path.isNotEmpty() ? problem.path : problem.name;
}

/** Files that share a reason named together before it, in the order met; a sentence that names
    its file itself stands alone. */
juce::StringArray groupedLines (const std::vector<SoundFileProblem>& problems, const std::vector<const SoundFileProblem*>& all)
{
    struct Group
    {
        juce::StringArray names;
        juce::String reason;
    };
    std::vector<Group> groups;
    for (const auto& problem : problems)
    {
        // Only named problems join a group, and only one that already has names. Each nameless
        // problem therefore opens a group of its own, even when its reason equals another's.
        auto same = std::find_if (groups.begin(), groups.end(), [&] (const Group& g)
        {
            return problem.name.isNotEmpty() && ! g.names.isEmpty() && g.reason == problem.reason;
        });
        if (same == groups.end())
            same = groups.insert (groups.end(), Group { {}, problem.reason });
        if (problem.name.isNotEmpty())
            same->names.addIfNotAlreadyThere (labelOf (problem, all));
    }

    juce::StringArray lines;
    // A group without names is a nameless problem, whose reason is already the whole sentence.
    for (const auto& group : groups)
        lines.add (group.names.isEmpty() ? group.reason : SoundFileProblem { listOfNames (group.names), group.reason }.sentence());
    return lines;
}
} // namespace

SoundLoadWords wordsForSoundLoad (const std::vector<SoundFileProblem>& notLoaded, const std::vector<SoundFileProblem>& held,
                                  bool kitFull)
{
    // Names are compared across both lists, so a file that failed and a held one with the same
    // name are both told apart by path. The pointers refer to the caller's lists and are used only
    // during this call.
    std::vector<const SoundFileProblem*> all;
    for (const auto* list : { &notLoaded, &held })
        for (const auto& problem : *list)
            all.push_back (&problem);

    SoundLoadWords words;
    if (! notLoaded.empty())
    {
        const auto one = notLoaded.size() == 1;
        // The number counts the entries of the list, not the groups: three files that share one
        // reason still read "Could not load 3 files".
        const auto headline = ! one                     ? "Could not load " + juce::String ((int) notLoaded.size()) + " files"
                            : notLoaded.front().taken ? juce::String ("Could not read that file")
                                                      : juce::String ("Could not load that file");
        words.sections.push_back ({ headline, groupedLines (notLoaded, all) });
    }
    if (! held.empty())
        words.sections.push_back ({ held.size() == 1 ? "Sample rate held" : "Sample rates held", groupedLines (held, all) });
    if (kitFull)
        words.sections.push_back ({ {}, { "Kit is full -- max " + juce::String (maxInstruments) + " slots." } });
    return words;
}

juce::String SoundLoadWords::title() const
{
    return sections.empty() ? juce::String() : sections.front().headline;
}

juce::String SoundLoadWords::asOneLine() const
{
    juce::StringArray parts;
    for (const auto& section : sections)
        parts.add ((section.headline.isEmpty() ? juce::String() : section.headline + ": ") + section.lines.joinIntoString (" "));
    return parts.joinIntoString (" ");
}

juce::String SoundLoadWords::asList (bool firstHeadlineIsTitle) const
{
    // Each group of a section starts with a bullet, so that a group wrapped over lines reads as one.
    const auto bullet = juce::String::fromUTF8 ("\xe2\x80\xa2 ");
    juce::StringArray parts;
    for (const auto& section : sections)
    {
        // `parts` is empty only for the first section, so a later headline is kept even when the
        // first one serves as the title.
        const bool withHeadline = section.headline.isNotEmpty() && ! (firstHeadlineIsTitle && parts.isEmpty());
        auto lines = section.lines;
        // The kit sentence has no headline and so gets no bullet.
        if (section.headline.isNotEmpty())
            for (auto& line : lines)
                line = bullet + line;
        parts.add ((withHeadline ? section.headline + ":\n" : juce::String()) + lines.joinIntoString ("\n"));
    }
    return parts.joinIntoString ("\n\n");
}

juce::String describeFilesNotLoaded (const std::vector<SoundFileProblem>& problems)
{
    return wordsForSoundLoad (problems).asOneLine();
}

} // namespace quornote
