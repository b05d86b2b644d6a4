// One command of the command catalogue, the id rule, and the registration the catalogue build
// uses: the fixed commands through a builder, then one entry per help page and settings entry.
// The list lives for one build; the palette and the editor's registry keep copies.
#pragma once

#include "ui/help/DocModel.h"

#include <functional>
#include <string>
#include <vector>

struct PaletteEntry
{
    std::string id;                      // category slug "." title slug; favourites are stored by it
    std::string title;                   // recents are stored by it
    std::string description;
    std::string category;
    std::vector<std::string> keywords;
    std::string shortcut;                // display text only: the catalogue binds no keys
    bool isDocEntry = false;             // the "Help: " and "Settings: " entries
    std::function<void()> action;
    std::function<bool()> predicate;     // empty: always available
    std::function<std::string()> whyUnavailable;   // while the predicate is false: why, in a sentence
};

/** Lower-cased letters a-z and digits; one "-" for every run of anything else; no leading or
    trailing "-". Letters outside a-z (accented ones too) separate words. */
std::string makeSlug (const std::string& text);

/** The id of an entry: its category's slug, ".", its title's slug. */
std::string makePaletteId (const std::string& category, const std::string& title);

/** Where the documentation entries lead: the help panel at a topic, or on its Settings tab. */
struct DocLinkCallbacks
{
    std::function<void (const juce::String& topicId)> openHelpPage;
    std::function<void()> openSettings;
};

/** Appends one entry per help page and one per settings entry of the running program's lists,
    skipping those whose id or key holds "future". Their ids are left empty. */
void addDocPaletteEntries (std::vector<PaletteEntry>& list, const DocLinkCallbacks& links);

/** As above over given lists (the tests' fixtures use it). */
void addDocPaletteEntries (std::vector<PaletteEntry>& list, const DocLinkCallbacks& links,
                           const std::vector<quornote::DocPage>& pages, const std::vector<quornote::DocSection>& topics,
                           const std::vector<quornote::DocPage>& settings);

/** Gives every entry without an id the one the slug rule makes. */
void fillEmptyPaletteIds (std::vector<PaletteEntry>& list);

/** Makes the ids unique in list order: an id already given to an earlier entry gets "-2", "-3",
    … (the first free one), so that pinning "Transpose -1 semitone" never pins its "+1" twin. */
void makePaletteIdsUnique (std::vector<PaletteEntry>& list);

namespace quornote
{
/** The two registration calls of one catalogue build; each appends one entry to `entries`,
    taking its arguments over. */
struct CatalogueBuilder
{
    std::vector<PaletteEntry> entries;

    void addCommand (std::string title, std::string description, std::string category, std::string shortcut,
                     std::vector<std::string> keywords, std::function<void()> action);

    /** Note the order: keywords fourth, the shortcut last. */
    void addCommandWithPredicate (std::string title, std::string description, std::string category,
                                  std::vector<std::string> keywords, std::function<bool()> predicate,
                                  std::function<void()> action, std::string shortcut = {});

    /** What the last entry added says, in a sentence, while it cannot run: its row shows it in
        place of the description, and choosing the entry shows it in the palette's foot. */
    void explainUnavailable (std::function<std::string()> why);
};
} // namespace quornote
