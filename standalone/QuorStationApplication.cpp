// QuorStation's application object, main window and content: builds the framework's standalone
// holder around the processor, keeps the session in the settings file. Standalone program only.
#include "core/QuorNoteAudioProcessor.h"
#include "core/Base64Text.h"
#include "ui/editor/QuorNoteEditor.h"
#include "ui/look/AppIcon.h"
#include "platform/Platform.h"
#include "platform/PlainFiles.h"
#include "platform/desktop/DisplayGone.h"
#include "platform/desktop/QuitRequests.h"
#include "platform/desktop/WindowManager.h"
#include "formats/FileProblems.h"
#include "formats/SongLimits.h"
#include "core/SessionFileCheck.h"
#include "core/SessionSplit.h"
#include "core/RecentSongs.h"
#include "formats/PlainXml.h"
#include "formats/SongFile.h"
#include "standalone/SettingsFile.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <optional>
#include <string_view>

namespace
{
/** Moves and shrinks a window so that it lies inside the user area of the display that holds
    most of it; a window restored at a big zoom on a smaller screen must stay reachable. */
void keepWindowOnScreen (juce::DocumentWindow& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());
    if (display == nullptr)
        return;

    juce::BorderSize<int> frame;
    if (auto size = peer->getFrameSizeIfPresent())
        frame = *size;

    const auto outer = frame.addedTo (window.getScreenBounds());
    const auto area = display->userArea;

    const int width = juce::jmax (0, juce::jmin (outer.getWidth(), area.getWidth()));
    const int height = juce::jmax (0, juce::jmin (outer.getHeight(), area.getHeight()));
    const int x = juce::jmax (area.getX(), juce::jmin (outer.getX(), area.getRight() - width));
    const int y = juce::jmax (area.getY(), juce::jmin (outer.getY(), area.getBottom() - height));

    const juce::Rectangle<int> placed (x, y, width, height);
    if (placed != outer)
        window.setBounds (frame.subtractedFrom (placed));
}

//==============================================================================
class QuorStationContent : public juce::Component,
                           private juce::ComponentListener
{
public:
    explicit QuorStationContent (juce::StandalonePluginHolder& holderToUse) : holder (holderToUse)
    {
        auto* processor = holder.processor.get();
        editor.reset (processor->hasEditor() ? processor->createEditorIfNeeded()
                                             : new juce::GenericAudioProcessorEditor (*processor));
        if (editor == nullptr)
        {
            setSize (960, 640);
            return;
        }

        addAndMakeVisible (*editor);

        double zoom = 1.0;
        if (auto* quor = dynamic_cast<QuorNoteAudioProcessor*> (processor))
            zoom = juce::jlimit (0.5, 2.0, quor->getUserZoomPercent() / 100.0);

        auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                        ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                        : juce::Rectangle<int> (0, 0, 8000, 6000);

        setSize (juce::jmin (area.getWidth(), juce::roundToInt (editor->getWidth() * zoom)),
                 juce::jmin (area.getHeight(), juce::roundToInt (editor->getHeight() * zoom)));

        if (auto* quorEditor = dynamic_cast<QuorNoteEditor*> (editor.get()))
            quorEditor->setDeviceManager (&holder.deviceManager);

        // The editor's corner resizer resizes the editor; the window follows it.
        editor->addComponentListener (this);
    }

    ~QuorStationContent() override
    {
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            holder.processor->editorBeingDeleted (editor.get());
            editor = nullptr;
        }
    }

    void resized() override
    {
        if (editor != nullptr)
            editor->setBounds (getLocalBounds());
    }

    void focusEditor()
    {
        if (auto* quorEditor = dynamic_cast<QuorNoteEditor*> (editor.get()))
            quorEditor->dialogHost().giveKeysToTheirOwnerAsync();
        else if (editor != nullptr)
            editor->grabKeyboardFocus();
    }

    /** The editor of the program, when it is QuorStation's own (a generic one has no status line). */
    QuorNoteEditor* getQuorEditor() const { return dynamic_cast<QuorNoteEditor*> (editor.get()); }

    // A desktop program saves with Ctrl+S. In the plug-in that key stays the host's, so only the
    // program's own window takes it, once the editor and its panels have passed it on.
    bool keyPressed (const juce::KeyPress& key) override
    {
        auto* quorEditor = dynamic_cast<QuorNoteEditor*> (editor.get());
        const bool ctrlS = key.getModifiers().getRawFlags() == juce::ModifierKeys::ctrlModifier
                           && (key.getKeyCode() == 'S' || key.getKeyCode() == 's');
        if (quorEditor == nullptr || ! ctrlS)
            return false;
        // Under a dialog, Help or a field being typed into, the key is theirs: it saves nothing.
        if (quorEditor->dialogHost().keyHolder() == nullptr)
            quorEditor->saveSong();
        return true;
    }

private:
    void componentMovedOrResized (juce::Component& component, bool, bool wasResized) override
    {
        if (wasResized && &component == editor.get() && editor->getBounds() != getLocalBounds())
            setSize (editor->getWidth(), editor->getHeight());
    }

    juce::StandalonePluginHolder& holder;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

//==============================================================================
class QuorStationWindow : public juce::DocumentWindow
{
public:
    explicit QuorStationWindow (juce::StandalonePluginHolder& holder)
        : DocumentWindow ("QuorStation",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setIcon (quornote::createApplicationIcon());
        auto* content = new QuorStationContent (holder);
        setContentOwned (content, true);

        // The window stops at the editor's smallest layout, which grows at the largest zooms.
        if (auto* editor = content->getQuorEditor())
            editor->onSmallestSizeChanged = [this] { followEditorSmallestSize(); };
    }

    void followEditorSmallestSize()
    {
        auto smallest = QuorNoteEditor::smallestSizeAt (100);
        if (auto* content = dynamic_cast<QuorStationContent*> (getContentComponent()))
            if (auto* editor = content->getQuorEditor(); editor != nullptr && editor->getConstrainer() != nullptr)
                smallest = { editor->getConstrainer()->getMinimumWidth(), editor->getConstrainer()->getMinimumHeight() };
        setResizeLimits (smallest.x, smallest.y, 8000, 6000);
        tellWindowManagerLimits();
    }

    void moved() override
    {
        DocumentWindow::moved();
        tellWindowManagerLimits();
    }

    void resized() override
    {
        DocumentWindow::resized();
        tellWindowManagerLimits();
    }

    void visibilityChanged() override
    {
        DocumentWindow::visibilityChanged();
        tellWindowManagerLimits();
    }

    // The system can hand the window the keyboard focus back with nothing inside it holding the
    // focus (after a file chooser closes, say); the frame uses no keys, so they go to the editor.
    void focusGained (FocusChangeType) override
    {
        if (auto* content = dynamic_cast<QuorStationContent*> (getContentComponent()))
            content->focusEditor();
    }

    void closeButtonPressed() override
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }

    // With the native title bar the framework binds no quit key; where no window manager takes
    // Alt+F4 first, the program closes its window itself, as the system would.
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (platform::isQuitKey (key))
        {
            closeButtonPressed();
            return true;
        }
        return DocumentWindow::keyPressed (key);
    }

private:
    /** The framework on Linux tells the window manager the window's limits less the frame the
        manager draws around it, so a user could drag the window that much below its smallest size
        (the grid losing its rows): the manager is given limits grown by the frame, which the
        framework takes off again. The window itself keeps its own limits. The framework hands the
        window's limits back to the manager each time the window moves, resizes or shows. */
    void tellWindowManagerLimits()
    {
       #if JUCE_LINUX || JUCE_BSD
        auto* peer = getPeer();
        const auto* limits = getConstrainer();
        if (peer == nullptr || limits == nullptr)
            return;
        // No frame yet (the manager has not framed the window) counts as none.
        const auto framed = peer->getFrameSizeIfPresent();
        const auto frame = framed ? *framed : juce::BorderSize<int>();
        const juce::Rectangle<int> wanted (limits->getMinimumWidth() + frame.getLeftAndRight(),
                                           limits->getMinimumHeight() + frame.getTopAndBottom(),
                                           limits->getMaximumWidth() + frame.getLeftAndRight(),
                                           limits->getMaximumHeight() + frame.getTopAndBottom());
        peer->setConstrainer (&managerLimits);
        if (wanted == toldLimits)
            return;
        toldLimits = wanted;
        managerLimits.setSizeLimits (wanted.getX(), wanted.getY(), wanted.getWidth(), wanted.getHeight());
        // The framework tells the manager the limits when the manager places the window; the
        // frame is known only once the manager has framed it, after it placed it.
        if (isShowing())
            platform::askForTheSameSize (*this);
       #endif
    }

    juce::ComponentBoundsConstrainer managerLimits;
    juce::Rectangle<int> toldLimits;   // smallest width and height, largest width and height
};

