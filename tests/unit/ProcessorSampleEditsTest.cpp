#include "core/ProcessorSampleEdits.h"
#include "ProcessorInternals.h"
#include "core/QuorNoteAudioProcessor.h"
#include "engine/SampleOperations.h"

#include <gtest/gtest.h>

namespace
{
void giveActiveSample (QuorNoteAudioProcessor& processor)
{
    core::Instrument instrument;
    core::Sample sample;
    for (int i = 0; i < 100; ++i)
        sample.frames.push_back ((float) (i + 1) / 400.0f);
    instrument.samples.push_back (sample);
    inside (processor).song.instruments = { instrument };
    liveInside (processor).activeInstrument = 0;
    inside (processor).selectedSample = 0;
}
} // namespace

TEST (ProcessorSampleEdits, EditOfTheActiveSampleNotifiesTheEditor)
{
    QuorNoteAudioProcessor processor;
    giveActiveSample (processor);
    int notified = 0;
    processor.onSampleEdited = [&] { ++notified; };
    inside (processor).sampleSelection = { 0, 10 };

    EXPECT_TRUE (commands::normalizeSample (commands::makeSampleEditContext (processor)));

    const auto& frames = processor.getSong().instruments[0].samples[0].frames;
    EXPECT_FLOAT_EQ (frames[9], 0.89125097f);
    EXPECT_EQ (frames[10], 11.0f / 400.0f);
    EXPECT_EQ (processor.getUndoName(), "Normalize");
    EXPECT_EQ (notified, 1);
}

TEST (ProcessorSampleEdits, CutAndPasteUseTheProcessorsClipboard)
{
    QuorNoteAudioProcessor processor;
    giveActiveSample (processor);
    inside (processor).sampleSelection = { 20, 30 };

    EXPECT_TRUE (commands::cutSampleSelection (commands::makeSampleEditContext (processor)));
    EXPECT_EQ (processor.getSampleClipboard().values.size(), 10u);
    EXPECT_EQ (processor.getSampleClipboard().channels, 1);

    processor.clearSampleSelection();
    EXPECT_TRUE (commands::pasteIntoSample (commands::makeSampleEditContext (processor)));
    EXPECT_EQ (processor.getSong().instruments[0].samples[0].getNumFrames(), 110u);
}

TEST (ProcessorSampleEdits, NoActiveSampleChangesNothing)
{
    QuorNoteAudioProcessor processor;
    inside (processor).song.instruments.clear();
    EXPECT_FALSE (commands::applySampleEdit (processor, core::sampleInvert, "Invert", 1));
    EXPECT_FALSE (processor.canUndo());
}
