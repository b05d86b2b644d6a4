// The records the help reader and the settings page are written in (sections, pages, blocks),
// the block builders, and the help lists built once per process. The static lists own their records.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace quornote
{
/** What a block is; the numbers are fixed. */
enum class DocBlockKind : std::int32_t
{
    Paragraph = 0,
    BulletList = 1,
    NumberedList = 2,
    Note = 3,
    Link = 4,
    UrlButton = 5,
    Toggle = 6,
    Slider = 7,
    Choice = 8,
    Heading = 9,
    Subheading = 10,
    Callout = 11,
    KeyList = 12
};

/** Where a Link or UrlButton leads: kind "help" (a help page id), "settings" (a settings key) or
    "url" (a web address). An empty label shows the kind and the target instead. */
struct DocLink
{
    juce::String kind, target, label;
};

/** Three ARGB colours that preview one option of a choice. */
struct DocSwatch
{
    std::array<juce::uint32, 3> colours {};
};

/** One block of a page; every kind reads only its own fields, the rest keep their defaults. */
struct DocBlock
{
    DocBlockKind kind = DocBlockKind::Paragraph;
    juce::String text;
    std::vector<juce::String> items;
    DocLink link;
    juce::String key;
    std::int32_t minimum = 0;
    std::int32_t maximum = 100;
    std::int32_t step = 1;
    std::int32_t defaultValue = 0;
    juce::String suffix;
    std::vector<std::int32_t> marks;
    std::vector<juce::String> options;
    std::vector<DocSwatch> swatches;
    bool pluginOnly = false;   // the standalone program drops the block
};

/** One help page or one settings entry. */
struct DocPage
{
    juce::String id;          // "quickstart.welcome", or a settings key such as "general.zoom"
    juce::String sectionId;
    juce::String title;
    std::vector<DocBlock> blocks;
    bool collapsible = false; // shown folded to its title until the reader opens it
    bool pluginOnly = false;  // the standalone program drops the page
};

/** One help topic or settings section. */
struct DocSection
{
    juce::String id;
    juce::String title;
    juce::String glyph;       // two characters, drawn as the section's badge
    juce::uint32 accent = 0;  // ARGB
    juce::String subtitle;
};

/** Which deliverable the texts are written for. The static lists use the running program's;
    tests build both wordings in one process. */
struct DocWording
{
    bool standalone = false;
    juce::String productWord;     // "QuorStation" or "QuorNote"

    static DocWording forRunningProgram();
    static DocWording forStandalone();
    static DocWording forPlugin();
};

//============================================================================== Block builders
DocBlock makeParagraph (const juce::String& text);
DocBlock makeSubheading (const juce::String& text);
DocBlock makeCallout (const juce::String& text);
DocBlock makePluginOnlyCallout (const juce::String& text);
DocBlock makeBulletList (std::vector<juce::String> items);
DocBlock makeNumberedList (std::vector<juce::String> items);
/** Each item is the keys, one tab character, then what they do. */
DocBlock makeKeyList (std::vector<juce::String> items);
DocBlock makeLink (const juce::String& kind, const juce::String& target, const juce::String& label);
DocBlock makeToggle (const juce::String& key);
DocBlock makeSlider (const juce::String& key, std::int32_t minimum, std::int32_t maximum, std::int32_t step,
                     std::int32_t defaultValue, const juce::String& suffix, std::vector<std::int32_t> marks);
DocBlock makeChoice (const juce::String& key, std::vector<juce::String> labels, std::vector<DocSwatch> swatches);

/** The web address of the community chat invite. None is known to this build, so it is empty
    and no community button is offered anywhere. */
juce::String communityInviteUrl();

/** The button that opens the community chat; only offered when communityInviteUrl is set. */
DocBlock makeCommunityButton();

DocPage makeDocPage (const juce::String& id, const juce::String& sectionId, const juce::String& title,
                     std::vector<DocBlock> blocks, bool collapsible = false, bool pluginOnly = false);

//============================================================================== Lists and lookups
/** Drops the plug-in-only pages, then the plug-in-only blocks of the pages left, keeping the order. */
void removePluginOnlyContent (std::vector<DocPage>& pages);

/** The help topics in display order, written for a deliverable. */
std::vector<DocSection> buildHelpTopics (const DocWording& wording);

/** Every help page in reading order, written for a deliverable; the standalone program's list
    has its plug-in-only pages and blocks removed. */
std::vector<DocPage> buildHelpPages (const DocWording& wording);

/** The help topics of the running program, built on the first call (from any thread). */
const std::vector<DocSection>& helpTopics();

/** The help pages of the running program, built on the first call (from any thread). */
const std::vector<DocPage>& helpPages();

/** The first help topic with this id, or null. */
const DocSection* findHelpTopic (const juce::String& id);

/** The first section of a list with this id, or null. */
const DocSection* findSection (const std::vector<DocSection>& sections, const juce::String& id);

/** The pages of a section, in list order; empty when there are none. */
std::vector<const DocPage*> pagesInSection (const std::vector<DocPage>& pages, const juce::String& sectionId);
} // namespace quornote
