// QuorStation's settings file looked over before the framework's reader opens it: the files the
// framework's own writer makes, with a good session or a crafted one in place of it.
#include "core/QuorNoteAudioProcessor.h"
#include "core/SessionFileCheck.h"
#include "formats/PlainXml.h"

#include "CraftedChunks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using crafted::sessionFileOf;
using crafted::settingsFileOf;

juce::MemoryBlock goodChunk()
{
    QuorNoteAudioProcessor processor;
    processor.setTheme (2);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}
} // namespace

TEST (SessionFileCheck, AGoodSessionAndAFileWithoutOneGoToTheFramework)
{
    const auto good = sessionFileOf (goodChunk());
    EXPECT_EQ (core::whySettingsFileUnreadable (good), "");

    // The framework's decoder skips characters outside its table: a line break in the value
    // changes nothing it hands on.
    auto broken = good;
    const auto at = broken.find ("val=\"", broken.find ("filterState")) + 5 + 40;
    broken.insert (at, "\n");
    EXPECT_EQ (core::whySettingsFileUnreadable (broken), "");

    juce::StringPairArray values;
    values.set ("shouldMuteInput", "0");
    EXPECT_EQ (core::whySettingsFileUnreadable (settingsFileOf (values)), "");
}

TEST (SessionFileCheck, ASessionTheProcessorWouldRefuseIsToldApartFromTheFileAlone)
{
    const auto donor = goodChunk();
    const juce::String texts[] = {
        crafted::selfReferringEntityXml(), crafted::deeplyNestedXml(),
        crafted::manyAttributeNamesXml(), crafted::manyElementNamesXml(), crafted::manyReferencesXml(),
        crafted::manySiblingsXml(), crafted::withLargeAttribute (donor, 20 << 20),
    };
    for (const auto& text : texts)
        EXPECT_EQ (core::whySettingsFileUnreadable (sessionFileOf (crafted::xmlChunk (text))), "its session is damaged")
            << text.substring (0, 60);

    // A value that claims more bytes than it holds, or holds a reference the framework's writer
    // never puts there.
    auto file = sessionFileOf (donor);
    const auto value = file.find ("val=\"", file.find ("filterState")) + 5;
    for (const std::string claim : { "999999999.AB", "10&#46;ABCDEFGHIJKLMN" })
    {
        auto claimed = file;
        claimed.replace (value, claimed.find ('"', value) - value, claim);
        EXPECT_EQ (core::whySettingsFileUnreadable (claimed), "its session is damaged") << claim;
    }
}

TEST (SessionFileCheck, AFileBesideItsSessionIsReadByTheDoorsRules)
{
    const auto good = goodChunk();
    // A value besides the session larger than the door lets through besides its one large value.
    EXPECT_EQ (core::whySettingsFileUnreadable (sessionFileOf (good, "junk", juce::String::repeatedString ("x", 20 << 20))),
               "it is damaged");
    // A value the framework parses again as XML that the door would refuse (its writer would
    // parse it too, so it is put in by hand).
    const auto file = sessionFileOf (good);
    juce::XmlElement setup ("VALUE");
    setup.setAttribute ("name", "audioSetup");
    setup.setAttribute ("val", crafted::selfReferringEntityXml());
    auto withSetup = file;
    withSetup.insert (withSetup.rfind ("</PROPERTIES>"),
                      setup.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString());
    EXPECT_EQ (core::whySettingsFileUnreadable (withSetup), "it is damaged");
    // Cut short.
    EXPECT_EQ (core::whySettingsFileUnreadable (file.substr (0, file.size() / 2)), "it is damaged");
}

TEST (SessionFileCheck, ASessionLongerThanTheDoorLetsBesideTheSongPassesOnlyWithTheSongThatLong)
{
    // The session is looked over as it is decoded, and refused as soon as its one large value is
    // plainly not the song: wherever the song and the large value stand and however the song is
    // quoted, the answer is the door's own.
    const std::string large (formats::maxXmlBytesBesidesLargestValue + 1024, 'x');
    struct Case { std::string text; bool passes; };
    const Case cases[] = {
        { "<QUORNOTE_STATE quorBlob=\"" + large + "\"/>", true },
        { "<QUORNOTE_STATE v=\"1\"\tquorBlob = '" + large + "'><a/></QUORNOTE_STATE>", true },
        // A value that reads "quorBlob=" and closes with the quote the song holds.
        { "<QUORNOTE_STATE a='quorBlob=' quorBlob=\"" + large.substr (0, 100) + "'" + large + "\"/>", true },
        { "<QUORNOTE_STATE junk=\"" + large + "\" quorBlob=\"AAAA\"/>", false },
        { "<QUORNOTE_STATE quorBlob=\"AAAA\" junk=\"" + large + "\"/>", false },
        { "<QUORNOTE_STATE quorBlob=\"" + large.substr (0, 100) + "\">" + large + "</QUORNOTE_STATE>", false },
        { "<QUORNOTE_STATE quorBlob=\"" + large.substr (0, 100) + "<" + large + "\"/>", false },
    };
    for (const auto& c : cases)
    {
        const auto file = sessionFileOf (crafted::xmlChunk (juce::String::fromUTF8 (c.text.data(), (int) c.text.size())));
        EXPECT_EQ (core::whySettingsFileUnreadable (file), c.passes ? "" : "its session is damaged") << c.text.substr (0, 40);
    }
}
