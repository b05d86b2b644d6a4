// The editor's pictures: the whole editor at its opening size with a real module's song, once
// plain and once with an action toast and a status line; and the editor in sampler mode with
// steps mode below it.
#include "GalleryEditor.h"

namespace
{
GalleryPicture pictureOf (const juce::String& name, std::shared_ptr<EditorPicture> picture)
{
    return editorPictureOf (name, picture, picture->editor());
}
} // namespace

static const GalleryRegistrar editorPictures ("editor", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    pictures.push_back (pictureOf ("editor", std::make_shared<EditorPicture> (context)));

    auto messages = std::make_shared<EditorPicture> (context);
    auto& editor = *messages->harness.editor;
    editor.toast.now = [] { return (juce::uint32) 1000; };
    editor.toast.show ("Undid: Edit note");
    editor.statusMessage = "Could not open \"menu.quor\": the file is not a QuorNote song.";
    pictures.push_back (pictureOf ("editor-messages", messages));

    pictures.push_back (pictureOf ("editor-sampler", std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p)
    {
        p.setSamplerMode (1);
        p.setTrackerFolded (true);
        p.setRhythmFolded (true);
        p.setTransportFolded (false);
    })));

    pictures.push_back (pictureOf ("editor-steps", std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p)
    {
        p.setRhythmMode (1);
        p.setRhythmFolded (false);
        p.setSamplesFolded (true);
    })));

    return pictures;
});
