/*
 * Builds the records that the help is made of and looks them up. The make functions each fill one
 * block, leaving the fields its kind does not use at their defaults. The text itself comes from
 * writeHelpTopics and writeHelpPages, which receive a DocWording; buildHelpPages then strips the
 * plug-in-only parts for the standalone program. helpTopics and helpPages keep one such list for
 * the running program, and the find functions hand out pointers into the lists they search.
 */
#include "DocModel.h"
#include "HelpContent.h"

#include "core/ProductName.h"

#include <algorithm>

namespace quornote
{
// The result depends on the running program, unlike the two fixed wordings below.
DocWording DocWording::forRunningProgram()
{
    return { isStandalone(), getProductName() };
}

DocWording DocWording::forStandalone()
{
    return { true, "QuorStation" };
}

DocWording DocWording::forPlugin()
{
    return { false, "QuorNote" };
}

//==============================================================================
namespace
{
DocBlock blockOfKind (DocBlockKind kind)
{
    DocBlock block;
    block.kind = kind;
    return block;
}

DocBlock textBlock (DocBlockKind kind, const juce::String& text)
{
    auto block = blockOfKind (kind);
    block.text = text;
    return block;
}

DocBlock listBlock (DocBlockKind kind, std::vector<juce::String> items)
{
    auto block = blockOfKind (kind);
    block.items = std::move (items);
    return block;
}
} // namespace

DocBlock makeParagraph (const juce::String& text)   { return textBlock (DocBlockKind::Paragraph, text); }
DocBlock makeSubheading (const juce::String& text)  { return textBlock (DocBlockKind::Subheading, text); }
DocBlock makeCallout (const juce::String& text)     { return textBlock (DocBlockKind::Callout, text); }

// An ordinary callout except for the flag, which removePluginOnlyContent looks at; a drawer that
// goes by the kind sees no difference.
DocBlock makePluginOnlyCallout (const juce::String& text)
{
    auto block = makeCallout (text);
    block.pluginOnly = true;
    return block;
}

DocBlock makeBulletList (std::vector<juce::String> items)   { return listBlock (DocBlockKind::BulletList, std::move (items)); }
DocBlock makeNumberedList (std::vector<juce::String> items) { return listBlock (DocBlockKind::NumberedList, std::move (items)); }
DocBlock makeKeyList (std::vector<juce::String> items)      { return listBlock (DocBlockKind::KeyList, std::move (items)); }

DocBlock makeLink (const juce::String& kind, const juce::String& target, const juce::String& label)
{
    auto block = blockOfKind (DocBlockKind::Link);
    block.link = { kind, target, label };
    return block;
}

DocBlock makeToggle (const juce::String& key)
{
    auto block = blockOfKind (DocBlockKind::Toggle);
    block.key = key;
    return block;
}

// Stores the values as given: nothing here checks that the default or the marks lie between
// minimum and maximum, or that the step is above zero. The caller must pass a consistent set.
DocBlock makeSlider (const juce::String& key, std::int32_t minimum, std::int32_t maximum, std::int32_t step,
                     std::int32_t defaultValue, const juce::String& suffix, std::vector<std::int32_t> marks)
{
    auto block = blockOfKind (DocBlockKind::Slider);
    block.key = key;
    block.minimum = minimum;
    block.maximum = maximum;
    block.step = step;
    block.defaultValue = defaultValue;
    block.suffix = suffix;
    block.marks = std::move (marks);
    return block;
}

DocBlock makeChoice (const juce::String& key, std::vector<juce::String> labels, std::vector<DocSwatch> swatches)
{
    auto block = blockOfKind (DocBlockKind::Choice);
    block.key = key;
    block.options = std::move (labels);
    block.swatches = std::move (swatches);
    return block;
}

juce::String communityInviteUrl()
{
    return {};
}

// Uses the same link record as makeLink, with the kind fixed to "url" and the target taken from
// communityInviteUrl.
DocBlock makeCommunityButton()
{
    auto block = blockOfKind (DocBlockKind::UrlButton);
    block.link = { "url", communityInviteUrl(), "Join our Discord" };
    return block;
}

DocPage makeDocPage (const juce::String& id, const juce::String& sectionId, const juce::String& title,
                     std::vector<DocBlock> blocks, bool collapsible, bool pluginOnly)
{
    DocPage page;
    page.id = id;
    page.sectionId = sectionId;
    page.title = title;
    page.blocks = std::move (blocks);
    page.collapsible = collapsible;
    page.pluginOnly = pluginOnly;
    return page;
}

//==============================================================================
void removePluginOnlyContent (std::vector<DocPage>& pages)
{
    // Whole pages go first, so the loop below visits only pages that stay. remove_if moves the
    // kept entries forward in their order, and erase cuts off the rest. A page may end up with no
    // blocks; it is still kept.
    pages.erase (std::remove_if (pages.begin(), pages.end(), [] (const DocPage& p) { return p.pluginOnly; }), pages.end());

    for (auto& page : pages)
        page.blocks.erase (std::remove_if (page.blocks.begin(), page.blocks.end(), [] (const DocBlock& b) { return b.pluginOnly; }),
                           page.blocks.end());
}

std::vector<DocSection> buildHelpTopics (const DocWording& wording)
{
    return writeHelpTopics (wording);
}

std::vector<DocPage> buildHelpPages (const DocWording& wording)
{
    auto pages = writeHelpPages (wording);

    // The plug-in's list keeps the flagged pages and blocks, with their flags still set.
    if (wording.standalone)
        removePluginOnlyContent (pages);

    return pages;
}

const std::vector<DocSection>& helpTopics()
{
    // A local static is initialised once, even when several threads make the first call together.
    // The wording is therefore settled at that call, and references and pointers into the list
    // stay valid until the program's statics are destroyed.
    static const std::vector<DocSection> topics = buildHelpTopics (DocWording::forRunningProgram());
    return topics;
}

const std::vector<DocPage>& helpPages()
{
    static const std::vector<DocPage> pages = buildHelpPages (DocWording::forRunningProgram());
    return pages;
}

// The pointer leads into the caller's list: it dies with the list or when the list is reallocated,
// so a temporary must not be passed if the result is kept.
const DocSection* findSection (const std::vector<DocSection>& sections, const juce::String& id)
{
    for (const auto& section : sections)
        if (section.id == id)
            return &section;

    return nullptr;
}

const DocSection* findHelpTopic (const juce::String& id)
{
    return findSection (helpTopics(), id);
}

// Hands out pointers, not copies, so `pages` must outlive the result and must not change while it
// is used.
std::vector<const DocPage*> pagesInSection (const std::vector<DocPage>& pages, const juce::String& sectionId)
{
    std::vector<const DocPage*> result;
    // No section can have more pages than the whole list, so the loop never has to reallocate.
    result.reserve (pages.size());

    for (const auto& page : pages)
        if (page.sectionId == sectionId)
            result.push_back (&page);

    return result;
}
} // namespace quornote
