// A stream a background load reads through: it tells the load's watch how much of its source was
// read, and reads nothing more once the load is cancelled, so that a long decode or inflate ends.
// Cancelled, it also stands at its end whatever it is asked: a reader that steps through a chunk's
// parts until it reaches the chunk's end (the framework's WAV reader through a list of cue labels)
// would otherwise read nothing, move nowhere and never get there. Owned by whoever reads; the
// watch outlives it.
#pragma once

#include "formats/LoadWatch.h"

#include <juce_core/juce_core.h>

#include <limits>
#include <memory>

namespace formats
{

class WatchedInput : public juce::InputStream
{
public:
    /** reporting: whether reads report progress from the start (see startReporting). */
    WatchedInput (std::unique_ptr<juce::InputStream> source, LoadWatch& loadWatch, bool reportingFromStart = true)
        : input (std::move (source)), watch (loadWatch), reporting (reportingFromStart) {}

    /** From now on reads report how far they got (an archive's directory is read from its end
        first, which says nothing of the load's progress). */
    void startReporting() noexcept { reporting = true; }

    juce::int64 getTotalLength() override { return input->getTotalLength(); }
    bool isExhausted() override { return watch.wasCancelled() || input->isExhausted(); }
    juce::int64 getPosition() override
    {
        if (! watch.wasCancelled())
            return input->getPosition();
        const auto total = input->getTotalLength();
        return total >= 0 ? total : std::numeric_limits<juce::int64>::max();
    }
    bool setPosition (juce::int64 position) override { return ! watch.wasCancelled() && input->setPosition (position); }

    int read (void* destination, int bytes) override
    {
        if (watch.wasCancelled())
            return 0;
        const auto got = input->read (destination, bytes);
        if (const auto total = input->getTotalLength(); reporting && total > 0)
            watch.setProgress ((float) juce::jlimit (0.0, 1.0, (double) input->getPosition() / (double) total));
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> input;
    LoadWatch& watch;
    bool reporting;
};

} // namespace formats
