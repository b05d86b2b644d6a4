// The editor while files hover over it (the accent cover over everything) and with a file
// failure long enough to take the status line's three lines.
#include "GalleryEditor.h"

static const GalleryRegistrar fileDropPictures ("editor-files", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;

    auto hover = std::make_shared<EditorPicture> (context);
    hover->editor().fileDragEnter ({ "/home/user/Music/kit/kick.wav" }, 460, 330);
    pictures.push_back (editorPictureOf ("editor-drop", hover, hover->editor()));

    auto status = std::make_shared<EditorPicture> (context);
    status->editor().setStatusMessage ("Could not import instrument: the file \"Warm analogue strings with a slow attack "
                                       "and a long release (take 3).quorinst\" ends in the middle of its third sample, "
                                       "so nothing of it was added to the song. Export it again from the song it came from, or "
                                       "load its samples one by one from the folder they were recorded into.");
    pictures.push_back (editorPictureOf ("editor-status", status, status->editor()));

    return pictures;
});
