// The capture flyout over the editor with three takes (one a chord, one auditioning, played
// through a chosen instrument), and the "Preview through" picker open over it.
#include "GalleryEditor.h"

namespace
{
constexpr std::int64_t rowSamples = 6000;   // 120 BPM, 4 lines per beat at 48 kHz

void openFlyoutWithTakes (QuorNoteEditor& editor)
{
    const auto on = [] (std::int64_t row, int note, int instrument) { return PatternEditor::CaptureEvent { row * rowSamples, note, 0.8f, instrument, true }; };
    const auto off = [] (std::int64_t row, int note) { return PatternEditor::CaptureEvent { row * rowSamples, note, 0.0f, -1, false }; };
    inside (editor).captureTakeEvents = { on (0, 48, 0), off (4, 48), on (4, 55, 0), off (8, 55), on (8, 52, 0), off (15, 52),
                                 on (200, 60, 1), on (200, 64, 1), on (200, 67, 1), off (208, 60), off (208, 64), off (208, 67),
                                 on (400, 72, 2), off (401, 72), on (402, 74, 2), off (403, 74), on (404, 76, 2), off (406, 76) };
    auto takes = inside (editor).listCaptureTakes (5);
    inside (editor).showCaptureFlyout (std::move (takes), "~1 min kept", { 420, 60 }, 5, 120.0);
    if (auto* flyout = editor.dialogHost().captureFlyout().get())
    {
        flyout->selectedTake = 1;
        flyout->setPreviewingTake (0);
        flyout->setPreviewProgress (0.4);
    }
    inside (editor).applyPreviewThroughPick (2);   // the song's third instrument, by its name
}
} // namespace

static const GalleryRegistrar capturePictures ("capture", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    auto flyout = std::make_shared<EditorPicture> (context);
    openFlyoutWithTakes (flyout->editor());
    pictures.push_back (editorPictureOf ("capture-flyout", flyout, flyout->editor()));

    auto picker = std::make_shared<EditorPicture> (context);
    auto& editor = picker->editor();
    openFlyoutWithTakes (editor);
    inside (editor).openPreviewThroughPicker (EditorInternals::previewThroughItems (inside (editor).audioProcessor.getSong(), 2),
                                     inside (editor).content.localPointToGlobal (juce::Point<int> (536, 258)));
    testing_support::pumpMessages();   // the picker lays out its list on a later turn
    pictures.push_back (editorPictureOf ("capture-through-picker", picker, editor));
    return pictures;
});
