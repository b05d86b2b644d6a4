// The session state chunk: the binary XML form with the settings and the song, and the legacy form.
#include "core/QuorNoteAudioProcessor.h"
#include "edits/PatternCommands.h"
#include "ProcessorInternals.h"
#include "core/Base64Text.h"
#include "core/StateChunkWrite.h"
#include "core/StateKeys.h"
#include "formats/PlainXml.h"
#include "formats/SongFile.h"

#include "CraftedChunks.h"
#include "CraftedFiles.h"
#include "TestAudio.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Saves by the call a host uses, so each use writes the processor's song and settings as they
// stand at that moment. Tests that need one fixed chunk keep the result instead of calling this
// twice.
juce::MemoryBlock stateOf (QuorNoteAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

// Builds the old form's 12-byte header: the four magic characters, the version as a little-endian
// integer, then the slice sensitivity as a float. A test that wants a song in it appends a whole
// song file after these bytes; without one the chunk ends at the header.
juce::MemoryBlock legacyChunk (std::int32_t version, float slice)
{
    juce::MemoryOutputStream out;
    out.write ("QRNO", 4);
    out.writeInt (version);
    out.writeFloat (slice);
    return out.getMemoryBlock();
}

// The text starts after 8 bytes, the magic and the length, and the closing zero is not part of it,
// so 9 bytes come off the size. A 109-byte chunk thus yields 100 bytes of XML. The chunk must hold
// at least those 9 bytes, which one written by a processor does.
juce::String xmlOf (const juce::MemoryBlock& chunk)
{
    return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 9);
}

/** The chunk's settings and parameter; the song file inside carries its save time, so two
    saves of one song differ in bytes and are compared as songs instead. */
juce::String settingsOf (const juce::MemoryBlock& chunk)
{
    // A chunk whose text does not parse gives an empty string here instead of a null dereference
    // below.
    auto xml = juce::parseXML (xmlOf (chunk));
    if (xml == nullptr)
        return {};
    // The song and its saved mark are compared as songs, never as settings.
    for (const auto* key : { "quorBlob", "songFile", "songSaved" })
        xml->removeAttribute (key);
    // Writing the tree out again gives both sides of a comparison the same layout, so a difference
    // in the strings is a difference in settings or parameter.
    return xml->toString();
}
} // namespace

// Checks the frame byte by byte before parsing what is inside, so a framing mistake shows up as
// such and not as unreadable XML.
TEST (StateChunk, StartsWithMagicAndLengthAndHoldsTheTree)
{
    QuorNoteAudioProcessor processor;
    const auto chunk = stateOf (processor);

    // Stops the test on a short chunk: the subtraction below is unsigned and would wrap, and the
    // index of the last byte would be out of range.
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (std::memcmp (chunk.getData(), "VC2!", 4), 0);
    // The stored length counts the XML alone, without the 8 bytes before it or the zero after it.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4), chunk.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (chunk.getData())[chunk.getSize() - 1], 0);

    const auto xml = juce::parseXML (xmlOf (chunk));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("QUORNOTE_STATE"));
    // The parameter is a child element found by its id, while settings are attributes of the root,
    // which is why the loop below looks at attributes alone.
    auto* param = xml->getChildByAttribute ("id", "sliceSensitivity");
    ASSERT_NE (param, nullptr);
    EXPECT_DOUBLE_EQ (param->getDoubleAttribute ("value"), 0.5);

    // A fresh processor stores no setting attribute beyond the song and its saved mark.
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_TRUE (xml->getAttributeName (i) == "quorBlob" || xml->getAttributeName (i) == "songSaved") << xml->getAttributeName (i);
}

// One processor is set and saved, and a fresh one restores the chunk. The getters are checked
// first, then the restored processor is saved again, so a setting that is read but not written
// back also fails.
TEST (StateChunk, SettingsAndParameterSurviveARoundTrip)
{
    QuorNoteAudioProcessor source;
    source.setTheme (2);
    source.setUserZoomPercent (150);
    source.setMonitorGain (0.25f);
    source.setCaptureEnabled (false);
    source.addPaletteRecent ("file.save");
    source.setSliceSensitivity (0.8f);

    QuorNoteAudioProcessor restored;
    const auto chunk = stateOf (source);
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (restored.getTheme(), 2);
    EXPECT_EQ (restored.getUserZoomPercent(), 150);
    EXPECT_FLOAT_EQ (restored.getMonitorGain(), 0.25f);
    // The gain is held a second time in the live values, read with load(). A restore that updated
    // the setting alone would pass the line above and fail here.
    EXPECT_FLOAT_EQ (liveInside (restored).monitorGain.load(), 0.25f);
    EXPECT_FALSE (restored.isCaptureEnabled());
    EXPECT_EQ (restored.getPaletteRecents(), juce::StringArray ("file.save"));
    EXPECT_NEAR (restored.getSliceSensitivity(), 0.8f, 1e-6);
    // The source's loop mode is not touched here; the test that carries a whole song sets it to 1
    // and still expects 3 after a restore.
    EXPECT_EQ (restored.getLoopMode(), 3);

    // The two chunks are compared without the song, whose bytes change with the save time; the
    // next line compares the songs by value.
    EXPECT_EQ (settingsOf (stateOf (restored)), settingsOf (chunk));
    EXPECT_EQ (restored.getSong(), source.getSong());
}

// The header is given alone, with no song after it. The sensitivity has to change while the theme
// and the song stay as they were.
TEST (StateChunk, LegacyFormSetsOnlyTheParameter)
{
    struct Case { float stored; float expected; };
    // A number that is not finite falls back to 0.5, the value a fresh processor has, and a finite
    // one is held to 0..1: -3 becomes 0 and 7 becomes 1.
    const Case cases[] = { { 0.25f, 0.25f }, { std::numeric_limits<float>::quiet_NaN(), 0.5f },
                           { std::numeric_limits<float>::infinity(), 0.5f }, { -3.0f, 0.0f }, { 7.0f, 1.0f } };

    for (const auto& c : cases)
    {
        QuorNoteAudioProcessor processor;
        processor.setTheme (0);
        // 0.9 is none of the expected results, so a restore that did nothing would fail in each
        // case.
        processor.setSliceSensitivity (0.9f);
        const auto chunk = legacyChunk (1, c.stored);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_NEAR (processor.getSliceSensitivity(), c.expected, 1e-6) << c.stored;
        EXPECT_EQ (processor.getTheme(), 0);
        EXPECT_EQ (processor.getSong().name, "QuorNote");
    }
}

