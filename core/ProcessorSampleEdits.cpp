/*
 * Free functions that let callers edit the active sample without assembling the processor's state
 * themselves.
 */
#include "core/ProcessorSampleEdits.h"

#include "core/QuorNoteAudioProcessor.h"

namespace commands
{

SampleEditContext makeSampleEditContext (QuorNoteAudioProcessor& processor)
{
    return processor.makeSampleEditContext();
}

bool applySampleEdit (QuorNoteAudioProcessor& processor, SampleRangeOperation operation,
                      std::string name, std::int32_t snapshotMode)
{
    // The context is built anew per call, so the edit sees the current instrument and selection.
    return applySampleEdit (makeSampleEditContext (processor), std::move (operation), std::move (name), snapshotMode);
}

} // namespace commands
