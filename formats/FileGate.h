// The one door through which the program opens a file it reads: songs, instruments, modules, sound
// files (in the background too) and its own lists. A folder, device, pipe or socket is refused at
// once, by what it is, without being opened (opening a pipe waits for a writer, a device may never
// end), and so is a file larger than its kind can be. Free functions; the caller owns the stream.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace formats
{

/** What a path names, a link counting as what it points to; a link that leads back to itself
    through its chain of links (a loop) points to nothing that can be opened. */
enum class FileKind { missing, regular, folder, device, pipe, socket, linkLoop, other };

FileKind kindOfFile (const juce::File& file);

/** True for a file whose bytes come to an end: kindOfFile gives regular. */
bool isRegularFile (const juce::File& file);

/** The largest files each reader takes. A zip archive and a RIFF or AIFF file cannot be larger than
    4 GB; compressed sound would decode to more than a sample may hold long before. */
constexpr std::int64_t maxArchiveFileBytes = std::int64_t (4) << 30;
constexpr std::int64_t maxSoundFileBytes = std::int64_t (4) << 30;

/** Why `file` cannot be read as `whatItShouldBe` ("a song file"), said with its full path: it does
    not exist, is a folder, device, pipe, socket or a loop of links, or holds more than `maxBytes`.
    Empty when nothing stands in the way. */
juce::String whyNotReadable (const juce::File& file, const juce::String& whatItShouldBe,
                             std::int64_t maxBytes = std::numeric_limits<std::int64_t>::max());

/** whyNotReadable said of the file as "It", for a message that names the file before it ("It is a
    pipe, not a sound file.", "It is no longer there."), and also why the system would not open a
    plain file ("It could not be opened: permission denied."). Empty when it opens. */
juce::String whyNotReadableNamed (const juce::File& file, const juce::String& whatItShouldBe,
                                  std::int64_t maxBytes = std::numeric_limits<std::int64_t>::max());

/** Why `file` cannot be written as `whatItShouldBe` ("an audio file"), in whyNotReadable's words:
    it is a folder, device, pipe, socket or a loop of links. Empty for a plain file or nothing yet. */
juce::String whyNotWritable (const juce::File& file, const juce::String& whatItShouldBe);

/** The file opened for reading when whyNotReadable finds nothing against it and the system opens
    it; else null with `whyNot` set, naming the file and the cause. */
std::unique_ptr<juce::FileInputStream> openFileToRead (const juce::File& file, const juce::String& whatItShouldBe,
                                                       std::int64_t maxBytes, juce::String& whyNot);

} // namespace formats
