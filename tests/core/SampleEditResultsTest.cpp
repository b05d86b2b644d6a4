// The sample edits give exactly what they gave when they ran only on the message thread: a table
// of every edit over a mono sample with a copy sharing its audio and a stereo one, each without a
// selection, with one inside, the whole sample and one reaching past its end. What each edit left
// (the instrument's samples bit for bit with their loops, the clipboard, the history), after the
// edit, its undo and its redo, is summed up as one hash an edit, against the hashes the edits gave
// before they could run beside the window: made at once, and worked out on a thread of its own
// and then put in place, as an edit of a long sample is made beside the window.
#include "edits/SampleEditActions.h"
#include "edits/UndoHistory.h"

#include "HistoryDoor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace sample_edit_results_test
{
namespace
{
/** Fowler-Noll-Vo over whatever is fed to it. */
struct Hash
{
    std::uint64_t value = 14695981039346656037ull;

    void add (const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
    template <typename T>
    void add (const T& plain) { add (&plain, sizeof (T)); }
    void add (const std::string& text) { add (text.data(), text.size()); add (text.size()); }
};

/** Noise about an offset, the same on every machine: an edit of it leaves a trace in every bit. */
std::vector<float> noise (std::size_t count, std::uint32_t seed, float offset)
{
    std::vector<float> values (count);
    for (auto& v : values)
    {
        seed = seed * 1664525u + 1013904223u;
        v = offset + (float) (seed >> 8) / (float) (1u << 24) * 1.2f - 0.6f;
    }
    return values;
}

core::Sample sampleOf (std::vector<float> values, int channels, std::uint8_t loopType, std::uint32_t loopStart, std::uint32_t loopEnd)
{
    core::Sample sample;
    sample.frames = std::move (values);
    sample.channels = channels;
    sample.loopType = loopType;
    sample.loopStart = loopStart;
    sample.loopEnd = loopEnd;
    sample.rootNote = 57;
    sample.fileBitDepth = 16;
    return sample;
}

/** Instrument 0: a mono sample of 1000 frames and a copy of it (its audio shared, a loop of its
    own); instrument 1: a stereo sample of 700 frames. */
core::Song songToEdit()
{
    core::Song song;
    song.instruments.resize (2);
    auto mono = sampleOf (noise (1000, 7, 0.05f), 1, 1, 100, 600);
    auto copy = mono;
    copy.loopType = 2;
    copy.loopStart = 200;
    copy.loopEnd = 900;
    song.instruments[0].samples = { mono, copy };
    song.instruments[1].samples = { sampleOf (noise (1400, 11, -0.02f), 2, 2, 50, 400) };
    return song;
}

void addState (Hash& hash, const core::Song& song, const commands::SampleClipboard& clipboard, const commands::UndoHistory& history)
{
    for (const auto& instrument : song.instruments)
        for (const auto& sample : instrument.samples)
        {
            hash.add (sample.channels);
            hash.add (sample.loopType);
            hash.add (sample.loopStart);
            hash.add (sample.loopEnd);
            hash.add (sample.rootNote);
            hash.add (sample.fileBitDepth);
            hash.add (sample.fileFloat);
            hash.add (sample.frames.size());
            hash.add (sample.frames.data(), sample.frames.size() * sizeof (float));
        }
    hash.add (clipboard.channels);
    hash.add (clipboard.values.size());
    hash.add (clipboard.values.data(), clipboard.values.size() * sizeof (float));
    hash.add (history.getNumUndoEntries());
    hash.add (history.getNumRedoEntries());
    hash.add (history.getUndoName());
    hash.add (history.getTotalSize());
}

struct Edit
{
    const char* name;
    commands::SampleAction action;
    std::uint64_t expected;
};

/** How an edit is made: at once, or worked out on a thread of its own (as beside the window) and
    then put in place. */
enum class Route { atOnce, beside };

bool make (commands::SampleAction action, const commands::SampleEditContext& context, Route route)
{
    if (route == Route::atOnce)
        return commands::runSampleAction (action, context);
    auto plan = commands::planSampleAction (action, context);
    if (! plan.has_value())
        return false;
    auto work = commands::beginSampleEdit (context.door.getSong(), *plan);
    std::thread ([&] { commands::workOutSampleEdit (*plan, work); }).join();
    return commands::landSampleEdit (context, std::move (*plan), std::move (work)) == commands::SampleEditLanding::changed;
}

/** The hash of one edit over every sample and selection: each run on a fresh song, with a stereo
    clipboard of 37 frames waiting. */
std::uint64_t hashOfEdit (commands::SampleAction action, Route route)
{
    Hash hash;
    for (const int instrument : { 0, 1 })
        for (const auto& [start, end] : { std::pair { -1, -1 }, std::pair { 100, 400 }, std::pair { 0, 1000 }, std::pair { 650, 1100 } })
        {
            auto song = songToEdit();
            commands::UndoHistory history;
            testing_support::HistoryDoor door { song, history };
            commands::SampleClipboard clipboard;
            clipboard.values = noise (74, 3, 0.0f);
            clipboard.channels = 2;
            int told = 0;
            const commands::SampleEditContext context { door, instrument, 0, commands::SampleSelection::make (start, end),
                                                        clipboard.values, clipboard.channels, [&told] { ++told; } };
            hash.add (make (action, context, route));
            hash.add (told);
            addState (hash, song, clipboard, history);
            history.undo();
            addState (hash, song, clipboard, history);
            history.redo();
            addState (hash, song, clipboard, history);
        }
    return hash.value;
}
} // namespace

TEST (SampleEditResults, EveryEditGivesWhatItGaveOnTheMessageThread)
{
    const Edit edits[] = {
        { "Normalize", commands::SampleAction::normalize, 15157093397260523988ull },
        { "Reverse", commands::SampleAction::reverse, 12965898251729452474ull },
        { "Fade In", commands::SampleAction::fadeIn, 15817211620891729250ull },
        { "Fade Out", commands::SampleAction::fadeOut, 5893145621329907622ull },
        { "Recenter", commands::SampleAction::recenter, 53400527520612114ull },
        { "Invert", commands::SampleAction::invert, 14195545480111381450ull },
        { "Silence", commands::SampleAction::silence, 10023507066372935122ull },
        { "Snap Loop", commands::SampleAction::snapLoop, 8083028316497484941ull },
        { "Silence Range", commands::SampleAction::silenceRange, 15727811101153427820ull },
        { "Crop", commands::SampleAction::crop, 17901793616114407813ull },
        { "Delete", commands::SampleAction::deleteRange, 3836018457423710721ull },
        { "Cut", commands::SampleAction::cut, 3062848358512063599ull },
        { "Copy", commands::SampleAction::copy, 9234783245736000306ull },
        { "Paste", commands::SampleAction::paste, 8146306036520814031ull },
    };
    for (const auto& edit : edits)
    {
        EXPECT_EQ (hashOfEdit (edit.action, Route::atOnce), edit.expected) << edit.name;
        EXPECT_EQ (hashOfEdit (edit.action, Route::beside), edit.expected) << edit.name << ", made beside the window";
    }
}

TEST (SampleEditResults, WorkMadeBesideTheWindowLandsOnlyOnTheSamplesItWasMadeFrom)
{
    // The edit worked out on the samples as they were lands only while they are as they were: an
    // edit of its audio or of a loop meanwhile (a copy's too, whose loop the edit moves) leaves
    // it out, changing nothing; an edit elsewhere lets it land.
    struct Case
    {
        const char* meanwhile;
        std::function<void (core::Song&)> change;
        commands::SampleEditLanding landing;
    };
    const Case cases[] = {
        { "nothing", [] (core::Song&) {}, commands::SampleEditLanding::changed },
        { "another instrument's sample", [] (core::Song& song) { song.instruments[1].samples[0].frames.edit()[0] = 0.5f; },
          commands::SampleEditLanding::changed },
        { "the sample's audio", [] (core::Song& song) { song.instruments[0].samples[0].frames.edit()[0] = 0.5f; },
          commands::SampleEditLanding::sampleChanged },
        { "the sample's loop", [] (core::Song& song) { song.instruments[0].samples[0].loopEnd = 700; },
          commands::SampleEditLanding::sampleChanged },
        { "its copy's loop", [] (core::Song& song) { song.instruments[0].samples[1].loopType = 0; },
          commands::SampleEditLanding::sampleChanged },
        { "a sample added beside it", [] (core::Song& song) { song.instruments[0].samples.emplace_back(); },
          commands::SampleEditLanding::sampleChanged },
    };
    for (const auto& c : cases)
    {
        auto song = songToEdit();
        commands::UndoHistory history;
        testing_support::HistoryDoor door { song, history };
        commands::SampleClipboard clipboard;
        const commands::SampleEditContext context { door, 0, 0, {}, clipboard.values, clipboard.channels, {} };
        auto plan = commands::planSampleAction (commands::SampleAction::reverse, context);
        ASSERT_TRUE (plan.has_value());
        auto work = commands::beginSampleEdit (song, *plan);
        commands::workOutSampleEdit (*plan, work);

        c.change (song);
        const auto before = song;
        EXPECT_EQ (commands::landSampleEdit (context, std::move (*plan), std::move (work)), c.landing) << c.meanwhile;
        if (c.landing == commands::SampleEditLanding::sampleChanged)
        {
            EXPECT_EQ (song.instruments, before.instruments) << c.meanwhile;
            EXPECT_FALSE (history.canUndo()) << c.meanwhile;
        }
        else
        {
            EXPECT_EQ (history.getUndoName(), "Reverse") << c.meanwhile;
            EXPECT_EQ (song.instruments[0].samples[0].frames[0], before.instruments[0].samples[0].frames[999]) << c.meanwhile;
        }
    }
}

TEST (SampleEditResults, WorkAskedToStopSaysSoAndNeverLands)
{
    // Stopped part way (a Cancel), what the work made is no edit: it says so, and putting it in
    // place changes nothing, whoever asks.
    auto song = songToEdit();
    commands::UndoHistory history;
    testing_support::HistoryDoor door { song, history };
    commands::SampleClipboard clipboard;
    const commands::SampleEditContext context { door, 0, 0, {}, clipboard.values, clipboard.channels, {} };
    auto plan = commands::planSampleAction (commands::SampleAction::reverse, context);
    ASSERT_TRUE (plan.has_value());
    auto work = commands::beginSampleEdit (song, *plan);
    EXPECT_EQ (commands::workOutSampleEdit (*plan, work, [] { return true; }), commands::SampleEditWorkOut::stopped);

    const auto before = song;
    EXPECT_EQ (commands::landSampleEdit (context, std::move (*plan), std::move (work)), commands::SampleEditLanding::stopped);
    EXPECT_EQ (song.instruments, before.instruments);
    EXPECT_FALSE (history.canUndo());
}
} // namespace sample_edit_results_test
