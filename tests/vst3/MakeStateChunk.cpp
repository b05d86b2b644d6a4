// Writes the state chunk of a processor whose song holds two sampled instruments and a note in
// its first row, so that the host test can give the real plug-in something to play.
// Usage: make_state_chunk <output file>. Exit code 2: the chunk does not carry the song back.
// With --daw <output file> it writes the song of the DAW session test: a 32-row pattern whose row
// 20 plays the loud instrument until row 22 lets it go, and a quiet instrument for the host's notes.
// With --crafted <folder> it writes instead the damaged and hostile song files of the unit tests
// as state chunks (current and old form) and texts the XML parser cannot take, with a list saying
// which of them must be refused; with
// --big-sample <output file> the chunk of a song holding 256 MB of 16-bit stereo audio (with
// --big-song <output file> that song as a song file at 133 BPM, with --busy-song <output file> that
// song with its first eighth packing little, a file of tens of megabytes whose save takes seconds); with
// --module <module file> <output file> the chunk of the song imported from a tracker module, in
// song-loop mode (for the standalone measurements); with --silence <MB> <samples> <output file> the
// chunk of a song whose samples all name one deflated entry of MB megabytes of silence; with
// --two-recordings <output file> the chunk of a song never saved that holds two instruments of a
// 298-second 16-bit stereo recording each (about 105 MB of audio, noise shaped like music, which
// packs little) and a note, at 133 BPM, with the welcome card off, in the framework's text form of
// a memory block, as QuorStation's settings file holds it.
#include "core/QuorNoteAudioProcessor.h"
#include "core/Base64Text.h"
#include "formats/ModuleFormat.h"
#include "formats/SongFile.h"

#include "CraftedChunks.h"
#include "CraftedFiles.h"
#include "SilentSongFixtures.h"

#include <cmath>
#include <iostream>
#include <string>

namespace
{
core::Instrument toneInstrument (float level)
{
    core::Sample s;
    s.name = "tone";
    s.channels = 1;
    s.sampleRate = 44100.0;
    s.frames.resize (4410);
    for (size_t i = 0; i < s.frames.size(); ++i)
        s.frames.edit()[i] = level * std::sin (2.0f * 3.14159265f * 441.0f * (float) i / 44100.0f);
    s.loopType = 1;
    s.loopStart = 0;
    s.loopEnd = (std::uint32_t) s.frames.size();

    core::Instrument inst;
    inst.name = "tone";
    inst.samples.push_back (s);
    inst.regions.push_back ({ 0, 0, 119 });
    return inst;
}
juce::MemoryBlock legacyChunk (std::int32_t version, const juce::MemoryBlock& songFile)
{
    juce::MemoryOutputStream out;
    out.write ("QRNO", 4);
    out.writeInt (version);
    out.writeFloat (0.5f);
    out.write (songFile.getData(), songFile.getSize());
    return out.getMemoryBlock();
}

/** Lines of "<file name>\t<loads|refused>\t<what the file is>" in crafted.txt. */
int writeCraftedChunks (const juce::File& folder)
{
    if (! folder.createDirectory())
        return 1;

    juce::StringArray list;
    int n = 0;
    auto write = [&] (const juce::MemoryBlock& chunk, bool loads, const juce::String& what)
    {
        const auto name = juce::String (n++).paddedLeft ('0', 2) + ".chunk";
        folder.getChildFile (name).replaceWithData (chunk.getData(), chunk.getSize());
        list.add (name + "\t" + (loads ? "loads" : "refused") + "\t" + what);
    };

    for (const auto& file : crafted::craftedSongFiles())
    {
        const bool loads = file.expectedError.isEmpty();
        write (crafted::currentFormChunk (file.bytes), loads, file.name);
        write (legacyChunk (1, file.bytes), loads, "old form: " + file.name);
    }

    // Texts the framework's XML parser would never come back from.
    write (crafted::xmlChunk (crafted::selfReferringEntityXml()), false, "an entity that refers to itself");
    write (crafted::xmlChunk (crafted::deeplyNestedXml()), false, "40,000 nested elements");

    // Texts whose size and shape alone stall the parser or fill every later chunk.
    write (crafted::xmlChunk (crafted::manyAttributeNamesXml()), false, "100,000 distinct attribute names");
    write (crafted::xmlChunk (crafted::manyElementNamesXml()), false, "100,000 distinct element names");
    write (crafted::xmlChunk (crafted::manyReferencesXml()), false, "a value of a million references");
    write (crafted::xmlChunk (crafted::manySiblingsXml()), false, "a million sibling elements");
    write (crafted::xmlChunk (crafted::withLargeAttribute (crafted::currentFormChunk (crafted::songFile ("{\"name\": \"crafted\"}")))),
           false, "an attribute of 100 MB beside the song");

    // The old form of any version but 1 is refused, whatever it carries.
    write (legacyChunk (2, crafted::songFile ("{\"name\": \"crafted\"}")), false, "old form of version 2");

    return folder.getChildFile ("crafted.txt").replaceWithText (list.joinIntoString ("\n")) ? 0 : 1;
}
} // namespace