// The chunk holds both a readable sensitivity and a readable song, so what keeps them out is the
// version number and not damage.
TEST (StateChunk, LegacyFormOfAnotherVersionIsRefusedWithItsReason)
{
    // Its header followed by a whole song file: only version 1 says where the song starts.
    QuorNoteAudioProcessor donor;
    // The name tells the donor's song from the default one. Were the song read in spite of the
    // version, "Inside" would appear below.
    inside (donor).song.name = "Inside";
    juce::MemoryBlock songFile;
    juce::String error;
    ASSERT_TRUE (formats::writeSongToMemory (donor.getSong(), songFile, error)) << error;

    for (std::int32_t version : { 0, 2, -1 })
    {
        // Same layout as a version 1 chunk with a song: 12 bytes of header, then the song file.
        // Only the version field differs from what would be accepted.
        auto chunk = legacyChunk (version, 0.25f);
        chunk.append (songFile.getData(), songFile.getSize());

        QuorNoteAudioProcessor processor;
        processor.setSliceSensitivity (0.9f);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.getSong().name, "QuorNote") << version;
        // The header's 0.25 is not taken either: a refused version leaves the whole chunk unused,
        // not just its song.
        EXPECT_NEAR (processor.getSliceSensitivity(), 0.9f, 1e-6);
        EXPECT_EQ (processor.getStateRestoreProblem(),
                   "The session was saved in an old form of version " + juce::String (version) + ", which this build cannot read; nothing was restored.");
    }
}

// Swaps the song inside an otherwise good chunk for an archive with no song in it. The current
// song must stay, the message must give the reader's own reason, and a good restore afterwards
// must clear that message.
TEST (StateChunk, ASongThatCannotBeReadIsKeptOutAndSaysWhy)
{
    QuorNoteAudioProcessor source;
    auto chunk = stateOf (source);
    auto text = xmlOf (chunk);
    // 10 is the length of the attribute's name with its equals sign and opening quote, so this is
    // the first character of the value. The value ends at the next quote, since Base64 text has
    // none.
    const auto blobStart = text.indexOf ("quorBlob=\"") + 10;
    const auto blobEnd = text.indexOf (blobStart, "\"");
    // A zip holding a manifest but no song document.
    juce::MemoryOutputStream zipBytes;
    {
        // The builder owns the stream and reads it when the archive is written, after this
        // statement has ended. The flag makes the stream keep its own copy of the two bytes,
        // because the temporary block is gone by then.
        juce::ZipFile::Builder zip;
        zip.addEntry (new juce::MemoryInputStream (juce::MemoryBlock ("{}", 2), true), 9, "manifest.json", juce::Time());
        zip.writeToStream (zipBytes, nullptr);
    }
    text = text.substring (0, blobStart) + juce::Base64::toBase64 (zipBytes.getData(), zipBytes.getDataSize()) + text.substring (blobEnd);
    juce::MemoryBlock damaged;
    // Goes through the framework's writer so that the stored length fits the new text. Patching
    // the old chunk in place would leave the old length in front of it.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), damaged);

    QuorNoteAudioProcessor processor;
    // Set directly, so that a kept song can be told from the default song of a fresh processor.
    inside (processor).song.name = "Mine";
    processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
    EXPECT_EQ (processor.getSong().name, "Mine");
    EXPECT_EQ (processor.getStateRestoreProblem(), "The session's song could not be read (Missing song.json); the current song was kept.");

    // The same processor restores a good chunk: the message belongs to the latest restore and must
    // not outlive it.
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_TRUE (processor.getStateRestoreProblem().isEmpty());
}

// The frame stays correct and one byte of the text is spoiled, so the refusal comes from the text
// itself. The theme differs on the two sides, 3 in the chunk and 1 in the processor, to show
// whether anything was taken.
TEST (StateChunk, XmlThatIsNotWholeUtf8IsRefusedBeforeItIsParsed)
{
    QuorNoteAudioProcessor source;
    source.setTheme (3);
    auto chunk = stateOf (source);
    // A lead byte promising three more bytes right before the closing zero.
    static_cast<char*> (chunk.getData())[chunk.getSize() - 2] = (char) 0xf0;

    QuorNoteAudioProcessor processor;
    processor.setTheme (1);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (processor.getTheme(), 1);
    EXPECT_EQ (processor.getStateRestoreProblem(), "The session state is damaged; nothing was restored.");
}

// Both halves matter: instructions inside the state are refused, yet a declaration and a comment
// in front of it still pass. Without the second half, a check that refused every instruction and
// comment would go unnoticed.
TEST (StateChunk, AnInstructionAmongAnElementsChildrenIsRefusedBeforeItIsParsed)
{
    // Frames the text by hand. The framework's writer takes a parsed element, and parsing these
    // texts is what does not finish.
    const auto chunkOf = [] (const juce::String& text)
    {
        juce::MemoryOutputStream chunk;
        chunk.write ("VC2!", 4);
        // The length is in bytes of UTF-8, not characters; the two differ as soon as the text goes
        // beyond ASCII. The closing zero written below is not counted.
        chunk.writeInt ((int) text.getNumBytesAsUTF8());
        chunk.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        chunk.writeByte (0);
        return chunk.getMemoryBlock();
    };

    // The framework's parser never finishes this XML; found by fuzzing the session restore.
    const juce::String texts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QUORNOTE_STATE theme=\"3\"><?pi?> text</QUORNOTE_STATE>",
        "<QUORNOTE_STATE theme=\"3\"><PARAM/><?xml version=\"1.0\"?> RIFF</QUORNOTE_STATE>",
    };
    // The texts ask for theme 3 and the processor holds 1, so a partly applied state would show.
    for (const auto& text : texts)
    {
        const auto chunk = chunkOf (text);
        QuorNoteAudioProcessor processor;
        processor.setTheme (1);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.getTheme(), 1) << text;
        EXPECT_EQ (processor.getStateRestoreProblem(), "The session state is damaged; nothing was restored.") << text;
    }

    // The declaration and a comment before the state are what a chunk may hold besides it.
    QuorNoteAudioProcessor source;
    source.setTheme (3);
    // The match includes the opening bracket, so the comment goes in front of the root's start
    // tag; the closing tag has a slash there and is left alone.
    const auto chunk = chunkOf (xmlOf (stateOf (source)).replace ("<QUORNOTE_STATE", "<!-- kept --> <QUORNOTE_STATE"));
    QuorNoteAudioProcessor processor;
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (processor.getTheme(), 3);
    EXPECT_TRUE (processor.getStateRestoreProblem().isEmpty());
}

