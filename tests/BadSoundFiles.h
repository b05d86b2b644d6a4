// Sound files gone wrong as a user's folder holds them, for the tests and pictures of a load of
// several: written here with the framework's writers, or as the bad bytes themselves.
#pragma once

#include "CraftedFiles.h"
#include "TestAudio.h"

#include <juce_graphics/juce_graphics.h>

namespace testaudio
{
/** Four files in the folder that hold no sound this program reads: a WAV of no bytes at all, a
    PNG picture named .mp3, text named .flac, and a WAV cut off halfway through its audio. */
inline juce::Array<juce::File> writeBadSoundFiles (const juce::File& folder)
{
    const auto empty = folder.getChildFile ("empty.wav");
    // The framework's replaceWithData deletes a file given no bytes.
    empty.deleteFile();
    empty.create();

    juce::Image picture (juce::Image::RGB, 16, 16, true);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);
    const auto mp3 = folder.getChildFile ("picture.mp3");
    mp3.replaceWithData (png.getData(), png.getDataSize());

    const auto flac = folder.getChildFile ("notes.flac");
    flac.replaceWithText ("Kick on one, snare on three.");

    const auto wav = makeWav (2, 44100);
    const auto cut = folder.getChildFile ("cut.wav");
    cut.replaceWithData (wav.getData(), wav.getSize() / 2);
    return { empty, mp3, flac, cut };
}

/** Ten files gone wrong in as many ways, for a drop of them all: the four above, noise named
    as each sound format, a WAV that says 0 Hz and one that claims more audio than it holds. */
inline juce::Array<juce::File> writeTenBadSoundFiles (const juce::File& folder)
{
    auto files = writeBadSoundFiles (folder);
    const auto add = [&] (const char* name, const juce::MemoryBlock& bytes)
    {
        files.add (folder.getChildFile (name));
        files.getLast().replaceWithData (bytes.getData(), bytes.getSize());
    };
    juce::Random random (7);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    add ("noise.wav", noise);
    add ("noise.ogg", noise);
    add ("noise.aiff", noise);
    add ("noise.flac", noise);
    add ("rate0.wav", crafted::rawWav (1, 1, 0, 16, juce::MemoryBlock (64, true)));
    add ("long.wav", crafted::rawWav (1, 1, 44100, 16, juce::MemoryBlock (64, true), 0x7ffffff0u));
    return files;
}
} // namespace testaudio
