// Test entry point: JUCE's message manager exists for the whole run, as in the program.
// CTest runs many test processes at once, so each gets a home folder of its own: settings
// and the recent-songs file of one process never meet another's.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

#if ! QUOR_CORE_TESTS
void createWindowManagerAtoms();
void ignoreErrorsOfVanishedWindows();
#endif

int main (int argc, char** argv)
{
   #if ! QUOR_CORE_TESTS
    createWindowManagerAtoms();
    ignoreErrorsOfVanishedWindows();
   #endif

    const auto* home = std::getenv ("HOME");
    const auto base = juce::File (home != nullptr ? juce::String (home) : juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    const auto ownHome = base.getChildFile ("process-" + juce::String ((int) ::getpid()));
    ownHome.createDirectory();
    ::setenv ("HOME", ownHome.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", ownHome.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    // Temporary files too: test processes run side by side and must never share a scratch name.
    const auto ownTemp = ownHome.getChildFile ("tmp");
    ownTemp.createDirectory();
    ::setenv ("TMPDIR", ownTemp.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    ownHome.deleteRecursively();
    return result;
}
