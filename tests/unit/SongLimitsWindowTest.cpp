// An edit that would take the song past what its file holds, made as a musician makes it in the
// window (the palette opened with Ctrl+P, the command typed and Return), is refused where it is
// made with the limit named, and the song stays as it was: it still saves and opens again.
#include "EditorHarness.h"
#include "ItFixture.h"
#include "ProcessorInternals.h"
#include "TempFolder.h"
#include "formats/ModuleFormat.h"
#include "formats/SongFile.h"

#include <gtest/gtest.h>

namespace song_limits_window_test
{
using testing_support::EditorHarness;

namespace
{
const juce::ModifierKeys ctrlHeld (juce::ModifierKeys::ctrlModifier);

/** An IT of 64 patterns of 64 rows across all 64 channels. */
ModuleFixtureBytes sixtyFourChannels()
{
    ItModuleDesc desc;
    desc.samples.assign (1, ItSampleDesc { "s", 1, 64, 1, 32, -1, 0, 0, 8363, { 1, 2 } });
    ItPatternDesc empty;
    empty.absent = true;
    desc.patterns.assign (64, empty);
    desc.patterns[0] = { packItPattern (64, { { 0, 63, 60, 1 } }), 64 };   // channel 64 makes 64 tracks
    return makeIt (desc);
}

/** Opens the palette with Ctrl+P, types the command and presses Return. */
void runFromPalette (EditorHarness& h, const std::string& command)
{
    auto& e = *h.editor;
    h.pressKey (juce::KeyPress ('p', ctrlHeld, 0));
    ASSERT_TRUE (h.pumpUntil ([&e] { return e.dialogHost().commandPalette().get() != nullptr
                                            && e.dialogHost().commandPalette().get()->hasKeyboardFocus (true); }));
    for (const char c : command)
        h.pressKey (juce::KeyPress ((int) c, {}, (juce::juce_wchar) c));
    h.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (h.pumpUntil ([&e] { return e.dialogHost().commandPalette().get() == nullptr; }));
}
} // namespace

TEST (SongLimitsOnDesktop, AppendingAPatternPastTheSongFileIsRefusedInTheWindowWithTheLimitNamed)
{
    const auto bytes = sixtyFourChannels();
    juce::String why;
    auto imported = importModuleData (bytes.b.data(), bytes.size(), ModuleFormat::it, &why);
    ASSERT_TRUE (imported.has_value()) << why;

    EditorHarness h;
    h.processor.setSong (std::move (imported->song), false);
    h.processor.setWelcomeShown (false);
    h.open();
    h.showOnDesktop();
    const auto& song = h.processor.getSong();
    ASSERT_EQ (song.tracks.size(), 64u);

    // Six doublings: 64 patterns of 4,096 rows, which a song file still holds.
    for (int i = 0; i < 6; ++i)
        runFromPalette (h, "double the grid");
    ASSERT_EQ (song.patterns.size(), 64u);
    ASSERT_EQ (song.patterns[0].getNumRows(), core::maxPatternRows);

    // Appends go through while the file holds the song; the first past it is refused, and so is
    // every one after it.
    std::vector<juce::String> refusals;
    for (int i = 0; i < 5; ++i)
    {
        const auto before = song.patterns.size();
        const auto slots = song.sequence.size();
        inside (*h.editor).statusMessage = {};
        runFromPalette (h, "append pattern");
        if (song.patterns.size() == before)
        {
            refusals.push_back (inside (*h.editor).statusMessage);
            EXPECT_EQ (song.sequence.size(), slots);
        }
        else
        {
            EXPECT_TRUE (formats::whySongFileCannotHold (song).isEmpty());
        }
    }
    ASSERT_FALSE (refusals.empty());
    const auto kept = song.patterns.size();
    for (const auto& refusal : refusals)
        EXPECT_EQ (refusal, juce::String::fromUTF8 ("The song would have ") + juce::String ((int) kept + 1)
                                + juce::String::fromUTF8 (" patterns of 4,096 rows \xc3\x97 64 tracks: more than a song file can hold "
                                                          "(it would need more than 128 MB to open)."));

    // What it holds at the limit saves and opens again.
    testing_support::TempFolder folder;
    juce::String error;
    ASSERT_TRUE (h.processor.saveSongFile (folder.file ("long.quor"), error)) << error;
    const auto reopened = formats::loadSongFile (folder.file ("long.quor"), error);
    ASSERT_NE (reopened, nullptr) << error;
    EXPECT_EQ (reopened->patterns.size(), kept);
}
} // namespace song_limits_window_test
