// What the help's text files share: a writer that collects the pages of one topic after another
// in reading order, and short names for the block builders. Used only by the help content files.
#pragma once

#include "DocModel.h"
#include "formats/SoundFileKinds.h"

namespace quornote::helpwriting
{
struct HelpWriter
{
    explicit HelpWriter (const DocWording& w) : wording (w) {}

    const DocWording& wording;
    std::vector<DocPage> pages;
    juce::String topic;

    /** The product word: "QuorStation" in the standalone program, "QuorNote" in the plug-in. */
    juce::String product() const    { return wording.productWord; }

    /** The text for the running deliverable. */
    juce::String pick (const juce::String& standaloneText, const juce::String& pluginText) const
    {
        return wording.standalone ? standaloneText : pluginText;
    }

    void add (const juce::String& id, const juce::String& title, std::vector<DocBlock> blocks,
              bool collapsible = false, bool pluginOnly = false)
    {
        pages.push_back (makeDocPage (id, topic, title, std::move (blocks), collapsible, pluginOnly));
    }
};

/** The kinds of sound file a route reads, as the help names them: "WAV, AIFF, FLAC or OGG". */
inline juce::String soundKinds (formats::SoundFileRoute route, const char* lastJoin = " or ")
{
    return juce::String (formats::listInWords (formats::kindNamesTaken (route), lastJoin));
}

/** The kinds of sound file the program reads by any route. */
inline juce::String anySoundKind (const char* lastJoin = " or ")
{
    return juce::String (formats::listInWords (formats::kindNamesTakenAnywhere(), lastJoin));
}

inline DocBlock P (const juce::String& text)              { return makeParagraph (text); }
inline DocBlock S (const juce::String& text)              { return makeSubheading (text); }
inline DocBlock C (const juce::String& text)              { return makeCallout (text); }
inline DocBlock B (std::vector<juce::String> items)       { return makeBulletList (std::move (items)); }
inline DocBlock N (std::vector<juce::String> items)       { return makeNumberedList (std::move (items)); }
inline DocBlock K (std::vector<juce::String> items)       { return makeKeyList (std::move (items)); }
inline DocBlock helpLink (const juce::String& target, const juce::String& label)     { return makeLink ("help", target, label); }
inline DocBlock settingsLink (const juce::String& target, const juce::String& label) { return makeLink ("settings", target, label); }

void writeReleaseNotes (HelpWriter&);
void writeQuickstartPages (HelpWriter&);
void writeSamplesPages (HelpWriter&);
void writeKitMidiPages (HelpWriter&);
void writeRhythmPages (HelpWriter&);
void writeGridPages (HelpWriter&);
void writeDawPages (HelpWriter&);
void writeDisplayPages (HelpWriter&);
void writeEffectsPages (HelpWriter&);
void writeGesturesPages (HelpWriter&);
void writeGlossaryPages (HelpWriter&);
} // namespace quornote::helpwriting
