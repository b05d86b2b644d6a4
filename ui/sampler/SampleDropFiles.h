// Which dropped files the sampler's drop targets (sample list, keymap strip) take an interest
// in: names ending, in any case, in an extension their route lets in (formats/SoundFileKinds.h).
#pragma once

#include "formats/SoundFileKinds.h"

#include <juce_core/juce_core.h>

namespace quornote
{
inline bool hasSampleDropExtension (const juce::String& path)
{
    const auto ext = juce::File::createFileWithoutCheckingPath (path).getFileExtension().toLowerCase();
    return formats::hoverLetsIn (formats::SoundFileRoute::sampleDrop, ext.toStdString());
}

inline bool anyHasSampleDropExtension (const juce::StringArray& paths)
{
    for (const auto& path : paths)
        if (hasSampleDropExtension (path))
            return true;
    return false;
}
} // namespace quornote