// Pairs refused texts with one that comes as close to them as is allowed, so that a change to the
// scan that makes it too loose or too strict fails here.
TEST (StateChunk, TextsTheXmlParserCannotSurviveAreRefusedAsDamaged)
{
    // Each would take the framework's parser down (the first two for ever, the others by hiding
    // tags from the scan before it); none is what the framework's writer makes.
    const juce::String texts[] = {
        crafted::selfReferringEntityXml(),
        crafted::deeplyNestedXml(),
        "<QUORNOTE_STATE>" + juce::String::repeatedString ("<a x=\"1\">", formats::maxXmlDepth) + "<b/>",
        "<QUORNOTE_STATE theme=\"&x\"></a></a>;\"/>",
        "<QUORNOTE_STATE theme=\"3\" x=\"</QUORNOTE_STATE>\"/>",
        "<!DOCTYPE x SYSTEM \"/etc/passwd\"><QUORNOTE_STATE theme=\"3\"/>",
    };
    // The third text opens the root and then maxXmlDepth elements inside it, one level more than
    // the bound. The accepted text further down opens the root and maxXmlDepth - 1 elements, which
    // is exactly the bound.
    for (const auto& text : texts)
    {
        const auto chunk = crafted::xmlChunk (text);
        QuorNoteAudioProcessor processor;
        processor.setTheme (1);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        // Some of these texts are very long, so a failure prints their first 80 characters.
        EXPECT_EQ (processor.getTheme(), 1) << text.substring (0, 80);
        EXPECT_EQ (processor.getStateRestoreProblem(), "The session state is damaged; nothing was restored.") << text.substring (0, 80);
    }

    // Nesting up to the bound, references, character data and comments are let through.
    const auto chunk = crafted::xmlChunk ("<QUORNOTE_STATE theme=\"3\" n=\"&lt;&amp;&#65;&#x42;\"><!-- c --><![CDATA[<x>]]>"
                                          + juce::String::repeatedString ("<a>", formats::maxXmlDepth - 1)
                                          + juce::String::repeatedString ("</a>", formats::maxXmlDepth - 1) + "</QUORNOTE_STATE>");
    QuorNoteAudioProcessor processor;
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // The accepted text must be applied as well as let through: theme 3 comes from the same root
    // element that holds the deep nesting.
    EXPECT_EQ (processor.getTheme(), 3);
    EXPECT_TRUE (processor.getStateRestoreProblem().isEmpty());
}

// Besides the refusal, this checks two things: that the time stays bounded, and that nothing of
// the text remains in the processor to be written into its next chunk.
TEST (StateChunk, ChunksOfManyNamesElementsReferencesOrSiblingsAreRefusedAsDamagedAtOnce)
{
    // Each would hold the host for seconds to minutes in the framework's parser, or be kept and
    // fill every later chunk; only the song may be as large as the last one's value.
    QuorNoteAudioProcessor donor;
    // A genuine chunk is the base of the last text.
    juce::MemoryBlock donorChunk;
    donor.getStateInformation (donorChunk);
    const juce::String texts[] = {
        crafted::manyAttributeNamesXml(), crafted::manyElementNamesXml(),
        crafted::manyReferencesXml(), crafted::manySiblingsXml(), crafted::withLargeAttribute (donorChunk),
    };
    // Made once before the loop, so the 60 seconds cover the five texts together and not each of
    // them.
    testing_support::Watchdog watchdog (std::chrono::seconds (60), "restoring the crafted chunks");
    for (const auto& text : texts)
    {
        const auto chunk = crafted::xmlChunk (text);
        QuorNoteAudioProcessor processor;
        processor.setTheme (2);
        auto mine = makeDefaultSong();
        // Theme 2 and this name mark the state from before the restore; both must still be there
        // after a refusal.
        mine.name = "Mine";
        processor.setSong (std::move (mine), false);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.getStateRestoreProblem(), "The session state is damaged; nothing was restored.") << text.substring (0, 60);
        EXPECT_EQ (processor.getTheme(), 2) << text.substring (0, 60);
        EXPECT_EQ (processor.getSong().name, "Mine") << text.substring (0, 60);
        // 1 << 20 is 1,048,576 bytes. The processor is saved again, and a chunk below that size
        // shows that none of the bulk was kept.
        EXPECT_LT (stateOf (processor).getSize(), 1u << 20) << text.substring (0, 60);
    }
}

// Unlike the crafted texts above, this chunk is accepted: what is known in it is restored and the
// rest is dropped. Saving the processor again shows whether something unknown stayed in its tree.
TEST (StateChunk, WhatAChunkHoldsThatThisProgramDoesNotKnowIsNeitherKeptNorHandedBack)
{
    QuorNoteAudioProcessor source;
    source.setTheme (3);
    source.togglePaletteFavourite ("Play");
    auto theirs = makeDefaultSong();
    theirs.name = "Theirs";
    source.setSong (std::move (theirs), false);
    const auto original = stateOf (source);
    // Unpacks the real chunk so that the foreign parts sit beside genuine settings and a genuine
    // song, which must still be restored.
    auto xml = juce::AudioProcessor::getXmlFromBinary (original.getData(), (int) original.getSize());
    ASSERT_NE (xml, nullptr);
    // 4 << 20 is 4 MiB, more than the limit set on the chunk handed back, so keeping this value
    // would fail on size as well as on the name.
    xml->setAttribute ("anotherBuildsKey", juce::String::repeatedString ("x", 4 << 20));
    xml->setAttribute ("sampleFolder", "/" + juce::String::repeatedString ("a", 1 << 20));   // longer than any path
    xml->createNewChildElement ("UNKNOWN")->setAttribute ("x", "1");
    // The element's name is a known one and only its id is not, so the filter has to look at the
    // id and not just at the tag.
    xml->createNewChildElement ("PARAM")->setAttribute ("id", "notOurs");
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);

    QuorNoteAudioProcessor processor;
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // Dropping unknown parts is no failure and must not be reported as one.
    EXPECT_TRUE (processor.getStateRestoreProblem().isEmpty()) << processor.getStateRestoreProblem();
    EXPECT_EQ (processor.getTheme(), 3);
    EXPECT_EQ (processor.getPaletteFavourites(), juce::StringArray { "Play" });
    EXPECT_EQ (processor.getSong().name, "Theirs");

    const auto handedBack = stateOf (processor);
    EXPECT_LT (handedBack.getSize(), 1u << 20);
    const auto text = xmlOf (handedBack);
    for (const auto* unknown : { "anotherBuildsKey", "sampleFolder", "UNKNOWN", "notOurs" })
        EXPECT_FALSE (text.contains (unknown)) << unknown;
    // Guards the loop above: an empty text would also lack the four unknown names, so one known
    // name has to be present.
    EXPECT_TRUE (text.contains ("sliceSensitivity"));
}

