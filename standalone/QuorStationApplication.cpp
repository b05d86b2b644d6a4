// QuorStation's application object: builds the standalone holder around the processor
// and opens the main window. Exists in the standalone program only.
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace quornote
{

class QuorStationApplication : public juce::JUCEApplication
{
public:
    QuorStationApplication()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "QuorStation";
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config/QuorStation";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        settings.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return "QuorStation"; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        auto bg = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        window = std::make_unique<juce::StandaloneFilterWindow> ("QuorStation", bg, settings.getUserSettings(), false);
        window->setResizeLimits (820, 640, 8000, 6000);
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr;
        settings.saveIfNeeded();
    }

    void systemRequestedQuit() override { quit(); }

private:
    juce::ApplicationProperties settings;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

} // namespace quornote

START_JUCE_APPLICATION (quornote::QuorStationApplication)
