// The step grid shown in RHYTHM in mode 1. Stand-in until the panel lands: callbacks, the
// attached song and providers, the folded tracks and the height the layout grants.
// Owned by QuorNoteEditor.
#pragma once

#include "core/Song.h"
#include "engine/PlaybackState.h"
#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"
#include "ui/look/QuorPicker.h"

#include <functional>
#include <set>
#include <vector>

namespace quornote
{
class QuorNoteStepsPanel : public juce::Component
{
public:
    QuorNoteStepsPanel() { setMouseClickGrabsKeyboardFocus (false); }

    std::function<void()> onInteractionDone;
    std::function<int()> getCursorLane;
    std::function<void (int)> onSelectSlot;
    std::function<bool()> isFollowing;
    std::function<void (int track, int lane, int step, core::NoteColumn)> onSetCell;
    std::function<void (int track, int lane, int note)> onLaneNoteChanged;
    std::function<void (const juce::String&, std::vector<QuorPickerItem>, std::function<void (int)>)> onOpenPicker;
    std::function<void()> onHeightChanged;
    std::function<void()> onLaneFoldsChanged;
    std::function<void (int lens)> onOpenLensLegend;
    std::function<void (int track, int lane, int step, int effect, int parameter)> onOpenEffectPicker;

    core::Song* song = nullptr;
    const engine::PlaybackState* playback = nullptr;
    std::function<int()> getCurrentPattern, getCursorTrack, getCurrentInstrument, getCurrentSlot;
    std::set<int> foldedTracks;
    /** Height the editor's layout grants the panel; 0 = none. */
    int fixedHeight = 0;
    FontSet fonts;

    void attach (core::Song* s, const engine::PlaybackState* p, std::function<int()> pattern,
                 std::function<int()> cursorTrack, std::function<int()> instrument, std::function<int()> slot)
    {
        song = s;
        playback = p;
        getCurrentPattern = std::move (pattern);
        getCursorTrack = std::move (cursorTrack);
        getCurrentInstrument = std::move (instrument);
        getCurrentSlot = std::move (slot);
    }

    void setFonts (const FontSet& f) { fonts = f; repaint(); }

    void restoreLaneFolds (const juce::String& text)
    {
        foldedTracks.clear();
        for (const auto& token : juce::StringArray::fromTokens (text, ",", {}))
            if (token.trim().containsOnly ("0123456789") && token.trim().isNotEmpty())
                foldedTracks.insert (token.trim().getIntValue());
    }

    void paint (juce::Graphics& g) override { paintPlaceholder (g, *this, "QuorNoteStepsPanel"); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteStepsPanel)
};
} // namespace quornote
