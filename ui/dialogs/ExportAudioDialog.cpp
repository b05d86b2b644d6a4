/*
 * Collects the export options, then renders the chosen scope to an audio file on a background
 * thread while a timer shows the progress. startExport settles the file name, takes the snapshot
 * and settings and hands them to RenderThread, which reports back through progress, succeeded and
 * done; cancelRequested goes the other way. timerCallback polls these flags and joins the thread
 * before it shows a result or closes. rendering and finished choose the view: options, running or
 * result. The thread holds a plain pointer to the dialog, so it has to be stopped before the
 * dialog goes.
 */
#include "ExportAudioDialog.h"
#include "DialogCard.h"

#include "formats/FileGate.h"
#include "platform/Platform.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/FocusCycle.h"
#include "ui/look/QuorModalShell.h"

#include <cmath>
#include <sstream>

namespace quornote
{
namespace
{
    // Indexed by the tail box's item id minus 1, so the order has to match the addItem calls: the
    // default id 4 gives 2.0 s.
    constexpr double tailTable[] = { 0.0, 0.5, 1.0, 2.0, 5.0 };
    // In the order of the "16", "24", "32f" segments, whose index picks the entry.
    constexpr int bitDepths[] = { 16, 24, 32 };
    constexpr float normaliseTargetPeak = 0.989f;
    const char* const progressSuffix = "%  -  offline (faster than realtime)";
    const char* const failureMessage = "Export failed. Check that the destination is writable.";

    constexpr int buttonWidth = 102, buttonHeight = 30, footerHeight = 36;

    juce::Font sized (juce::Font font, float height)
    {
        font.setHeight (height);
        return font;
    }

    juce::Font labelFont (const FontSet& fonts)
    {
        return makeSpacedFont (makeUiFont (fonts.medium, 8.5f));
    }