/** A song whose one instrument holds 256 MB of 16-bit stereo audio (64 Mi frames): a tone whose
    level steps each second, which the song file packs into a few megabytes. In the first
    `denseShare` of the frames the right channel's period is one frame longer: the two repeat
    together only beyond the reach of the song file's deflate, which packs that part little. */
core::Song bigSampleSong (double denseShare = 0.0)
{
    auto song = makeDefaultSong();
    core::Sample s;
    s.name = "big";
    s.channels = 2;
    s.frames.resize ((size_t) 2 << 26);
    const auto denseFrames = (int) (denseShare * (double) (s.frames.size() / 2));
    for (size_t i = 0; i < s.frames.size(); ++i)
    {
        // One period for both channels (the right one upside down), so that the song file's
        // deflate finds it again within its window: a few megabytes, as real loops pack.
        const auto frame = (int) (i / 2), period = 100 + (i % 2 == 1 && frame < denseFrames ? 1 : 0);
        const auto level = (i % 2 == 0 ? 1.0f : -1.0f) * (0.1f + 0.05f * (float) ((frame / 44100) % 8));
        s.frames.edit()[i] = (float) (int) (level * (float) ((frame % period) - period / 2) / (float) period * 32767.0f) / 32768.0f;
    }
    core::Instrument inst;
    inst.name = "big";
    inst.samples.push_back (std::move (s));
    inst.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (std::move (inst));
    return song;
}

int writeBigSampleChunk (const juce::File& file)
{
    juce::MemoryBlock chunk;
    {
        QuorNoteAudioProcessor processor;
        processor.setSong (bigSampleSong(), false);
        processor.getStateInformation (chunk);
    }
    return file.replaceWithData (chunk.getData(), chunk.getSize()) ? 0 : 1;
}

/** The same song as a song file, at 133 BPM so that the transport's readout tells it from a new song. */
int writeBigSampleSong (const juce::File& file, double denseShare = 0.0)
{
    auto song = bigSampleSong (denseShare);
    song.bpm = 133.0;
    juce::String error;
    if (formats::saveSongFile (song, file, error))
        return 0;
    std::cerr << error << "\n";
    return 1;
}

/** Two instruments of a 298-second stereo recording each, 16-bit values of noise that wanders as
    music does (each value near the one before), and a note on the first row. */
int writeTwoRecordingsChunk (const juce::File& file)
{
    auto song = makeDefaultSong();
    song.bpm = 133.0;
    juce::Random random (298);
    for (int i = 0; i < 2; ++i)
    {
        core::Sample s;
        s.name = "recording " + std::to_string (i + 1);
        s.channels = 2;
        s.sampleRate = 44100.0;
        s.frames.resize ((size_t) 298 * 44100 * 2);
        auto& values = s.frames.edit();
        float left = 0.0f, right = 0.0f;
        for (size_t f = 0; f < s.frames.size(); f += 2)
        {
            left = juce::jlimit (-0.9f, 0.9f, 0.98f * left + 0.05f * (random.nextFloat() - 0.5f));
            right = juce::jlimit (-0.9f, 0.9f, 0.98f * right + 0.05f * (random.nextFloat() - 0.5f));
            values[f] = (float) (int) (left * 32767.0f) / 32768.0f;
            values[f + 1] = (float) (int) (right * 32767.0f) / 32768.0f;
        }
        core::Instrument inst;
        inst.name = s.name;
        inst.samples.push_back (std::move (s));
        inst.regions.push_back ({ 0, 0, 119 });
        song.instruments.push_back (std::move (inst));
    }
    song.patterns[0].rows[0][0].note = 48;
    juce::MemoryBlock chunk;
    {
        QuorNoteAudioProcessor processor;
        // As its user left it: no welcome card, nothing new to tell.
        processor.setWelcomeShown (false);
        processor.setLastSeenVersion (JucePlugin_VersionString);
        processor.setSong (std::move (song), false);
        processor.getStateInformation (chunk);
    }
    // In the text a settings file holds it in: a script splices it in without decoding it.
    return file.replaceWithText (core::blockText (chunk.getData(), chunk.getSize())) ? 0 : 1;
}

