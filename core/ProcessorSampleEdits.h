// Binds the sample-edit actions to the processor: its song, undo history, active instrument and
// sample, sample selection and clipboard. The sampler view and the command palette call these.
#pragma once

#include "edits/SampleEditActions.h"

class QuorNoteAudioProcessor;

namespace commands
{

/** The context of the processor's active sample, edited through the processor's door (which
    publishes the song); an edit that changed the sample then calls the processor's onSampleEdited. */
SampleEditContext makeSampleEditContext (QuorNoteAudioProcessor& processor);

/** Runs one range operation (SampleOperations.h) on the processor's active sample as an undoable edit. */
bool applySampleEdit (QuorNoteAudioProcessor& processor, SampleRangeOperation operation,
                      std::string name, std::int32_t snapshotMode);

} // namespace commands
