// The kinds of sound file, by extension, that each route into the song takes: the one table that
// every drop target's hover and drop, the sample choosers, the words that say what a route takes
// and the help pages read. A kind is added here and nowhere else.
#pragma once

#include <array>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace formats
{

/** The ways sound files come in: a drop on the editor (the grid and every panel that is no drop
    target of its own), on the sample list or keymap strip, on the instrument bar, the sample
    choosers (Import sample(s), Add sample(s), Load sample into a slot), and a folder's files. */
enum class SoundFileRoute { editorDrop, sampleDrop, instrumentBarDrop, chooser, folderLoad };

inline constexpr SoundFileRoute allSoundFileRoutes[] = { SoundFileRoute::editorDrop, SoundFileRoute::sampleDrop,
                                                         SoundFileRoute::instrumentBarDrop, SoundFileRoute::chooser,
                                                         SoundFileRoute::folderLoad };

/** How a route meets a kind of file. */
enum class OnRoute
{
    refused,      // not read here; the words say what the route takes
    taken,        // read here
    pointedOn,    // not read here; the words name the chooser that reads it
    letInToPoint  // as pointedOn, but a hover lets it in, so that its drop comes to those words
};

struct SoundFileKind
{
    const char* extension;   // lower-cased, with its dot
    const char* name;        // as the help names it; kinds that share a name are one kind to a reader
    std::array<OnRoute, std::size (allSoundFileRoutes)> onRoute;   // in the order of SoundFileRoute
};

namespace kindmarks
{
inline constexpr auto T = OnRoute::taken, R = OnRoute::refused, P = OnRoute::pointedOn, L = OnRoute::letInToPoint;
}

/** Every kind of sound file and how each route meets it; the order is the order words list them
    in. A kind a route takes must be one the decoders read (the editor's registered formats, the
    sample decoder): the tests hold the table to that. */
inline constexpr SoundFileKind soundFileKinds[] = {
    //                     editor drop  sample drop  bar drop   chooser     folder load
    { ".wav",  "WAV",  { kindmarks::T, kindmarks::T, kindmarks::T, kindmarks::T, kindmarks::T } },
    { ".bwf",  "BWF",  { kindmarks::R, kindmarks::R, kindmarks::R, kindmarks::T, kindmarks::R } },
    { ".aif",  "AIFF", { kindmarks::T, kindmarks::T, kindmarks::T, kindmarks::T, kindmarks::T } },
    { ".aiff", "AIFF", { kindmarks::T, kindmarks::T, kindmarks::T, kindmarks::T, kindmarks::T } },
    { ".flac", "FLAC", { kindmarks::T, kindmarks::T, kindmarks::T, kindmarks::T, kindmarks::T } },
    { ".ogg",  "OGG",  { kindmarks::T, kindmarks::T, kindmarks::T, kindmarks::T, kindmarks::T } },
    { ".mp3",  "MP3",  { kindmarks::L, kindmarks::T, kindmarks::P, kindmarks::T, kindmarks::P } },
};

/** How the route meets a file of the lower-cased extension (".wav"); refused for any other. */
OnRoute onRoute (SoundFileRoute route, std::string_view lowerExtension) noexcept;

/** Whether the route reads a file of the lower-cased extension. */
bool routeTakes (SoundFileRoute route, std::string_view lowerExtension) noexcept;

/** Whether a drag hovering over the route's target lets a file of the extension in: what it reads,
    and what it lets in to say where that is read. */
bool hoverLetsIn (SoundFileRoute route, std::string_view lowerExtension) noexcept;

/** The name of the kind of the extension ("MP3"); empty for no kind of the table. */
std::string kindName (std::string_view lowerExtension);

/** The extensions the route reads, in the table's order (".wav", ".aif", ...). */
std::vector<std::string> extensionsTaken (SoundFileRoute route);

/** The names of the kinds the route reads, each once, in the table's order ("WAV", "AIFF", ...). */
std::vector<std::string> kindNamesTaken (SoundFileRoute route);

/** The names of the kinds any route reads, each once, in the table's order. */
std::vector<std::string> kindNamesTakenAnywhere();

/** The items as words: "a", "a and b", "a, b and c" with `lastJoin` " and " (or " or "). */
std::string listInWords (const std::vector<std::string>& items, const std::string& lastJoin);

} // namespace formats