//==============================================================================
/** Hears the sound output stop for good (the device's thread ends when its output goes away: a
    pipe whose reader is gone, a card unplugged) and tells the message thread. Among the device's
    callbacks it adds silence only. */
class OutputWatch : public juce::AudioIODeviceCallback,
                    private juce::AsyncUpdater
{
public:
    explicit OutputWatch (std::function<void (const juce::String&)> onStopped) : stopped (std::move (onStopped)) {}

    ~OutputWatch() override { cancelPendingUpdate(); }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int i = 0; i < numOutputs; ++i)
            if (outputs[i] != nullptr)
                juce::FloatVectorOperations::clear (outputs[i], numSamples);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        const juce::ScopedLock sl (lock);
        deviceName = device != nullptr ? device->getName() : juce::String();
        ++starts;
    }

    void audioDeviceStopped() override {}

    /** The device's own thread. */
    void audioDeviceError (const juce::String&) override
    {
        failedStart = starts.load();
        triggerAsyncUpdate();
    }

private:
    void handleAsyncUpdate() override
    {
        juce::String name;
        {
            const juce::ScopedLock sl (lock);
            // A device started since the failure (another one chosen) is not the one that stopped.
            if (failedStart.load() != starts.load())
                return;
            name = deviceName;
        }
        stopped (name);
    }

    std::function<void (const juce::String&)> stopped;
    juce::CriticalSection lock;
    juce::String deviceName;
    std::atomic<int> starts { 0 }, failedStart { -1 };
};

//==============================================================================
class QuorStationStandaloneApp : public juce::JUCEApplication
{
public:
    QuorStationStandaloneApp()
    {
        // An output whose reader goes away (a sound device's pipe, a closed terminal) must not
        // end a program holding unsaved work: the write fails and the program says so.
        platform::ignoreBrokenPipes();
        // A keyboard break or a logout ends the program the way its close button does, except that
        // no one is there to answer a question: a session that cannot be written is reported on
        // the standard error stream.
        quitSignals = std::make_unique<platform::QuitSignals> ([this] { quitWithoutAsking(); });

        juce::PropertiesFile::Options options;
        options.applicationName = "QuorStation";
        options.filenameSuffix = ".settings";
        // An absolute folder: the framework's own default on Linux is a dot folder in home.
        options.folderName = platform::getUserDataFolder ("QuorStation").getFullPathName();
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        options.millisecondsBeforeSaving = 3000;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.processLock = nullptr;
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return "QuorStation"; }
    const juce::String getApplicationVersion() override { return "0.3.1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // A settings file that cannot be read at all is moved aside before the framework opens it
        // (it would start empty and overwrite the file at quit); one whose session the processor
        // refuses is copied aside once the processor has said so. Either way the user is told.
        auto problem = clearInterruptedSettingsWrites();
        // Only the small settings are read before the window: the session's song comes in beside
        // it (readSessionSongBeside), whatever the file holds.
        settingsFile = std::make_unique<quorstation::SettingsFile> (appProperties.getStorageParameters().getDefaultFile(),
                                                                    appProperties.getStorageParameters().millisecondsBeforeSaving);
        auto reading = settingsFile->readAtStart();
        std::shared_ptr<quorstation::SessionBesideWindow> session = std::move (reading.session);
        problem = joinSentences (problem, setAsideUnreadableSettings (reading.why));
        auto* settings = settingsFile.get();
        dropUnknownSettings (*settings);
        holder = std::make_unique<juce::StandalonePluginHolder> (settings, false, juce::String(), nullptr,
                                                                 juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
                                                                 false);
        holder->deviceManager.addAudioCallback (&outputWatch);
        restoreSessionSettings (session.get());
        if (reading.why.isEmpty())
            problem = joinSentences (problem, keepCopyOfRefusedSession());
        problem = joinSentences (problem, takeNoteOfSongNotKept());
        reserveNoteRoom();

        window = std::make_unique<QuorStationWindow> (*holder);
        window->setResizable (true, false);
        // The editor's smallest layout: below it the grid could not keep its rows.
        window->followEditorSmallestSize();
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
        keepWindowOnScreen (*window);
        // A logout that ends the display first ends the program as a termination does.
        platform::endNormallyWhenDisplayGoes();
        holdWorkForScriptedSessions();
        // Until the session's song is in, the settings file's session holds it; should the quit not
        // leave that session there, the song is kept from here.
        sessionAtStart = session;
        readSessionSongBeside (std::move (session));
        noteSessionAsKept();

        if (problem.isNotEmpty())
        {
            std::cerr << "QuorStation: " << problem.replace ("\n", " ") << std::endl;
            if (auto* content = dynamic_cast<QuorStationContent*> (window->getContentComponent()))
                if (auto* editor = content->getQuorEditor())
                    editor->showStartNotice (problem);
        }
    }

    void shutdown() override
    {
        // Every way of ending the program passes here, whether or not it asked systemRequestedQuit
        // first, so the session is written here (again, with what the holder adds as it goes),
        // unless the quit wrote it already and nothing changed since.
        if (const auto failure = keepWorkBesideSession(); failure.isNotEmpty())
            reportOnErrorStream (failure);
        // Ended without a quit asked for first (the display gone): another QuorStation's session
        // written meanwhile stays, and a song held only here goes beside it, as at any quit.
        if (! earlierSessionKept && settingsFile != nullptr && settingsFile->writtenByAnother())
            keepSongOutsideSession (anotherKeptItsSession, true);
        meetSessionCutShort (true);
        bool stored = false;
        if (! earlierSessionKept && ! sessionStillStored() && ! sessionAsKept())
        {
            // A song the session cannot hold never takes the earlier session's place.
            if (const auto why = whySessionCannotHoldSong(); why.isNotEmpty())
                keepSongOutsideSession (why, true);
            else
                stored = storeSessionState();
        }
        // Taken while the window is there: should the settings file not take the session after all
        // (another QuorStation's found in its place, a failed write), the song goes beside it.
        const auto keep = earlierSessionKept ? SongToKeep() : takeSongHeldOnlyHere();
        window = nullptr;
        if (holder != nullptr)
            holder->deviceManager.removeAudioCallback (&outputWatch);
        holder = nullptr;
        if (earlierSessionKept)
        {
            // What the holder wrote as it went is left out with the song: the file stays as it was.
            if (auto* settings = settingsFile.get())
                settings->setNeedsToBeSaved (false);
            endKeepingBeside();
            return;
        }
        const auto saved = saveSettingsFile();
        if (saved.anothersKept)
            keepSongOutsideSession (keep, anotherKeptItsSession, true);
        if (saved.failure.isEmpty())
            return;
        reportOnErrorStream (saved.failure);
        if (stored)
            keepSongOutsideSession (keep, sessionNotWritten (saved.failure), true);
    }

    void anotherInstanceStarted (const juce::String&) override {}

    /** The sound output stopped for good: the program plays on without it, and says so. */
    void soundOutputStopped (const juce::String& deviceName)
    {
        // The dead device is closed, its set-up still chosen: Audio settings shows it not open,
        // and choosing it or Test opens it again. No block runs now, so the transport stops.
        if (holder != nullptr)
        {
            holder->deviceManager.closeAudioDevice();
            holder->deviceManager.sendChangeMessage();
            if (auto* processor = dynamic_cast<QuorNoteAudioProcessor*> (holder->processor.get()))
                processor->stopWithoutOutput();
        }
        const auto message = "The sound output stopped" + (deviceName.isNotEmpty() ? " (" + deviceName + ")" : juce::String())
                             + ": QuorStation plays nothing until an output is chosen in Audio settings. The song is kept.";
        std::cerr << "QuorStation: " << message << std::endl;
        if (auto* editor = getQuorEditor())
            editor->setStatusMessage (message);
    }

