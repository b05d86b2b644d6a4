// The sampler view shown in SAMPLES in sampler mode: WAVEFORM with the sample-operation buttons
// (the editor lays its waveform editor below them), KEYZONES with the keymap strip and the sample
// list. Edits the song only through the sample actions and undoable commands on the edit door;
// owned by QuorNoteEditor, which fills its callbacks.
#pragma once

#include "QuorNoteKeymapStrip.h"
#include "SampleOpKind.h"
#include "core/SamplerFocus.h"
#include "edits/EditDoor.h"
#include "ui/look/SharedTick.h"
#include "ui/look/FontSet.h"
#include "ui/look/QuorMenuLnf.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace commands { class Command; }
namespace core { struct Instrument; struct Sample; }

namespace quornote
{
class SamplerViewShell : public juce::Component,
                         public quornote::TickTimer
{
public:
    //============================================================================== nested controls
    /** One of WAVEFORM, SLICE, KEYZONES, FX: a glyph over a label; "coming soon" tabs are dimmed
        and ignore clicks. */
    class SubTabButton : public juce::Component,
                         public juce::SettableTooltipClient
    {
    public:
        SubTabButton();

        juce::String label;
        int tabId = 0;
        bool selected = false;
        bool comingSoon = true;
        bool hover = false;
        const FontSet* fonts = nullptr;
        std::function<void()> onClick;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
    };

    /** Zoom out (kind 0), "ALL" (1), zoom in (2), help (3). */
    class ZoomButton : public juce::Button
    {
    public:
        ZoomButton();
        int kind = 0;
        SamplerViewShell* owner = nullptr;

        using juce::Button::clicked;
        void clicked() override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    /** Shows and flips the snap-to-zero-crossing setting. */
    class SnapZcButton : public juce::Button
    {
    public:
        SnapZcButton();
        core::SamplerFocus* focus = nullptr;

        using juce::Button::clicked;
        void clicked() override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    /** One sample operation (Normalize .. Delete) run on the focused sample. */
    class OpButton : public juce::Button
    {
    public:
        OpButton();
        SampleOpKind kind = SampleOpKind::normalize;
        core::SamplerFocus* focus = nullptr;
        SamplerViewShell* owner = nullptr;
        const FontSet* fonts = nullptr;

        bool isOpEnabled() const;
        juce::Colour getKindColour() const;
        int getColourGroup() const;
        juce::String getLabel() const;
        void paintGlyph (juce::Graphics&, juce::Rectangle<float> area) const;

        using juce::Button::clicked;
        void clicked() override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    /** Tells whether the op buttons act on the selection or on the whole sample. */
    class ScopeChip : public juce::Component,
                      public juce::SettableTooltipClient
    {
    public:
        ScopeChip();
        const FontSet* fonts = nullptr;
        bool hasSelection = false;
        double selectionSeconds = 0.0;
        int chipWidth = 168;

        void paint (juce::Graphics&) override;
        juce::String getTooltip() override;
    };

    /** The grip between the keymap strip and the sample list. */
    class SplitHandle : public juce::Component,
                        public juce::SettableTooltipClient
    {
    public:
        SplitHandle();
        std::function<void()> onDragStart;
        std::function<void()> onDragEnd;
        std::function<void()> onDoubleClick;
        std::function<void (int)> onDrag;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        bool dragging = false;
    };

    /** The samples of the active instrument as coloured rows: click selects, a drag carries a
        row to the keymap strip, dropped audio files are passed on. Edits nothing itself. */
    class SampleListPanel : public juce::Component,
                            public juce::FileDragAndDropTarget
    {
    public:
        SampleListPanel();

        static constexpr int headerHeight = 38;
        static constexpr int rowPitch = 34;

        const commands::EditDoor* door = nullptr;
        const core::SamplerFocus* focus = nullptr;
        const FontSet* fonts = nullptr;
        bool fileDragOver = false;
        int selectedRow = -1;
        int scrollOffset = 0;
        std::function<void (const juce::StringArray&)> onFilesDropped;
        std::function<void (int)> onRowClicked;
        std::function<float (int)> getRowActivity;
        bool dragStarted = false;

        int getSampleCount() const;
        int getVisibleHeight() const;
        int getMaxScroll() const;
        int rowAt (int y) const;

        /** The drag description of a row: "quorkeysample:" and the sample index. */
        static juce::var dragPayload (int row);
        juce::Image createDragImage (int row) const;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void paint (juce::Graphics&) override;

        bool isInterestedInFileDrag (const juce::StringArray&) override;
        void fileDragEnter (const juce::StringArray&, int, int) override;
        void fileDragExit (const juce::StringArray&) override;
        void filesDropped (const juce::StringArray&, int, int) override;

    private:
        /** The active instrument when it holds at least one sample, else null. */
        const core::Instrument* instrument() const;
    };

    //============================================================================== the shell
    SamplerViewShell (commands::EditDoor&, core::SamplerFocus&);
    ~SamplerViewShell() override;

    std::function<void (bool)> onTabChanged;
    std::function<void()> onAddSampleRequested;
    std::function<void (const juce::StringArray&)> onFilesDropped;
    std::function<void()> onChanged;
    std::function<void()> onSampleSelected;
    std::function<void()> onHelpRequested;
    std::function<void (int)> onZoomIn;
    std::function<void (int)> onZoomOut;
    std::function<void()> onZoomFit;
    std::function<void()> onOpApplied;
    /** Makes an op button's action on the focused sample; empty: the shell makes it at once. */
    std::function<void (commands::SampleAction)> onSampleAction;

    /** Shows a menu the shell built and hands the chosen id (0 when dismissed) to the answer.
        Empty: showStyledPopupMenu on the shell. Tests read and answer the menus through it. */
    std::function<void (juce::PopupMenu, juce::Point<int>, std::function<void (int)>)> presentMenu;

    void setFonts (const FontSet&);

    /** 0 shows WAVEFORM; any other value KEYZONES (the value is kept as given). */
    void setActiveTab (int tab);
    int getActiveTab() const noexcept { return activeTab; }

    /** Where the editor lays the waveform editor while WAVEFORM is shown. */
    juce::Rectangle<int> getWaveformArea() const;

    //============================================================================== key zones and sample menus
    void applyKeymapLayout (int instrument, int mode);
    /** The sample menu's choices, numbered as its menu numbers them. */
    enum class SampleMenuChoice { melodic = 1, oneShot = 2, deleteSample = 3 };
    void applySampleMenuChoice (int instrument, int sample, SampleMenuChoice choice) { applySampleMenuChoice (instrument, sample, (int) choice); }
    /** A result of the sample menu: 1 plays the sample melodically, 2 at a fixed pitch, 3 deletes it. */
    void applySampleMenuChoice (int instrument, int sample, int choice);
    void applyKeymapLayoutToActiveInstrument (int mode);
    void deleteActiveSample();
    void setActiveSampleKeyTracking (bool melodic);
    void showAllKeys();
    void fitKeysToZones();
    void showKeyzonesLayoutMenu();
    void showSampleMenu (int region, juce::Point<int> screenPosition);

    static juce::PopupMenu buildKeyzonesLayoutMenu (const core::Instrument&);
    static juce::PopupMenu buildSampleMenu (const core::Sample&);

    /** Seconds of the sample selection in the selected sample; 0 without one. */
    double getSelectionSeconds() const;

    //============================================================================== component
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** Places the KEYZONES children for the current size and keymapSplit. */
    void layoutKeyzonesTab();

    /** Where the WAVEFORM page's op rows end and the lines under the ops a selection scopes,
        as the last layout placed them. */
    int waveformTop = 94;
    std::array<juce::Rectangle<int>, 2> scopeUnderlines;

    //============================================================================== members
    commands::EditDoor& door;
    core::SamplerFocus& focus;
    FontSet fonts;
    std::array<SubTabButton, 4> tabs;
    SampleListPanel sampleList;
    QuorNoteKeymapStrip keymapStrip;
    juce::TextButton addSampleButton { "+ Add sample" };
    juce::TextButton fitButton { "Fit" };
    juce::TextButton fullButton { "Full" };
    juce::TextButton layoutButton { "Layout" };
    QuorMenuLnf menuLookAndFeel;
    SplitHandle splitHandle;
    int keymapSplit = 0;
    int splitDragStart = 0;
    int activeTab = 0;
    SnapZcButton snapButton;
    std::array<ZoomButton, 4> zoomButtons;
    std::array<OpButton, numSampleOpKinds> opButtons;   // by kind (indexOf)
    ScopeChip scopeChip;
    bool hasSelection = false;
    bool hasClipboard = false;
    int zoneHash = -1;
    int instrumentKey = -1;

private:
    /** The active instrument, or null when the focus names none that exists. */
    const core::Instrument* activeInstrument() const;
    /** The instrument at index i, or null. */
    const core::Instrument* instrumentAt (int i) const;
    int firstRegionOf (int sample) const;
    /** Makes s the selected sample; a different sample drops the waveform selection. */
    void selectSample (int sample);
    /** Performs the command, publishes the song and tells the host. */
    void commit (const commands::EditDoor::CommandBuilder&);
    void fireChanged();
    void showMenu (juce::PopupMenu, juce::Point<int>, std::function<void (int)>);

    void installKeyzoneHandlers();
    void listRowClicked (int row);
    void zoneClicked (int zone);
    void zoneDoubleClicked (int zone);
    void zoneEdited (int zone, std::uint8_t low, std::uint8_t high);
    void sampleDroppedOnKey (int sample, int key);
    float rowActivity (int row) const;

    void underlineRepaint();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerViewShell)
};
} // namespace quornote