// Each chunk breaks one step of the reading: the root's name, the XML, the stored length, the
// size, the magic. Each gets a processor of its own, so one case cannot hide another.
TEST (StateChunk, DamagedChunksChangeNothing)
{
    QuorNoteAudioProcessor source;
    source.setTheme (3);
    const auto good = stateOf (source);

    juce::MemoryBlock wrongTag;
    {
        // Renames the tag wherever it stands, so the XML remains well formed and the root's name
        // is what is wrong.
        auto text = xmlOf (good).replace ("QUORNOTE_STATE", "OTHER_STATE");
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), block);
        wrongTag = block;
    }

    // The size is passed because the literal has zero bytes in it: 4 of magic, 4 of length, 5
    // characters and the closing zero make 14. The length of 5 is right, so the text is what
    // fails.
    juce::MemoryBlock badXml ("VC2!\x05\x00\x00\x00<<<<<\0", 14);
    // The frame is complete at 13 bytes, but its length claims no text although 4 characters
    // follow.
    juce::MemoryBlock zeroLength ("VC2!\x00\x00\x00\x00<a/>\0", 13);
    // Half of a good chunk: its header still states the full length, which is more than the bytes
    // that remain.
    const juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
    // Ends straight after the header while the length promises one more byte.
    const juce::MemoryBlock tiny ("VC2!\x01\x00\x00\x00", 8);
    const juce::MemoryBlock unknown ("ABCDEFGHIJKLMNOP", 16);

    for (const juce::MemoryBlock* chunk : std::initializer_list<const juce::MemoryBlock*> { &wrongTag, &badXml, &zeroLength, &truncated, &tiny, &unknown })
    {
        QuorNoteAudioProcessor processor;
        processor.setTheme (1);
        processor.setStateInformation (chunk->getData(), (int) chunk->getSize());
        EXPECT_EQ (processor.getTheme(), 1);
        EXPECT_EQ (processor.getSong().name, "QuorNote");
    }

    QuorNoteAudioProcessor processor;
    // A null pointer with a size, then a good pointer with size 0. The theme is not set on this
    // processor, so the 1 expected below is a fresh one's value; the good chunk holds 3 and would
    // show if it were read.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (good.getData(), 0);
    EXPECT_EQ (processor.getTheme(), 1);
}

namespace
{
// A song that differs from the default in tempo, name, a note and an instrument, so that a test
// can tell which of the two it has. The default song brings no instrument of its own: tests find
// exactly one after this adds its own.
core::Song editedSong()
{
    auto song = makeDefaultSong();
    song.bpm = 141.0;
    song.name = "Chunked";
    song.patterns[0].getCell (3, 1).note = 48;
    song.patterns[0].getCell (3, 1).instrument = 1;
    core::Instrument instrument;
    instrument.name = "Blip";
    core::Sample sample;
    // These four values are exact in binary floating point, and the count is what tests look for
    // after a restore.
    sample.frames = { 0.0f, 0.5f, -0.5f, 0.25f };
    instrument.samples.push_back (sample);
    instrument.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (instrument);
    return song;
}
} // namespace

// Follows a whole song through the chunk into a processor that already has work of its own, and
// checks what has to be reset beside it: history, loop mode and the live tempo.
TEST (StateChunk, CarriesTheWholeSongAndRestoresItWithEmptyHistory)
{
    QuorNoteAudioProcessor source;
    source.setSong (editedSong(), false);
    source.setLoopMode (1);
    const auto chunk = stateOf (source);
    EXPECT_TRUE (xmlOf (chunk).contains ("quorBlob=\""));

    QuorNoteAudioProcessor restored;
    // Gives the target something to undo first. Without it, canUndo() would be false below whether
    // or not the restore cleared the history.
    restored.appendNewPattern();
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (restored.getSong().name, "Chunked");
    EXPECT_EQ (restored.getSong().bpm, 141.0);
    // The tempo is held in the live values too and must follow the restored song, not just the
    // song object.
    EXPECT_EQ (liveInside (restored).songTempo.load(), 141.0);
    EXPECT_EQ (restored.getSong().patterns[0].getCell (3, 1).note, 48);
    ASSERT_EQ (restored.getSong().instruments.size(), 1u);
    EXPECT_EQ (restored.getSong().instruments[0].samples[0].getNumFrames(), 4u);
    EXPECT_EQ (restored.getLoopMode(), 3);
    EXPECT_TRUE (restored.isSequenceLocked());
    EXPECT_FALSE (restored.canUndo());

    // Saved again, the state is the same (the loop mode was never part of the song file).
    source.setLoopMode (3);
    EXPECT_EQ (settingsOf (stateOf (restored)), settingsOf (stateOf (source)));
    EXPECT_EQ (restored.getSong(), source.getSong());
}

// The settings and the song fail apart from each other: theme 2 must arrive although the song
// beside it cannot be read.
TEST (StateChunk, ABadSongKeepsTheCurrentSongButRestoresSettings)
{
    QuorNoteAudioProcessor source;
    source.setTheme (2);
    auto xml = juce::parseXML (xmlOf (stateOf (source)));
    ASSERT_NE (xml, nullptr);

    for (auto blob : { "not base64 at all!", "AAAA", "UEsDBA==" })
    {
        xml->setAttribute ("quorBlob", blob);
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);

        QuorNoteAudioProcessor processor;
        // The current song is not the default one, so falling back to a default song would count
        // as a failure here.
        processor.setSong (editedSong(), false);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.getSong().name, "Chunked") << blob;
        EXPECT_EQ (processor.getTheme(), 2);
    }
}