    /** The user asked to quit (the close button, the quit key, the system's request). A save
        running beside the window ends first, then the session is written beside it; when it cannot
        be written, the user is told why and may stay, to save the song elsewhere. */
    void systemRequestedQuit() override
    {
        quitOnceSaved (true);
    }

private:
    /** The scripted sessions of the tests name a file in QUOR_HOLD_WORK_WHILE: while it exists, the
        work beside the window (a read or a write) waits before it starts, its pill up, so that a
        script sees the window while it runs however fast the machine is; a file that says "session
        song" holds only the read of the session's song, and lets what the window is asked to read
        meanwhile run. Cancel lets it go. */
    void holdWorkForScriptedSessions()
    {
        const auto gate = juce::SystemStats::getEnvironmentVariable ("QUOR_HOLD_WORK_WHILE", {});
        auto* editor = getQuorEditor();
        if (gate.isEmpty() || ! juce::File::isAbsolutePath (gate) || editor == nullptr)
            return;
        using Kind = quornote::BackgroundLoader::Kind;
        editor->holdWorkBesideTheWindow ([file = juce::File (gate)] (Kind kind, const formats::LoadWatch& watch)
        {
            if (kind != Kind::sessionSong && file.loadFileAsString().trim() == "session song")
                return;
            while (file.exists() && ! watch.wasCancelled())
                juce::Thread::sleep (10);
        });
    }

    /** A termination signal: no one can answer, so a failure to write goes to the error stream. */
    void quitWithoutAsking()
    {
        quitOnceSaved (false);
    }

    static QuorStationStandaloneApp* running()
    {
        return dynamic_cast<QuorStationStandaloneApp*> (juce::JUCEApplicationBase::getInstance());
    }

    QuorNoteAudioProcessor* getQuorProcessor() const
    {
        return holder != nullptr ? dynamic_cast<QuorNoteAudioProcessor*> (holder->processor.get()) : nullptr;
    }

    /** Quits once a save running beside the window has ended and the session is written. */
    void quitOnceSaved (bool mayAsk)
    {
        // Asked again while it waits or writes: it goes on, and asks no one when a signal came.
        if (quitting)
        {
            quitMayAsk = quitMayAsk && mayAsk;
            return;
        }

        auto* editor = getQuorEditor();
        if (editor == nullptr || getQuorProcessor() == nullptr || holder->settings.get() == nullptr)
        {
            quitMayAsk = mayAsk;
            writeSessionNowAndQuit();
            return;
        }

        quitting = true;
        quitMayAsk = mayAsk;
        if (const auto saving = editor->getFileBeingSaved(); saving != juce::File())
            editor->setStatusMessage ("QuorStation quits once " + saving.getFileName() + " is saved.");
        editor->whenSavesEnd ([]
        {
            if (auto* app = running())
                app->writeSessionBeside();
        });
    }

    /** What the session's write beside the window leaves for the message thread. */
    struct SessionWritten
    {
        juce::String value, failure, songLeftOut;
        juce::StringPairArray properties;
        juce::MemoryBlock settings;   // the settings beside the song, as sessionAsKept compares them
        platform::MarkedFile placed;  // the file the write left in place
        bool anothersKept = false;    // another QuorStation wrote the file meanwhile: it was left as it is
        bool done = false;
    };

    /** Writes the session into the settings file beside the window, with the pill: a big song
        that changed is encoded there, and the settings file written there, through a temporary
        file that replaces it only when it is whole. */
    void writeSessionBeside()
    {
        if (const auto why = whySessionCannotHoldSong(); why.isNotEmpty())
        {
            askBeforeLeavingSongOut (why);
            return;
        }

        auto* editor = getQuorEditor();
        auto* processor = getQuorProcessor();
        auto* settings = settingsFile.get();
        if (editor == nullptr || processor == nullptr || settings == nullptr)
        {
            quitting = false;
            writeSessionNowAndQuit();
            return;
        }

        // What is still being read would come in after the session was written.
        editor->stopReadsForQuit();

        // Work done on a song standing in for the session's, which has not come in, is kept apart.
        if (const auto failure = keepWorkBesideSession(); failure.isNotEmpty())
        {
            quitting = false;
            finishQuit (failure, false);
            return;
        }

        // Another QuorStation's session written since this one read the file is not written over.
        if (settings->writtenByAnother())
        {
            meetAnothersSession();
            return;
        }

        if (meetSessionCutShort (! quitMayAsk))
        {
            quitting = false;
            quit();
            return;
        }

        // A session the file holds as things stand is not written again.
        if (sessionAsKept())
        {
            quitting = false;
            storedVersion = processor->getSongVersion();
            const auto saved = saveSettingsFile();
            if (saved.anothersKept)
                meetAnothersSession();
            else
                finishQuit (saved.failure, false);
            return;
        }

        std::shared_ptr<core::StateChunkWrite> chunk;
        try
        {
            chunk = processor->prepareStateChunk();
        }
        catch (const std::bad_alloc&)
        {
            quitting = false;
            finishQuit ("there is not enough memory to copy the song", true);
            return;
        }

        const auto version = processor->getSongVersion();
        const auto file = settings->getFile();
        const auto expected = settings->fileAsKnown();
        const auto mark = settings->newMark();
        auto written = std::make_shared<SessionWritten>();
        written->settings = processor->getSessionSettingsChunk();
        written->properties = settings->getAllProperties();
        settings->cancelTimedSave();
        const bool started = editor->writeSessionBeside (file, [chunk, written, file, expected, mark, version] (formats::LoadWatch&) -> quornote::BackgroundLoad::Finish
        {
            juce::MemoryBlock state;
            chunk->make (state);
            // A chunk that lost the song on the way (memory ran out) never replaces the session.
            written->songLeftOut = chunk->getProblem();
            if (written->songLeftOut.isNotEmpty())
                return [written]
                {
                    written->done = true;
                    if (auto* app = running())
                        app->askBeforeLeavingSongOut (written->songLeftOut);
                };
            written->value = core::blockText (state.getData(), state.getSize());
            state.reset();
            written->properties.set ("filterState", written->value);
            written->failure = writeSettingsFile (written->properties, mark, file, expected, *written);
            return [chunk, written, version]
            {
                written->done = true;
                if (auto* app = running())
                    app->sessionWritten (*chunk, *written, version);
            };
        });

        if (! started)
        {
            quitting = false;
            writeSessionNowAndQuit();
            return;
        }

        // The pill's Cancel stops a quit the user asked for: the window stays. A termination
        // writes the session where it stands and ends all the same.
        editor->whenSavesEnd ([written]
        {
            auto* app = running();
            if (app == nullptr || written->done)
                return;
            app->quitting = false;
            if (! app->quitMayAsk)
                app->writeSessionNowAndQuit();
            else if (auto* e = app->getQuorEditor())
                e->setStatusMessage ("QuorStation did not quit: the session was not saved.");
        });
    }

    void sessionWritten (const core::StateChunkWrite& chunk, const SessionWritten& written, const core::SongVersion& version)
    {
        auto* processor = getQuorProcessor();
        auto* settings = settingsFile.get();
        quitting = false;
        if (processor == nullptr || settings == nullptr)
        {
            finishQuit (written.failure, true);
            return;
        }
        if (written.anothersKept)
        {
            meetAnothersSession();
            return;
        }
        if (written.failure.isEmpty())
            settings->fileWritten (written.placed);

        processor->stateChunkWritten (chunk);
        settings->setValue ("filterState", written.value);
        // The file holds the settings as they stand: nothing is left for the framework to write.
        if (written.failure.isEmpty() && settings->getAllProperties() == written.properties)
            settings->setNeedsToBeSaved (false);

        // Work done while the session was written is written too.
        if (written.failure.isEmpty() && processor->getSongVersion() != version)
        {
            quitOnceSaved (quitMayAsk);
            return;
        }

        storedVersion = version;
        if (written.failure.isEmpty())
            keptSettings = written.settings;
        finishQuit (written.failure, true);
    }

    /** Quits, or, when something could not be written and someone can answer, asks first.
        `songLeftOut`: the session could not be written, so the settings file keeps the session
        before it: a song held only here goes into a song file of its own beside it on quitting. */
    void finishQuit (const juce::String& failure, bool songLeftOut)
    {
        auto* editor = getQuorEditor();
        if (failure.isEmpty())
        {
            quit();
            return;
        }
        if (editor == nullptr || ! quitMayAsk)
        {
            reportOnErrorStream (failure);
            if (songLeftOut)
                keepOutsideSessionAndQuit (sessionNotWritten (failure), true);
            else
                quit();
            return;
        }

        const bool keepsBeside = songLeftOut && holdsSongOnlyHere();
        // A second request while the question is open asks again, in its place.
        editor->openModalAsync ("The session could not be saved",
                                "QuorStation could not write this session: " + failure + ". "
                                    + (keepsBeside ? "If you quit now, the next start restores the session before it, and this "
                                                     "window's song goes into a song file of its own beside the session, which the "
                                                     "next start names (should that fail too, the song is lost). "
                                                   : "If you quit now, the work of this session is lost. ")
                                    + "Stay open to save the song elsewhere with Save As.",
                                false, {}, "Quit anyway", "Stay open", true,
                                [failure, songLeftOut] (const juce::String&)
                                {
                                    if (auto* app = running())
                                    {
                                        if (songLeftOut)
                                            app->keepOutsideSessionAndQuit (sessionNotWritten (failure), false);
                                        else
                                            app->quit();
                                    }
                                });
    }

