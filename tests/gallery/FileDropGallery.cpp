// The editor while files hover over it (the accent cover over everything), with a file failure
// long enough to take the status line's three lines, with the list that opens when ten bad sound
// files are dropped on the grid, and with the report of a dropped folder naming what it did not load.
#include "BadSoundFiles.h"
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

    // Dropped on the grid as the user drops them; the files are read (several beside the window,
    // one after another) and go again once the last is in.
    const auto dropped = [&context] (const std::function<juce::StringArray (const juce::File&)>& write)
    {
        auto picture = std::make_shared<EditorPicture> (context);
        const auto folder = juce::File::createTempFile ("drop");
        folder.createDirectory();
        picture->editor().filesDropped (write (folder), 460, 330);
        picture->harness.finishLoad();
        picture->harness.pump();
        folder.deleteRecursively();
        return picture;
    };

    auto tenBad = dropped ([] (const juce::File& folder)
    {
        juce::StringArray paths;
        for (const auto& file : testaudio::writeTenBadSoundFiles (folder))
            paths.add (file.getFullPathName());
        return paths;
    });
    pictures.push_back (editorPictureOf ("editor-drop-ten-bad", tenBad, tenBad->editor()));

    auto withFolder = dropped ([] (const juce::File& folder)
    {
        const auto kit = folder.getChildFile ("Breakbeat kit");
        kit.createDirectory();
        for (const auto* name : { "kick.wav", "snare.wav", "hat closed.wav", "hat open.wav" })
        {
            const auto wav = testaudio::makeWav (1, 2000);
            kit.getChildFile (name).replaceWithData (wav.getData(), wav.getSize());
        }
        kit.getChildFile ("amen break.mp3").replaceWithText ("ID3");
        kit.getChildFile ("read me.txt").replaceWithText ("Recorded at 44.1 kHz.");
        testaudio::writeBadSoundFiles (kit);
        return juce::StringArray { kit.getFullPathName() };
    });
    pictures.push_back (editorPictureOf ("editor-drop-folder-report", withFolder, withFolder->editor()));

    return pictures;
});
