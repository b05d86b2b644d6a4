/*
 * Builds the palette's catalogue: commands come in through CatalogueBuilder, help pages and
 * settings through addDocPaletteEntries. Commands get their id, a slug of category and title, as
 * they are added; documentation entries are added without one. fillEmptyPaletteIds then supplies
 * the missing ids and makePaletteIdsUnique tells duplicates apart. They must run in that order,
 * since the second would turn a repeated empty id into "-2", which the first would no longer fill.
 */
#include "PaletteEntry.h"

#include "ui/help/SettingsCatalogue.h"

#include <unordered_set>

// Each stretch of characters other than a-z and 0-9 becomes one dash, with none at the start or
// end: "Zoom In (50%)" gives "zoom-in-50". Letters outside ASCII count as separators too.
std::string makeSlug (const std::string& text)
{
    const auto lower = juce::String::fromUTF8 (text.c_str(), (int) text.size()).toLowerCase();

    std::string slug;
    bool lastWasDash = false;
    for (auto p = lower.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        {
            slug.push_back ((char) c);
            lastWasDash = false;
        }
        else if (! slug.empty() && ! lastWasDash)
        {
            slug.push_back ('-');
            lastWasDash = true;
        }
    }

    while (! slug.empty() && slug.back() == '-')
        slug.pop_back();

    return slug;
}

// "View" and "Zoom In" give "view.zoom-in". Titles that differ only in punctuation or case give
// the same id.
std::string makePaletteId (const std::string& category, const std::string& title)
{
    return makeSlug (category) + "." + makeSlug (title);
}

void addDocPaletteEntries (std::vector<PaletteEntry>& list, const DocLinkCallbacks& links)
{
    addDocPaletteEntries (list, links, quornote::helpPages(), quornote::helpTopics(), quornote::settingsCatalogue());
}

void addDocPaletteEntries (std::vector<PaletteEntry>& list, const DocLinkCallbacks& links,
                           const std::vector<quornote::DocPage>& pages, const std::vector<quornote::DocSection>& topics,
                           const std::vector<quornote::DocPage>& settings)
{
    for (const auto& page : pages)
    {
        if (page.id.contains ("future"))
            continue;

        // The topic may not be found. The page is then still listed, only without a description or
        // keywords.
        const auto* topic = quornote::findSection (topics, page.sectionId);

        PaletteEntry entry;
        entry.title = ("Help: " + page.title).toStdString();
        entry.category = "Help";
        entry.isDocEntry = true;
        if (topic != nullptr)
        {
            entry.description = topic->title.toStdString();
            entry.keywords = { topic->title.toLowerCase().toStdString() };
        }
        // Captures the callbacks and the section id by value, so the action does not depend on the
        // page list or the caller's links staying alive.
        entry.action = [links, topicId = page.sectionId]
        {
            if (links.openHelpPage)
                links.openHelpPage (topicId);
        };
        list.push_back (std::move (entry));
    }

    // Unlike the help pages, which are tested on their whole id, a setting is left out only for
    // its key. An id without a dot has an empty key and stays in.
    for (const auto& setting : settings)
    {
        // The key is what follows the section: "midi.future_routing" has the key "future_routing".
        if (setting.id.fromFirstOccurrenceOf (".", false, false).contains ("future"))
            continue;

        PaletteEntry entry;
        entry.title = ("Settings: " + setting.title).toStdString();
        entry.description = "Open in Settings";
        entry.category = "Settings";
        entry.keywords = { "preferences", "options" };
        entry.isDocEntry = true;
        entry.action = [links]
        {
            if (links.openSettings)
                links.openSettings();
        };
        list.push_back (std::move (entry));
    }
}

void fillEmptyPaletteIds (std::vector<PaletteEntry>& list)
{
    for (auto& entry : list)
        if (entry.id.empty())
            entry.id = makePaletteId (entry.category, entry.title);
}

// The first holder of an id keeps it and later ones get the lowest free number from 2 up: "a",
// "a", "a" become "a", "a-2", "a-3". The outcome therefore depends on the order of the list.
void makePaletteIdsUnique (std::vector<PaletteEntry>& list)
{
    std::unordered_set<std::string> given;
    for (auto& entry : list)
    {
        if (given.insert (entry.id).second)
            continue;

        for (int n = 2;; ++n)
        {
            auto candidate = entry.id + "-" + std::to_string (n);
            // A candidate may itself be taken by an earlier entry, so it is claimed in the set
            // before use.
            if (given.insert (candidate).second)
            {
                entry.id = std::move (candidate);
                break;
            }
        }
    }
}

namespace quornote
{
void CatalogueBuilder::addCommand (std::string title, std::string description, std::string category, std::string shortcut,
                                   std::vector<std::string> keywords, std::function<void()> action)
{
    PaletteEntry entry;
    // Must come before the moves below, which empty the title and category it reads.
    entry.id = makePaletteId (category, title);
    entry.title = std::move (title);
    entry.description = std::move (description);
    entry.category = std::move (category);
    entry.keywords = std::move (keywords);
    entry.shortcut = std::move (shortcut);
    entry.action = std::move (action);
    entries.push_back (std::move (entry));
}

void CatalogueBuilder::addCommandWithPredicate (std::string title, std::string description, std::string category,
                                                std::vector<std::string> keywords, std::function<bool()> predicate,
                                                std::function<void()> action, std::string shortcut)
{
    addCommand (std::move (title), std::move (description), std::move (category), std::move (shortcut),
                std::move (keywords), std::move (action));
    // addCommand has just appended the entry, so the last one is the right one.
    entries.back().predicate = std::move (predicate);
}

// Applies to the command added last, so call it directly after adding that command. With no
// entries it does nothing.
void CatalogueBuilder::explainUnavailable (std::function<std::string()> why)
{
    if (! entries.empty())
        entries.back().whyUnavailable = std::move (why);
}
} // namespace quornote
