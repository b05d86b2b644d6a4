// The list of instrument slots in the upper half of the manager panel: hex slot numbers, names,
// waveform thumbnails, an add row, row and add menus, and rows that drag out. Owned by QuorNoteEditor.
#pragma once

#include "ColumnPeakScan.h"
#include "ui/look/FontSet.h"
#include "ui/look/QuorMenuLnf.h"
#include "ui/look/SharedTick.h"

#include <functional>
#include <vector>

namespace quornote
{
/** A row's thumbnail peaks, keyed by the data they were computed from: a sample edited in place
    or a buffer reused can match the key, so the editor drops the caches after edits. */
struct RowWaveCache
{
    std::vector<float> peaks;          // minimum then maximum per column; empty: not computed
    ColumnPeakScan scan;               // how many columns of them are read
    const float* source = nullptr;     // a key only, never read outside the paint that got it
    int sourceFrames = 0;
    int width = 0;
};

/** Builds the peaks of channel 0 of interleaved frames into `width` columns, each spanning 0, all
    columns read. */
void buildRowWavePeaks (RowWaveCache& cache, const float* data, int frames, int channels, int width);

/** The slot number as the list and the bar show it: hex, upper case, at least two digits. */
juce::String slotNumberText (int slot);

/** The row index of a "quorinst:" drag description, -1 for anything else. */
int instrumentFromDragDescription (const juce::var& description);

class QuorNoteInstrumentList : public juce::Component,
                               public juce::ListBoxModel,
                               private TickTimer
{
public:
    QuorNoteInstrumentList();
    ~QuorNoteInstrumentList() override;

    std::function<void (int)> onSelect;
    std::function<void()> onAddEmpty;
    std::function<void (int)> onPreview;
    std::function<bool (int, const float*&, int&, int&)> getSampleData;
    std::function<void (int)> onRename;
    std::function<void (int)> onDuplicate;
    std::function<void (int)> onDelete;
    std::function<void (int)> onLoadSamples;
    std::function<void()> onLoadFolder;

    /** Shows a menu the list built and hands the chosen id (0 when dismissed) to the answer.
        Empty: showStyledPopupMenu on the list. Tests read and answer the menus through it. */
    std::function<void (juce::PopupMenu, juce::Point<int>, std::function<void (int)>)> presentMenu;

    std::vector<RowWaveCache> waveCaches;
    QuorMenuLnf menuLnf;
    juce::ListBox list;
    std::vector<juce::String> names;
    int activeIndex = -1;
    FontSet fonts;

    void setFonts (const FontSet& f);
    void setInstruments (std::vector<juce::String> newNames, int active);
    /** Forgets every thumbnail: the next paint computes them again. */
    void clearWaveCaches();

    enum AddMenuId { addEmptyId = 1, addLoadSamplesId = 2, addLoadFolderId = 3 };
    enum RowMenuId { rowDeleteId = 3, rowRenameId = 1, rowDuplicateId = 2, rowLoadSamplesId = 4 };

    juce::PopupMenu buildAddMenu() const;
    juce::PopupMenu buildRowMenu (int row) const;
    void showAddMenu (juce::Point<int> screenPos);
    void showRowMenu (int row, juce::Point<int> screenPos);
    bool hasSampleData (int row) const;

    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe) override;

private:
    void present (juce::PopupMenu menu, juce::Point<int> screenPos, std::function<void (int)> answer);
    void paintThumbnail (int row, juce::Graphics&, int width, int height, int& rightMargin);
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (QuorNoteInstrumentList)
};
} // namespace quornote
