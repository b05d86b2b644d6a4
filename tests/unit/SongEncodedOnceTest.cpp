// A song is encoded once while it is unchanged: the bytes its last save, read or hand-back left
// (or the file that holds them, while it stays as it was) go to the next save and the next state
// chunk; restoring and handing back a state peaks at about the decoded song; running out of memory
// in a writer is a refusal with a message, never an exception in the host's hands; and QuorStation's
// session names the file of a saved, unchanged song instead of carrying it.
#include "AllocationCounter.h"
#include "ProcessorInternals.h"
#include "SilentSongFixtures.h"
#include "TempFolder.h"
#include "WrapperType.h"
#include "CraftedChunks.h"
#include "core/QuorNoteAudioProcessor.h"
#include "core/StateKeys.h"
#include "edits/PatternCommands.h"
#include "formats/InstrumentFile.h"
#include "formats/SongFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using testing_support::TempFolder;

namespace
{
juce::MemoryBlock handBack (QuorNoteAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

std::unique_ptr<juce::XmlElement> chunkXmlOf (const juce::MemoryBlock& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

/** The song file's bytes a chunk carries (empty when none). */
juce::MemoryBlock songBytesOf (const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock bytes;
    if (auto xml = chunkXmlOf (chunk))
    {
        juce::MemoryOutputStream out (bytes, false);
        juce::Base64::convertFromBase64 (out, xml->getStringAttribute ("quorBlob"));
    }
    return bytes;
}

std::unique_ptr<core::Song> songIn (const juce::MemoryBlock& songFile)
{
    juce::String error;
    return formats::readSongFromMemory (songFile.getData(), songFile.getSize(), error);
}

/** A song with a sample of noise: nothing in it packs, so encoding it costs its size. */
core::Song songWithNoise (int frames)
{
    auto song = makeDefaultSong();
    core::Sample sample;
    sample.name = "noise";
    sample.channels = 2;
    juce::Random random (7);
    std::vector<float> values ((size_t) frames * 2);
    for (auto& v : values)
        v = random.nextFloat() * 2.0f - 1.0f;
    sample.frames = std::move (values);
    core::Instrument instrument;
    instrument.name = "noise";
    instrument.samples.push_back (std::move (sample));
    instrument.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (std::move (instrument));
    return song;
}

std::set<const float*> buffersOf (const core::Song& song)
{
    std::set<const float*> buffers;
    for (const auto& instrument : song.instruments)
        for (const auto& sample : instrument.samples)
            if (! sample.frames.empty())
                buffers.insert (sample.frames.data());
    return buffers;
}
} // namespace

TEST (SongEncodedOnce, AnUnchangedSongIsHandedBackAsItCameAndEncodedAgainOnlyOnceChanged)
{
    // Four samples naming one 24 MB entry of silence: 32 MB of audio once decoded, shared.
    const auto songFile = silentsong::songFileWithSilence ((juce::int64) 24 << 20, 4);
    const auto chunk = crafted::currentFormChunk (songFile);

    QuorNoteAudioProcessor processor;
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_EQ (processor.getSong().instruments.size(), 1u);
    EXPECT_EQ (buffersOf (processor.getSong()).size(), 1u);

    // Twice handed back as it came: the same bytes (a new encoding would carry a new time), and
    // without holding anything near the song's size on the way.
    for (int round = 0; round < 2; ++round)
    {
        juce::MemoryBlock back;
        std::int64_t peak = 0;
        {
            alloccount::Scope counting;
            processor.getStateInformation (back);
            peak = counting.peakBytes();
        }
        EXPECT_TRUE (songBytesOf (back) == songFile) << round;
        if (alloccount::countsHere)
        {
            EXPECT_LT (peak, (std::int64_t) 16 * chunk.getSize()) << round;
        }
    }

    // A changed song is encoded as it now stands, and the bytes of that go to the next hand-back.
    processor.setTempo (133.0);
    const auto changed = songBytesOf (handBack (processor));
    EXPECT_FALSE (changed == songFile);
    const auto read = songIn (changed);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->bpm, 133.0);
    EXPECT_EQ (buffersOf (*read).size(), 1u);
    EXPECT_TRUE (songBytesOf (handBack (processor)) == changed);

    // An edit through the history is a change too.
    ASSERT_TRUE (processor.perform (commands::makeSetPatternNameCommand (inside (processor).song, 0, "Renamed")));
    const auto edited = songIn (songBytesOf (handBack (processor)));
    ASSERT_NE (edited, nullptr);
    EXPECT_EQ (edited->patterns[0].name, "Renamed");
}

TEST (SongEncodedOnce, RestoringAndHandingBackPeaksAtAboutTheDecodedSong)
{
    if (! alloccount::countsHere)
        GTEST_SKIP() << "the sanitizer's allocator counts nothing here";

    // 48 MB of 24-bit silence: 64 MB of floats once decoded.
    const auto chunk = crafted::currentFormChunk (silentsong::songFileWithSilence ((juce::int64) 48 << 20));
    const double decoded = 64.0 * (1 << 20);

    QuorNoteAudioProcessor processor;
    std::int64_t peak = 0;
    {
        alloccount::Scope counting;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        juce::MemoryBlock first, second;
        processor.getStateInformation (first);
        processor.getStateInformation (second);
        EXPECT_GT (second.getSize(), 0u);
        peak = counting.peakBytes();
    }
    ASSERT_EQ (processor.getSong().instruments.size(), 1u);
    EXPECT_LT ((double) peak, 1.25 * decoded) << "peak " << peak / (1 << 20) << " MB";
}

TEST (SongEncodedOnce, AnUnchangedSongIsHandedBackHoldingItsTextOnceInTheChunk)
{
    if (! alloccount::countsHere)
        GTEST_SKIP() << "the sanitizer's allocator counts nothing here";

    // Noise packs to nothing: the chunk is about four thirds of the song file's 16 MB of audio.
    QuorNoteAudioProcessor processor;
    processor.setSong (songWithNoise (1 << 21), false);
    const auto first = handBack (processor);

    // The kept bytes go into the chunk as text once; no copy of that text is made on the way.
    juce::MemoryBlock second;
    std::int64_t peak = 0;
    {
        alloccount::Scope counting;
        processor.getStateInformation (second);
        peak = counting.peakBytes();
    }
    EXPECT_TRUE (second == first);
    EXPECT_GT (second.getSize(), (size_t) 8 << 20);
    EXPECT_LT ((double) peak, 1.05 * (double) second.getSize() + (1 << 20)) << "peak " << peak / (1 << 20) << " MB";
}

TEST (SongEncodedOnce, RunningOutOfMemoryInAWriterIsARefusalWithAMessage)
{
    if (! alloccount::countsHere)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to run out of memory here";

    TempFolder temp;
    auto song = songWithNoise (1 << 20);
    const auto instrument = song.instruments[0];

    struct Writer
    {
        const char* name;
        std::function<bool (juce::String&)> write;
        const char* message;
    };
    const Writer writers[] = {
        { "song file", [&] (juce::String& error) { return formats::saveSongFile (song, temp.file ("song.quor"), error); },
          "Not enough memory to save this song." },
        { "song in memory", [&] (juce::String& error) { juce::MemoryBlock bytes; return formats::writeSongToMemory (song, bytes, error); },
          "Not enough memory to save this song." },
        { "instrument file", [&] (juce::String& error) { return formats::saveInstrumentFile (instrument, temp.file ("i.quorinst"), error); },
          "Not enough memory to save this instrument." },
    };
    for (const auto& writer : writers)
    {
        SCOPED_TRACE (writer.name);
        juce::String error;
        bool written = true;
        EXPECT_NO_THROW ({
            alloccount::Scope starved (1 << 20);
            written = writer.write (error);
        });
        EXPECT_FALSE (written);
        EXPECT_EQ (error, writer.message);
    }
    EXPECT_TRUE (temp.names().isEmpty()) << temp.names().joinIntoString (" ");

    // The host asks for the state of a changed song while memory runs out: it gets the settings,
    // the editor learns why the song is not in them, and the host lives on.
    QuorNoteAudioProcessor processor;
    processor.setSong (std::move (song), false);
    processor.setTheme (2);
    processor.setTempo (99.0);
    juce::MemoryBlock chunk;
    EXPECT_NO_THROW ({
        alloccount::Scope starved (2 << 20);
        processor.getStateInformation (chunk);
    });
    auto xml = chunkXmlOf (chunk);
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("quorBlob"));
    EXPECT_EQ (xml->getIntAttribute ("theme"), 2);
    EXPECT_TRUE (processor.getStateSaveProblem().containsIgnoreCase ("not enough memory")) << processor.getStateSaveProblem();

