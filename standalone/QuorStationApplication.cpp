// QuorStation's application object, main window and content: builds the framework's standalone
// holder around the processor, keeps the session in the settings file. Standalone program only.
#include "core/QuorNoteAudioProcessor.h"
#include "ui/editor/QuorNoteEditor.h"
#include "ui/look/AppIcon.h"
#include "platform/Platform.h"
#include "platform/PlainFiles.h"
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
        clearInterruptedSettingsWrites();
        // Only the small settings are read before the window: the session's song comes in beside
        // it (readSessionSongBeside), whatever the file holds.
        settingsFile = std::make_unique<quorstation::SettingsFile> (appProperties.getStorageParameters().getDefaultFile(),
                                                                    appProperties.getStorageParameters().millisecondsBeforeSaving);
        auto reading = settingsFile->readAtStart();
        auto session = std::move (reading.session);
        auto problem = setAsideUnreadableSettings (reading.why);
        auto* settings = settingsFile.get();
        dropUnknownSettings (*settings);
        holder = std::make_unique<juce::StandalonePluginHolder> (settings, false, juce::String(), nullptr,
                                                                 juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
                                                                 false);
        holder->deviceManager.addAudioCallback (&outputWatch);
        restoreSessionSettings (session.get());
        if (problem.isEmpty())
            problem = keepCopyOfRefusedSession();
        if (const auto notKept = takeNoteOfSongNotKept(); notKept.isNotEmpty())
            problem = problem.isEmpty() ? notKept : problem + " " + notKept;

        window = std::make_unique<QuorStationWindow> (*holder);
        window->setResizable (true, false);
        // The editor's smallest layout: below it the grid could not keep its rows.
        window->followEditorSmallestSize();
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
        keepWindowOnScreen (*window);
        holdWorkForScriptedSessions();
        readSessionSongBeside (std::move (session));
        noteSessionAsKept();

        if (problem.isNotEmpty())
        {
            std::cerr << "QuorStation: " << problem << std::endl;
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
        const bool workOnlyHere = holdsWorkOnlyHere();
        if (const auto failure = keepWorkBesideSession(); failure.isNotEmpty())
            reportOnErrorStream (failure);
        if (! earlierSessionKept && ! sessionStillStored() && ! sessionAsKept())
        {
            // A song the session cannot hold never takes the earlier session's place.
            if (const auto why = whySessionCannotHoldSong(); why.isNotEmpty())
                keepEarlierSession (why, true);
            else
                storeSessionState();
        }
        window = nullptr;
        if (holder != nullptr)
            holder->deviceManager.removeAudioCallback (&outputWatch);
        holder = nullptr;
        if (earlierSessionKept)
        {
            // What the holder wrote as it went is left out with the song: the file stays as it was.
            if (auto* settings = settingsFile.get())
                settings->setNeedsToBeSaved (false);
            return;
        }
        if (const auto failure = saveSettings (workOnlyHere); failure.isNotEmpty())
            reportOnErrorStream (failure);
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
            finishQuit (writeSessionNow(), mayAsk);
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
        quorstation::SettingsFile::Identity placed;   // the file the write left in place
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
            quitting = false;
            askBeforeLeavingSongOut (why);
            return;
        }

        auto* editor = getQuorEditor();
        auto* processor = getQuorProcessor();
        auto* settings = settingsFile.get();
        if (editor == nullptr || processor == nullptr || settings == nullptr)
        {
            quitting = false;
            finishQuit (writeSessionNow(), quitMayAsk);
            return;
        }

        // What is still being read would come in after the session was written.
        editor->stopReadsForQuit();

        // Work done on a song standing in for the session's, which has not come in, is kept apart.
        if (const auto failure = keepWorkBesideSession(); failure.isNotEmpty())
        {
            quitting = false;
            finishQuit (failure, quitMayAsk);
            return;
        }

        // Another QuorStation's session written since this one read the file is not written over
        // unseen.
        if (settings->writtenByAnother())
        {
            meetAnothersSession();
            return;
        }

        // A session the file holds as things stand is not written again.
        if (sessionAsKept())
        {
            quitting = false;
            storedVersion = processor->getSongVersion();
            finishQuit (saveSettings(), quitMayAsk);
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
            finishQuit ("there is not enough memory to copy the song", quitMayAsk);
            return;
        }

        const auto version = processor->getSongVersion();
        const auto file = settings->getFile();
        const auto expected = settings->fileAsKnown();
        auto written = std::make_shared<SessionWritten>();
        written->settings = processor->getSessionSettingsChunk();
        written->properties = settings->getAllProperties();
        settings->cancelTimedSave();
        const bool started = editor->writeSessionBeside (file, [chunk, written, file, expected, version] (formats::LoadWatch&) -> quornote::BackgroundLoad::Finish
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
            written->value = state.toBase64Encoding();
            state.reset();
            written->properties.set ("filterState", written->value);
            written->failure = writeSettingsFile (written->properties, file, expected, *written);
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
            finishQuit (writeSessionNow(), quitMayAsk);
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
                app->finishQuit (app->writeSessionNow(), false);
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
            finishQuit (written.failure, quitMayAsk);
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
        finishQuit (written.failure, quitMayAsk);
    }

    /** Quits, or, when the session could not be written and someone can answer, asks first. */
    void finishQuit (const juce::String& failure, bool mayAsk)
    {
        auto* editor = getQuorEditor();
        if (failure.isEmpty() || editor == nullptr || ! mayAsk)
        {
            if (failure.isNotEmpty())
                reportOnErrorStream (failure);
            quit();
            return;
        }

        // A second request while the question is open asks again, in its place.
        editor->openModalAsync ("The session could not be saved",
                                "QuorStation could not write this session: " + failure
                                    + ". If you quit now, the work of this session is lost. Stay open to save "
                                      "the song elsewhere with Save As.",
                                false, {}, "Quit anyway", "Stay open", true,
                                [] (const juce::String&)
                                {
                                    if (auto* app = running())
                                        app->quit();
                                });
    }

    /** Whether the session the quit wrote is still the session: the song is as it was then. */
    bool sessionStillStored() const
    {
        auto* processor = getQuorProcessor();
        return storedVersion.has_value() && processor != nullptr && processor->getSongVersion() == *storedVersion;
    }

    /** Writes the settings in the framework's own form of its settings file, through a temporary
        file that replaces the file only once it is whole and while it is the file `expected`
        names; why it failed, or empty (`written` says which file it left and whether another's
        was kept instead). Any thread. */
    static juce::String writeSettingsFile (const juce::StringPairArray& properties, const juce::File& file,
                                           const quorstation::SettingsFile::Identity& expected, SessionWritten& written)
    {
        using Write = quorstation::SettingsFile::Write;
        const auto doc = quorstation::SettingsFile::documentOf (properties);
        const auto result = quorstation::SettingsFile::writeDocument (*doc, file, expected, written.placed);
        written.anothersKept = result == Write::anothersKept;
        return result == Write::failed ? whyNotWritten (file, *doc) : juce::String();
    }

    //============================================================================== another QuorStation's session
    /** Why the session of this window was not kept, when another's was. */
    static constexpr const char* anotherKeptItsSession = "another QuorStation saved its session after this one started";

    /** Whether the window holds work that only this session would keep: the song changed since
        the session was read or written, and no song file holds it. */
    bool holdsWorkOnlyHere() const
    {
        auto* processor = getQuorProcessor();
        return processor != nullptr && ! sessionAsKept() && processor->isSongChangedSinceSaved();
    }

    /** Another QuorStation wrote its session into the settings file after this one read it: the
        one that quits last does not write over it unseen. Where this window's song has no work
        that only this session would keep, the other's session stays, without a word. Else the
        user is asked: replace it, or stay open to save the song elsewhere (a quit after that
        keeps the other's session). A termination, which no one can answer, keeps the other's
        session and says so, now on the error stream and at the next start. */
    void meetAnothersSession()
    {
        quitting = false;
        auto* editor = getQuorEditor();
        if (! holdsWorkOnlyHere())
        {
            earlierSessionKept = true;
            quit();
            return;
        }
        if (editor == nullptr || ! quitMayAsk)
        {
            keepEarlierSession (anotherKeptItsSession, true);
            quit();
            return;
        }

        // A second request while the question is open asks again, in its place.
        editor->openModalAsync ("Another QuorStation kept its session",
                                "Another QuorStation saved its session after this one started. If you replace it, this "
                                "window's session takes its place and the other's unsaved work is lost. Stay open to "
                                "save this song with Save As; quitting then keeps the other's session.",
                                false, {}, "Replace it", "Stay open", true,
                                [] (const juce::String&)
                                {
                                    if (auto* app = running())
                                    {
                                        if (auto* settings = app->settingsFile.get())
                                            settings->takeFileAsItStands();
                                        app->quitOnceSaved (true);
                                    }
                                });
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
        or save what can be saved, or quit knowingly with the earlier session kept as it was. A
        termination, which no one can answer, keeps the earlier session and says so on the error
        stream. */
    void askBeforeLeavingSongOut (const juce::String& why)
    {
        quitting = false;
        auto* editor = getQuorEditor();
        if (editor == nullptr || ! quitMayAsk)
        {
            keepEarlierSession (why, true);
            quit();
            return;
        }

        // A second request while the question is open asks again, in its place.
        editor->openModalAsync ("The song cannot be kept",
                                why + " If you quit now, this song is lost and the next start restores the session "
                                      "before it. Stay open to make the song smaller.",
                                false, {}, "Quit anyway", "Stay open", true,
                                [why] (const juce::String&)
                                {
                                    if (auto* app = running())
                                    {
                                        app->keepEarlierSession (why, false);
                                        app->quit();
                                    }
                                });
    }

    /** From here on the quit leaves the settings file as the earlier session left it, and the next
        start says what it could not restore; `report` also says it on the error stream now. */
    void keepEarlierSession (const juce::String& why, bool report)
    {
        earlierSessionKept = true;
        const auto sentence = why.trimEnd().trimCharactersAtEnd (".");
        if (report)
            std::cerr << "QuorStation: the song was not kept in the session: " << sentence << "." << std::endl;
        notKeptNoteFile().replaceWithText ("The song of the last session could not be kept (" + sentence
                                           + "); QuorStation restored the session before it.");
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

        const auto settings = appProperties.getStorageParameters().getDefaultFile();
        const auto file = settings.getSiblingFile ("Song of " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H-%M-%S")
                                                   + " beside the session.quor").getNonexistentSibling (false);
        juce::String error;
        try
        {
            if (settings.getParentDirectory().createDirectory().wasOk() && processor->prepareSongWrite()->writeTo (file, error))
            {
                keptBesideSession = processor->getSongVersion();
                core::addRecentSong (file);
                notKeptNoteFile().replaceWithText ("The song changed while the last session's song came in is kept as "
                                                   + file.getFullPathName() + ".");
                return {};
            }
        }
        catch (const std::bad_alloc&)
        {
            error = "not enough memory";
        }
        return "the song changed while the last session's song came in could not be kept beside it (" + error + ")";
    }

    /** The note a quit that kept the earlier session leaves for the next start, beside the settings file. */
    juce::File notKeptNoteFile() const
    {
        const auto file = appProperties.getStorageParameters().getDefaultFile();
        return file.getSiblingFile (file.getFileName() + ".not-kept");
    }

    /** What the last quit could not keep in the session, read once; empty when it kept everything. */
    juce::String takeNoteOfSongNotKept()
    {
        // Written by this program, a sentence long, as a file of its own: anything larger, or a
        // link, a pipe or a device in its place, is not its note and is neither read nor removed.
        const auto note = notKeptNoteFile();
        if (! platform::isPlainFile (note))
            return {};
        const auto bytes = platform::readSmallPlainFile (note, 4096);
        note.deleteFile();
        return bytes.has_value() ? juce::String::fromUTF8 (static_cast<const char*> (bytes->getData()), (int) bytes->getSize()).trim()
                                 : juce::String();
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

    void storeSessionState()
    {
        if (holder != nullptr && holder->settings != nullptr && holder->processor != nullptr)
        {
            juce::MemoryBlock state;
            holder->processor->getStateInformation (state);
            // A chunk without its song would take the earlier session's place.
            if (auto* processor = getQuorProcessor(); processor != nullptr && processor->getStateSaveProblem().isNotEmpty())
            {
                keepEarlierSession (processor->getStateSaveProblem(), true);
                return;
            }
            holder->settings->setValue ("filterState", state.toBase64Encoding());
        }
    }

    /** Stores the session and writes the settings file at once; why that failed, or empty. */
    juce::String writeSessionNow()
    {
        storeSessionState();
        return earlierSessionKept ? juce::String() : saveSettings();
    }

    /** Writes the settings file when it changed; why that failed, or empty. */
    juce::String saveSettings()
    {
        return saveSettings (holdsWorkOnlyHere());
    }

    /** The same, knowing whether the window holds work only this session would keep: when
        another QuorStation wrote the file meanwhile, its session is kept, and said so when that
        work is lost. */
    juce::String saveSettings (bool workOnlyHere)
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
            if (workOnlyHere)
                keepEarlierSession (anotherKeptItsSession, true);
            earlierSessionKept = true;
            settings->setNeedsToBeSaved (false);
            return {};
        }

        const auto xml = settings->createXml ("PROPERTIES");
        return xml != nullptr ? whyNotWritten (settings->getFile(), *xml) : formats::writeFailureCause ({});
    }

    /** Why the settings file could not be written: the framework's writer only says that it
        failed, so the same text is written once more beside the file to learn the system's cause. */
    static juce::String whyNotWritten (const juce::File& file, const juce::XmlElement& xml)
    {
        // Written only into a file of its own: a link, a pipe or a folder found under its name is
        // left alone, unwritten, and the cause stays unknown.
        juce::String cause;
        const auto probe = file.getSiblingFile ("." + file.getFileName() + ".probe");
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
        leaves its temporary file beside it, named after it as the framework names temporary files
        (and perhaps the probe whyNotWritten writes). Each that nothing has written to for a minute
        (a write another instance runs adds to its file all along) is removed, unless it is whole
        and newer than the settings file: that write had only its last step left, and the newest
        such file whose session comes back whole takes the settings file's place. Only regular
        files of exactly those names are touched: a link, or a file of the user's named alike, is
        left as it is. */
    void clearInterruptedSettingsWrites()
    {
        const auto file = appProperties.getStorageParameters().getDefaultFile();
        const auto folder = file.getParentDirectory();
        if (! folder.isDirectory())
            return;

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
        for (const auto& leftover : left)
        {
            const auto written = leftover.getLastModificationTime();
            if (written > settled)
                continue;
            if (! replaced && leftover != probe
                && (! file.existsAsFile() || written > file.getLastModificationTime()) && sessionComesBackWhole (leftover))
                replaced = leftover.replaceFileIn (file);
            if (platform::isPlainFile (leftover))
                leftover.deleteFile();
        }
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

    /** Whether a leftover holds a whole settings file whose session comes back as the settings
        file's would: it passes the look the start gives the settings file, and the song its
        session carries decodes and reads as a song. */
    static bool sessionComesBackWhole (const juce::File& candidate)
    {
        const juce::MemoryMappedFile text (candidate, juce::MemoryMappedFile::readOnly);
        if (text.getData() == nullptr)
            return false;
        const std::string_view file (static_cast<const char*> (text.getData()), text.getSize());
        auto bytes = file;
        while (! bytes.empty() && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) bytes.back()))
            bytes.remove_suffix (1);
        constexpr std::string_view end = "</PROPERTIES>";
        if (bytes.size() < end.size() || bytes.substr (bytes.size() - end.size()) != end
            || core::whySettingsFileUnreadable (bytes).isNotEmpty())
            return false;

        // This program writes the session where the start finds it; a leftover laid out otherwise
        // is no write of its own.
        const auto element = core::findSessionElement (file);
        if (! element.has_value())
            return false;
        const auto value = core::SessionValue::of (file.substr (element->valueStart, element->valueEnd - element->valueStart));
        if (! value.has_value())
            return false;
        // A session naming its song's file carries no song: that file is read as at any start.
        const auto song = value->findSongText ((std::size_t) formats::maxXmlBytesBesidesLargestValue);
        if (! song.has_value() || song->end == song->start)
            return true;
        try
        {
            juce::MemoryBlock songBytes;
            juce::String error;
            return value->decodeSong (*song, songBytes, [] { return true; }, [] (float) {})
                && formats::readSongFromMemory (songBytes.getData(), songBytes.getSize(), error) != nullptr;
        }
        catch (const std::bad_alloc&)
        {
            return false;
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
            const bool read = session->value.decodeSong (session->song, bytes, [&watch] { return ! watch.wasCancelled(); },
                                                         [&watch] (float share) { watch.setProgress (share); });
            if (! read && ! watch.wasCancelled())
                why = "its song is damaged";
            return read;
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
        const auto now = processor->getSongVersion();
        const bool songAsKept = processor->getSongVersionAsRestored() == now || storedVersion == now;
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
        if (! file.moveFileTo (kept))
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
    /** The song standing in for the session's that keepWorkBesideSession wrote beside it. */
    std::optional<core::SongVersion> keptBesideSession;
    /** The settings the settings file's session holds beside its song, when known. */
    std::optional<juce::MemoryBlock> keptSettings;
};
} // namespace

START_JUCE_APPLICATION (QuorStationStandaloneApp)
