// The card that lists the capture buffer's takes for preview and dropping into the grid.
// Stand-in until the flyout lands: its records, constructor, setters and callbacks.
// Owned by the editor's slot.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

#include <functional>
#include <vector>

struct CaptureTakeNote
{
    int startLine = 0;
    int pitch = 0;
    int lengthLines = 0;
};

/** One take as the editor lists it in the flyout. */
struct CaptureTake
{
    juce::String ageText;
    juce::String summaryText;
    bool isChord = false;
    std::vector<CaptureTakeNote> notes;
    int index = 0;
};

namespace quornote
{
class CaptureFlyout : public PlaceholderModal
{
public:
    CaptureFlyout (std::vector<CaptureTake> takeList, juce::String label, juce::Colour accentColour,
                   const FontSet& f, int split, double tempo, std::function<void (int, int, int)> captureHandler)
        : PlaceholderModal ("CaptureFlyout"), takes (std::move (takeList)), bufferLabel (std::move (label)),
          accent (accentColour), fonts (f), onCapture (std::move (captureHandler)),
          splitBeats (juce::jlimit (2, 12, split)), tempoBpm (tempo > 0.0 ? tempo : 120.0) {}

    std::function<void()> onClearBuffer;
    std::function<void (int)> onSplitBeatsChanged;
    std::function<void (int)> onPreviewTake;
    std::function<void()> onStopPreview;
    std::function<void (juce::Point<int>)> onChoosePreviewThrough;

    std::vector<CaptureTake> takes;
    juce::String bufferLabel;
    juce::Colour accent;
    FontSet fonts;
    std::function<void (int, int, int)> onCapture;
    juce::Point<int> anchor;
    int splitBeats;
    double tempoBpm;
    int selectedTake = 0;
    int previewingTake = -1;
    double previewProgress = 0.0;
    int previewInstrument = -1;
    juce::String previewInstrumentLabel { "As recorded" };

    void setTakes (std::vector<CaptureTake> t)
    {
        takes = std::move (t);
        selectedTake = juce::jlimit (0, juce::jmax ((int) takes.size() - 1, 0), selectedTake);
        repaint();
    }

    void setPreviewingTake (int take)
    {
        if (take == previewingTake)
            return;
        previewingTake = take;
        previewProgress = 0.0;
        repaint();
    }

    void setPreviewProgress (double progress) { previewProgress = juce::jlimit (0.0, 1.0, progress); }

    void setPreviewThrough (int instrument, const juce::String& label)
    {
        previewInstrument = instrument;
        previewInstrumentLabel = label.isEmpty() ? juce::String ("As recorded") : label;
        repaint();
    }
};
} // namespace quornote
