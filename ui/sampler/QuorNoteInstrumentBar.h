// The strip of instrument chips above the compact waveform editor: one chip per slot, an overflow
// chip with a menu of every slot, an add chip, a compact mode, trigger flashes, wheel stepping and
// file drops. Held by QuorNoteTabLane; the editor installs its callbacks.
#pragma once

#include "ui/look/SharedTick.h"
#include "ui/look/FontSet.h"
#include "ui/look/QuorMenuLnf.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class QuorNoteInstrumentBar : public juce::Component,
                              public juce::FileDragAndDropTarget,
                              private quornote::TickTimer
{
public:
    QuorNoteInstrumentBar();
    ~QuorNoteInstrumentBar() override;

    std::function<void (int)> onSelect;
    std::function<void()> onAddEmpty;
    std::function<void (int)> onDelete;
    std::function<void (int)> onDuplicate;
    std::function<void (int)> onRename;
    /** The first file of a drop that the bar takes, on a chip or beside the chips, with the
        paths of the drop it passed over (every other one), so that they are named. */
    std::function<void (int, juce::File, juce::StringArray)> onFileDroppedOnChip;
    std::function<void (juce::File, juce::StringArray)> onFileDroppedNew;
    std::function<void (int)> onLoadSample;

    std::vector<juce::String> names;
    std::vector<juce::String> noteLabels;
    std::vector<int> rootNotes;
    int selectedIndex = 0;
    int hoverTarget = -1;
    int dropTarget = -1;
    /** The processor's per-instrument start times (256 entries), written by the audio thread. */
    const std::atomic<std::uint32_t>* triggerTimes = nullptr;
    std::array<std::uint32_t, 256> seenTriggerTimes {};
    quornote::FontSet fonts;
    juce::uint32 lastWheelTime = 0;
    quornote::QuorMenuLnf menuLnf;

    /** The millisecond counter; tests put their own clock here. */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };
    /** Shows a menu the bar built and hands the chosen id (0 when dismissed) to the answer.
        Empty: showStyledPopupMenu on the bar. Tests read and answer the menus through it. */
    std::function<void (juce::PopupMenu, juce::Point<int>, std::function<void (int)>)> presentMenu;

    static constexpr int chipPitch = 78, chipWidth = 76, maxChips = 256, overflowWidth = 28, addWidth = 22;
    static constexpr int compactBelow = 120;
    static constexpr juce::uint32 flashMs = 400, wheelGuardMs = 60;
    static constexpr int timerMs = 33;
    static constexpr juce::uint32 amber = 0xFFE0A030, gold = 0xFFE2A842;

    enum Target { nothing = -1, addChip = -2, compactBar = -5, overflowChip = -6 };
    enum ChipMenuId { chipDeleteId = 1, chipDuplicateId = 2, chipLoadSampleId = 3, chipRenameId = 4 };

    void setNames (std::vector<juce::String> n);
    void setNoteLabels (std::vector<juce::String> labels);
    void setRootNotes (std::vector<int> notes);
    void setSelectedIndex (int i);
    void setFonts (const quornote::FontSet& f);
    void setTriggerSource (const std::atomic<std::uint32_t>* times);

    int visibleChipCount() const;
    juce::Rectangle<int> chipBounds (int i) const;
    juce::Rectangle<int> overflowBounds() const;
    juce::Rectangle<int> addBounds() const;
    int targetAt (juce::Point<int> p) const;

    juce::PopupMenu buildChipMenu() const;
    juce::PopupMenu buildOverflowMenu() const;
    void showChipMenu (int index, juce::Point<int> screenPos);
    void showOverflowMenu (juce::Point<int> screenPos);

    /** How much of chip i's flash is left at `now`: 1 at its trigger, 0 from 400 ms on, and for
        slots without a trigger or past 255. */
    float flashLevel (int index, juce::uint32 now) const;

    static juce::Colour chipColour (juce::uint32 base, int note);
    /** Whether a drop on the bar reads the file, by its extension (formats/SoundFileKinds.h). */
    static bool isDroppableAudio (const juce::File& file);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;

private:
    int count() const noexcept { return (int) names.size(); }
    void present (juce::PopupMenu menu, juce::Point<int> screenPos, std::function<void (int)> answer);
    void paintWide (juce::Graphics&);
    void paintCompact (juce::Graphics&);
    void paintAddChip (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE (QuorNoteInstrumentBar)
};
