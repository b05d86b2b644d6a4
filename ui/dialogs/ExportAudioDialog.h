// The audio export dialog: range, format, bit depth, rate and tail, then a render thread.
// Stand-in until the dialog lands: its records, constructor and close protocol. Owned by the
// editor's slot.
#pragma once

#include "engine/RenderScope.h"
#include "engine/SongSnapshot.h"
#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

#include <functional>
#include <vector>

namespace quornote
{
class ExportAudioDialog : public PlaceholderModal
{
public:
    struct ScopeOption
    {
        juce::String label;
        engine::RenderScope scope;
        double seconds = 0.0;
        bool available = false;
        juce::String description;
    };

    using SnapshotBuilder = std::function<engine::SongSnapshot (const engine::RenderScope&)>;

    ExportAudioDialog (std::vector<ScopeOption> scopeList, double hostRate, juce::String name, juce::File folder,
                       juce::uint32 accentArgb, FontSet f, SnapshotBuilder builder)
        : PlaceholderModal ("ExportAudioDialog"), scopes (std::move (scopeList)),
          hostSampleRate (hostRate > 0.0 ? hostRate : 48000.0),
          defaultName (name.isEmpty() ? juce::String ("Untitled") : std::move (name)),
          outputFolder (std::move (folder)), accent (accentArgb), fonts (std::move (f)),
          snapshotBuilder (std::move (builder)) {}

    std::vector<ScopeOption> scopes;
    double hostSampleRate;
    juce::String defaultName;
    juce::File outputFolder;
    juce::uint32 accent;
    FontSet fonts;
    SnapshotBuilder snapshotBuilder;
};
} // namespace quornote
