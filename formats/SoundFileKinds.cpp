/*
 * Answers how a route into the song meets a sound file by looking its extension up in
 * soundFileKinds. routeTakes and hoverLetsIn narrow the answer of onRoute to a yes or no, and the
 * list functions walk the same table, so that what is said and what is read agree.
 */
#include "formats/SoundFileKinds.h"

#include <algorithm>

namespace formats
{

OnRoute onRoute (SoundFileRoute route, std::string_view lowerExtension) noexcept
{
    // The match is exact, dot and case included: ".WAV" or "wav" finds no row and comes out as
    // refused.
    for (const auto& kind : soundFileKinds)
        if (lowerExtension == kind.extension)
            return kind.onRoute[(size_t) route];
    return OnRoute::refused;
}

bool routeTakes (SoundFileRoute route, std::string_view lowerExtension) noexcept
{
    return onRoute (route, lowerExtension) == OnRoute::taken;
}

bool hoverLetsIn (SoundFileRoute route, std::string_view lowerExtension) noexcept
{
    const auto meets = onRoute (route, lowerExtension);
    // An .mp3 over editorDrop is let in though routeTakes says no; over instrumentBarDrop it is
    // pointedOn, so this gives false.
    return meets == OnRoute::taken || meets == OnRoute::letInToPoint;
}

std::string kindName (std::string_view lowerExtension)
{
    for (const auto& kind : soundFileKinds)
        if (lowerExtension == kind.extension)
            return kind.name;
    return {};
}

std::vector<std::string> extensionsTaken (SoundFileRoute route)
{
    std::vector<std::string> extensions;
    for (const auto& kind : soundFileKinds)
        if (kind.onRoute[(size_t) route] == OnRoute::taken)
            extensions.emplace_back (kind.extension);
    return extensions;
}

std::vector<std::string> kindNamesTaken (SoundFileRoute route)
{
    std::vector<std::string> names;
    // Both .aif and .aiff carry the name AIFF; the second finds it already in the list and adds
    // nothing.
    for (const auto& kind : soundFileKinds)
        if (kind.onRoute[(size_t) route] == OnRoute::taken && std::find (names.begin(), names.end(), kind.name) == names.end())
            names.emplace_back (kind.name);
    return names;
}

std::vector<std::string> kindNamesTakenAnywhere()
{
    std::vector<std::string> names;
    for (const auto& kind : soundFileKinds)
        for (const auto meets : kind.onRoute)
            if (meets == OnRoute::taken && std::find (names.begin(), names.end(), kind.name) == names.end())
                names.emplace_back (kind.name);
    return names;
}

std::string listInWords (const std::vector<std::string>& items, const std::string& lastJoin)
{
    std::string words;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (i > 0)
            words += i + 1 == items.size() ? lastJoin : ", ";
        words += items[i];
    }
    return words;
}

} // namespace formats
