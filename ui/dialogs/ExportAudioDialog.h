// The audio export dialog: what to render, format, bit depth, rate, tail, normalise and file, then
// a render thread with progress, Cancel and the result. Owned by the editor while it is open.
#pragma once

#include "formats/ExportJob.h"
#include "ui/look/FileChooserWindow.h"
#include "ui/look/SharedTick.h"
#include "ui/look/FontSet.h"
#include "ui/look/ModalScaffold.h"
#include "ui/look/QuorSegmentedControl.h"

#include <atomic>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

namespace quornote
{
class ExportAudioDialog : public juce::Component,
                          public quornote::TickTimer
{
public:
    /** One entry of WHAT TO RENDER. */
    struct ScopeOption
    {
        juce::String label;
        engine::RenderScope scope;
        double seconds = 0.0;       // without the tail
        bool available = false;
        juce::String description;
    };

    using ExportFormat = quornote::ExportFormat;
    using RenderSettings = ExportRenderSettings;
    using SnapshotBuilder = std::function<engine::SongSnapshot (const engine::RenderScope&)>;

    class RenderThread;

    ExportAudioDialog (std::vector<ScopeOption> scopes, double hostSampleRate, juce::String defaultName,
                       juce::File folder, juce::uint32 accentArgb, const FontSet& fonts, SnapshotBuilder snapshotBuilder);
    ~ExportAudioDialog() override;

    /** Called once when the dialog closes; the owner frees it later, never inside this call. */
    std::function<void()> onClose;

    /** Fixes the file name, builds the snapshot of the chosen range and starts the render thread. */
    void startExport();
    /** Closes when idle or finished; while rendering asks the thread to stop. */
    void cancelOrClose();
    /** Runs once: stops and joins a running render, leaves modal state, calls onClose. */
    void close();
    void finishExport (bool success, const juce::String& message);
    void updateEstimate();
    double getChosenSampleRate() const;
    float getChosenTailSeconds() const;
    RenderSettings makeRenderSettings() const;

    /** Shows a chooser for the dialog; the owner passes it on to the one that shows every chooser
        of the program. */
    std::function<void (FileChooserRequest)> showFileChooser;

    /** Opens the save chooser; its result goes to fileChosen. */
    void browseForFile();
    /** The chooser's result: an empty file changes nothing; the format's extension replaces an
        audio extension (or is added), so the path shown is the file that will be written. */
    void fileChosen (const juce::File& chosen);

    /** "0:00" for 0 or less, else minutes and zero-padded seconds of the rounded seconds. */
    static juce::String formatDuration (double seconds);
    /** The footer estimate, e.g. "Est. ~2.0 MB  (0:12)"; bitDepthIndex picks "16", "24" or "32f". */
    static juce::String makeEstimateText (double seconds, double sampleRate, int format, int bitDepthIndex);
    /** The card for a dialog of this size. */
    static juce::Rectangle<int> getCardBounds (int width, int height);

    //==============================================================================
    juce::File getOutputFile() const                        { return outputFile; }
    const juce::String& getScopeDescription() const noexcept  { return scopeDescription; }
    const juce::String& getFormatDescription() const noexcept { return formatDescription; }
    const juce::String& getEstimateText() const noexcept    { return estimateText; }
    const juce::String& getHeadline() const noexcept        { return headline; }
    const juce::String& getDetail() const noexcept          { return detail; }
    bool isRendering() const noexcept                       { return rendering; }
    bool isFinished() const noexcept                        { return finished; }
    bool isClosed() const noexcept                          { return closed; }
    bool isRenderDone() const noexcept                      { return done.load(); }
    float getProgress() const noexcept                      { return progress.load(); }
    bool hasRenderThread() const noexcept                   { return renderThread != nullptr; }

    QuorSegmentedControl& getScopeControl() noexcept        { return scopeControl; }
    QuorSegmentedControl& getFormatControl() noexcept       { return formatControl; }
    QuorSegmentedControl& getBitDepthControl() noexcept     { return bitDepthControl; }
    QuorSegmentedControl& getNormalizeControl() noexcept    { return normalizeControl; }
    juce::ComboBox& getSampleRateBox() noexcept             { return sampleRateBox; }
    juce::ComboBox& getTailBox() noexcept                   { return tailBox; }
    juce::TextButton& getBrowseButton() noexcept            { return browseButton; }
    juce::TextButton& getCancelButton() noexcept            { return cancelButton; }
    juce::TextButton& getExportButton() noexcept            { return exportButton; }

    /** Shows the progress of an export without running one (the gallery's rendering view). */
    void showProgressForPreview (float fraction);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentSizeChanged() override;
    void inputAttemptWhenModal() override {}
    void timerCallback() override;

private:
    struct Layout;
    Layout computeLayout() const;
    juce::Rectangle<int> getContentBounds() const;
    void updateBitDepthEnablement();
    void updateFormatDescription();
    void stopRenderThread();

    std::vector<ScopeOption> scopes;
    double hostSampleRate;
    juce::String defaultName;
    juce::File outputFile;
    juce::Colour accent;
    FontSet fonts;
    SnapshotBuilder snapshotBuilder;

    QuorSegmentedControl scopeControl, formatControl, bitDepthControl, normalizeControl;
    juce::ComboBox sampleRateBox, tailBox;
    juce::TextButton browseButton, cancelButton, exportButton;

    juce::String scopeDescription, formatDescription, estimateText;
    bool rendering = false;
    bool finished = false;
    bool cutAtCap = false;
    juce::String headline, detail;
    bool targetConfirmed = false;   // the chooser asked before this file was chosen
    bool replaceAsked = false;      // the footer asked whether to replace the existing file
    juce::String failureCause;      // written by the render thread before it raises `done`

    std::atomic<float> progress { 0.0f };
    ModalScaffold scaffold { *this, [this] { return getCardBounds (getWidth(), getHeight()); }, [this] { cancelOrClose(); } };
    std::atomic<bool> done { false };
    std::atomic<bool> succeeded { false };
    std::atomic<bool> cancelRequested { false };
    std::unique_ptr<RenderThread> renderThread;
    bool closed = false;


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportAudioDialog)
};

/** Runs the export job once on its own thread and reports through the dialog's atomics. */
class ExportAudioDialog::RenderThread : public juce::Thread
{
public:
    explicit RenderThread (const juce::String& name);
    ~RenderThread() override;

    void run() override;

    engine::SongSnapshot snapshot;
    juce::File file;
    RenderSettings settings;
    ExportAudioDialog* dialog = nullptr;
};
} // namespace quornote
