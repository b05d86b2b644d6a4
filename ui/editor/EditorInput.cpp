// The editor's global keys, the zoom wheel and file drops on the editor as a whole.
#include "QuorNoteEditor.h"

#include "ui/editor/EditorFileRules.h"

void QuorNoteEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown() && wheel.deltaY != 0.0f)
    {
        setUserZoom (userZoom + (wheel.deltaY > 0.0f ? 0.05f : -0.05f));
        return;
    }

    juce::AudioProcessorEditor::mouseWheelMove (e, wheel);
}

bool QuorNoteEditor::keyPressed (const juce::KeyPress& key)
{
    // Keys an open dialog, picker, Help or a field being typed into does not use travel up to
    // here: they must not act on the grid or the song behind it, nor go on to the window (whose
    // Ctrl+S saves) or the host. They are used up.
    if (dialogs.keyHolder() != nullptr)
        return true;

    const auto mods = key.getModifiers();
    const bool ctrl = mods.isCtrlDown(), shift = mods.isShiftDown(), alt = mods.isAltDown();
    const int code = key.getKeyCode();
    const auto isLetter = [&key, code] (juce::juce_wchar upper)
    {
        return code == (int) upper || code == (int) juce::CharacterFunctions::toLowerCase (upper)
            || juce::CharacterFunctions::toUpperCase (key.getTextCharacter()) == upper;
    };

    if (ctrl && ! shift && ! alt && isLetter ('P'))
    {
        if (dialogs.commandPalette().get() == nullptr)
            postCommandPalette (false);
        return true;
    }

    if (alt && ! shift && ! ctrl && code >= '1' && code <= '9')
    {
        runFavourite (code - '0');
        return true;
    }

    if (ctrl && shift && isLetter ('K'))
    {
        grabLastTake (alt ? 1 : 0);
        return true;
    }

    if (alt && ! shift && ! ctrl)
    {
        if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
            return true;

        const int count = (int) audioProcessor.getSong().instruments.size();
        if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && count > 0)
        {
            const int active = audioProcessor.getActiveInstrument();
            const int next = code == juce::KeyPress::upKey ? juce::jmax (active - 1, 0) : juce::jmin (active + 1, count - 1);
            audioProcessor.setActiveInstrument (next);
            refreshInstrumentPanels();
            return true;
        }
    }

    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && ! ctrl && ! shift)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused != &patternEditor && ! patternEditor.isParentOf (focused))
            patternEditor.grabKeyboardFocus();
        patternEditor.keyPressed (key);
        return true;
    }

    return false;
}

void QuorNoteEditor::runFavourite (int n)
{
    const auto favourites = audioProcessor.getPaletteFavourites();
    if (favourites.size() < n)
        return;

    const auto& id = favourites[n - 1];
    for (const auto& command : runnableCommands)
        if (command.id == id)
        {
            if ((! command.isAvailable || command.isAvailable()) && command.action)
                command.action();
            return;
        }
}

//============================================================================== file drops
bool QuorNoteEditor::isInterestedInFileDrag (const juce::StringArray& paths)
{
    for (const auto& path : paths)
    {
        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            return true;
        // A sound read only elsewhere (an MP3) is let in too, so that the user learns where it is
        // read (wrongly refused, it would come to nothing without a word).
        const auto extension = quornote::lowerExtensionOf (path);
        if (quornote::isModuleExtension (extension) || extension == ".quor"
            || formats::hoverLetsIn (quornote::SoundFileRoute::editorDrop, extension.toStdString()))
            return true;
    }
    return false;
}

void QuorNoteEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    filesDragHover = true;
    repaint();
}

void QuorNoteEditor::fileDragExit (const juce::StringArray&)
{
    filesDragHover = false;
    repaint();
}

void QuorNoteEditor::filesDropped (const juce::StringArray& paths, int, int)
{
    filesDragHover = false;
    clearStatusMessage();

    // A module or a song replaces the song: the first in drop order wins and nothing else loads;
    // the rest of the drop is named with why (unless what it opens failed at once, which comes first).
    for (const auto& path : paths)
    {
        const auto extension = quornote::lowerExtensionOf (path);
        if (quornote::isModuleExtension (extension) || extension == ".quor")
        {
            repaint();
            const auto before = getStatusMessage();
            if (extension == ".quor")
                openSong (path);
            else
                importModule (path);

            SoundFilesLoaded passedOver;
            const auto why = "A drop that holds a module or song opens that alone: " + juce::File (path).getFileName() + ".";
            for (const auto& other : paths)
                if (other != path)
                    passedOver.notLoaded.push_back (quornote::notTakenProblem (other, why));
            if (getStatusMessage() == before)
                tellSoundFilesLoaded (passedOver);
            return;
        }
    }

    // Sound files, and the sound files of folders; what else the drop held, or a folder holds, is
    // named with why it did not load, never passed over.
    juce::Array<juce::File> collected;
    std::vector<quornote::SoundFileProblem> notTaken;
    bool folderDropped = false;
    for (const auto& path : paths)
    {
        if (const auto why = quornote::whyRouteDoesNotTake (quornote::SoundFileRoute::editorDrop, path); why.isNotEmpty())
        {
            notTaken.push_back (quornote::notTakenProblem (path, why));
            continue;
        }
        const juce::File file (path);
        if (file.isDirectory())
        {
            folderDropped = true;
            auto contents = quornote::listFolderForLoad (file);
            collected.addArray (contents.audioFiles);
            notTaken.insert (notTaken.end(), contents.notTaken.begin(), contents.notTaken.end());
        }
        else
        {
            collected.add (file);
        }
    }

    repaint();
    refocusPatternEditorAsync();

    // Once the last file is in: a drop that held folders is reported as a drop, with what did not
    // load in the report; else the status line (or a list, when long) says what did not.
    appendSampleFiles (collected, [this, folderDropped, noAudioFiles = collected.isEmpty()] (const SoundFilesLoaded& done)
    {
        repaint();
        if (folderDropped && ! done.songReplaced)
            reportSoundFolder (done, noAudioFiles, true);
        else
            tellSoundFilesLoaded (done);
    }, std::move (notTaken));
}