    /** Why a song was not kept in a session that could not be written. */
    static juce::String sessionNotWritten (const juce::String& failure)
    {
        return "the session could not be written: " + failure;
    }

    /** Whether the session the quit wrote is still the session: the song is as it was then. */
    bool sessionStillStored() const
    {
        auto* processor = getQuorProcessor();
        return storedVersion.has_value() && processor != nullptr && processor->getSongVersion() == *storedVersion;
    }

    /** Writes the settings in the framework's own form of its settings file, `mark` first, through
        a temporary file that replaces the file only once it is whole and while it is the file
        `expected` names or no other QuorStation's; why it failed, or empty (`written` says which
        file it left and whether another's was kept instead). Any thread. */
    static juce::String writeSettingsFile (const juce::StringPairArray& properties, const juce::String& mark, const juce::File& file,
                                           const quorstation::SettingsFile::Known& expected, SessionWritten& written)
    {
        using Write = quorstation::SettingsFile::Write;
        const auto result = quorstation::SettingsFile::writeWithSession (properties, mark, file, expected, written.placed);
        written.anothersKept = result == Write::anothersKept;
        return result == Write::failed ? whyNotWritten (file, *quorstation::SettingsFile::documentOf (properties, mark)) : juce::String();
    }

    //============================================================================== what a quit keeps
    // The session a quit leaves in the settings file holds the window's song. Where it will not
    // (another QuorStation's session stands there, the write failed, the session cannot hold the
    // song, or no one can answer a question about it), a song that no song file holds as it stands
    // goes into a song file of its own beside the session, and the next start names that file.

    /** Why the session of this window was not kept, when another's was. */
    static constexpr const char* anotherKeptItsSession = "another QuorStation saved its session after this one started";

    /** A song a quit keeps beside the session, taken while the window shows it: written on any
        thread, even once the window is gone. */
    struct SongToKeep
    {
        std::shared_ptr<core::SongWrite> song;                           // the song the window shows
        std::shared_ptr<quorstation::SessionBesideWindow> sessionSong;   // or the session's, still to come
        std::optional<core::SongVersion> version;                        // the version of `song`
        juce::String failure;                                            // or why it could not be taken
        /** The song is the one the session read at start brought, untouched (or still to come):
            a settings file that still holds that session, carried over, holds the song. */
        bool asSessionAtStart = false;

        bool isEmpty() const noexcept { return song == nullptr && sessionSong == nullptr && failure.isEmpty(); }
    };

    /** Whether the window holds a song that no song file holds as it stands: a song typed,
        changed, imported or restored from the session and never saved to a file (the processor's
        saved mark: isSongChangedSinceSaved), or one whose file no longer holds it, gone or written
        over by another program (isSavedSongGoneFromItsFile: decided from the file's bytes); or,
        while the session's song has not come in, that song, when only the settings file's session
        carries it. Work on a song standing in for the session's is kept apart
        (keepWorkBesideSession). */
    bool holdsSongOnlyHere() const
    {
        auto* processor = getQuorProcessor();
        if (processor == nullptr)
            return false;
        if (processor->isSessionSongToCome())
            return processor->isSessionSongToComeInNoFile() && sessionAtStart != nullptr;
        if (keptBesideSession == processor->getSongVersion())
            return false;
        return processor->isSongChangedSinceSaved() || processor->isSavedSongGoneFromItsFile();
    }

    /** The song holdsSongOnlyHere speaks of, ready to be written; none when there is none. */
    SongToKeep takeSongHeldOnlyHere() const
    {
        auto* processor = getQuorProcessor();
        if (! holdsSongOnlyHere())
            return {};
        if (processor->isSessionSongToCome())
            return { nullptr, sessionAtStart, std::nullopt, {}, true };
        const auto now = processor->getSongVersion();
        try
        {
            return { processor->prepareSongWrite(), nullptr, now, {}, processor->getSongVersionAsRestored() == now };
        }
        catch (const std::bad_alloc&)
        {
            return { nullptr, nullptr, std::nullopt, "there is not enough memory to copy the song", false };
        }
    }

    /** The quit leaves the settings file as it is (`why`): a song held only here goes beside it. */
    void keepSongOutsideSession (const juce::String& why, bool report)
    {
        keepSongOutsideSession (takeSongHeldOnlyHere(), why, report);
    }

    /** The same with the song taken before (`keep`; none when none is held only here). */
    void keepSongOutsideSession (const SongToKeep& keep, const juce::String& why, bool report)
    {
        juce::String failure;
        const auto kept = keep.isEmpty() ? juce::File() : writeBesideSession (keep, failure);
        songLeftOutOfSession (kept, failure, why, report);
    }

    /** keepSongOutsideSession with the song written beside the window, then the quit. */
    void keepOutsideSessionAndQuit (const juce::String& why, bool report)
    {
        keepBesideWindow (takeSongHeldOnlyHere(), why, [why, report] (const juce::File& kept, const juce::String& failure)
        {
            if (auto* app = running())
            {
                app->songLeftOutOfSession (kept, failure, why, report);
                app->quit();
            }
        });
    }

    /** A song being written into a song file of its own beside the session, beside the window. */
    struct KeepingBeside
    {
        SongToKeep keep;
        juce::String why;                  // why the session does not hold it
        juce::File file;                   // written by the job: the file it kept the song in
        juce::String failure;              // or why it could not
        std::atomic<bool> worked { false };   // the job's work ran to its end, uncancelled
        bool done = false;                 // its end was taken on the message thread
    };

    /** Writes `keep` into a song file of its own beside the session (writeBesideSession) beside
        the window, with the pill, as the session itself is written: a big changed song takes
        seconds to encode. Then, on the message thread, hands `then` the file it wrote (none when
        there was nothing to keep) and why it could not. Where no window can take the work, it is
        written at once. The pill's Cancel stops a quit the user asked for: the window stays. A
        termination writes the song at once then, and so does the end of the program (shutdown)
        when it comes first. */
    void keepBesideWindow (const SongToKeep& keep, const juce::String& why, std::function<void (const juce::File&, const juce::String&)> then)
    {
        auto* editor = getQuorEditor();
        if (keep.isEmpty() || editor == nullptr)
        {
            juce::String failure;
            const auto kept = keep.isEmpty() ? juce::File() : writeBesideSession (keep, failure);
            then (kept, failure);
            return;
        }

        auto keeping = std::make_shared<KeepingBeside>();
        keeping->keep = keep;
        keeping->why = why;
        const auto settings = appProperties.getStorageParameters().getDefaultFile();
        const auto session = sessionAtStart;
        const bool earlierKept = earlierSessionKept;
        // From here on the settings file keeps the session that stands there.
        earlierSessionKept = true;
        quitting = true;
        keepingBeside = keeping;
        if (settingsFile != nullptr)
            settingsFile->cancelTimedSave();
        const bool started = editor->writeSessionBeside (settings, [keeping, settings, session, then] (formats::LoadWatch& watch) -> quornote::BackgroundLoad::Finish
        {
            keeping->file = writeSongBesideSettings (keeping->keep, settings, session.get(), keeping->failure);
            keeping->worked = ! watch.wasCancelled();
            return [keeping, then]
            {
                keeping->done = true;
                auto* app = running();
                if (app == nullptr)
                    return;
                app->quitting = false;
                app->keepingBeside = nullptr;
                app->songKeptBeside (keeping->keep, keeping->file);
                then (keeping->file, keeping->failure);
            };
        });

        if (! started)
        {
            keepingBeside = nullptr;
            quitting = false;
            juce::String failure;
            const auto kept = writeBesideSession (keep, failure);
            then (kept, failure);
            return;
        }

        // The pill's Cancel, or a write that ended without its step.
        editor->whenSavesEnd ([keeping, then, earlierKept]
        {
            auto* app = running();
            if (app == nullptr || keeping->done)
                return;
            keeping->done = true;
            app->quitting = false;
            app->keepingBeside = nullptr;
            if (! app->quitMayAsk)
            {
                juce::String failure;
                const auto kept = app->writeBesideSession (keeping->keep, failure);
                then (kept, failure);
                return;
            }
            app->earlierSessionKept = earlierKept;
            if (auto* e = app->getQuorEditor())
                e->setStatusMessage ("QuorStation did not quit: the song was not kept beside the session.");
        });
    }

