// The current instrument: the one a typed note, a STAMP and a step write, MIDI plays and the
// instrument panels show. The processor keeps it, once; the grid and the sampler's panels read it
// here and keep no copy of their own.
#pragma once

namespace core
{

class ActiveInstrument
{
public:
    virtual ~ActiveInstrument() = default;

    /** The current instrument's index (0-based). It may lie past the song's last instrument (a
        slot not filled yet, a number picked in the grid); writers name it all the same. */
    virtual int getActiveInstrument() const noexcept = 0;

    /** The number a cell names the current instrument by (1-based): what new notes are written with. */
    int getActiveInstrumentNumber() const noexcept { return getActiveInstrument() + 1; }

    /** Makes an instrument current (held within 0..255); the sample chosen within it starts
        again at its first, with no frames selected. */
    virtual void setActiveInstrument (int index) = 0;
};

} // namespace core
