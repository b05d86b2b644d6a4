// QuorStation's application object, main window and content: builds the framework's standalone
// holder around the processor, keeps the session in the settings file. Standalone program only.
#include "core/QuorNoteAudioProcessor.h"
#include "ui/editor/QuorNoteEditor.h"
#include "ui/look/AppIcon.h"
#include "platform/Platform.h"
#include "platform/QuitRequests.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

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
            zoom = juce::jlimit (0.5, 2.0, quor->userZoomPercent / 100.0);

        auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                        ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                        : juce::Rectangle<int> (0, 0, 8000, 6000);

        setSize (juce::jmin (area.getWidth(), juce::roundToInt (editor->getWidth() * zoom)),
                 juce::jmin (area.getHeight(), juce::roundToInt (editor->getHeight() * zoom)));

        if (auto* quorEditor = dynamic_cast<QuorNoteEditor*> (editor.get()))
            quorEditor->deviceManager = &holder.deviceManager;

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
            quorEditor->focusPatternEditorAsync();
        else if (editor != nullptr)
            editor->grabKeyboardFocus();
    }

    // A desktop program saves with Ctrl+S. In the plug-in that key stays the host's, so only the
    // program's own window takes it, once the editor and its panels have passed it on.
    bool keyPressed (const juce::KeyPress& key) override
    {
        auto* quorEditor = dynamic_cast<QuorNoteEditor*> (editor.get());
        const bool ctrlS = key.getModifiers().getRawFlags() == juce::ModifierKeys::ctrlModifier
                           && (key.getKeyCode() == 'S' || key.getKeyCode() == 's');
        if (quorEditor == nullptr || ! ctrlS)
            return false;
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
        setContentOwned (new QuorStationContent (holder), true);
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
};

//==============================================================================
class QuorStationStandaloneApp : public juce::JUCEApplication
{
public:
    QuorStationStandaloneApp()
    {
        // A keyboard break or a logout ends the program the way its close button does.
        quitSignals = std::make_unique<platform::QuitSignals> ([this] { systemRequestedQuit(); });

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
        auto* settings = appProperties.getUserSettings();
        holder = std::make_unique<juce::StandalonePluginHolder> (settings, false, juce::String(), nullptr,
                                                                 juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
                                                                 false);

        window = std::make_unique<QuorStationWindow> (*holder);
        window->setResizable (true, false);
        window->setResizeLimits (820, 640, 8000, 6000);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
        keepWindowOnScreen (*window);
    }

    void shutdown() override
    {
        // Every way of ending the program passes here, whether or not it asked systemRequestedQuit
        // first, so the session is written here, once.
        storeSessionState();
        window = nullptr;
        holder = nullptr;
        appProperties.saveIfNeeded();
    }

    void anotherInstanceStarted (const juce::String&) override {}

    void systemRequestedQuit() override
    {
        quit();
    }

private:
    void storeSessionState()
    {
        if (holder != nullptr && holder->settings != nullptr && holder->processor != nullptr)
        {
            juce::MemoryBlock state;
            holder->processor->getStateInformation (state);
            holder->settings->setValue ("filterState", state.toBase64Encoding());
        }
    }

    // The settings file is written last, in shutdown; until this object goes, after it, a
    // further termination request cannot stop the program halfway through writing it.
    std::unique_ptr<platform::QuitSignals> quitSignals;

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<QuorStationWindow> window;
};
} // namespace

START_JUCE_APPLICATION (QuorStationStandaloneApp)