    // With memory again the song goes back whole.
    const auto whole = songIn (songBytesOf (handBack (processor)));
    ASSERT_NE (whole, nullptr);
    EXPECT_EQ (whole->bpm, 99.0);
    EXPECT_TRUE (processor.getStateSaveProblem().isEmpty());
}

TEST (SongEncodedOnce, ASavedUnchangedSongIsWrittenAgainFromItsFile)
{
    TempFolder temp;
    const auto original = temp.file ("song.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (songWithNoise (20000), original, error)) << error;
    juce::MemoryBlock originalBytes;
    ASSERT_TRUE (original.loadFileAsData (originalBytes));

    QuorNoteAudioProcessor processor;
    ASSERT_TRUE (processor.openSongFile (original, error)) << error;

    // Save over the file that holds it: nothing to write. Save As: the file's own bytes.
    const auto modified = juce::Time (2001, 1, 1, 0, 0);
    ASSERT_TRUE (original.setLastModificationTime (modified));
    ASSERT_TRUE (processor.openSongFile (original, error)) << error;
    ASSERT_TRUE (processor.saveSongFile (original, error)) << error;
    EXPECT_EQ (original.getLastModificationTime(), modified);
    const auto copy = temp.file ("copy.quor");
    ASSERT_TRUE (processor.saveSongFile (copy, error)) << error;
    juce::MemoryBlock copyBytes;
    ASSERT_TRUE (copy.loadFileAsData (copyBytes));
    EXPECT_TRUE (copyBytes == originalBytes);
    EXPECT_EQ (processor.getSongFile(), copy);
    EXPECT_FALSE (processor.isSongChangedSinceSaved());

    // The state handed back is the file's bytes too.
    EXPECT_TRUE (songBytesOf (handBack (processor)) == originalBytes);

    // Once the file changed on disk it stands for nothing: the song is written as it is.
    auto other = songWithNoise (100);
    other.name = "Other";
    ASSERT_TRUE (formats::saveSongFile (other, copy, error)) << error;
    const auto third = temp.file ("third.quor");
    ASSERT_TRUE (processor.saveSongFile (third, error)) << error;
    const auto back = formats::loadSongFile (third, error);
    ASSERT_NE (back, nullptr) << error;
    EXPECT_EQ (back->name, processor.getSong().name);
    EXPECT_NE (back->name, "Other");
}

TEST (SongEncodedOnce, QuorStationsSessionNamesTheFileOfASavedUnchangedSong)
{
    const testing_support::ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    TempFolder temp;
    const auto file = temp.file ("big.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (songWithNoise (1 << 18), file, error)) << error;

    QuorNoteAudioProcessor processor;
    processor.setTheme (3);
    ASSERT_TRUE (processor.openSongFile (file, error)) << error;

    // The session names the file and carries no song: a few hundred bytes for 2 MB of audio.
    const auto session = handBack (processor);
    auto xml = chunkXmlOf (session);
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("quorBlob"));
    EXPECT_EQ (xml->getStringAttribute ("songFile"), file.getFullPathName());
    EXPECT_TRUE (xml->getBoolAttribute ("songInFile"));
    EXPECT_LT (session.getSize(), 4096u);

    // The next start finds the settings at once and the file to read beside its window; until it
    // is read the session goes on naming it.
    QuorNoteAudioProcessor next;
    next.setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_EQ (next.getTheme(), 3);
    EXPECT_EQ (next.getSessionSongFile(), file);
    EXPECT_EQ (next.getSong().name, "QuorNote");
    EXPECT_TRUE (next.getStateRestoreProblem().isEmpty());
    EXPECT_EQ (chunkXmlOf (handBack (next))->getStringAttribute ("songFile"), file.getFullPathName());
    ASSERT_TRUE (next.installSessionSong (engine::makeReadySong (std::move (*formats::loadSongFile (file, error))), file,
                                          core::FileStamp::withContentsOf (file), error));
    EXPECT_EQ (next.getSongFile(), file);
    EXPECT_FALSE (next.isSongChangedSinceSaved());
    EXPECT_EQ (next.getSessionSongFile(), juce::File());

    // A changed song goes into the session whole, and so does one whose file holds other bytes
    // now, even with its size and time put back; a file only touched still holds the song.
    processor.setTempo (140.0);
    EXPECT_TRUE (chunkXmlOf (handBack (processor))->hasAttribute ("quorBlob"));
    ASSERT_TRUE (next.saveSongFile (file, error)) << error;
    EXPECT_FALSE (chunkXmlOf (handBack (next))->hasAttribute ("quorBlob"));
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (2001, 1, 1, 0, 0)));
    EXPECT_FALSE (chunkXmlOf (handBack (next))->hasAttribute ("quorBlob")) << "a touch changes no byte";
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto time = file.getLastModificationTime();
        // Another program writes other bytes of the same size in place and puts the time back.
        static_cast<char*> (bytes.getData())[bytes.getSize() / 2] ^= 0x5a;
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk() && out.setPosition (0));
        ASSERT_TRUE (out.write (bytes.getData(), bytes.getSize()));
        out.flush();
        ASSERT_TRUE (file.setLastModificationTime (time));
    }
    EXPECT_TRUE (chunkXmlOf (handBack (next))->hasAttribute ("quorBlob"));

    // Until its song has come in, a session names the file still, whatever was done meanwhile to
    // the song standing in for it (QuorStation keeps that work apart, beside the session).
    QuorNoteAudioProcessor third;
    third.setStateInformation (session.getData(), (int) session.getSize());
    third.setTempo (90.0);
    EXPECT_EQ (third.getSessionSongFile(), juce::File());
    EXPECT_TRUE (third.isSessionSongToCome());
    const auto named = chunkXmlOf (handBack (third));
    EXPECT_FALSE (named->hasAttribute ("quorBlob"));
    EXPECT_EQ (named->getStringAttribute ("songFile"), file.getFullPathName());
    EXPECT_TRUE (named->getBoolAttribute ("songInFile"));
}