    /** The program ends while a song is being kept beside the window (keepBesideWindow): its
        write, which the window took with it, ended or was stopped; what it left is taken, or the
        song written now. */
    void endKeepingBeside()
    {
        const auto keeping = std::exchange (keepingBeside, nullptr);
        if (keeping == nullptr || keeping->done)
            return;
        keeping->done = true;
        auto kept = keeping->file;
        auto failure = keeping->failure;
        if (keeping->worked)
            songKeptBeside (keeping->keep, kept);
        else
            kept = writeBesideSession (keeping->keep, failure);
        songLeftOutOfSession (kept, failure, keeping->why, true);
    }

    /** From here on the quit leaves the settings file as it is, whose session does not hold this
        window's song (`why`): the song was kept in `kept`, or could not be (`failure`), or was held
        in a song file already (neither). The next start says so, naming the file; `report` says so
        on the error stream now too. Nothing is said where nothing was lost: no song was held only
        here and the session kept is another QuorStation's. */
    void songLeftOutOfSession (const juce::File& kept, const juce::String& failure, const juce::String& why, bool report)
    {
        earlierSessionKept = true;
        const bool lost = kept == juce::File() && failure.isNotEmpty();
        if (kept == juce::File() && ! lost && why == anotherKeptItsSession)
            return;

        const auto sentence = why.trimEnd().trimCharactersAtEnd (".");
        const auto after = kept != juce::File() ? "it is kept as " + kept.getFullPathName()
                         : lost                 ? "it could not be written beside the session either (" + failure.trimEnd().trimCharactersAtEnd (".") + ")"
                                                : juce::String ("QuorStation restored the session before it");
        if (report)
            std::cerr << "QuorStation: the song was not kept in the session: " << sentence << ". "
                      << after.substring (0, 1).toUpperCase() << after.substring (1) << "." << std::endl;
        leaveNoteForNextStart ("The song of the last session could not be kept (" + sentence + "); " + after + ".");
    }

    /** Writes `keep` into a song file of its own beside the settings file and adds it to the recent
        songs; the file, or none with `failure` said (none without a failure: the session's song,
        once read, holds nothing a new song does not). */
    juce::File writeBesideSession (const SongToKeep& keep, juce::String& failure)
    {
        const auto file = writeSongBesideSettings (keep, appProperties.getStorageParameters().getDefaultFile(), sessionAtStart.get(), failure);
        songKeptBeside (keep, file);
        return file;
    }

    /** `keep` went into `file` (none: it did not): the quits keep it no more, and the recent songs
        list it. */
    void songKeptBeside (const SongToKeep& keep, const juce::File& file)
    {
        if (file == juce::File())
            return;
        if (keep.version.has_value())
            keptBesideSession = *keep.version;
        core::addRecentSong (file);
    }

    /** The write of writeBesideSession beside the settings file `settings`, `session` the one the
        start read: the file, or none with `failure` said. Any thread. */
    static juce::File writeSongBesideSettings (const SongToKeep& keep, const juce::File& settings,
                                               const quorstation::SessionBesideWindow* session, juce::String& failure)
    {
        failure = keep.failure;
        if (failure.isNotEmpty())
            return {};
        // Another QuorStation that carried the same session over keeps the song in it.
        if (keep.asSessionAtStart && session != nullptr && session->isHeldBy (settings))
            return {};
        if (const auto made = settings.getParentDirectory().createDirectory(); made.failed())
        {
            failure = formats::describeWriteFailure (settings.getParentDirectory(), made.getErrorMessage());
            return {};
        }

        // The name is taken first: two QuorStations ended by one logout each get a file of their own.
        const auto name = "Song of " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H-%M-%S") + " beside the session";
        auto file = settings.getSiblingFile (name + ".quor");
        for (int number = 2; ! platform::createNewPlainFile (file); ++number)
        {
            if (number > 100)
            {
                failure = formats::describeWriteFailure (file, "File exists");
                return {};
            }
            file = settings.getSiblingFile (name + " (" + juce::String (number) + ").quor");
        }
        bool written = false;
        try
        {
            written = keep.song != nullptr ? keep.song->writeTo (file, failure)
                                           : keep.sessionSong != nullptr && writeSessionSong (*keep.sessionSong, file, failure);
        }
        catch (const std::bad_alloc&)
        {
            failure = "not enough memory";
        }
        // Nothing written into it (a failure, or a session's song that holds nothing): it goes.
        if (! written || file.getSize() == 0)
        {
            file.deleteFile();
            return {};
        }
        return file;
    }

    /** Writes the song of the session read at start, which has not come in, into `file` as it lies
        in the session: its bytes are a song file's. Nothing for a song that holds nothing a new song
        does not. False with `failure` said when it could not. Throws std::bad_alloc. */
    static bool writeSessionSong (const quorstation::SessionBesideWindow& session, const juce::File& file, juce::String& failure)
    {
        juce::MemoryBlock bytes;
        juce::String why;
        if (! session.readSong (bytes, {}, {}, why))
        {
            failure = "the last session's song could not be read: " + why;
            return false;
        }
        // A new song's file is a few kilobytes: only a small one is read to see whether it is one.
        if (bytes.getSize() < (1 << 20))
        {
            juce::String error;
            if (const auto song = formats::readSongFromMemory (bytes.getData(), bytes.getSize(), error);
                song != nullptr && ! QuorNoteAudioProcessor::holdsWork (*song))
                return true;
        }
        return formats::writeFileInPlace (file, failure, [&bytes] (juce::OutputStream& out, juce::String&)
        {
            return out.write (bytes.getData(), bytes.getSize());
        });
    }

    /** Another QuorStation wrote its session into the settings file after this one read it: the
        one that quits last does not write over it. The other's session stays; a song held only
        here goes into a song file of its own beside it, which the next start names, so nothing is
        lost and no one need be asked. Only when that file cannot be written, a quit the user asked
        for asks first (quit and lose the song, or stay to save it with Save As); a termination
        says so on the error stream and at the next start. */
    void meetAnothersSession()
    {
        quitting = false;
        keepBesideWindow (takeSongHeldOnlyHere(), anotherKeptItsSession, [] (const juce::File& kept, const juce::String& failure)
        {
            if (auto* app = running())
                app->anothersSessionMet (kept, failure);
        });
    }

    /** meetAnothersSession, once the song held only here was kept (`kept`) or could not be (`failure`). */
    void anothersSessionMet (const juce::File& kept, const juce::String& failure)
    {
        quitting = false;
        auto* editor = getQuorEditor();
        if (failure.isEmpty() || editor == nullptr || ! quitMayAsk)
        {
            songLeftOutOfSession (kept, failure, anotherKeptItsSession, ! quitMayAsk);
            quit();
            return;
        }

        // A second request while the question is open asks again, in its place.
        editor->openModalAsync ("Another QuorStation kept its session",
                                "Another QuorStation saved its session after this one started, and this window's song, which "
                                "no song file holds, could not be written beside it (" + failure.trimEnd().trimCharactersAtEnd (".")
                                    + "). If you quit now, the other's session stays and this song is lost. Stay open to save "
                                      "the song with Save As.",
                                false, {}, "Quit anyway", "Stay open", true,
                                [failure] (const juce::String&)
                                {
                                    if (auto* app = running())
                                    {
                                        app->songLeftOutOfSession ({}, failure, anotherKeptItsSession, false);
                                        app->quit();
                                    }
                                });
    }

    /** The session's song, still to come, lay in the settings file only, and another program cut
        that file short: the song is gone with it. The quit leaves the file as that program left it
        and says so, as it does of any song it could not keep; whether it was so. */
    bool meetSessionCutShort (bool report)
    {
        auto* processor = getQuorProcessor();
        if (earlierSessionKept || processor == nullptr || settingsFile == nullptr || ! processor->isSessionSongToComeInNoFile()
            || ! settingsFile->sessionCutShort())
            return false;
        keepSongOutsideSession (quorstation::SessionBesideWindow::cutShort, report);
        return true;
    }

