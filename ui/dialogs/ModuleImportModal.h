// The confirmation shown before an imported module replaces the song: what was read, the
// playback style and Amiga model to use, and what was approximated. Stand-in until the dialog
// lands: its report record, constructor and close protocol. Owned by the editor's slot.
#pragma once

#include "core/Song.h"
#include "formats/ModuleImportResult.h"
#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

#include <functional>
#include <vector>

/** What a module import read, built by the editor for the import dialog. */
struct ModuleImportReport
{
    juce::String fileName;
    juce::String title;
    juce::String format;
    double bpm = 0.0;
    std::int32_t speed = 0;
    std::int32_t rowsPerBeat = 0;
    std::int32_t channels = 0;
    std::int32_t patterns = 0;
    std::int32_t instruments = 0;
    std::int32_t playOrder = 0;
    bool isStandalone = false;
    std::vector<ModuleImportNote> notes;
};

namespace quornote
{
class ModuleImportModal : public PlaceholderModal
{
public:
    using ImportHandler = std::function<void (core::ModuleStyle, core::AmigaResampling)>;

    ModuleImportModal (ModuleImportReport importReport, core::ModuleStyle initialStyle,
                       core::AmigaResampling initialModel, bool showAmigaSection, juce::uint32 accentArgb,
                       FontSet f, ImportHandler handler)
        : PlaceholderModal ("ModuleImportModal"), report (std::move (importReport)), style (initialStyle),
          amigaModel (initialModel), showAmiga (showAmigaSection), accent (accentArgb), fonts (std::move (f)),
          onImport (std::move (handler)) {}

    ModuleImportReport report;
    core::ModuleStyle style;
    core::AmigaResampling amigaModel;
    bool showAmiga;
    juce::uint32 accent;
    FontSet fonts;
    ImportHandler onImport;

    /** Import: hands the choices over, then closes. */
    void confirm()
    {
        if (! isClosed() && onImport)
            onImport (style, amigaModel);
        close();
    }
};
} // namespace quornote
