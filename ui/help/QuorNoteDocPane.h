// The reader of the help panel, shown twice: over the help topics (help mode) and over the
// settings catalogue (settings mode), where its control blocks become live rows bound to the
// program's settings. Owned by the help panel; owns its search field and settings rows.
#pragma once

#include "ui/look/SharedTick.h"
#include "DocModel.h"
#include "core/TypedSettings.h"

#include "ui/look/DocToggleSwitch.h"
#include "ui/look/ScaledPopupLnf.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace quornote
{
/** A rectangle the last paint drew for a page or a home card. */
struct DocHitRect
{
    juce::String id;
    juce::Rectangle<int> bounds;
};

/** A link the last paint drew, with the rectangle a press follows it in. */
struct DocLinkHit
{
    DocLink link;
    juce::Rectangle<int> bounds;
};

/** The reading size (0 Smallest .. 4 Largest) nearest to a text scale; a tie goes to the smaller. */
int textSizeIndexForScale (float scale);

/** The text scale of a reading size; indices outside 0..4 give the nearest end. */
float scaleForTextSizeIndex (int index);

/** The text of a Link block: its label, or the kind, " -> " and the target when the label is empty. */
juce::String docLinkLabel (const DocLink& link);

/** The text of a UrlButton block: its label, or "Open link" when the label is empty. */
juce::String docButtonLabel (const DocLink& link);

/** What the content area says when a section has no page to show (two lines during a search). */
juce::String emptySectionMessage (const juce::String& searchText);

class QuorNoteDocPane : public juce::Component,
                        public quornote::TickTimer
{
public:
    //============================================================================== Row controls
    /** An integer slider with marked values, a value readout and a "Reset to" pill. */
    class DocSliderControl : public juce::Component
    {
    public:
        DocSliderControl();

        std::function<void (int)> onChange;
        std::function<void()> onReset;

        /** Keeps the value inside the new range without snapping it; no callback. */
        void setRange (int minimum, int maximum, int step);
        void setDefaultValue (int value);
        void setSuffix (const juce::String& text);
        void setMarks (std::vector<int> values);
        void setTypeface (juce::Typeface::Ptr face);

        /** Clamps and snaps to the step; only a changed value repaints and, with notify, calls onChange. */
        void setValue (int newValue, bool notify);

        int getValue() const noexcept           { return value; }
        int getDefaultValue() const noexcept    { return defaultValue; }
        bool isDragging() const noexcept        { return dragging; }

        int valueForX (int x) const;
        int xForValue (int v) const;
        juce::Rectangle<int> trackBounds() const;
        juce::Rectangle<int> valueTextBounds() const;
        juce::Rectangle<int> resetPillBounds() const;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        /** Steps the value only once the slider has been clicked; a wheel passing over it scrolls the page. */
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        juce::MouseCursor getMouseCursor() override;
        void paint (juce::Graphics&) override;
        void resized() override {}

    private:
        int trackLength() const;
        int snapped (int v) const;
        juce::Font fontOfHeight (float height) const;

        int minimum = 0, maximum = 100, step = 1, value = 0, defaultValue = 0;
        std::vector<int> marks;
        juce::String suffix;
        juce::Typeface::Ptr typeface;
        bool dragging = false;
        bool takesWheel = false;
    };

    /** A one-of-N box showing the selected option (with its colour swatches) and offering the
        options in a popup menu. */
    class DocChoiceControl : public juce::Component
    {
    public:
        DocChoiceControl();

        std::function<void (int)> onChange;

        /** Keeps the selection when it still names an option, else selects the first; no callback. */
        void setOptions (std::vector<juce::String> labels, std::vector<DocSwatch> swatches);
        void setTypeface (juce::Typeface::Ptr face);

        /** Clamps the index to the options; only a changed index repaints and, with notify, calls onChange. */
        void setSelectedIndex (int index, bool notify);
        int getSelectedIndex() const noexcept   { return selectedIndex; }
        const std::vector<juce::String>& getOptions() const noexcept { return options; }

        /** Where the label starts: right of the swatches when the selected option has them. */
        int labelLeft() const;

        juce::PopupMenu buildMenu() const;
        juce::PopupMenu::Options menuOptions();
        void showChoiceMenu();

        /** What the menu's answer does: 0 or less (dismissed) nothing, else selects result - 1. */
        void applyMenuResult (int result);

        void mouseDown (const juce::MouseEvent&) override;
        juce::MouseCursor getMouseCursor() override;
        void paint (juce::Graphics&) override;

    private:
        std::vector<juce::String> options;
        std::vector<DocSwatch> swatches;
        int selectedIndex = 0;
        juce::Typeface::Ptr typeface;
        ScaledPopupLnf popupLnf;
    };

    /** Brings the rows up to date with settings changed anywhere else, every 100 ms while the
        pane is showing. */
    class LiveControlsPoll : public quornote::TickTimer
    {
    public:
        explicit LiveControlsPoll (QuorNoteDocPane& owner) : pane (owner) {}
        void timerCallback() override;

    private:
        QuorNoteDocPane& pane;
    };

    /** What the poll saw last of each setting, by its name in the settings table (a flag as 0
        or 1, a choice as its index), and of the song's two settings. */
    struct SyncCaches
    {
#define QUOR_SYNC_CACHE(key, type, fallback, ...) int key = static_cast<int> (core::fallbackValue (fallback));
        QUOR_SETTINGS (QUOR_SYNC_CACHE)
#undef QUOR_SYNC_CACHE
        int moduleStyle = -1, amigaModel = -1;   // -1: the first poll always shows the song's

        /** The cache of a setting. */
        int& of (core::Setting setting) noexcept;
    };

    //==============================================================================
    /** mode 0 reads the help topics and pages, mode 1 the settings sections and catalogue. */
    explicit QuorNoteDocPane (int paneMode);
    ~QuorNoteDocPane() override;

    void setTypeface (juce::Typeface::Ptr newTypeface);
    void updateFonts();

    /** Selects a section; the same id keeps the scroll. In help mode the empty id is the home page. */
    void openPage (const juce::String& sectionId);

    /** Empties the search field (without its change handler) and shows everything again. */
    void clearSearch();

    /** Shows the page's section with its card near the top; false when no page has the id. */
    bool scrollToPage (const juce::String& pageId);

    /** scrollToPage, then flashes the card for 600 ms. */
    void revealPage (const juce::String& pageId);

    int contentHeight();
    int measureBlock (const DocBlock& block, const juce::Font& body, int width) const;
    bool pageMatchesSearch (const DocPage& page) const;
    bool sectionMatchesSearch (const juce::String& sectionId) const;
    void applySearchText();

    /** The group a section is listed under in the contents ("Get Started", "Setup", ...). */
    juce::String groupForSection (const juce::String& sectionId) const;

    /** The sections the contents list: all of them, or those with a match while a search is active. */
    std::vector<const DocSection*> listedSections() const;

    /** Height of the contents list (rows and group headings). */
    int contentsHeight() const;

    /** Top of the n-th listed row (0-based), before the contents scroll. */
    int contentsRowTop (int listedIndex) const;

    /** The contents column's scrollbar thumb (empty when not shown). */
    juce::Rectangle<int> contentsThumbBounds() const;

    /** Columns of the home page's cards at the pane's width (1 or 2). */
    int homeColumns() const;

    /** The sections and pages of the pane's mode. */
    const std::vector<DocSection>& sections() const;
    const std::vector<DocPage>& pages() const;

    /** Reads other lists than those of the mode (tests and the gallery); both must outlive the pane. */
    void useDocuments (const std::vector<DocSection>& sectionList, const std::vector<DocPage>& pageList);

    /** The largest scroll of the content area, and its scrollbar thumb (empty when not shown). */
    int contentMaxScroll();
    juce::Rectangle<int> contentThumbBounds();

    //============================================================================== Settings rows
    void ensureToggleRow (const juce::String& key, juce::Rectangle<int> bounds);
    void ensureSliderRow (const DocBlock& block, juce::Rectangle<int> bounds);
    void ensureChoiceRow (const DocBlock& block, juce::Rectangle<int> bounds);
    void bindToggleRow (DocToggleSwitch& row, const juce::String& key);
    void bindSliderRow (DocSliderControl& row, const juce::String& key);
    void bindChoiceRow (DocChoiceControl& row, const juce::String& key);

    /** Shows every refreshed setting in its row without calling back; run when the Settings tab is selected. */
    void refreshSettingsRows();

    void syncToggleRow (bool value, int& cache, const juce::String& key);
    /** A whole-number setting's row, a choice or a slider. */
    void syncWholeRow (int value, int& cache, const juce::String& key);
    void syncChoiceRow (int index, int& cache, const juce::String& key);

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    std::function<void (const juce::String& kind, const juce::String& target)> onCrossLink;
    float docScale = 1.0f;
    const int mode;
    juce::String currentSectionId;
    juce::Typeface::Ptr typeface;
    int hoveredContentsIndex = -1;
    int contentScroll = 0;
    int contentsScroll = 0;
    int hoverZone = 0;      // 1 over the content area, 2 over the contents column
    int dragZone = 0;       // 1 the content thumb is dragged, 2 the contents thumb
    int dragStartY = 0;
    int dragStartScroll = 0;
    std::set<juce::String> expandedPages;
    std::vector<DocHitRect> foldHits;
    std::vector<DocHitRect> cardHits;
    juce::String hoveredCardId;
    bool homeRowHovered = false;
    juce::TextEditor searchField;
    juce::String searchText;
    core::TypedSettings* settings = nullptr;
    std::map<juce::String, std::unique_ptr<DocToggleSwitch>> toggleRows;
    std::map<juce::String, std::unique_ptr<DocSliderControl>> sliderRows;
    std::map<juce::String, std::unique_ptr<DocChoiceControl>> choiceRows;
    LiveControlsPoll liveControlsPoll { *this };
    SyncCaches syncCaches;
    float cachedDocScale = 1.0f;
    std::vector<DocLinkHit> linkHits;
    juce::String flashPageId;
    juce::uint32 flashStartMs = 0;

    /** The millisecond counter the flash is timed by; tests replace it. */
    std::function<juce::uint32()> millisecondCounter = [] { return juce::Time::getMillisecondCounter(); };

    /** Whether the pane is on screen (visible up to a window on the desktop); tests replace it. */
    std::function<bool()> isOnScreen = [this] { return isShowing(); };

private:
    juce::Font paneFont (float height) const;
    juce::Font paneBoldFont (float height) const;
    juce::Font bodyFont() const;
    juce::Font titleFont() const;

    int pageCardHeight (const DocPage& page, int width) const;
    std::vector<const DocPage*> shownPages (const juce::String& sectionId) const;
    bool isFolded (const DocPage& page) const;

    void paintContentsColumn (juce::Graphics&);
    void paintHomePage (juce::Graphics&);
    void paintSection (juce::Graphics&, const DocSection& section);
    void paintContentThumb (juce::Graphics&);
    int paintPageCard (juce::Graphics&, const DocPage& page, const DocSection& section, int x, int y, int w);
    int paintBlock (juce::Graphics&, const DocBlock& block, juce::Colour accent, const juce::Font& body, int x, int y, int w);
    void applySearchFieldColours();

    int homePageHeight() const;
    bool pressContentsColumn (juce::Point<int> position);
    void paintContentsList (juce::Graphics&);
    void paintContentsThumb (juce::Graphics&);
    void paintHomeRow (juce::Graphics&);
    void paintHomeCard (juce::Graphics&, const DocSection& topic, juce::Rectangle<int> card);
    void updateReaderHover (juce::Point<int> position);
    void dragContentsThumb (int y);
    int contentsViewTop() const;
    int contentsViewHeight() const;
    int listedIndexAt (juce::Point<int> position) const;
    void followLink (const DocLink& link);
    void startFlash (const juce::String& pageId);
    void placeRow (juce::Component& row, juce::Rectangle<int> bounds);
    void hideUnplacedRows();

    juce::Typeface::Ptr boldTypeface;
    const std::vector<DocSection>* sectionOverride = nullptr;
    const std::vector<DocPage>* pageOverride = nullptr;
    std::set<juce::Component*> rowsPlacedThisPaint;
    juce::Colour appliedSearchTextColour, appliedSearchHintColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorNoteDocPane)
};
} // namespace quornote
