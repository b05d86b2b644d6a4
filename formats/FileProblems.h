// What stands in the way of writing one of the user's files, said as the program says it: the cause
// in plain words, and the file. The one writer that puts every finished file in place lives here
// too; reading goes through FileGate.h.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace formats
{

/** The cause of a failed write in plain words ("the disk is full"), from the system's own text
    (a stream's status or a Result's message). */
juce::String writeFailureCause (const juce::String& systemMessage);

/** writeFailureCause with the file: "the disk is full (/home/me/song.quor)". */
juce::String describeWriteFailure (const juce::File& file, const juce::String& systemMessage);

/** What stops a finished file from being renamed over `destination`, in plain words ("it is a
    folder"), or empty for a plain file, a link or nothing. A rename would swap a device, pipe or
    socket for a plain file: /dev/null, say, for a copy of the export. */
juce::String whyNotReplaceable (const juce::File& destination);

/** The file that a write of `target` replaces: `target` itself, or what its chain of links points
    to, so that a song reached through a link stays a link. */
juce::File writeDestinationOf (const juce::File& target);

/** The steps of writeFileInPlace, for tests that stop a writer between them. */
enum class WriteStep { temporaryOpened, contentWritten, flushed, replaced };

/** Called after each step of writeFileInPlace when set; tests end the process there. */
extern std::function<void (WriteStep)> onWriteStep;

/** Writes a file through `write` into a hidden temporary file beside the destination (".name.xxxx.tmp",
    which no one takes for the document) and then renames it over the destination, so that a failure
    or a kill never leaves a damaged or look-alike file. The destination is the target or, for a link,
    the file it points to. After a successful write, the temporary files that earlier writes of the
    same file left (killed before they could remove them) are removed. Creates missing parent folders.
    `write` returns false (and may set `error`) when it could not produce the content; a failure of
    the stream itself is described by describeWriteFailure. `check`, when given, looks at the closed
    temporary file before it replaces anything (an export reads itself back) and returns false, with
    `error` set, when it must not. A write that fails, is refused or throws removes its temporary
    file. False with `error` set for the user. */
bool writeFileInPlace (const juce::File& target, juce::String& error,
                       const std::function<bool (juce::OutputStream&, juce::String& error)>& write,
                       const std::function<bool (const juce::File& written, juce::String& error)>& check = {});

} // namespace formats
