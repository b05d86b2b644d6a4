// A default song with plain instruments, for editor tests that need something to play or pick.
#pragma once

#include "core/QuorNoteAudioProcessor.h"

#include <string>

namespace testsongs
{
/** The default song with `count` instruments named "Instrument 1".., each one sample of `frames`
    frames at 0.25 mapped over the whole keyboard. */
inline core::Song defaultSongWithInstruments (int count, int frames = 100)
{
    auto song = makeDefaultSong();
    for (int i = 0; i < count; ++i)
    {
        core::Instrument instrument;
        instrument.name = "Instrument " + std::to_string (i + 1);
        core::Sample sample;
        sample.frames.assign ((size_t) frames, 0.25f);
        instrument.samples.push_back (sample);
        instrument.regions.push_back ({ 0, 0, 127 });
        song.instruments.push_back (instrument);
    }
    return song;
}
} // namespace testsongs
