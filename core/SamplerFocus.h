// What the sampler's panels use of the processor besides the song: the current instrument and
// which of its samples they work on, the frame selection and clipboard the sample edits act on,
// the requests that reach the voices playing it, the notes those voices sound, and the sampler's
// own two settings. The processor implements it; the sampler view, its keymap strip and the
// waveform model hold it by reference.
#pragma once

#include "core/ActiveInstrument.h"
#include "edits/SampleEditActions.h"

#include <array>
#include <cstdint>

namespace core
{

class SamplerFocus : public ActiveInstrument
{
public:
    /** The selected sample clamped to the active instrument's samples (0 when it has none). */
    virtual int getActiveSampleIndex() const = 0;
    /** The sample chosen within the active instrument, as the user left it (not clamped). */
    virtual int getSelectedSample() const noexcept = 0;
    virtual void setSelectedSample (int index) noexcept = 0;

    virtual const commands::SampleSelection& getSampleSelection() const noexcept = 0;
    virtual void clearSampleSelection() noexcept = 0;
    virtual const commands::SampleClipboard& getSampleClipboard() const noexcept = 0;
    /** The active sample with its selection and clipboard, edited through the edit door. */
    virtual commands::SampleEditContext makeSampleEditContext() = 0;

    /** The instrument's sounding voices stop at the next block. */
    virtual void requestStopInstrument (int instrument) noexcept = 0;
    /** The sounding voices of the instrument take the loop of its selected sample. */
    virtual void requestLoopRefresh (int instrument) = 0;

    /** The notes the active instrument's voices sound, as the last block left them (up to 4);
        returns how many were written. */
    virtual int getSoundingNotes (std::array<int, 4>& notes) const noexcept = 0;

    /** Whether sample edits snap to zero crossings. */
    virtual bool isAutoZc() const noexcept = 0;
    virtual void setAutoZc (bool) = 0;
    /** The keymap strip's height over the sample list (0: automatic). */
    virtual int getKeymapSplit() const = 0;
    virtual void setKeymapSplit (int) = 0;
};

} // namespace core
