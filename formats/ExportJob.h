// The render-and-write job of an audio export: renders the chosen snapshot and puts the file in
// place only when it is whole. The export dialog's render thread runs it; tests call it directly,
// no window needed.
#pragma once

#include "engine/ExportRender.h"
#include "formats/ExportWriter.h"

#include <functional>

namespace quornote
{
/** Receives the fraction done (0..1); returning false cancels the export. */
using ExportProgress = std::function<bool (float fraction)>;

/** Renders the snapshot (twice when normalising) and writes it through the writer that puts every
    finished file in place (writeFileInPlace), into a hidden temporary file beside the target. The
    closed file is read back with its format's reader: only when it holds every rendered frame
    does it replace the target. An Ogg Vorbis file that decodes above full scale is encoded again
    at a lower level (at most twice) before it replaces the target. Any failure or cancel leaves the target as it was and removes the
    temporary file, and an export that succeeds takes away what killed exports of the same file
    left; `whyFailed` then says what failed and where. True when the target now holds the export. */
bool runExportJob (const engine::SongSnapshot&, const juce::File& target, const ExportRenderSettings&,
                   const ExportProgress& progress, const ExportWriterMaker& makeWriter = {},
                   juce::String* whyFailed = nullptr);
} // namespace quornote