/** The chunk of the song a module imports to, or 1 when the module does not import. */
int writeModuleChunk (const juce::File& module, const juce::File& file)
{
    juce::String why;
    auto imported = importModuleFile (module, ModuleFormat::unknown, &why);
    if (! imported)
    {
        std::cerr << module.getFullPathName() << ": " << why << "\n";
        return 1;
    }
    juce::MemoryBlock chunk;
    {
        QuorNoteAudioProcessor processor;
        processor.setSong (std::move (imported->song), false);
        processor.getStateInformation (chunk);
    }
    return file.replaceWithData (chunk.getData(), chunk.getSize()) ? 0 : 1;
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    if (argc == 3 && juce::String (argv[1]) == "--crafted")
        return writeCraftedChunks (juce::File (juce::String (argv[2])));
    if (argc == 3 && juce::String (argv[1]) == "--big-sample")
        return writeBigSampleChunk (juce::File (juce::String (argv[2])));
    if (argc == 3 && juce::String (argv[1]) == "--two-recordings")
        return writeTwoRecordingsChunk (juce::File (juce::String (argv[2])));
    if (argc == 3 && juce::String (argv[1]) == "--big-song")
        return writeBigSampleSong (juce::File (juce::String (argv[2])));
    if (argc == 3 && juce::String (argv[1]) == "--busy-song")
        return writeBigSampleSong (juce::File (juce::String (argv[2])), 1.0 / 8.0);
    if (argc == 5 && juce::String (argv[1]) == "--silence")
    {
        const auto chunk = crafted::currentFormChunk (silentsong::songFileWithSilence (juce::String (argv[2]).getLargeIntValue() << 20,
                                                                                      juce::String (argv[3]).getIntValue()));
        return juce::File (juce::String (argv[4])).replaceWithData (chunk.getData(), chunk.getSize()) ? 0 : 1;
    }
    if (argc == 4 && juce::String (argv[1]) == "--module")
        return writeModuleChunk (juce::File (juce::String (argv[2])), juce::File (juce::String (argv[3])));
    if (argc < 2)
        return 1;

    const bool daw = argc == 3 && juce::String (argv[1]) == "--daw";
    juce::MemoryBlock chunk;
    {
        QuorNoteAudioProcessor processor;
        auto song = makeDefaultSong();
        song.instruments.push_back (toneInstrument (0.1f));   // instrument 0: quiet
        song.instruments.push_back (toneInstrument (0.4f));   // instrument 1: loud
        if (daw)
        {
            song.patterns[0].resize (32, song.patterns[0].getNumColumns());
            song.patterns[0].rows[20][0] = { 60, 2, 255, 0, 0, 0, 0 };
            song.patterns[0].rows[22][0].note = 254;
        }
        else
        {
            song.patterns[0].rows[1][0].note = 60;            // row 1 of the first pattern
            song.patterns[0].rows[1][0].instrument = 2;
        }
        processor.setSong (std::move (song), false);
        processor.getStateInformation (chunk);
    }

    QuorNoteAudioProcessor check;
    check.setStateInformation (chunk.getData(), (int) chunk.getSize());
    if (check.getSong().instruments.size() != 2)
    {
        std::cerr << "the state chunk does not carry the song\n";
        return 2;
    }

    return juce::File (juce::String (argv[daw ? 2 : 1])).replaceWithData (chunk.getData(), chunk.getSize()) ? 0 : 1;
}
