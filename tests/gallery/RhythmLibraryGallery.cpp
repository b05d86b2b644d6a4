// The rhythm library and the scale picker over the editor that holds the gallery's real song: the
// tab of the Pentatonic riff with a hovered row, the shapes scrolled down, a search, "My Presets"
// and "Pick a scale".
#include "GalleryEditor.h"
#include "GuiEvents.h"

#include "ui/rhythm/RhythmTables.h"

using namespace quornote;

namespace
{
RhythmLibraryPicker& openLibrary (EditorPicture& picture)
{
    auto& editor = picture.editor();
    inside (editor).showRhythmLibraryNow ({});
    picture.harness.pump();
    return *editor.dialogHost().rhythmLibraryPicker().get();
}

void hoverRow (RhythmLibraryPicker& picker, int row)
{
    picker.mouseMove (testing_support::mouseAt (picker, picker.getRowBounds (row).getCentre()));
}

void type (RhythmLibraryPicker& picker, const juce::String& text)
{
    for (auto ch : text)
        picker.keyPressed (juce::KeyPress ((int) ch, {}, ch));
}
} // namespace

static const GalleryRegistrar rhythmLibraryPictures ("rhythm-library", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    const auto add = [&] (const juce::String& name, const RhythmState& state, const std::function<void (EditorPicture&)>& open)
    {
        auto picture = std::make_shared<EditorPicture> (context, [state] (QuorNoteAudioProcessor& p)
        {
            p.setRhythmMode (0);
            p.setRhythmFolded (false);
            p.setRhythmState (state);
        });
        open (*picture);
        pictures.push_back (editorPictureOf (name, picture, picture->editor()));
    };

    add ("library-lead-hover", getGroovePresets (nullptr)[4].state, [] (EditorPicture& p) { hoverRow (openLibrary (p), 2); });   // the third row shown

    auto shape = RhythmState();
    shape.hits = 7;
    shape.steps = 12;
    shape.playMode = 3;   // no groove is this: the shapes' tab opens
    add ("library-shapes-scrolled", shape, [] (EditorPicture& p)
    {
        auto& picker = openLibrary (p);
        picker.moveSelection (12);
        hoverRow (picker, 1);   // the second row shown
    });
    add ("library-search", RhythmState(), [] (EditorPicture& p) { type (openLibrary (p), "bra"); });
    add ("library-no-match", RhythmState(), [] (EditorPicture& p) { type (openLibrary (p), "polka"); });
    add ("library-my-presets", RhythmState(), [] (EditorPicture& p)
    {
        auto& picker = openLibrary (p);
        picker.mouseDown (testing_support::mouseAt (picker, picker.getTabBounds (6).getCentre()));
    });
    add ("scale-picker", getGroovePresets (nullptr)[4].state, [] (EditorPicture& p)
    {
        inside (p.editor()).pickRhythmScale();
        p.harness.pump();
    });
    return pictures;
});