// Opening a file must read it fully before it touches the processor. The failed open comes first;
// the same processor then saves a good file, which another one opens.
TEST (StateChunk, OpenSongFileKeepsEverythingOnFailure)
{
    QuorNoteAudioProcessor processor;
    processor.setLoopMode (1);
    // Adds an undo entry, and loop mode 1 was set above. Both would be lost if a failed open had
    // already begun to replace the song.
    processor.appendNewPattern();

    auto bad = juce::File::createTempFile (".quor");
    bad.replaceWithText ("not a zip");
    juce::String error;
    EXPECT_FALSE (processor.openSongFile (bad, error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_TRUE (processor.canUndo());
    EXPECT_EQ (processor.getLoopMode(), 1);

    auto good = juce::File::createTempFile (".quor");
    processor.setTempo (99.0);
    ASSERT_TRUE (processor.saveSongFile (good, error)) << error;
    QuorNoteAudioProcessor other;
    ASSERT_TRUE (other.openSongFile (good, error)) << error;
    EXPECT_EQ (other.getSong().bpm, 99.0);
    // The default song's one pattern and the one appended above: the failed open in between took
    // neither away.
    EXPECT_EQ (other.getSong().patterns.size(), 2u);
    EXPECT_TRUE (other.isSequenceLocked());
    bad.deleteFile();
    good.deleteFile();
}

// Grows a pattern by doubling until the command is refused, so the test follows
// core::maxPatternRows if that changes. The largest pattern that editing allows must also pass the
// file reader and the chunk reader.
TEST (StateChunk, APatternDoubledToTheLimitSurvivesFileAndChunkAndNoFurther)
{
    QuorNoteAudioProcessor source;
    // One note on row 15 serves as a marker whose place shows how often the pattern was doubled.
    inside (source).song.patterns[0].getCell (15, 0).note = 50;
    auto& history = inside (source).undoHistory;
    // perform() returns false once the doubling is refused, which ends the loop; each doubling
    // that succeeds is published.
    while (history.perform (std::make_unique<commands::PatternRescaleCommand> (inside (source).song, 0, false)))
        source.publishSong();

    // One more doubling is refused with a message, and leaves song and history as they were.
    const auto atLimit = inside (source).song;
    const auto entries = history.getNumUndoEntries();
    // The refused command must leave no trace: the song equals its copy and the number of undo
    // entries is unchanged, so there is no empty step to undo.
    EXPECT_FALSE (history.perform (std::make_unique<commands::PatternRescaleCommand> (inside (source).song, 0, false)));
    EXPECT_FALSE (history.getRefusal().empty());
    EXPECT_EQ (source.getSong(), atLimit);
    EXPECT_EQ (history.getNumUndoEntries(), entries);
    ASSERT_EQ (source.getSong().patterns[0].getNumRows(), core::maxPatternRows);

    const auto file = juce::File::createTempFile (".quor");
    juce::String error;
    ASSERT_TRUE (source.saveSongFile (file, error)) << error;
    QuorNoteAudioProcessor reopened;
    EXPECT_TRUE (reopened.openSongFile (file, error)) << error;
    file.deleteFile();
    EXPECT_EQ (reopened.getSong().patterns, atLimit.patterns);
    // Each doubling moves a row to twice its number: 15, 30, 60 and so on. Eight of them make 256,
    // so the note is found on row 3840.
    EXPECT_EQ (reopened.getSong().patterns[0].getCell (15 * 256, 0).note, 50);

    const auto chunk = stateOf (source);
    QuorNoteAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (restored.getSong().patterns, atLimit.patterns);
}

// Once restored, the song is the processor's and its text must be gone from the settings tree. A
// copy left there could be saved later in place of the current song.
TEST (StateChunk, TheRestoredSongLeavesTheTreeAndALaterSaveCarriesTheCurrentOne)
{
    QuorNoteAudioProcessor source;
    source.setSong (editedSong(), false);
    const auto chunk = stateOf (source);

    QuorNoteAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (restored.getSong().name, "Chunked");
    EXPECT_FALSE (inside (restored).parameters.state.hasProperty (core::stateKeys::quorBlob));

    // Saving again writes the song as it is now.
    restored.setTempo (99.0);
    QuorNoteAudioProcessor third;
    // Saved after the tempo went from 141 to 99: an old copy in the tree would bring 141 back.
    const auto chunkAgain = stateOf (restored);
    third.setStateInformation (chunkAgain.getData(), (int) chunkAgain.getSize());
    EXPECT_EQ (third.getSong().bpm, 99.0);

    // A song that cannot be written leaves the chunk without one, never with an old copy.
    inside (restored).song.patterns[0].rows.resize ((size_t) core::maxPatternRows + 1, core::PatternRow (4));
    // The rows were resized behind the processor's back, one past the limit. This call tells it
    // that the song has changed, so that the next save does not go by the song it knew before.
    restored.changedOutsideHistory();
    EXPECT_FALSE (xmlOf (stateOf (restored)).contains ("quorBlob"));
}

//============================================================================== the saved mark
namespace
{
/** The chunk with its XML changed by `edit` (attributes of the state tree), as another build or a
    host could hand it back. */
juce::MemoryBlock rewritten (const juce::MemoryBlock& chunk, const std::function<void (juce::XmlElement&)>& edit)
{
    // The chunk has to parse, as the result is used at once. The edited tree is framed again by
    // the framework, which sets the length to fit.
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    edit (*xml);
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

// A folder of its own for each test, removed with its contents by the destructor, and so also when
// an ASSERT leaves the test early.
struct TempSongFolder
{
    TempSongFolder() { dir.createDirectory(); }
    ~TempSongFolder() { dir.deleteRecursively(); }
    juce::File dir = juce::File::createTempFile ("savedmark");
};

// Edits through a command, so the note lands in the undo history and can be undone, unlike a
// change written straight into the song.
void typeANote (QuorNoteAudioProcessor& processor)
{
    core::NoteColumn cell;
    cell.note = 48;
    cell.instrument = 1;
    ASSERT_TRUE (processor.perform (std::make_unique<commands::NoteEditCommand> (inside (processor).song, 0, 0, 0, cell, "Edit note", 0)));
}
} // namespace

// Each case makes a song in one processor, may alter its chunk, and restores it in another, as a
// restart does. Two answers are checked: whether the song counts as changed, and whether its file
// is still known. They are separate: a song edited after its save is changed yet keeps its file.
TEST (StateChunk, TheSavedMarkGoesWithTheSongAcrossARestart)
{
    TempSongFolder temp;
    const auto file = temp.dir.getChildFile ("mine.quor");
    // Returns nothing because ASSERT_TRUE leaves a function with a plain return; a failed save
    // therefore ends this lambda, not the whole test.
    const auto save = [&] (QuorNoteAudioProcessor& p)
    {
        juce::String error;
        ASSERT_TRUE (p.saveSongFile (file, error)) << error;
    };
    // Removes both attributes of the mark, as in a chunk that was written without them. Whether
    // the song counts as changed must then follow from whether it holds work.
    const auto withoutMark = [] (juce::XmlElement& xml) { xml.removeAttribute ("songFile"); xml.removeAttribute ("songSaved"); };
    // Puts another song beside a mark that is left alone. The mark's fingerprint belongs to the
    // first song, so the restored one must count as changed although the file's name still stands.
    const auto otherSong = [] (juce::XmlElement& xml)
    {
        QuorNoteAudioProcessor other;
        other.setSong (editedSong(), false);
        juce::MemoryBlock chunk;
        other.getStateInformation (chunk);
        xml.setAttribute ("quorBlob", juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize())
                                          ->getStringAttribute ("quorBlob"));
    };

    // `before` makes the song, `chunkEdit` may be empty and then leaves the chunk as written, and
    // the two flags are the expected answers after the restore.
    struct Case
    {
        const char* name;
        std::function<void (QuorNoteAudioProcessor&)> before;
        std::function<void (juce::XmlElement&)> chunkEdit;
        bool changed;
        bool keepsFile;
    };
    // The deleted file shows how the two answers meet: the note was saved, but with its file gone
    // the chunk has the only copy, so the song counts as changed and no file is kept.
    const Case cases[] = {
        { "a new song as it came", [] (QuorNoteAudioProcessor& p) { p.newSong(); }, {}, false, false },
        { "a note typed into a new song", [] (QuorNoteAudioProcessor& p) { p.newSong(); typeANote (p); }, {}, true, false },
        { "a note typed and undone", [] (QuorNoteAudioProcessor& p) { p.newSong(); typeANote (p); p.undo(); }, {}, false, false },
        { "saved to its file", [&] (QuorNoteAudioProcessor& p) { typeANote (p); save (p); }, {}, false, true },
        { "changed after its save", [&] (QuorNoteAudioProcessor& p) { save (p); typeANote (p); }, {}, true, true },
        { "changed outside the history after its save",
          [&] (QuorNoteAudioProcessor& p) { save (p); p.setModuleStyle (core::ModuleStyle::Authentic); }, {}, true, true },
        { "an import", [] (QuorNoteAudioProcessor& p) { p.importSong (editedSong()); }, {}, true, false },
        { "saved, its file deleted since", [&] (QuorNoteAudioProcessor& p) { typeANote (p); save (p); file.deleteFile(); }, {}, true, false },
        { "an older chunk holding work", [&] (QuorNoteAudioProcessor& p) { typeANote (p); save (p); }, withoutMark, true, false },
        { "an older chunk holding a new song", [] (QuorNoteAudioProcessor& p) { p.newSong(); }, withoutMark, false, false },
        { "a mark kept beside another song", [&] (QuorNoteAudioProcessor& p) { typeANote (p); save (p); }, otherSong, true, true },
        { "a file that is no song file", [&] (QuorNoteAudioProcessor& p) { typeANote (p); save (p); },
          [&] (juce::XmlElement& xml) { xml.setAttribute ("songFile", temp.dir.getChildFile ("notes.txt").getFullPathName()); },
          true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cases share one path, so a file saved by the case before is removed first. Otherwise a
        // case could find a file it did not save.
        file.deleteFile();
        // The text file does exist, so the last case is refused for what the file is and not for
        // being absent.
        temp.dir.getChildFile ("notes.txt").replaceWithText ("x");

        QuorNoteAudioProcessor before;
        c.before (before);
        auto chunk = stateOf (before);
        if (c.chunkEdit)
            chunk = rewritten (chunk, c.chunkEdit);

        QuorNoteAudioProcessor after;
        after.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (after.getStateRestoreProblem(), "");
        EXPECT_EQ (after.isSongChangedSinceSaved(), c.changed);
        // A default File stands for no file, which is what the processor must return when the
        // mark's file is not kept.
        EXPECT_EQ (after.getSongFile(), c.keepsFile ? file : juce::File());

        // Written again by this build, the restored song keeps its mark through a second restart.
        const auto again = stateOf (after);
        QuorNoteAudioProcessor third;
        third.setStateInformation (again.getData(), (int) again.getSize());
        // The second restart must give the same answer as the first, also for chunks that came
        // without a mark.
        EXPECT_EQ (third.isSongChangedSinceSaved(), c.changed);
    }
}

// The old form has no mark at all, so the answer comes from the song: the default one counts as
// unchanged and an edited one as changed.
TEST (StateChunk, AnOldFormSongCountsAsChangedWhenItHoldsWork)
{
    for (const bool work : { false, true })
    {
        SCOPED_TRACE (work);
        juce::MemoryBlock songBytes;
        juce::String error;
        ASSERT_TRUE (formats::writeSongToMemory (work ? editedSong() : makeDefaultSong(), songBytes, error)) << error;
        auto chunk = legacyChunk (1, 0.5f);
        // Version 1 is the form whose song is read, starting right after the 12 bytes of header.
        chunk.append (songBytes.getData(), songBytes.getSize());

        QuorNoteAudioProcessor processor;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.getSong().name, work ? "Chunked" : "QuorNote");
        EXPECT_EQ (processor.isSongChangedSinceSaved(), work);
    }
}

// The mark speaks of one song, so it is written with that song and left out where the song is.
// Copies in the live tree would break that, as they would be saved again beside whatever song came
// later.
TEST (StateChunk, TheMarkIsWrittenBesideTheSongOnly)
{
    TempSongFolder temp;
    QuorNoteAudioProcessor processor;
    juce::String error;
    ASSERT_TRUE (processor.saveSongFile (temp.dir.getChildFile ("a.quor"), error)) << error;
    const auto xml = xmlOf (stateOf (processor));
    // Compared as plain text, which works while the temporary path has no character that XML has
    // to spell out; a later test covers a path that does.
    EXPECT_TRUE (xml.contains ("songFile=\"" + temp.dir.getChildFile ("a.quor").getFullPathName() + "\""));
    EXPECT_TRUE (xml.contains ("songSaved=\""));

    // A restored chunk leaves no copy of the mark in the live tree.
    const auto chunk = stateOf (processor);
    QuorNoteAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_FALSE (inside (restored).parameters.state.hasProperty (core::stateKeys::songFile));
    EXPECT_FALSE (inside (restored).parameters.state.hasProperty (core::stateKeys::songSaved));

    // A song that cannot be written carries no mark either.
    inside (restored).song.patterns[0].rows.resize ((size_t) core::maxPatternRows + 1, core::PatternRow (4));
    // As the song was changed directly, the processor has to be told, or the next save could still
    // rely on the song it restored.
    restored.changedOutsideHistory();
    const auto unwritable = xmlOf (stateOf (restored));
    EXPECT_FALSE (unwritable.contains ("songFile"));
    EXPECT_FALSE (unwritable.contains ("songSaved"));
}

// A missing sample is a note, not a problem: the rest of the song is restored and the user is told
// what it lacks. The good chunk restored afterwards must clear the note.
TEST (StateChunk, ASongLackingAnEntryIsRestoredAndWhatItLacksIsSaidAsFromItsFile)
{
    // The song of a chunk whose archive a zip tool wrote again without a sample's audio: restored,
    // with the sentence a song opened from such a file is told with.
    QuorNoteAudioProcessor source;
    auto song = makeDefaultSong();
    core::Instrument kick;
    kick.name = "Kick";
    kick.samples.push_back (testaudio::makeSample ("Kick", 1, 64));
    kick.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (kick);
    // Taken before the song is moved away below. The kick was added last, so the count is also its
    // number in the archive's entry names.
    const auto number = (int) song.instruments.size();
    source.setSong (std::move (song), false);
    const auto whole = stateOf (source);
    juce::MemoryBlock songBytes;
    {
        auto xml = juce::parseXML (xmlOf (whole));
        ASSERT_NE (xml, nullptr);
        // The stream stands in a block of its own because it brings songBytes to its final size
        // when it is destroyed; used earlier, the block could be longer than what was written.
        juce::MemoryOutputStream out (songBytes, false);
        ASSERT_TRUE (juce::Base64::convertFromBase64 (out, xml->getStringAttribute ("quorBlob")));
    }
    const auto sampleEntry = "instruments/" + formats::padEntryNumber (number) + "/0.wav";
    // Goes through the archive's entries and gives an empty name for the sample's audio, which
    // leaves that entry out; the others keep their names.
    const auto lacking = crafted::currentFormChunk (crafted::rezipped (songBytes, [&] (const juce::String& name)
                                                                       { return name == sampleEntry ? juce::String() : name; }));

    QuorNoteAudioProcessor processor;
    processor.setStateInformation (lacking.getData(), (int) lacking.getSize());
    EXPECT_EQ (processor.getStateRestoreProblem(), "");
    EXPECT_EQ (processor.getStateRestoreNote(),
               "The song opened without " + sampleEntry + " (sample 0 \"Kick\" of instrument " + juce::String (number) + " has no audio).");
    // The instrument stays in the song, with its name, although its audio is gone; patterns that
    // point to it keep their numbering.
    ASSERT_EQ ((int) processor.getSong().instruments.size(), number);
    EXPECT_EQ (processor.getSong().instruments.back().name, "Kick");

    // A whole song after it says nothing.
    processor.setStateInformation (whole.getData(), (int) whole.getSize());
    EXPECT_EQ (processor.getStateRestoreNote(), "");
    // The same sample has its 64 frames again, so what the song lacked before came from the
    // archive and not from the processor.
    EXPECT_EQ (processor.getSong().instruments.back().samples.at (0).getNumFrames(), 64);
}

// The chunk's writer is compared with the framework's for the same input. Equality to the byte
// means that any reader of the framework's form can read it. At the end a processor restores such
// a chunk, so the check is not on form alone.
TEST (StateChunk, IsByteForByteWhatTheFrameworksWriterMakesOfTheSameSettingsAndSong)
{
    TempSongFolder temp;
    // Every kind of character the framework's writer spells out: quotes, '&', '<', '>', tabs and
    // line breaks, characters beyond ASCII (two, three and four bytes in UTF-8).
    const auto awkward = juce::String::fromUTF8 ("\"quoted\" & <tagged> 'it's' caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xb5\tnext\r\nline");
    const auto file = temp.dir.getChildFile (juce::String::fromUTF8 ("a \"b\" & <c> caf\xc3\xa9.quor"));
    // Saved to a file once and read back as bytes. Those same bytes go into both routes below,
    // since writing the song twice would give different save times.
    const auto song = editedSong();
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (song, file, error)) << error;
    juce::MemoryBlock songFile;
    ASSERT_TRUE (file.loadFileAsData (songFile));

    juce::ValueTree settings (core::stateKeys::QUORNOTE_STATE);
    settings.setProperty (core::stateKeys::theme, 2, nullptr);
    settings.setProperty (core::stateKeys::lastSeenVersion, awkward, nullptr);
    settings.setProperty (core::stateKeys::splitRatio, 0.35, nullptr);
    // The file's path is part of the settings here, so both routes write it whether or not the
    // song counts as saved; the fingerprint is what `saved` adds.
    settings.setProperty (core::stateKeys::songFile, file.getFullPathName(), nullptr);
    juce::ValueTree parameter ("PARAM");
    parameter.setProperty ("id", "sliceSensitivity", nullptr);
    parameter.setProperty ("value", 0.25f, nullptr);
    settings.appendChild (parameter, nullptr);

    struct Case
    {
        const char* name;
        // Empty means that there is no song and no attribute for it, which is not the same as a
        // song of no bytes: that one still gets an attribute with an empty value.
        std::optional<juce::MemoryBlock> song;
        bool saved;
    };
    // Besides the song, runs of bytes of each length Base64 ends differently.
    const Case cases[] = {
        { "no song", std::nullopt, false },
        { "an empty song", juce::MemoryBlock(), false },
        { "one byte", juce::MemoryBlock ("\xff", 1), false },
        { "two bytes", juce::MemoryBlock ("\xfb\xef", 2), true },
        { "three bytes", juce::MemoryBlock ("\x00\x10\x83", 3), false },
        { "the song", songFile, false },
        { "the song, saved", songFile, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::shared_ptr<core::SongWrite> songWrite;
        if (c.song.has_value())
        {
            // The bytes come with the same version that the write is made for, so they are used as
            // they are. The cases depend on it: one to three arbitrary bytes are no song, yet the
            // chunk must hold exactly these.
            core::KeptSong kept;
            kept.version = { 7, 1, 0, 0 };
            kept.bytes = std::make_shared<const juce::MemoryBlock> (*c.song);
            songWrite = std::make_shared<core::SongWrite> (song, kept.version, kept);
        }
        // A ValueTree is a handle to shared data, so the write gets a copy and the settings stay
        // the same for the next case.
        core::StateChunkWrite write (settings.createCopy(), songWrite, file, c.saved);
        juce::MemoryBlock chunk;
        write.make (chunk);
        EXPECT_EQ (write.getProblem(), "");

        // The framework's own route: the song's text set on the settings, its mark after it.
        auto expected = settings.createCopy();
        // Attributes are written in the order in which they were set. The song has to be set
        // before its mark, or the bytes would differ although the content is the same.
        if (c.song.has_value())
        {
            expected.setProperty (core::stateKeys::quorBlob, juce::Base64::toBase64 (c.song->getData(), c.song->getSize()), nullptr);
            if (c.saved)
                expected.setProperty (core::stateKeys::songSaved, core::songFingerprint (c.song->getData(), c.song->getSize()), nullptr);
        }
        juce::MemoryBlock frameworks;
        juce::AudioProcessor::copyXmlToBinary (*expected.createXml(), frameworks);
        // The sizes are compared first because a failure then prints two numbers, while the
        // comparison of the blocks says only that they differ.
        EXPECT_EQ (chunk.getSize(), frameworks.getSize());
        EXPECT_TRUE (chunk == frameworks);
    }

    // The processor reads the chunk back: settings, parameter, song and the file it is saved in.
    core::KeptSong kept;
    kept.version = { 7, 1, 0, 0 };
    kept.bytes = std::make_shared<const juce::MemoryBlock> (songFile);
    core::StateChunkWrite write (settings.createCopy(), std::make_shared<core::SongWrite> (song, kept.version, kept), file, true);
    juce::MemoryBlock chunk;
    write.make (chunk);
    QuorNoteAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (restored.getStateRestoreProblem(), "");
    EXPECT_EQ (restored.getTheme(), 2);
    // The quotes, tab, line break and characters of several bytes must come back as they went in,
    // not merely be written as the framework writes them.
    EXPECT_EQ (restored.getLastSeenVersion(), awkward);
    EXPECT_NEAR (restored.getSliceSensitivity(), 0.25f, 1e-6);
    EXPECT_EQ (restored.getSong().name, "Chunked");
    EXPECT_EQ (restored.getSong().patterns[0].getCell (3, 1).note, 48);
    ASSERT_EQ (restored.getSong().instruments.size(), 1u);
    EXPECT_EQ (restored.getSong().instruments[0].samples[0].getNumFrames(), 4u);
    EXPECT_EQ (restored.getSongFile(), file);
    // The chunk was written as saved and the file still exists with the same bytes, so the song
    // must come back as unchanged.
    EXPECT_FALSE (restored.isSongChangedSinceSaved());
}

// The framework's decoder is the reference in the first part, for acceptance as well as for
// content. The second part runs the project's own writer and reader against each other and against
// the framework's text.
TEST (StateChunk, TheSongsTextIsReadAsTheFrameworksDecoderReadsIt)
{
    // The framework's own comparison hands memcmp the null data of two empty blocks.
    const auto sameBytes = [] (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    { return a.getSize() == b.getSize() && (a.isEmpty() || a == b); };

    // What the writer makes, and what a host's project may hold instead: '=' inside the text, a
    // group cut short, characters of no alphabet, a line break.
    const char* const texts[] = { "", "QQ==", "QUI=", "QUJD", "/+9aZQ==", "QQ==QUJD", "QUI=QQ==", "QQ=A", "Q===",
                                  "=QUJ", "QUJ", "QUJDR", "QU D", "QUJD\nQUJD", "QU-D", "QUJ\xc3\xa9" };
    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        juce::MemoryBlock frameworks;
        bool frameworksWhole = false;
        {
            // The stream is closed by the end of this block, before the bytes are compared, so
            // that the block has its final size.
            juce::MemoryOutputStream out (frameworks, false);
            frameworksWhole = juce::Base64::convertFromBase64 (out, juce::String::fromUTF8 (text));
        }
        juce::MemoryBlock ours;
        // Both must agree on whether the text is whole. When it is not, the result must be empty,
        // so a caller cannot mistake the bytes read up to the fault for a song.
        EXPECT_EQ (core::readBase64 (text, std::strlen (text), ours), frameworksWhole);
        if (frameworksWhole)
            EXPECT_TRUE (sameBytes (ours, frameworks));
        else
            EXPECT_EQ (ours.getSize(), 0u);
    }

    // Written and read again, every length of every byte.
    juce::MemoryBlock bytes (256 * 3);
    // 7 is odd, so each run of 256 bytes goes through every byte value once, and the second term
    // shifts the next run by one: byte 0 is 0, byte 1 is 7 and byte 256 is 1.
    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) (i * 7 + i / 256);
    // The sizes leave 0, 1 and 2 bytes over after groups of three, which are the three ways a
    // Base64 text can end; 0 checks the empty text.
    for (const auto size : { 0, 1, 2, 3, 4, 5, 255, 256, 767, 768 })
    {
        // Sized exactly by base64Length and filled with '?', which is not in the Base64 alphabet,
        // so a character that the writer left out would show in the comparison.
        std::string text (core::base64Length ((size_t) size), '?');
        core::writeBase64 (bytes.getData(), (size_t) size, text.data());
        EXPECT_EQ (juce::String (text), juce::Base64::toBase64 (bytes.getData(), (size_t) size)) << size;
        juce::MemoryBlock back;
        ASSERT_TRUE (core::readBase64 (text.data(), text.size(), back)) << size;
        EXPECT_TRUE (sameBytes (back, juce::MemoryBlock (bytes.getData(), (size_t) size))) << size;
    }
}

// Takes texts made by the framework, also with foreign characters strewn in, and asks for the
// framework's result. Reading just the first bytes is checked beside it, and last come texts whose
// count cannot be relied on.
TEST (StateChunk, TheSessionsTextIsReadAsTheFrameworksDecoderReadsIt)
{
    // The framework's text form of a memory block, as QuorStation's settings file keeps the
    // session: what its writer makes of every length, and what a file edited by hand may hold
    // instead (line breaks, characters of no table, characters between '+' and 'z' outside it, a
    // count with spaces before it).
    juce::MemoryBlock bytes (300);
    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) (i * 13 + i / 7);
    std::vector<std::string> texts;
    for (const auto size : { 1, 2, 3, 4, 5, 9, 12, 255, 300 })
    {
        // The text is the number of bytes in decimal, a dot, and then the data at 6 bits a
        // character. This is not standard Base64, so it needs a reader of its own.
        const auto written = juce::MemoryBlock (bytes.getData(), (size_t) size).toBase64Encoding().toStdString();
        texts.push_back (written);
        auto broken = written;
        // Starts after the first data character and inserts a line break, '@' or a two-byte
        // character by the position's remainder. For one byte the text is 4 characters long and
        // the dot is at 1, so a line break goes in at 3, between its two data characters. The size
        // is read again on each pass because the text grows.
        for (size_t at = broken.find ('.') + 2; at < broken.size(); at += 7)
            broken.insert (at, at % 3 == 0 ? "\r\n" : at % 3 == 1 ? "@" : "\xc3\xa9");
        texts.push_back (broken);
        texts.push_back (" \n" + written);
    }
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substr (0, 40));
        juce::MemoryBlock frameworks;
        ASSERT_TRUE (frameworks.fromBase64Encoding (juce::String::fromUTF8 (text.data(), (int) text.size())));
        juce::MemoryBlock ours;
        ASSERT_TRUE (core::readBlockText (text, ours));
        EXPECT_TRUE (ours == frameworks);
        juce::MemoryBlock head;
        // The third argument limits how many bytes are read, so the start of a long session can be
        // looked at without decoding the rest. A block shorter than the limit comes back whole: 9
        // bytes give 8, but 5 give 5.
        ASSERT_TRUE (core::readBlockText (text, head, 8));
        EXPECT_EQ (head.getSize(), std::min<size_t> (8, frameworks.getSize()));
        EXPECT_EQ (std::memcmp (head.getData(), frameworks.getData(), head.getSize()), 0);
    }

    // A count the framework would make a block of whatever the text holds is not read.
    juce::MemoryBlock none;
    // The count must start the text, be followed by a dot and fit the data after it. In the last
    // text, 8 characters of 6 bits carry 6 bytes, far from the 300 it claims; believing the count
    // would size a block by it.
    for (const std::string text : { "999999999.AB", "x12.ABCD", "12", "99999999999.A", "300.ABCDEFGH" })
        EXPECT_FALSE (core::readBlockText (text, none)) << text;
}

