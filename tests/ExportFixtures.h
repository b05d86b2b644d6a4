// Songs, folders and read-back helpers for the audio export tests.
#pragma once

#include "TestSongs.h"
#include "model/Song.h"
#include "engine/RenderMath.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace exporttest
{

/** A one-track song of `rows` rows a pattern whose instrument holds a looped constant, so every
    frame of the song sounds at `level` (before the centre pan) until the tail. */
inline core::Song makeToneSong (int rows = 64, double bpm = 125.0, int lpb = 4, int numPatterns = 1, float level = 0.5f)
{
    auto song = testsongs::makeSong ({ 1 }, rows, numPatterns);
    song.bpm = bpm;
    song.lpb = lpb;

    core::Instrument inst;
    inst.name = "tone";
    core::Sample s;
    s.frames.assign (1000, level);
    s.loopType = 1;
    s.loopEnd = 1000;
    inst.samples.push_back (s);
    inst.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (inst);

    song.patterns[0].getCell (0, 0).note = 60;
    song.patterns[0].getCell (0, 0).instrument = 1;
    return song;
}

/** The constant a tone song needs for its output to peak at `peak`. */
inline float levelForPeak (float peak)
{
    return peak / engine::centrePanGain;
}

/** A fresh folder under the system's temporary folder, removed with everything in it. */
struct ScratchFolder
{
    // A name of its own: test processes run side by side, and a name that was merely free when
    // asked could be taken (and later removed) by another one.
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("quor_export_test_" + juce::Uuid().toString());

    ScratchFolder()  { dir.createDirectory(); }
    ~ScratchFolder() { dir.deleteRecursively(); }

    /** Every file in the folder, hidden ones included. */
    juce::Array<juce::File> files() const
    {
        return dir.findChildFiles (juce::File::findFiles, false);
    }
};

/** A file read back through the framework's own readers. */
struct ReadBack
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> audio;
};

inline ReadBack readBack (const juce::File& file, bool readAudio = true)
{
    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();

    ReadBack r;
    r.reader.reset (formats.createReaderFor (file));
    if (r.reader != nullptr && readAudio)
    {
        r.audio.setSize ((int) r.reader->numChannels, (int) r.reader->lengthInSamples);
        r.reader->read (&r.audio, 0, (int) r.reader->lengthInSamples, 0, true, true);
    }
    return r;
}

} // namespace exporttest
