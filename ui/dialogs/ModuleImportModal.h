// The confirmation shown before an imported module replaces the song: what was read, the
// playback style and Amiga model to use, and what was approximated. Holds no song: the choices
// go to onImport. Owned by the editor's slot.
#pragma once

#include "model/Song.h"
#include "formats/ModuleImportResult.h"
#include "ui/look/FontSet.h"
#include "ui/look/ModalScaffold.h"

#include <array>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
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
/** The import card's rectangles for a modal of the given size; sections that find no room left
    are empty. */
struct ModuleImportLayout
{
    juce::Rectangle<int> card, content, title, subtitle, songLabel, tempoBox, factsGrid, styleLabel, authenticCard,
                         quorCard, styleExplanation, amigaLabel, a1200Card, a500Card, offCard, amigaExplanation,
                         fidelityLabel, fidelityList, footer;
};

class ModuleImportModal : public juce::Component, public juce::TooltipClient
{
public:
    using ImportHandler = std::function<void (core::ModuleStyle, core::AmigaResampling)>;

    ModuleImportModal (ModuleImportReport importReport, core::ModuleStyle initialStyle,
                       core::AmigaResampling initialModel, bool showAmigaSection, juce::uint32 accentArgb,
                       FontSet f, ImportHandler handler);

    std::function<void()> onClose;
    ModuleImportReport report;
    core::ModuleStyle style;
    core::AmigaResampling amigaModel;
    bool showAmiga;
    juce::uint32 accent;
    FontSet fonts;
    ImportHandler onImport;
    bool closed = false;
    juce::TextButton importButton { "Import" }, cancelButton { "Cancel" };

    /** Import: hands the choices over once, then closes. */
    void confirm();
    void close();
    bool isClosed() const noexcept { return closed; }

    int getListHeight() const;
    int preferredCardHeight() const;
    juce::Rectangle<int> getCardBounds() const;
    ModuleImportLayout computeLayout() const;
    /** Fact card i (0..7: Title, Speed, Rows/beat, Channels, Patterns, Instruments, Play order, Format). */
    static juce::Rectangle<int> getFactCellBounds (juce::Rectangle<int> grid, int index);

    /** The tempo as shown: whole numbers without a fraction, else one decimal place. */
    static juce::String tempoText (double bpm);
    juce::String tempoSentence() const;
    juce::String styleExplanation() const;
    juce::String amigaExplanation() const;
    /** The shown value of fact card i. */
    juce::String factValue (int index) const;
    static juce::String factTooltip (int index);
    /** Notes listed: all up to six, else five and a "+ N more" line. */
    int shownNoteRows() const;
    /** "7 items" on the fidelity label row; empty without notes. */
    juce::String itemCountText() const;
    /** "+ 2 more" below the fifth row when more than six notes came; else empty. */
    juce::String moreLineText() const;
    /** "1 cell", "12 cells"; empty when the note counted none. */
    static juce::String cellCountText (int count);
    /** The note's count in what it counts: "1 cell", "1 sample", "3 instruments"; empty for none. */
    static juce::String countText (const ModuleImportNote& note);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentSizeChanged() override;
    juce::String getTooltip() override;

private:
    juce::String productWord() const;
    void paintTempo (juce::Graphics&, juce::Rectangle<int> box);
    void paintFacts (juce::Graphics&, juce::Rectangle<int> grid);
    void paintOption (juce::Graphics&, juce::Rectangle<int> card, const juce::String& title, const juce::String& caption,
                      bool selected);
    void paintExplanation (juce::Graphics&, juce::Rectangle<int> box, const juce::String& text);
    void paintFidelity (juce::Graphics&, const ModuleImportLayout&);

    ModalScaffold scaffold { *this, [this] { return getCardBounds(); }, [this] { close(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleImportModal)
};
} // namespace quornote