    /** A folder the export can default to: the given one, else Music, Documents, home. */
    juce::File usableFolder (const juce::File& given)
    {
        for (const auto& candidate : { given, platform::getUserMusicFolder(), platform::getUserDocumentsFolder() })
            if (candidate.isDirectory())
                return candidate;

        // The last resort is returned without a check, so the caller gets a folder path in any
        // case.
        return platform::getUserHomeFolder();
    }
}

//==============================================================================
struct ExportAudioDialog::Layout
{
    // Filled afresh by computeLayout on each call, for resized to place controls and for paint to
    // place the texts beside them.
    juce::Rectangle<int> scopeLabel, scopeControl, scopeDescription;
    juce::Rectangle<int> formatLabel, formatControl, formatDescription;
    juce::Rectangle<int> bitDepthLabel, sampleRateLabel, bitDepthControl, sampleRateBox;
    juce::Rectangle<int> tailLabel, tailBox, normalizeLabel, normalizeControl;
    juce::Rectangle<int> saveLabel, pathText, browseButton;
    juce::Rectangle<int> footer, exportButton, cancelButton;
};

// A host rate that is zero, negative or not a number falls back to 48000, and an empty name to
// "Untitled", so the later steps can rely on a positive rate and a file name.
ExportAudioDialog::ExportAudioDialog (std::vector<ScopeOption> scopesToUse, double hostRate, juce::String name,
                                      juce::File folder, juce::uint32 accentArgb, const FontSet& fontsToUse,
                                      SnapshotBuilder builder)
    : scopes (std::move (scopesToUse)),
      hostSampleRate (hostRate > 0.0 ? hostRate : 48000.0),
      defaultName (name.isNotEmpty() ? std::move (name) : juce::String ("Untitled")),
      accent (accentArgb),
      fonts (fontsToUse),
      snapshotBuilder (std::move (builder))
{
    setWantsKeyboardFocus (true);
    // The extension matches the WAV segment selected below; from then on formatControl.onChange
    // keeps the two together.
    outputFile = usableFolder (folder).getChildFile (defaultName + ".wav");

    juce::StringArray labels;
    int firstAvailable = -1;
    for (size_t i = 0; i < scopes.size(); ++i)
    {
        labels.add (scopes[i].label);
        if (firstAvailable < 0 && scopes[i].available)
            firstAvailable = (int) i;
    }
    // The first available scope is preselected. If none is available, firstAvailable is still -1
    // and jmax turns it into segment 0.
    scopeControl.setSegments (labels, juce::jmax (0, firstAvailable));
    for (size_t i = 0; i < scopes.size(); ++i)
        scopeControl.setSegmentEnabled ((int) i, scopes[i].available);

    formatControl.setSegments ({ "WAV", "FLAC", "OGG" }, exportWav);
    bitDepthControl.setSegments ({ "16", "24", "32f" }, 1);
    normalizeControl.setSegments ({ "Off", "On" }, 0);

    // The label rounds to whole kHz, so 44100 reads "44 kHz"; the export uses the exact
    // hostSampleRate.
    sampleRateBox.addItem ("Follow host (" + juce::String (juce::roundToInt (hostSampleRate / 1000.0)) + " kHz)", 1);
    sampleRateBox.addItem ("44100 Hz", 2);
    sampleRateBox.addItem ("48000 Hz", 3);
    sampleRateBox.addItem ("96000 Hz", 4);
    sampleRateBox.setSelectedId (1, juce::dontSendNotification);

    tailBox.addItem ("None", 1);
    tailBox.addItem ("0.5 s", 2);
    tailBox.addItem ("1.0 s", 3);
    tailBox.addItem ("2.0 s", 4);
    tailBox.addItem ("5.0 s", 5);
    tailBox.setSelectedId (4, juce::dontSendNotification);

    browseButton.setButtonText ("Browse...");
    cancelButton.setButtonText ("Cancel");
    exportButton.setButtonText ("Export");

    for (auto* c : std::initializer_list<juce::Component*> { &scopeControl, &formatControl, &bitDepthControl, &normalizeControl,
                                                             &sampleRateBox, &tailBox, &browseButton, &cancelButton, &exportButton })
        addAndMakeVisible (c);

    scopeControl.onChange = [this] (int index)
    {
        // The index is checked because scopes may be empty, in which case the old description
        // stays.
        if (juce::isPositiveAndBelow (index, (int) scopes.size()))
            scopeDescription = scopes[(size_t) index].description;
        updateEstimate();
        repaint();
    };
    formatControl.onChange = [this] (int format)
    {
        // A new extension means a different file, so a confirmation given for the old name must
        // not carry over: agreeing to replace song.wav says nothing about song.flac.
        outputFile = withExportExtension (outputFile, format);
        targetConfirmed = false;
        updateBitDepthEnablement();
        updateFormatDescription();
        updateEstimate();
        repaint();
    };
    bitDepthControl.onChange = [this] (int)
    {
        updateEstimate();
        repaint();
    };
    sampleRateBox.onChange = [this] { updateEstimate(); };
    tailBox.onChange = [this] { updateEstimate(); };
    browseButton.onClick = [this] { browseForFile(); };
    cancelButton.onClick = [this] { cancelOrClose(); };
    exportButton.onClick = [this] { startExport(); };

    // The selections above did not go through the handlers, so the texts and the enablement that
    // depend on them are set here by hand.
    const int selected = scopeControl.getSelectedIndex();
    if (juce::isPositiveAndBelow (selected, (int) scopes.size()))
        scopeDescription = scopes[(size_t) selected].description;
    updateFormatDescription();
    updateBitDepthEnablement();
    updateEstimate();
}

ExportAudioDialog::~ExportAudioDialog()
{
    // The timer goes first so that it cannot fire during the teardown, then the thread is joined
    // while the flags and the failure text it writes to still exist.
    stopTimer();
    stopRenderThread();
}

//==============================================================================
juce::String ExportAudioDialog::formatDuration (double seconds)
{
    // Written as a negated comparison so that not-a-number is caught along with zero and negative
    // lengths.
    if (! (seconds > 0.0))
        return "0:00";

    // Rounding comes before the split into minutes, so 59.6 s becomes 60 and reads "1:00", never
    // "0:60". 125.4 s reads "2:05".
    const auto n = (long long) std::llround (seconds);
    return juce::String (n / 60) + ":" + juce::String (n % 60).paddedLeft ('0', 2);
}

// The WAV estimate is rate x seconds x 2 channels x bytes per sample, the last being the segment
// index plus 2. Ten seconds at 48000 Hz and 24 bits (index 1) make 48000 x 10 x 2 x 3 = 2880000
// bytes, shown as "2.7 MB". The FLAC figure scales with the rate too, while the OGG one counts
// 24000 bytes per second at whatever rate.
juce::String ExportAudioDialog::makeEstimateText (double seconds, double sampleRate, int format, int bitDepthIndex)
{
    double bytes = 0.0;
    switch (format)
    {
        case exportFlac: bytes = sampleRate * seconds * 2.0 * 3.0 * 0.55; break;
        case exportOgg:  bytes = seconds * 24000.0; break;
        default:         bytes = sampleRate * seconds * 2.0 * (double) (juce::jlimit (0, 2, bitDepthIndex) + 2); break;
    }

    juce::String size;
    if (bytes >= 1048576.0)
    {
        size = juce::String (bytes / 1048576.0, 1) + " MB";
    }
    else
    {
        std::ostringstream kilobytes;
        // The stream prints up to six significant digits without trailing zeros: 240000 bytes read
        // "234.375 KB". The floor of 1 keeps an empty scope from showing a size of zero.
        kilobytes << juce::jmax (bytes / 1024.0, 1.0);
        size = juce::String (kilobytes.str()) + " KB";
    }

    return "Est. ~" + size + "  (" + formatDuration (seconds) + ")";
}

juce::Rectangle<int> ExportAudioDialog::getCardBounds (int width, int height)
{
    // Leaves at least 16 px on both sides. In a component smaller than 32 px this turns negative,
    // which getContentBounds catches by clamping its own size to zero.
    const int cw = juce::jmin (width - 32, 500);
    const int ch = juce::jmin (height - 32, 446);
    return { width / 2 - cw / 2, height / 2 - ch / 2, cw, ch };
}

juce::Rectangle<int> ExportAudioDialog::getContentBounds() const
{
    const auto card = getCardBounds (getWidth(), getHeight());
    return { card.getX() + 22, card.getY() + 22, juce::jmax (0, card.getWidth() - 44), juce::jmax (0, card.getHeight() - 44) };
}

// Cuts rows off the content from the top after taking the footer from the bottom. The full card
// has 446 - 44 = 402 px: 36 for the footer, 62 for the header and its gap, 140 for scope and
// format, 57 and 38 for the two split rows and 45 for the path, which leaves 24 spare. Cutting
// stops at what is left, so in a low window the last rows shrink to nothing while the buttons keep
// their place.
ExportAudioDialog::Layout ExportAudioDialog::computeLayout() const
{
    Layout l;
    auto r = getContentBounds();
    const int w = r.getWidth();

    l.footer = r.removeFromBottom (footerHeight);
    l.exportButton = { l.footer.getRight() - buttonWidth, l.footer.getY() + 3, buttonWidth, buttonHeight };
    l.cancelButton = l.exportButton.translated (-(buttonWidth + 9), 0);

    r.removeFromTop (46 + 16);
    l.scopeLabel = r.removeFromTop (15);
    l.scopeControl = r.removeFromTop (30);
    l.scopeDescription = r.removeFromTop (15);
    r.removeFromTop (10);
    l.formatLabel = r.removeFromTop (15);
    l.formatControl = r.removeFromTop (30);
    l.formatDescription = r.removeFromTop (15);
    r.removeFromTop (10);

    // Half the width less half of the 16 px gutter: 456 gives a left column of 220, and 456 - 220
    // - 16 = 220 remain for the right one.
    const int leftWidth = juce::jmax (0, juce::jmin (w, w / 2 - 8));
    const auto splitColumns = [leftWidth] (juce::Rectangle<int> row)
    {
        auto left = row.removeFromLeft (leftWidth);
        row.removeFromLeft (16);
        return std::pair { left, row };
    };

    // 47 is the label's 15, a gap of 4 and the control's 28, taken apart in the lines below.
    auto [bitColumn, rateColumn] = splitColumns (r.removeFromTop (47));
    l.bitDepthLabel = bitColumn.removeFromTop (15);
    l.sampleRateLabel = rateColumn.removeFromTop (15);
    bitColumn.removeFromTop (4);
    rateColumn.removeFromTop (4);
    l.bitDepthControl = bitColumn.removeFromTop (28);
    l.sampleRateBox = rateColumn.removeFromTop (28);
    r.removeFromTop (10);

    auto [tailColumn, normColumn] = splitColumns (r.removeFromTop (28));
    l.tailLabel = tailColumn.removeFromLeft (juce::jmin (tailColumn.getWidth(), 88));
    l.tailBox = tailColumn;
    l.normalizeLabel = normColumn.withWidth (juce::jmin (normColumn.getWidth(), 74));
    // Starts where the 74 px label ends and is at most 96 px wide; the jmax turns a column
    // narrower than the label into an empty control.
    l.normalizeControl = normColumn.withTrimmedLeft (74).withWidth (juce::jmax (0, juce::jmin (normColumn.getWidth() - 74, 96)));
    r.removeFromTop (10);

    l.saveLabel = r.removeFromTop (15);
    const auto pathRow = r.removeFromTop (30);
    l.browseButton = juce::Rectangle<int> (pathRow.getRight() - buttonWidth, pathRow.getY() + 1, buttonWidth, 28);
    // Trims 110 px, the button's 102 and a gap of 8, so a long path ends before the Browse button.
    l.pathText = pathRow.withTrimmedRight (juce::jmin (w, 110));
    return l;
}

//==============================================================================
double ExportAudioDialog::getChosenSampleRate() const
{
    switch (sampleRateBox.getSelectedId())
    {
        case 2:  return 44100.0;
        case 3:  return 48000.0;
        case 4:  return 96000.0;
        // Covers id 1, "Follow host", and the case of no selection.
        default: return hostSampleRate;
    }
}

float ExportAudioDialog::getChosenTailSeconds() const
{
    // With nothing selected the id is 0 and the index -1; the clamp turns that into entry 0, no
    // tail.
    return (float) tailTable[juce::jlimit (0, 4, tailBox.getSelectedId() - 1)];
}

ExportAudioDialog::RenderSettings ExportAudioDialog::makeRenderSettings() const
{
    RenderSettings s;
    s.sampleRate = getChosenSampleRate();
    s.format = juce::jlimit (0, 2, formatControl.getSelectedIndex());
    // The bit depth segments count for WAV alone; FLAC and OGG get 16 whatever segment is still
    // shown as selected.
    s.bitsPerSample = s.format == exportWav ? bitDepths[juce::jlimit (0, 2, bitDepthControl.getSelectedIndex())] : 16;
    s.numChannels = 2;
    // The cap is 600 s, and timerCallback reads it from here again to word its "cut at 10:00"
    // note.
    s.maxSeconds = 600;
    s.tailSeconds = getChosenTailSeconds();
    s.flacQuality = 5;
    s.oggQuality = 5;
    s.gain = 1.0f;
    // "Off" is passed on as a target of 0.
    s.normaliseTarget = normalizeControl.getSelectedIndex() == 1 ? normaliseTargetPeak : 0.0f;
    return s;
}

void ExportAudioDialog::updateBitDepthEnablement()
{
    const bool wav = formatControl.getSelectedIndex() == exportWav;
    for (int i = 0; i < 3; ++i)
        bitDepthControl.setSegmentEnabled (i, wav);
    // The fade shows the whole control as inactive, in keeping with makeRenderSettings, which
    // ignores it for the other formats.
    bitDepthControl.setAlpha (wav ? 1.0f : 0.45f);
}

void ExportAudioDialog::updateFormatDescription()
{
    switch (formatControl.getSelectedIndex())
    {
        case exportFlac: formatDescription = "Lossless + compressed -- same quality as WAV, roughly half the size."; break;
        case exportOgg:  formatDescription = "Lossy + small. Great for sharing a quick demo; not for mastering."; break;
        default:         formatDescription = "Uncompressed PCM. Biggest file, zero loss, opens everywhere."; break;
    }
}

// Recomputes the footer text from the current choices. That text also carries the question about
// replacing a file, so the pending question has to be dropped along with it, or the button would
// still read "Replace" without its explanation.
void ExportAudioDialog::updateEstimate()
{
    // Any change of the options asks again before an existing file is replaced.
    if (replaceAsked)
    {
        replaceAsked = false;
        exportButton.setButtonText ("Export");
    }

    const int index = scopeControl.getSelectedIndex();
    // Without a valid scope the length counts as 0, so the estimate covers the tail alone.
    const double scopeSeconds = juce::isPositiveAndBelow (index, (int) scopes.size()) ? scopes[(size_t) index].seconds : 0.0;
    estimateText = makeEstimateText (scopeSeconds + getChosenTailSeconds(), getChosenSampleRate(),
                                     formatControl.getSelectedIndex(), bitDepthControl.getSelectedIndex());
    repaint();
}

//==============================================================================
void ExportAudioDialog::browseForFile()
{
    // Without a chooser to call, Browse does nothing and the preset file stays.
    if (! showFileChooser)
        return;

    const auto extension = getFormatExtension (formatControl.getSelectedIndex());
    FileChooserRequest request { "Export audio to", outputFile, "*" + extension,
                                 juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                     | juce::FileBrowserComponent::warnAboutOverwriting,
                                 {} };
    // The chooser asks about the file the export writes, the name with the format's extension,
    // and refuses a device or the like before it asks anything.
    request.fileToWrite = [format = formatControl.getSelectedIndex()] (const juce::File& named) { return withExportExtension (named, format); };
    request.whyNotWritable = [] (const juce::File& file) { return formats::whyNotWritable (file, "an audio file"); };
    // The answer may come after the dialog has gone.
    request.onResult = [self = juce::Component::SafePointer<ExportAudioDialog> (this)] (const juce::Array<juce::File>& chosen)
    {
        if (self != nullptr)
            self->fileChosen (chosen.isEmpty() ? juce::File() : chosen.getFirst());
    };
    showFileChooser (std::move (request));
}

void ExportAudioDialog::fileChosen (const juce::File& chosen)
{
    // An empty result means the chooser was cancelled, and the earlier file and its confirmation
    // stay.
    if (chosen == juce::File())
        return;

    // The chooser asked before it let an existing file be chosen.
    outputFile = withExportExtension (chosen, formatControl.getSelectedIndex());
    // The chooser's overwrite question counts only if its file is the one that will be written.
    // With WAV, "song.wav" stays as it is and is confirmed; "song" becomes "song.wav", so
    // startExport asks again if that file exists.
    targetConfirmed = outputFile == chosen;
    updateEstimate();
    repaint();
}

//==============================================================================
void ExportAudioDialog::startExport()
{
    // A finished export still has rendering set, so this blocks a second run from the result view
    // as well as during a render.
    if (rendering || closed || snapshotBuilder == nullptr)
        return;

    const auto target = withExportExtension (outputFile, formatControl.getSelectedIndex());
    // Confirmation survives only if the extension step left the name unchanged; it has to be
    // compared before outputFile is overwritten.
    targetConfirmed = targetConfirmed && target == outputFile;
    outputFile = target;

    const int index = scopeControl.getSelectedIndex();
    if (! juce::isPositiveAndBelow (index, (int) scopes.size()))
        return;

    // A file nobody chose to replace is only replaced on a second press, once the footer asked.
    if (outputFile.exists() && ! targetConfirmed && ! replaceAsked)
    {
        // The first press stops here and changes the button. The second finds replaceAsked set and
        // goes through, unless updateEstimate has cleared it because an option changed in between.
        replaceAsked = true;
        exportButton.setButtonText ("Replace");
        estimateText = "\"" + outputFile.getFileName() + "\" already exists -- press Replace to overwrite it.";
        repaint();
        return;
    }

    outputFile.getParentDirectory().createDirectory();   // a failure shows as a failed write

    const auto& scope = scopes[(size_t) index].scope;
    // The snapshot is taken here, before the thread starts, and handed over whole, so the render
    // thread does not have to call snapshotBuilder.
    auto snap = makeExportSnapshot (snapshotBuilder (scope), scope);

    // Reset before the thread and timer start. A done left over from an earlier run would make the
    // first timer tick end this one.
    progress.store (0.0f);
    done.store (false);
    succeeded.store (false);
    cancelRequested.store (false);
    rendering = true;
    finished = false;

    headline = "Rendering \"" + outputFile.getFileName() + "\"...";
    detail = juce::String ("0") + progressSuffix;
    cancelButton.setButtonText ("Cancel");
    cancelButton.setEnabled (true);
    // rendering is set by now, so this call hides the options and moves Cancel to the Export
    // button's place.
    resized();
    repaint();

    // Hiding the focused control would leave Esc and Return without a receiver.
    if (isShowing() && ! hasKeyboardFocus (false))
        grabKeyboardFocus();

    const auto settings = makeRenderSettings();
    // Has to come before the snapshot is moved into the thread below; after that snap no longer
    // holds the song.
    cutAtCap = computeExportFrames (snap, settings).cutAtCap;

    stopRenderThread();
    renderThread = std::make_unique<RenderThread> ("QuorNote Export");
    renderThread->snapshot = std::move (snap);
    renderThread->file = outputFile;
    renderThread->settings = settings;
    failureCause.clear();
    // The thread's fields and the cleared failureCause are in place before startThread, since from
    // that call on the thread reads them without a lock.
    renderThread->dialog = this;
    renderThread->startThread();
    // Polls about 20 times a second.
    startTimer (50);
}

void ExportAudioDialog::stopRenderThread()
{
    if (renderThread == nullptr)
        return;

    // The job stops within one report interval and one block once asked; waiting without a
    // time-out never kills it halfway through a file.
    cancelRequested.store (true);
    renderThread->stopThread (-1);
    // A null pointer marks that no thread is left, which makes a repeated call return at the top.
    renderThread.reset();
}

void ExportAudioDialog::cancelOrClose()
{
    // With no render under way this closes at once. During one it just raises the flag and
    // returns, so the interface does not block; timerCallback closes the dialog when the thread
    // has answered.
    if (! rendering || finished)
    {
        close();
        return;
    }

    cancelRequested.store (true);
    cancelButton.setButtonText ("Cancelling...");
    // Disabled because a further press could add nothing until the thread stops.
    cancelButton.setEnabled (false);
}

void ExportAudioDialog::close()
{
    if (closed)
        return;

    stopTimer();
    // Joined before onClose can run, so no thread still points at the dialog if its owner then
    // deletes it.
    stopRenderThread();
    closeModalOnce (*this, closed, onClose);
}

void ExportAudioDialog::timerCallback()
{
    if (! rendering)
    {
        stopTimer();
        return;
    }

    // A progress of 0.426 reads 43%. The text is refreshed before done is checked; when the run is
    // over, finishExport replaces it.
    detail = juce::String (juce::roundToInt (progress.load() * 100.0f)) + progressSuffix;

    if (! done.load())
    {
        repaint();
        return;
    }

    stopTimer();
    const bool ok = succeeded.load();
    // Has to be read before stopRenderThread, which raises cancelRequested itself. Read
    // afterwards, a completed export would look cancelled.
    const bool cancelled = cancelRequested.load();
    stopRenderThread();

    // Cancelling wins over success: if the press came just as the file was completed, the dialog
    // closes without showing a result.
    if (cancelled)
    {
        close();
    }
    else if (ok)
    {
        juce::String message = "Exported \"" + outputFile.getFileName() + "\"  ("
                             + juce::File::descriptionOfSizeInBytes (outputFile.getSize());
        // cutAtCap was worked out in startExport, because the snapshot it depends on went to the
        // thread.
        if (cutAtCap)
            message << ", cut at " << formatDuration (makeRenderSettings().maxSeconds);
        finishExport (true, message + ")");
    }
    else
    {
        // The thread wrote the cause before it raised `done`.
        finishExport (false, failureCause.isNotEmpty() ? failureMessage + juce::String ("\n") + failureCause
                                                       : juce::String (failureMessage));
    }
}

void ExportAudioDialog::finishExport (bool success, const juce::String& message)
{
    // rendering stays set so that the options remain hidden and neither startExport nor an outside
    // click acts; finished is what tells the result from a running export.
    rendering = true;
    finished = true;
    headline = success ? "Export complete" : "Export failed";
    detail = message;
    progress.store (success ? 1.0f : 0.0f);

    if (cancelButton.getButtonText() != "Done")
    {
        cancelButton.setButtonText ("Done");
        cancelButton.repaint();
    }
    cancelButton.setEnabled (true);
    // Lays the dialog out again for the result view, where the button now reading "Done" is in the
    // right-hand place.
    resized();
    repaint();

    // The result holds the keys (Return or Escape closes it), wherever the render left them.
    if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

// Puts up the running view without a thread or a timer, so the bar stays at the given fraction
// until this is called again.
void ExportAudioDialog::showProgressForPreview (float fraction)
{
    rendering = true;
    finished = false;
    progress.store (fraction);
    headline = "Rendering \"" + outputFile.getFileName() + "\"...";
    detail = juce::String (juce::roundToInt (fraction * 100.0f)) + progressSuffix;
    resized();
    repaint();
}

//==============================================================================
void ExportAudioDialog::mouseDown (const juce::MouseEvent& e)
{
    // A press beside the card closes the dialog in the options view alone; a running export and
    // its result have to be left through the button or a key.
    if (rendering)
        return;

    scaffold.closeOnPressOutside (e);
}

bool ExportAudioDialog::keyPressed (const juce::KeyPress& key)
{
    return scaffold.keyPressed (key, [this]
    {
        // The confirm action depends on the view: it starts the export from the options, closes
        // the result, and does nothing while a render runs.
        if (! rendering)
            startExport();
        else if (finished)
            close();
    });
}

// Theme colours are looked up through the parents, so they are fetched once the dialog has one,
// not in the constructor. The segmented controls keep copies and need them set again if the parent
// changes.
void ExportAudioDialog::parentHierarchyChanged()
{
    const auto selectedText = findColour (QuorColourId::textOnAccent);
    const auto textDim = findColour (QuorColourId::textDim);
    const auto background = findColour (QuorColourId::background);
    const auto outline = findColour (QuorColourId::outline);

    for (auto* control : { &scopeControl, &formatControl, &bitDepthControl, &normalizeControl })
    {
        control->selectedFillColour = accent;
        control->selectedTextColour = selectedText;
        control->textColour = textDim;
        control->backgroundColour = background;
        control->outlineColour = outline;
        control->font = sized (makeUiFont (fonts.regular, 12.0f), 12.0f);
        control->repaint();
    }

    repaint();
}

void ExportAudioDialog::parentSizeChanged()
{
    scaffold.parentSizeChanged();
}

void ExportAudioDialog::resized()
{
    const auto l = computeLayout();

    // Cancel is missing from this list because it is shown in every view.
    for (auto* c : std::initializer_list<juce::Component*> { &scopeControl, &formatControl, &bitDepthControl, &normalizeControl,
                                                             &sampleRateBox, &tailBox, &browseButton, &exportButton })
        c->setVisible (! rendering);

    cancelButton.setVisible (true);

    if (rendering)
    {
        // With Export hidden, Cancel takes its corner, and the early return leaves the hidden
        // controls with their old bounds.
        cancelButton.setBounds (l.exportButton);
        return;
    }

    scopeControl.setBounds (l.scopeControl);
    formatControl.setBounds (l.formatControl);
    bitDepthControl.setBounds (l.bitDepthControl);
    sampleRateBox.setBounds (l.sampleRateBox);
    tailBox.setBounds (l.tailBox);
    normalizeControl.setBounds (l.normalizeControl);
    browseButton.setBounds (l.browseButton);
    exportButton.setBounds (l.exportButton);
    cancelButton.setBounds (l.cancelButton);
    // Puts back the caption if an earlier state had changed it.
    cancelButton.setButtonText ("Cancel");
}

//==============================================================================
void ExportAudioDialog::paint (juce::Graphics& g)
{
    const auto card = getCardBounds (getWidth(), getHeight());
    paintBackdropAndCard (g, *this, card, accent);

    const auto content = getContentBounds();
    const auto contentF = content.toFloat();

    // Download icon: a stem with a chevron over a base line, centred in the header's icon box.
    {
        // The 46 px box matches the header height that computeLayout cuts off. The title's 27 px
        // and the subtitle's 19 add up to the same 46, and both start 50 px in, 4 px clear of the
        // box.
        const float boxW = juce::jmin (contentF.getWidth(), 46.0f), boxH = juce::jmin (contentF.getHeight(), 46.0f);
        const float cx = contentF.getX() + boxW * 0.5f, cy = contentF.getY() + boxH * 0.5f;
        g.setColour (accent);

        juce::Path stem;
        stem.startNewSubPath (cx, cy - 14.0f);
        stem.lineTo (cx, cy + 1.0f);
        g.strokePath (stem, juce::PathStrokeType (1.7f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        juce::Path chevron;
        chevron.startNewSubPath (cx - 4.0f, cy - 3.0f);
        chevron.lineTo (cx, cy + 1.0f);
        chevron.lineTo (cx + 4.0f, cy - 3.0f);
        g.strokePath (chevron, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        g.drawLine (cx - 15.0f, cy + 13.0f, cx + 15.0f, cy + 13.0f, 1.7f);
    }

    const auto text = findColour (QuorColourId::text);
    const auto textDim = findColour (QuorColourId::textDim);
    const auto labelColour = atAlphaByte (textDim, 178);

    {
        g.setColour (text);
        g.setFont (makeDialogTitleFont (fonts));
        g.drawText ("Export audio", juce::Rectangle<int> (content.getX() + 50, content.getY(), content.getWidth() - 50, 27),
                    juce::Justification::bottomLeft, false);

        g.setColour (textDim);
        g.setFont (sized (makeUiFont (fonts.regular, 12.0f), 11.5f));
        g.drawText (rendering ? "Rendering offline via the shared engine." : "Render the song to an audio file.",
                    juce::Rectangle<int> (content.getX() + 50, content.getY() + 27, content.getWidth() - 50, 19),
                    juce::Justification::topLeft, false);
    }

    g.setColour (findColour (QuorColourId::outline));
    // The card's edge plus 73 is 51 px into the content, inside the 16 px gap between the header
    // at 46 and the first row at 62.
    g.fillRect (content.getX(), card.getY() + 73, content.getWidth(), 1);

    if (! rendering)
    {
        // Computed as in resized, so the labels line up with the controls placed there.
        const auto l = computeLayout();
        const auto left = juce::Justification::centredLeft;

        g.setColour (labelColour);
        g.setFont (labelFont (fonts));
        g.drawText ("WHAT TO RENDER", l.scopeLabel, left, false);
        g.drawText ("FORMAT", l.formatLabel, left, false);
        g.drawText ("SAVE TO", l.saveLabel, left, false);
        g.drawText ("BIT DEPTH", l.bitDepthLabel, left, false);
        g.drawText ("SAMPLE RATE", l.sampleRateLabel, left, false);

        g.setColour (textDim);
        g.setFont (sized (makeUiFont (fonts.regular, 12.0f), 11.0f));
        g.drawText (scopeDescription, l.scopeDescription, left, false);
        g.drawText (formatDescription, l.formatDescription, left, false);

        g.setColour (text);
        g.setFont (sized (makeUiFont (fonts.regular, 12.0f), 12.0f));
        g.drawText ("Release tail", l.tailLabel, left, false);
        g.drawText ("Normalize", l.normalizeLabel, left, false);

        g.setFont (sized (makeUiFont (fonts.regular, 12.0f), 11.5f));
        // The last argument ends a path that is too long with an ellipsis.
        g.drawText (outputFile.getFullPathName(), l.pathText, left, true);

        // Left of the buttons; the question before replacing a file takes two lines there.
        g.setColour (textDim);
        g.drawFittedText (estimateText, l.footer.withRight (l.cancelButton.getX() - 10), left, 2, 1.0f);
        return;
    }

    // The progress view does not use computeLayout: it stacks headline, bar and detail from 64 px
    // down, just below the divider.
    auto r = content.withTrimmedTop (64);
    const auto headlineRow = r.removeFromTop (22);
    r.removeFromTop (12);
    const auto bar = r.removeFromTop (10).toFloat();
    r.removeFromTop (10);
    const auto detailRow = r.removeFromTop (18);

    g.setColour (text);
    g.setFont (sized (makeUiFont (fonts.regular, 12.0f), 13.5f));
    g.drawText (headline, headlineRow, juce::Justification::centredLeft, false);

    g.setColour (findColour (QuorColourId::background));
    g.fillRoundedRectangle (bar, 5.0f);
    g.setColour (findColour (QuorColourId::outline));
    g.drawRoundedRectangle (bar.reduced (0.5f), 5.0f, 1.0f);

    // Read once so that the test and the width use the same value while the thread may be storing
    // a new one. A negative value draws no fill, and one above 1 fills the bar.
    if (const float p = progress.load(); p >= 0.0f)
    {
        const float fill = juce::jmin (p, 1.0f);
        if (fill > 0.0f)
        {
            g.setColour (finished ? findColour (QuorColourId::accent) : accent);
            // The fill sits 1.5 px inside the outline: a 456 px bar has 453 px to fill, so one
            // half is 226.5 px.
            g.fillRoundedRectangle (bar.getX() + 1.5f, bar.getY() + 1.5f, (bar.getWidth() - 3.0f) * fill,
                                    bar.getHeight() - 3.0f, 4.0f);
        }
    }

    g.setColour (labelColour);
    g.setFont (sized (makeUiFont (fonts.regular, 12.0f), 11.5f));
    // timerCallback joins the sentence and the cause with a line break, so the part before the
    // first break fits this single row.
    g.drawText (detail.upToFirstOccurrenceOf ("\n", false, false), detailRow, juce::Justification::centredLeft, false);

    // A failure's cause goes on the lines below the sentence, in the text colour: it is what the
    // user has to act on, and the faded secondary colour is hard to read in the darker themes.
    if (const auto cause = detail.fromFirstOccurrenceOf ("\n", false, false); cause.isNotEmpty())
    {
        g.setColour (text);
        g.drawFittedText (cause, detailRow.withY (detailRow.getBottom() + 2).withHeight (18 * 3), juce::Justification::topLeft, 3, 1.0f);
    }
}

//==============================================================================
ExportAudioDialog::RenderThread::RenderThread (const juce::String& name) : juce::Thread (name) {}

ExportAudioDialog::RenderThread::~RenderThread()
{
    // Waits for run to return before the snapshot, file and settings it works on are destroyed,
    // since a derived class's members go before the Thread base.
    stopThread (-1);
}

void ExportAudioDialog::RenderThread::run()
{
    auto* d = dialog;
    bool ok = false;

    // An exception must not leave run, because nothing above it on this thread would catch it. It
    // becomes a plain failure, and done is still raised, so the timer does not wait for ever.
    try
    {
        ok = runExportJob (snapshot, file, settings, [this, d] (float fraction)
        {
            // Either signal stops the job: stopThread sets the first, the dialog's Cancel the
            // second. Returning false tells the job to give up.
            if (threadShouldExit() || d->cancelRequested.load())
                return false;
            d->progress.store (fraction);
            return true;
        }, {}, &d->failureCause);
    }
    catch (...)   // out of memory: the temporary file has gone with the stack, the target is untouched
    {
        ok = false;
    }

    // done goes last. The timer reads it first, so once it sees true, succeeded and failureCause
    // hold their final values.
    d->succeeded.store (ok);
    d->done.store (true);
}
} // namespace quornote