// The writer's side of the form: its text must equal the framework's, and the reader must bring
// the same bytes back from it.
TEST (StateChunk, TheSessionsTextFormIsTheFrameworksCharacterForCharacter)
{
    // QuorStation's settings file keeps the session in the framework's text form of a memory
    // block; it is spelt at once into a text sized once, every length's tail included.
    juce::Random random (7);
    // The small counts go through the ways a text can end: 1 byte takes 2 characters, 2 take 3,
    // and 3 fill 4 exactly. The larger ones lie around 64 and well beyond it, and 0 must give a
    // text that still reads back. The fixed seed above makes a failure repeatable.
    for (const int count : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 63, 64, 65, 1000, 4097 })
    {
        const auto size = (std::size_t) count;
        juce::MemoryBlock block (size);
        for (std::size_t i = 0; i < size; ++i)
            static_cast<char*> (block.getData())[i] = (char) random.nextInt (256);
        const auto text = core::blockText (block.getData(), block.getSize());
        EXPECT_EQ (text, block.toBase64Encoding()) << size << " bytes";
        juce::MemoryBlock back;
        // The view points into `text`, which stays alive in this scope until the reading is done;
        // it must not be made from a temporary string.
        ASSERT_TRUE (core::readBlockText (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()), back)) << size;
        EXPECT_TRUE (back == block) << size;
    }
}
