// QuorStation's settings file looked over before the framework's reader opens it: the files the
// framework's own writer makes, with a good session or a crafted one in place of it.
#include "core/QuorNoteAudioProcessor.h"
#include "core/SessionFileCheck.h"
#include "formats/PlainXml.h"
#include "platform/SameBytes.h"
#include "standalone/SettingsFile.h"

#include "CraftedChunks.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace session_file_check_test
{
namespace
{
using crafted::sessionFileOf;
using crafted::settingsFileOf;
using crafted::utf16Of;

juce::MemoryBlock goodChunk()
{
    QuorNoteAudioProcessor processor;
    processor.setTheme (2);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

/** A session whose song holds a sample of noise: its text is most of the file. */
juce::MemoryBlock chunkWithSong()
{
    QuorNoteAudioProcessor processor;
    processor.setSong (crafted::songWithWork (20000), false);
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
        // A decoy that reads as the song's opening inside another value quoted the other way.
        { "<QUORNOTE_STATE b='quorBlob=\"' junk='" + large + "' quorBlob=\"AAAA\"/>", false },
    };
    for (const auto& c : cases)
    {
        const auto file = sessionFileOf (crafted::xmlChunk (juce::String::fromUTF8 (c.text.data(), (int) c.text.size())));
        EXPECT_EQ (core::whySettingsFileUnreadable (file), c.passes ? "" : "its session is damaged") << c.text.substr (0, 40);
    }
}

namespace
{
/** What a reader of a settings file made of it and of its session: why it could not be read, in
    the check's words ("it is damaged", "its session is damaged"), or the session it read (empty
    when it read none). */
struct Read
{
    std::string why;
    juce::MemoryBlock session;

    bool operator== (const Read& other) const { return why == other.why && platform::sameBytes (session, other.session); }
};

std::ostream& operator<< (std::ostream& out, const Read& read)
{
    return out << (read.why.empty() ? "read" : read.why) << ", a session of " << read.session.getSize() << " bytes";
}

/** A session as read, handed to the processor as the framework's standalone holder hands it over. */
Read restored (juce::MemoryBlock chunk)
{
    if (chunk.getSize() == 0)
        return {};
    QuorNoteAudioProcessor processor;
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    if (processor.getStateRestoreProblem().isNotEmpty())
        return { "its session is damaged", {} };
    return { "", std::move (chunk) };
}

/** What the framework's parser makes of the whole file's text, as its reader of a file decodes it
    (past a mark, UTF-16 by its mark), and the processor of the session its settings reader takes:
    the last "VALUE" named "filterState". Its reader of a file reads a UTF-16 file, and decides on
    any file, from its first 8 KB only: whatever it reads, it reads as this does. */
Read readByTheFramework (const std::string& file)
{
    const auto doc = juce::parseXML (juce::String::createStringFromData (file.data(), (int) file.size()));
    if (doc == nullptr || ! doc->hasTagName ("PROPERTIES"))
        return { "it is damaged", {} };
    juce::String value;
    for (auto* e : doc->getChildWithTagNameIterator ("VALUE"))
        if (e->getStringAttribute ("name") == "filterState")
            value = e->getStringAttribute ("val");
    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding (value);
    return restored (std::move (chunk));
}

/** What QuorStation reads of the file at start: the session taken apart, or the file read whole,
    or why it is set aside. */
Read readByQuorStation (const std::string& file)
{
    testing_support::TempFolder folder;
    const auto path = folder.file ("QuorStation.settings");
    path.replaceWithData (file.data(), file.size());
    quorstation::SettingsFile settings (path, -1);
    const auto reading = settings.readAtStart();
    if (reading.why.isNotEmpty())
        return { reading.why.toStdString(), {} };
    juce::MemoryBlock chunk;
    if (reading.session != nullptr)
        chunk = reading.session->value.decodeAll();
    else
        chunk.fromBase64Encoding (settings.getValue ("filterState"));
    return restored (std::move (chunk));
}

std::string replaced (std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
    return text;
}

/** Where the session's value begins in a file the framework's writer made. */
std::size_t sessionValueAt (const std::string& file)
{
    const auto at = file.find ("name=\"filterState\"");
    return at == std::string::npos ? at : file.find ("val=\"", at) + 5;
}

} // namespace

TEST (SessionFileCheck, EveryFileIsReadAsTheFrameworksParserReadsItOrSetAsideAsTheCheckSays)
{
    // Each file is larger than the 8 KB the framework's reader of a file decides on, so that
    // whatever lies beyond them counts.
    juce::MemoryBlock noForm (12000);
    for (size_t i = 0; i < noForm.getSize(); ++i)
        noForm[i] = (char) ('a' + i % 26);
    const auto padding = juce::String::repeatedString ("x", 10000);
    juce::StringPairArray small;
    small.set ("shouldMuteInput", "0");
    small.set ("padding", padding);
    const auto refusedChunk = crafted::xmlChunk (crafted::selfReferringEntityXml());
    struct Base { const char* what; std::string file; };
    const Base bases[] = {
        { "a session with its song", sessionFileOf (chunkWithSong()) },
        { "a good session", sessionFileOf (goodChunk(), "padding", padding) },
        { "a session the door refuses", sessionFileOf (refusedChunk, "padding", padding) },
        { "a session in no chunk form", sessionFileOf (noForm) },
        { "no session", settingsFileOf (small) },
    };
    const std::string longComment = "<!-- " + std::string (9000, 'x') + " -->\n";

    using Change = std::function<std::string (const std::string&)>;
    struct Variant { const char* what; Change change; };
    const Variant variants[] = {
        { "as written", [] (const std::string& f) { return f; } },
        { "a byte-order mark", [] (const std::string& f) { return "\xEF\xBB\xBF" + f; } },
        // An editor saving the file as UTF-16 (the framework's reader takes either byte order).
        { "UTF-16, little-endian", [] (const std::string& f) { return utf16Of (f, false); } },
        { "UTF-16, big-endian", [] (const std::string& f) { return utf16Of (f, true); } },
        // A byte that makes no unit: the framework's reader leaves it out.
        { "UTF-16 of an odd length", [] (const std::string& f) { return utf16Of (f, false) + "\n"; } },
        { "a long comment before the document", [&longComment] (const std::string& f) { return replaced (f, "<PROPERTIES>", longComment + "<PROPERTIES>"); } },
        { "UTF-16 with a long comment before the document", [&longComment] (const std::string& f)
          {
              return utf16Of (replaced (f, "<PROPERTIES>", longComment + "<PROPERTIES>"), true);
          } },
        // The framework's writer ends lines with CR LF.
        { "LF line ends", [] (const std::string& f) { return replaced (f, "\r\n", "\n"); } },
        { "CR line ends", [] (const std::string& f) { return replaced (f, "\r\n", "\r"); } },
        { "single quotes", [] (const std::string& f) { return replaced (f, "\"", "'"); } },
        { "mark, LF and single quotes", [] (const std::string& f) { return replaced (replaced ("\xEF\xBB\xBF" + f, "\r\n", "\n"), "\"", "'"); } },
        { "a reference in the session's name", [] (const std::string& f) { return replaced (f, "\"filterState\"", "\"filter&#83;tate\""); } },
        { "references in the session's value", [] (const std::string& f)
          {
              auto changed = f;
              if (const auto at = sessionValueAt (f); at != std::string::npos)
              {
                  const auto digit = changed.find ('.', at) + 1;
                  changed.replace (digit, 1, "&#" + std::to_string ((int) changed[digit]) + ";");
              }
              return replaced (changed, "\"1\"", "\"&#49;\"");
          } },
        { "line breaks in the session's value", [] (const std::string& f)
          {
              auto changed = f;
              if (const auto at = sessionValueAt (f); at != std::string::npos)
                  for (auto p = changed.find ('.', at) + 10; p < changed.find ('"', at); p += 78)
                      changed.insert (p, "\r\n");
              return changed;
          } },
        { "spaces around '=' and the value first", [] (const std::string& f)
          {
              const std::string opening = "<VALUE name=\"filterState\" val=\"";
              const auto at = f.find (opening);
              if (at == std::string::npos)
                  return replaced (f, "val=\"", "val = \"");
              const auto end = f.find ('"', at + opening.size());
              return f.substr (0, at) + "<VALUE\tval\n=\n \"" + f.substr (at + opening.size(), end - at - opening.size())
                   + "\" name = \"filterState\"" + f.substr (end + 1);
          } },
        { "names of elements in lower case", [] (const std::string& f) { return replaced (replaced (f, "VALUE", "value"), "PROPERTIES", "properties"); } },
        { "UTF-16, in lower case and wrapped", [] (const std::string& f)
          {
              auto changed = f;
              if (const auto at = sessionValueAt (changed); at != std::string::npos)
                  for (auto p = changed.find ('.', at) + 10; p < changed.find ('"', at); p += 78)
                      changed.insert (p, "\n");
              return utf16Of (replaced (changed, "VALUE", "value"), false);
          } },
        // The framework's reader takes one mark, of the file's own encoding.
        { "two marks", [] (const std::string& f) { return "\xEF\xBB\xBF\xEF\xBB\xBF" + f; } },
        { "UTF-16 with a mark in its text", [] (const std::string& f) { return utf16Of ("\xEF\xBB\xBF" + f, true); } },
        { "comments", [] (const std::string& f)
          {
              return replaced (replaced (f, "<PROPERTIES>", "<!-- kept by hand --><PROPERTIES>"), "<VALUE", "<!-- a note -->\n  <VALUE");
          } },
        { "another session before it", [&refusedChunk] (const std::string& f)
          {
              return replaced (f, "<PROPERTIES>", "<PROPERTIES><VALUE name=\"filterState\" val=\"" + refusedChunk.toBase64Encoding().toStdString() + "\"/>");
          } },
        { "another session after it", [&refusedChunk] (const std::string& f)
          {
              return replaced (f, "</PROPERTIES>", "<VALUE name=\"filterState\" val=\"" + refusedChunk.toBase64Encoding().toStdString() + "\"/></PROPERTIES>");
          } },
    };

    for (const auto& base : bases)
    {
        ASSERT_FALSE (base.file.empty()) << base.what;
        for (const auto& variant : variants)
        {
            const auto file = variant.change (base.file);
            ASSERT_GT (file.size(), 8192u) << base.what << ", " << variant.what;
            const auto framework = readByTheFramework (file);
            EXPECT_EQ (core::whySettingsFileUnreadable (file).toStdString(), framework.why)
                << base.what << ", " << variant.what << ":\n" << file.substr (0, 300);
            EXPECT_EQ (readByQuorStation (file), framework) << base.what << ", " << variant.what;
        }
    }
}

TEST (SessionFileCheck, AStateOfNoChunkFormIsRefusedFromItsFirstBytes)
{
    // However much it claims: the processor takes a state of no form for nothing.
    juce::MemoryBlock noise ((size_t) 20 << 20);
    juce::Random random (3);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    noise[0] = 'x';
    EXPECT_EQ (core::whySettingsFileUnreadable (sessionFileOf (noise)), "its session is damaged");
}
} // namespace session_file_check_test