    //============================================================================== a song the session cannot hold
    /** The limits the session's song is measured against: the song file's own, unless a scripted
        session of the tests names fewer bytes in QUOR_SESSION_SONG_LIMIT, so that a song past them
        is cheap to make. */
    static formats::LoadBudget sessionSongLimits()
    {
        const auto bytes = juce::SystemStats::getEnvironmentVariable ("QUOR_SESSION_SONG_LIMIT", {}).getLargeIntValue();
        if (bytes <= 0)
            return {};
        return { (std::uint64_t) bytes, std::min ((std::uint64_t) bytes, formats::LoadBudget::defaultStructureBytes) };
    }

    /** Why the session cannot hold the song as it stands (the song file's own rule: the session
        keeps the song file), or empty when it can. A song standing in for the session's, which has
        not come in, is never the session's. */
    juce::String whySessionCannotHoldSong() const
    {
        auto* processor = getQuorProcessor();
        if (processor == nullptr || processor->isSessionSongToCome())
            return {};
        return formats::whySongFileCannotHold (processor->getSong(), "The song has", sessionSongLimits());
    }

    /** The session cannot hold the song: the user is told and may stay, to make the song smaller
        or save what can be saved, or quit knowingly with the earlier session kept as it was and
        the song in a song file of its own beside it, where a song file can hold it. A termination,
        which no one can answer, does the same and says so on the error stream. */
    void askBeforeLeavingSongOut (const juce::String& why)
    {
        quitting = false;
        auto* editor = getQuorEditor();
        auto* processor = getQuorProcessor();
        if (editor == nullptr || processor == nullptr || ! quitMayAsk)
        {
            keepOutsideSessionAndQuit (why, true);
            return;
        }

        const bool fileHoldsIt = formats::whySongFileCannotHold (processor->getSong(), "The song has", {}).isEmpty();
        // A second request while the question is open asks again, in its place.
        editor->openModalAsync ("The song cannot be kept",
                                why + (fileHoldsIt ? " If you quit now, the next start restores the session before it, and this song "
                                                     "goes into a song file of its own beside the session, which the next start names. "
                                                   : " If you quit now, this song is lost and the next start restores the session "
                                                     "before it. ")
                                    + "Stay open to make the song smaller.",
                                false, {}, "Quit anyway", "Stay open", true,
                                [why] (const juce::String&)
                                {
                                    if (auto* app = running())
                                        app->keepOutsideSessionAndQuit (why, false);
                                });
    }

    /** While the session's song has not come in, the session keeps that song, and the song shown
        in its place only stands in for it: work done on the stand-in (notes typed before the
        session's song came in, or kept in its place by a Cancel of the question its arrival asked)
        goes into a song file of its own beside the settings file, which the next start names and
        the recent songs list. Nothing is lost and no one need be asked, not even at a termination.
        Why it could not be kept, or empty (also when there was nothing to keep). */
    juce::String keepWorkBesideSession()
    {
        auto* processor = getQuorProcessor();
        if (processor == nullptr || ! processor->isSessionSongToCome() || ! processor->isSongChangedSinceSaved()
            || keptBesideSession == processor->getSongVersion())
            return {};

        juce::String error;
        std::shared_ptr<core::SongWrite> write;
        try
        {
            write = processor->prepareSongWrite();
        }
        catch (const std::bad_alloc&)
        {
            error = "not enough memory";
        }
        if (write != nullptr)
            if (const auto file = writeBesideSession ({ write, nullptr, processor->getSongVersion(), {}, false }, error); file != juce::File())
            {
                leaveNoteForNextStart ("The song changed while the last session's song came in is kept as " + file.getFullPathName() + ".");
                return {};
            }
        return "the song changed while the last session's song came in could not be kept beside it (" + error + ")";
    }

    //============================================================================== the note for the next start
    /** The note the quits leave for the next start, beside the settings file: a sentence a line. */
    juce::File notKeptNoteFile() const
    {
        const auto file = appProperties.getStorageParameters().getDefaultFile();
        return file.getSiblingFile (file.getFileName() + ".not-kept");
    }

    /** The note a room kept for it (`room`, named after it) stands for. */
    static juce::File notKeptNoteFileOf (const juce::File& room)
    {
        return room.getFileName().contains (roomSuffix) ? room.getSiblingFile (room.getFileName().upToLastOccurrenceOf (roomSuffix, false, false))
                                                        : room;
    }

    /** What the name of a room kept for the note adds to the note's. */
    static constexpr const char* roomSuffix = ".room-";

    /** Keeps room on the disk for this run's lines of the note, should the disk fill up before
        the quit (the note's own file could not take them then): a file of this run's own beside
        it, which the next start reads with the note. */
    void reserveNoteRoom()
    {
        const auto note = notKeptNoteFile();
        if (! note.getParentDirectory().createDirectory())
            return;
        const auto name = note.getFileName() + roomSuffix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        noteRoom = std::make_unique<platform::ReservedNote> (note.getSiblingFile (name), 8 * 1024);
    }

