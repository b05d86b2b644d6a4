// Which dropped files the sampler's drop targets (sample list, keymap strip) take an interest
// in: names ending, in any case, in an audio extension the sample loader may read.
#pragma once

#include <juce_core/juce_core.h>

namespace quornote
{
inline bool hasSampleDropExtension (const juce::String& path)
{
    const auto ext = juce::File::createFileWithoutCheckingPath (path).getFileExtension().toLowerCase();
    return ext == ".wav" || ext == ".aif" || ext == ".aiff" || ext == ".flac" || ext == ".ogg" || ext == ".mp3";
}

inline bool anyHasSampleDropExtension (const juce::StringArray& paths)
{
    for (const auto& path : paths)
        if (hasSampleDropExtension (path))
            return true;
    return false;
}
} // namespace quornote
