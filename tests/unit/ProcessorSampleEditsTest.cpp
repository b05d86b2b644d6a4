/*
 * Checks sample editing through the processor: edits act on the active instrument's selected
 * sample, report whether they were applied, and become undo entries. The first tests work on a
 * short ramp written straight into the song. The later ones import a generated IT module whose one
 * sine turns into several tuned samples sharing the same audio, edit one of them, and verify by
 * rendering the keys or reading the loops that the other copies follow and that one undo restores
 * them.
 */
#include "core/ProcessorSampleEdits.h"
#include "ProcessorInternals.h"
#include "core/QuorNoteAudioProcessor.h"
#include "engine/OfflineRenderer.h"
#include "engine/SampleOperations.h"
#include "formats/ItImport.h"
#include "ItFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace processor_sample_edits_test
{
namespace
{
// A ramp rising from 1/400 to 100/400, so a frame's value tells its position. It goes in without
// an undo entry, and both selections point at it.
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
    // The selection covers frames 0 to 9, whose peak is frame 9 at 10/400. Normalizing lifts it to
    // 10^(-1/20), 1 dB below full scale; frame 10 is outside the half-open range and keeps its
    // value.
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
    // Frames 20 to 29, one value each as the sample is mono.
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

//============================================================================== Tuned copies
namespace
{
/** An IT module of one looped sine and one instrument whose keyboard makes three tuned copies of
    it: keys 0..39 play an octave above themselves, 40..79 themselves, and 80..119 all C-5, as a
    kit holds its keys. */
std::vector<std::uint8_t> moduleOfTunedCopies()
{
    ItSampleDesc sine;
    sine.name = "sine";
    // 16 is IT's loop flag, without which loopEnd would have no effect.
    sine.flags = 1 | 16;
    // A period of 32 frames makes 256 / 32 = 8 whole cycles, so the loop closes without a step.
    // The int8 cast gives the signed values their two's complement bytes.
    for (int i = 0; i < 256; ++i)
        sine.data.push_back ((std::uint8_t) (std::int8_t) std::lround (100.0 * std::sin (2.0 * juce::MathConstants<double>::pi * i / 32)));
    sine.loopEnd = 256;

    ItInstrumentDesc keys;
    keys.name = "keys";
    keys.keyboard.fill (1);
    keys.noteBytes.resize (120);
    // Key 39 plays 51, key 40 plays 40 and key 119 plays 60: three relations of key to note, which
    // the import turns into three samples.
    for (int key = 0; key < 120; ++key)
        keys.noteBytes[(size_t) key] = (std::uint8_t) (key < 40 ? key + 12 : key < 80 ? key : 60);

    ItModuleDesc it;
    it.instrumentMode = true;
    it.samples = { sine };
    it.instruments = { keys };
    it.patterns = { { packItPattern (64, {}) } };
    return makeIt (it).b;
}

/** Every key of the first instrument, each played alone on the song's first track for a fifth of
    a second, as the song plays it. */
std::vector<std::vector<float>> renderEveryKey (const core::Song& song)
{
    std::vector<std::vector<float>> keys;
    auto renderer = std::make_unique<engine::OfflineRenderer>();
    for (int key = 0; key < 120; ++key)
    {
        // A copy per key, so the song under test stays as it is; its one short pattern holds a
        // lone note in row 0.
        auto one = song;
        one.patterns.assign (1, core::Pattern (16, one.getTotalNoteColumns()));
        one.sequence = { 0 };
        one.patterns[0].getCell (0, 0) = { (std::uint8_t) key, 1, core::NoteColumn::noVolume, 0, 0, 0, 0 };
        auto& left = keys.emplace_back();
        // 8820 frames at 44100 Hz are the 0.2 seconds; the left channel alone is collected.
        renderer->render (engine::buildSongSnapshot (one), 44100.0, 8820, 0, 1.0f, [&left] (const float* l, const float*, int n)
        {
            left.insert (left.end(), l, l + n);
            return true;
        }, {});
    }
    return keys;
}

double sumOfMagnitudes (const std::vector<float>& values)
{
    double sum = 0.0;
    for (const auto v : values)
        sum += std::abs (v);
    return sum;
}
} // namespace

TEST (ProcessorSampleEdits, AnAudioEditOfATunedCopyIsHeardOnEveryKeyAndUndoneAsOne)
{
    const auto bytes = moduleOfTunedCopies();
    auto imported = importItData (bytes.data(), bytes.size());
    ASSERT_TRUE (imported.has_value());
    QuorNoteAudioProcessor processor;
    processor.importSong (std::move (imported->song));
    // A reference into the processor's song, so the checks after the edit see the samples as they
    // are then.
    const auto& samples = processor.getSong().instruments.at (0).samples;
    ASSERT_EQ (samples.size(), 3u) << "three tuned copies of the one sine";

    const auto before = renderEveryKey (processor.getSong());
    // A silent key would leave the comparisons below with no signal to measure.
    for (int key = 0; key < 120; ++key)
        ASSERT_GT (sumOfMagnitudes (before[(size_t) key]), 1.0) << "key " << key << " sounds";

    // The middle copy is edited, as the sampler edits the sample it shows: every key hears it.
    processor.setActiveInstrument (0);
    processor.setSelectedSample (1);
    ASSERT_TRUE (commands::invertSample (commands::makeSampleEditContext (processor)));
    const auto inverted = renderEveryKey (processor.getSong());
    for (int key = 0; key < 120; ++key)
    {
        // Original plus inverted should cancel to zero. The limit is relative, a thousandth of the
        // key's own level, to allow for rounding.
        std::vector<float> sum (before[(size_t) key].size());
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] = before[(size_t) key][i] + inverted[(size_t) key][i];
        EXPECT_LT (sumOfMagnitudes (sum), 1.0e-3 * sumOfMagnitudes (before[(size_t) key])) << "key " << key << " plays the inverted audio";
    }
    EXPECT_EQ (samples[0].frames.shared(), samples[1].frames.shared()) << "the copies still share one audio";
    EXPECT_EQ (samples[2].frames.shared(), samples[1].frames.shared());

    // One step undoes it on every key.
    EXPECT_EQ (processor.getUndoName(), "Invert");
    processor.undo();
    // One undo empties the history: the edit of three copies is a single entry and the import left
    // none.
    EXPECT_FALSE (processor.canUndo());
    EXPECT_EQ (renderEveryKey (processor.getSong()), before);
    processor.redo();
    EXPECT_EQ (renderEveryKey (processor.getSong()), inverted);
}

TEST (ProcessorSampleEdits, AnEditThatMovesLoopsMovesEachCopysOwnLoop)
{
    // Cropping the shared audio moves every copy's loop as it moves the edited one's, a loop a
    // copy was given of its own too; undo gives each its loop back.
    const auto bytes = moduleOfTunedCopies();
    auto imported = importItData (bytes.data(), bytes.size());
    ASSERT_TRUE (imported.has_value());
    auto song = std::move (imported->song);
    song.instruments[0].samples[2].loopStart = 96;
    QuorNoteAudioProcessor processor;
    processor.importSong (std::move (song));
    const auto& samples = processor.getSong().instruments.at (0).samples;

    processor.setActiveInstrument (0);
    processor.setSelectedSample (0);
    // Keeping frames 64 to 255 leaves 192 and moves loop points down by 64. Start 96 becomes 32,
    // while start 0 would fall below zero and stays at 0.
    processor.setSampleSelection (64, 256);
    ASSERT_TRUE (commands::cropSampleToSelection (commands::makeSampleEditContext (processor)));
    for (const auto& sample : samples)
        EXPECT_EQ (sample.getNumFrames(), 192u);
    EXPECT_EQ (samples[0].loopStart, 0u);
    EXPECT_EQ (samples[1].loopStart, 0u);
    EXPECT_EQ (samples[1].loopEnd, samples[0].loopEnd);
    EXPECT_EQ (samples[2].loopStart, 32u);
    EXPECT_EQ (samples[2].loopEnd, samples[0].loopEnd) << "the end the edited sample's loop had too";

    processor.undo();
    for (const auto& sample : samples)
        EXPECT_EQ (sample.getNumFrames(), 256u);
    EXPECT_EQ (samples[0].loopStart, 0u);
    EXPECT_EQ (samples[2].loopStart, 96u);
    EXPECT_EQ (samples[2].loopEnd, 256u);
}
} // namespace processor_sample_edits_test