    /** The sentences of the note at `file`, one a line, when it is the note: a regular file of its
        own (never a link, a pipe or a device) of at most 16 KB, whose lines are each a sentence
        this program writes there. None for anything else, which is neither read further nor
        removed nor written to. */
    static std::optional<juce::StringArray> readNote (const juce::File& file)
    {
        auto bytes = platform::readSmallPlainFile (file, 16 * 1024);
        if (! bytes.has_value())
            return std::nullopt;
        // A room kept for the note (ReservedNote) that its run never let go of ends in empty bytes.
        if (file != notKeptNoteFileOf (file))
            if (const auto* end = static_cast<const char*> (std::memchr (bytes->getData(), 0, bytes->getSize())))
                bytes->setSize ((std::size_t) (end - static_cast<const char*> (bytes->getData())));
        if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes->getData()), (int) bytes->getSize()))
            return std::nullopt;
        juce::StringArray lines;
        lines.addLines (juce::String::fromUTF8 (static_cast<const char*> (bytes->getData()), (int) bytes->getSize()));
        lines.trim();
        lines.removeEmptyStrings();
        for (const auto& line : lines)
            if (! line.startsWith ("The song "))
                return std::nullopt;
        return lines;
    }

    /** Adds a sentence to the note for the next start, after those other quits left there (two
        windows ended at once leave one each). Where something that is not the note stands under
        its name, it is left as it is and the sentence goes to the error stream only. */
    void leaveNoteForNextStart (const juce::String& sentence)
    {
        const auto note = notKeptNoteFile();
        const bool placeFree = ! note.exists() && ! note.isSymbolicLink();
        juce::String why = "something that is not its note stands in its place";
        if (placeFree || readNote (note).has_value())
            why = platform::appendToPlainFile (note, sentence + "\n");
        // A full disk takes no more lines: they go into the room this run kept for them.
        if (why.isNotEmpty() && noteRoom != nullptr && noteRoom->add (sentence + "\n").isEmpty())
            why.clear();
        if (why.isNotEmpty())
            std::cerr << "QuorStation: " << sentence << " (The next start cannot be told: " << why << ", "
                      << note.getFullPathName() << ".)" << std::endl;
    }

    /** What the last quits could not keep in the session, read once: the note, then the lines runs
        that ended wrote into the rooms they kept for it; empty when they kept everything. */
    juce::String takeNoteOfSongNotKept()
    {
        juce::StringArray lines;
        lines.add (takeNote());
        const auto note = notKeptNoteFile();
        if (note.getParentDirectory().isDirectory())
            for (const auto& room : note.getParentDirectory().findChildFiles (juce::File::findFiles, false, note.getFileName() + roomSuffix + "*"))
            {
                // A running program's room, or anything but a regular file, stays as it is.
                if (! platform::isPlainFile (room) || platform::ReservedNote::isHeld (room))
                    continue;
                if (const auto read = readNote (room); read.has_value() || room.getSize() == 0)
                {
                    if (read.has_value())
                        lines.addArray (*read);
                    room.deleteFile();
                }
            }
        lines.removeEmptyStrings();
        return lines.joinIntoString ("\n");
    }

    /** The note itself, read once; empty when there is none. */
    juce::String takeNote()
    {
        const auto note = notKeptNoteFile();
        if (! readNote (note).has_value())
            return {};
        // Taken from its name before it is read for good: a sentence another QuorStation adds
        // meanwhile goes into a new note.
        const auto taken = note.getSiblingFile (note.getFileName() + ".taken").getNonexistentSibling (false);
        if (! note.moveFileTo (taken))
            return {};
        const auto lines = readNote (taken);
        if (! lines.has_value())
        {
            // Something else took its place meanwhile: it goes back as it was.
            if (! note.exists())
                taken.moveFileTo (note);
            return {};
        }
        taken.deleteFile();
        return lines->joinIntoString ("\n");
    }

    /** Two parts of a notice, a line each; either may be empty. */
    static juce::String joinSentences (const juce::String& first, const juce::String& second)
    {
        return first.isEmpty() ? second : second.isEmpty() ? first : first + "\n" + second;
    }

    void reportOnErrorStream (const juce::String& cause)
    {
        std::cerr << "QuorStation: the session could not be saved: " << cause << " ("
                  << appProperties.getStorageParameters().getDefaultFile().getFullPathName() << ")" << std::endl;
    }

    QuorNoteEditor* getQuorEditor() const
    {
        if (window != nullptr)
            if (auto* content = dynamic_cast<QuorStationContent*> (window->getContentComponent()))
                return content->getQuorEditor();
        return nullptr;
    }

    /** Puts the session as it stands into the settings; whether it did. */
    bool storeSessionState()
    {
        if (holder == nullptr || holder->settings == nullptr || holder->processor == nullptr)
            return false;
        juce::MemoryBlock state;
        holder->processor->getStateInformation (state);
        // A chunk without its song would take the earlier session's place.
        if (auto* processor = getQuorProcessor(); processor != nullptr && processor->getStateSaveProblem().isNotEmpty())
        {
            keepSongOutsideSession (processor->getStateSaveProblem(), true);
            return false;
        }
        holder->settings->setValue ("filterState", state.toBase64Encoding());
        return true;
    }

    /** Stores the session and writes the settings file at once, then quits as finishQuit does, or
        as another QuorStation's session found in its place has it. */
    void writeSessionNowAndQuit()
    {
        const bool stored = storeSessionState();
        if (earlierSessionKept)
        {
            quit();
            return;
        }
        const auto saved = saveSettingsFile();
        if (saved.anothersKept)
            meetAnothersSession();
        else
            finishQuit (saved.failure, stored);
    }

    /** How a write of the settings file ended. */
    struct SettingsSaved
    {
        juce::String failure;        // why it failed, or empty
        bool anothersKept = false;   // another QuorStation's session stood in its place: it was left there
    };

    /** Writes the settings file when it changed. */
    SettingsSaved saveSettingsFile()
    {
        using Write = quorstation::SettingsFile::Write;
        auto* settings = settingsFile.get();
        if (settings == nullptr || ! settings->needsToBeSaved())
            return {};
        const auto result = settings->write();
        if (result == Write::written)
            return {};
        if (result == Write::anothersKept)
        {
            settings->setNeedsToBeSaved (false);
            return { {}, true };
        }

        const auto xml = settings->createXml ("PROPERTIES");
        return { xml != nullptr ? whyNotWritten (settings->getFile(), *xml) : formats::writeFailureCause ({}), false };
    }

    /** Why the settings file could not be written: the framework's writer only says that it
        failed, so the same text is written once more beside the file to learn the system's cause. */
    static juce::String whyNotWritten (const juce::File& file, const juce::XmlElement& xml)
    {
        // Written only into a file of its own: a link, a pipe or a folder found under its name is
        // left alone, unwritten, and the cause stays unknown.
        juce::String cause;
        // Beside the file the write replaces: what a link names.
        const auto destination = platform::writeDestinationOf (file);
        const auto probe = destination.getSiblingFile ("." + destination.getFileName() + ".probe");
        if (! probe.isSymbolicLink() && (! probe.exists() || platform::isPlainFile (probe)))
        {
            const auto text = xml.toString();
            cause = platform::writePlainFile (probe, text.toRawUTF8(), text.getNumBytesAsUTF8());
            if (platform::isPlainFile (probe))
                probe.deleteFile();
        }
        if (file.isDirectory())
            cause = "Is a directory";
        return formats::writeFailureCause (cause);
    }

    /** A write of the settings file cut short (the program killed while it wrote the session)
        leaves its temporary file beside it (beside the file it names, for a link), named after it as
        the framework names temporary files (and perhaps the probe whyNotWritten writes). Each that
        nothing has written to for a minute (a write another instance runs adds to its file all
        along) is removed, unless it is whole and a later write than the settings file
        (isLaterThanSettings): that write had only its last step left, and the newest such file
        whose session comes back whole, its song read with every entry, takes the settings file's
        place. One whose song would come back without an
        entry is set aside under a name that says so, the settings file kept; the notice for the
        user, or empty. Only regular files of exactly those names are touched: a link, or a file of
        the user's named alike, is left as it is. */
    juce::String clearInterruptedSettingsWrites()
    {
        const auto file = platform::writeDestinationOf (appProperties.getStorageParameters().getDefaultFile());
        const auto folder = file.getParentDirectory();
        if (! folder.isDirectory())
            return {};

        const auto probe = file.getSiblingFile ("." + file.getFileName() + ".probe");
        juce::Array<juce::File> left;
        for (const auto& candidate : folder.findChildFiles (juce::File::findFiles, false,
                                                            file.getFileNameWithoutExtension() + "_temp*" + file.getFileExtension()))
            if (isTemporaryNameOf (candidate.getFileName(), file) && platform::isPlainFile (candidate))
                left.add (candidate);
        if (platform::isPlainFile (probe))
            left.add (probe);
        std::sort (left.begin(), left.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getLastModificationTime() > b.getLastModificationTime(); });

        const auto settled = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1);
        bool replaced = false;
        juce::String notice;
        for (const auto& leftover : left)
        {
            const auto written = leftover.getLastModificationTime();
            if (written > settled)
                continue;
            if (! replaced && leftover != probe && isLaterThanSettings (leftover, file))
            {
                const auto session = readLeftover (leftover);
                if (session.whole && session.songLacks.isEmpty())
                    replaced = leftover.replaceFileIn (file);
                else if (session.whole)
                    notice = joinSentences (notice, setAsideLeftover (leftover, file, session.songLacks));
            }
            if (platform::isPlainFile (leftover))
                leftover.deleteFile();
        }
        return notice;
    }

    /** Whether the leftover `leftover` is a later write than the settings file `file`: by the marks
        both hold (a backup or sync tool may have touched the file since), else by their times. */
    static bool isLaterThanSettings (const juce::File& leftover, const juce::File& file)
    {
        using Settings = quorstation::SettingsFile;
        if (! file.existsAsFile())
            return true;
        if (const auto later = Settings::isLaterWrite (platform::markedFileOf (leftover, Settings::markOf),
                                                       platform::markedFileOf (file, Settings::markOf)))
            return *later;
        return leftover.getLastModificationTime() > file.getLastModificationTime();
    }

    /** Moves a leftover whose song would come back without an entry (`lacks`, the sentence that
        names it) aside, beside the settings file `file`; the notice for the user. */
    static juce::String setAsideLeftover (const juce::File& leftover, const juce::File& file, const juce::String& lacks)
    {
        const auto kept = file.getSiblingFile (file.getFileName() + ".unfinished-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"))
                              .getNonexistentSibling (false);
        const auto why = lacks.replace ("The song opened without", "its song would open without").trimEnd().trimCharactersAtEnd (".");
        if (! leftover.moveFileTo (kept))
            return "An unfinished write of the session, newer than it, was not used: " + why + ".";
        return "An unfinished write of the session, newer than it, was not used and is kept as " + kept.getFullPathName()
               + ": " + why + ". QuorStation restored the session saved before it.";
    }

    /** Whether `name` is one the framework gives a temporary file that is to replace `target`
        (juce::TemporaryFile): the target's name, "_temp", the hexadecimal digits of a random
        number (at most eight, lower case), perhaps a number added because that name was taken
        ("_2" after a digit), and the target's extension. */
    static bool isTemporaryNameOf (const juce::String& name, const juce::File& target)
    {
        const auto head = target.getFileNameWithoutExtension() + "_temp";
        const auto tail = target.getFileExtension();
        if (! name.startsWith (head) || ! name.endsWith (tail) || name.length() <= head.length() + tail.length())
            return false;
        const auto middle = name.substring (head.length(), name.length() - tail.length());
        const auto isHex = [] (const juce::String& t) { return t.isNotEmpty() && t.length() <= 8 && t.containsOnly ("0123456789abcdef"); };
        const auto isNumber = [] (const juce::String& t) { return t.isNotEmpty() && t.containsOnly ("0123456789"); };
        if (isHex (middle))
            return true;
        if (const auto underscore = middle.lastIndexOfChar ('_'); underscore > 0)
            return isHex (middle.substring (0, underscore)) && isNumber (middle.substring (underscore + 1));
        const auto lastLetter = middle.lastIndexOfAnyOf ("abcdef");
        return lastLetter >= 0 && isHex (middle.substring (0, lastLetter + 1)) && isNumber (middle.substring (lastLetter + 1));
    }

    /** What a leftover holds. */
    struct LeftoverSession
    {
        /** A whole settings file whose session comes back as the settings file's would: it passes
            the look the start gives the settings file, and the song its session carries decodes
            and reads as a song. */
        bool whole = false;
        /** The sentence naming the entries that song would come back without; empty when none. */
        juce::String songLacks;
    };

    static LeftoverSession readLeftover (const juce::File& candidate)
    {
        const juce::MemoryMappedFile text (candidate, juce::MemoryMappedFile::readOnly);
        if (text.getData() == nullptr)
            return {};
        const std::string_view file (static_cast<const char*> (text.getData()), text.getSize());
        auto bytes = file;
        while (! bytes.empty() && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) bytes.back()))
            bytes.remove_suffix (1);
        constexpr std::string_view end = "</PROPERTIES>";
        if (bytes.size() < end.size() || bytes.substr (bytes.size() - end.size()) != end
            || core::whySettingsFileUnreadable (bytes).isNotEmpty())
            return {};

        // This program writes the session where the start finds it; a leftover laid out otherwise
        // is no write of its own.
        const auto element = core::findSessionElement (file);
        if (! element.has_value())
            return {};
        const auto value = core::SessionValue::of (file.substr (element->valueStart, element->valueEnd - element->valueStart));
        if (! value.has_value())
            return {};
        // A session naming its song's file carries no song: that file is read as at any start.
        const auto song = value->findSongText ((std::size_t) formats::maxXmlBytesBesidesLargestValue);
        if (! song.has_value() || song->end == song->start)
            return { true, {} };
        try
        {
            juce::MemoryBlock songBytes;
            juce::String error, lacks;
            if (! value->decodeSong (*song, songBytes, [] { return true; }, [] (float) {})
                || formats::readSongFromMemory (songBytes.getData(), songBytes.getSize(), error, &lacks) == nullptr)
                return {};
            return { true, lacks };
        }
        catch (const std::bad_alloc&)
        {
            return {};
        }
    }

    /** Restores the settings of a session taken apart; its song is awaited. */
    void restoreSessionSettings (const quorstation::SessionBesideWindow* session)
    {
        if (auto* processor = getQuorProcessor(); processor != nullptr && session != nullptr)
            processor->restoreSessionAwaitingSong (session->chunk.getData(), (int) session->chunk.getSize());
    }

    /** Reads the song of a session taken apart beside the window, with the pill. */
    void readSessionSongBeside (std::shared_ptr<quorstation::SessionBesideWindow> session)
    {
        auto* editor = getQuorEditor();
        if (session == nullptr || editor == nullptr)
            return;
        editor->readSessionSongBeside (settingsFile->getFile(), [session] (formats::LoadWatch& watch, juce::MemoryBlock& bytes, juce::String& why)
        {
            return session->readSong (bytes, [&watch] { return ! watch.wasCancelled(); },
                                      [&watch] (float share) { watch.setProgress (share); }, why);
        });
    }

    /** Notes the settings that the settings file's session holds, as they stand once restored. */
    void noteSessionAsKept()
    {
        if (auto* processor = getQuorProcessor())
            keptSettings = processor->getSessionSettingsChunk();
    }

    /** Whether the settings file's session holds the session as it stands: its song is the one it
        brought in or last wrote, untouched, and so are the settings beside it; or its song, which
        the file carries, has not come in yet (the session is kept as it lies, so that a Cancel of
        its read, a quit or a signal before it is in never loses it). */
    bool sessionAsKept() const
    {
        auto* processor = getQuorProcessor();
        if (processor == nullptr || ! keptSettings.has_value())
            return false;
        // Until the session's song comes in, the session is the file's: the song shown only stands
        // in for it (work done on it is kept apart, keepWorkBesideSession).
        if (processor->isSessionSongToComeInNoFile())
            return true;
        // A session another program cut short in the file holds the song it brought no more: the
        // song, in memory, is written again.
        const auto now = processor->getSongVersion();
        const bool cutShort = settingsFile != nullptr && settingsFile->sessionCutShort();
        const bool songAsKept = (processor->getSongVersionAsRestored() == now && ! cutShort) || storedVersion == now;
        return songAsKept && processor->getSessionSettingsChunk() == *keptSettings;
    }

    /** Moves a settings file that cannot be read (empty, cut short, no settings, a folder: `why`,
        as its reading at start said) aside; the notice for the user, or empty when there was
        nothing to move. */
    juce::String setAsideUnreadableSettings (const juce::String& why)
    {
        const auto file = appProperties.getStorageParameters().getDefaultFile();
        if (why.isEmpty() || ! file.exists())
            return {};

        const auto kept = damagedCopyName (file);
        // A settings file that is a link stays one: what it names is moved aside, and the next
        // write makes that file again.
        if (! platform::writeDestinationOf (file).moveFileTo (kept))
            return "The saved session could not be read (" + why + ") nor moved aside (" + file.getFullPathName()
                   + "); QuorStation started with a new song.";
        return noticeFor (why, kept);
    }

    /** Takes out of the settings every value this program does not write: kept, a value that a
        damaged or crafted file put there would be written back at every save. */
    static void dropUnknownSettings (juce::PropertySet& settings)
    {
        static const juce::StringArray known { "filterState", "audioSetup", "shouldMuteInput" };
        for (const auto& key : settings.getAllProperties().getAllKeys())
            if (! known.contains (key))
                settings.removeValue (key);
    }

    /** Copies the settings file aside when the processor refused the session it holds. */
    juce::String keepCopyOfRefusedSession()
    {
        if (holder == nullptr || holder->processor == nullptr)
            return {};
        auto* processor = dynamic_cast<QuorNoteAudioProcessor*> (holder->processor.get());
        if (processor == nullptr || processor->getStateRestoreProblem().isEmpty())
            return {};

        const auto why = processor->getStateRestoreProblem().trimCharactersAtEnd (".");
        const auto file = appProperties.getStorageParameters().getDefaultFile();
        const auto kept = damagedCopyName (file);
        if (! file.copyFileTo (kept))
            return why + ". Its copy could not be kept beside " + file.getFullPathName() + ".";
        return why + ". The session file as it was is kept as " + kept.getFullPathName() + ".";
    }

    static juce::File damagedCopyName (const juce::File& file)
    {
        return file.getSiblingFile (file.getFileName() + ".damaged-"
                                    + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"))
            .getNonexistentSibling (false);
    }

    static juce::String noticeFor (const juce::String& why, const juce::File& kept)
    {
        return "The saved session could not be read (" + why + "); QuorStation started with a new song. "
               "The damaged file is kept as " + kept.getFullPathName() + ".";
    }

    // The settings file is written last, in shutdown; until this object goes, after it, a
    // further termination request cannot stop the program halfway through writing it.
    std::unique_ptr<platform::QuitSignals> quitSignals;

    juce::ApplicationProperties appProperties;
    // The settings file; the holder writes into it as it goes, so it outlives the holder.
    std::unique_ptr<quorstation::SettingsFile> settingsFile;
    OutputWatch outputWatch { [] (const juce::String& deviceName)
                              {
                                  if (auto* app = running())
                                      app->soundOutputStopped (deviceName);
                              } };
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<QuorStationWindow> window;

    // A quit waiting for a save or writing the session beside the window, and whether it may ask.
    bool quitting = false, quitMayAsk = true;
    /** The quit leaves the earlier session as it was: the session could not hold the song. */
    bool earlierSessionKept = false;
    /** The song the session the quit wrote holds. */
    std::optional<core::SongVersion> storedVersion;
    /** The song last written into a song file of its own beside the session (writeBesideSession). */
    std::optional<core::SongVersion> keptBesideSession;
    /** The session's song as the settings file read at start holds it, while it may not have come
        in: should the quit not leave that session in place, the song is kept from here. */
    std::shared_ptr<quorstation::SessionBesideWindow> sessionAtStart;
    /** The settings the settings file's session holds beside its song, when known. */
    std::optional<juce::MemoryBlock> keptSettings;
    /** Room kept on the disk for this run's lines of the note for the next start. */
    std::unique_ptr<platform::ReservedNote> noteRoom;
    /** The song being kept beside the session, beside the window (keepBesideWindow). */
    std::shared_ptr<KeepingBeside> keepingBeside;
};
} // namespace

START_JUCE_APPLICATION (QuorStationStandaloneApp)
