// A folder of its own for a test, removed with it: test processes run side by side.
#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{
struct TempFolder
{
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }

    /** Every name in the folder, hidden ones too, sorted. */
    juce::StringArray names() const
    {
        juce::StringArray all;
        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false))
            all.add (f.getFileName());
        all.sort (false);
        return all;
    }

    juce::File dir = juce::File::createTempFile ("folder");
};
} // namespace testing_support
