// Writes the state chunk of a processor whose song holds two sampled instruments and a note in
// its first row, so that the host test can give the real plug-in something to play.
// Usage: make_state_chunk <output file>. Exit code 2: the chunk does not carry the song back.
#include "core/QuorNoteAudioProcessor.h"

#include <cmath>
#include <iostream>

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
        s.frames[i] = level * std::sin (2.0f * 3.14159265f * 441.0f * (float) i / 44100.0f);
    s.loopType = 1;
    s.loopStart = 0;
    s.loopEnd = (std::uint32_t) s.frames.size();

    core::Instrument inst;
    inst.name = "tone";
    inst.samples.push_back (s);
    inst.regions.push_back ({ 0, 0, 119 });
    return inst;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    if (argc < 2)
        return 1;

    juce::MemoryBlock chunk;
    {
        QuorNoteAudioProcessor processor;
        auto song = makeDefaultSong();
        song.instruments.push_back (toneInstrument (0.1f));   // instrument 0: quiet
        song.instruments.push_back (toneInstrument (0.4f));   // instrument 1: loud
        song.patterns[0].rows[1][0].note = 60;                // row 1 of the first pattern
        song.patterns[0].rows[1][0].instrument = 2;
        processor.setSong (std::move (song), false);
        processor.getStateInformation (chunk);
    }

    QuorNoteAudioProcessor check;
    check.setStateInformation (chunk.getData(), (int) chunk.getSize());
    if (check.song.instruments.size() != 2)
    {
        std::cerr << "the state chunk does not carry the song\n";
        return 2;
    }

    return juce::File (juce::String (argv[1])).replaceWithData (chunk.getData(), chunk.getSize()) ? 0 : 1;
}
