// The transport strip and the folded TRANSPORT header: what the editor restores into them,
// the callbacks it installs, and the transport readout its poll refreshes.
#include "QuorNoteEditor.h"
#include "core/CaptureSplit.h"
#include "ui/look/DrawingHelpers.h"

#include <cmath>

namespace
{
/** The strip's loop code from the song's flags (1 song, 2 range, 3 pattern, 0 off) with the
    range text; the processor's own loop mode numbers these differently. */
struct LoopIndicator
{
    int code = 0;
    juce::String rangeText;
};

LoopIndicator loopIndicatorOf (const core::Song& song)
{
    if (song.loopPattern)
        return { 3, {} };
    if (! song.loopSequence)
        return { 0, {} };
    if (song.loopWholeSong || song.seqLoopStart < 0 || song.seqLoopEnd < 0)
        return { 1, {} };
    return { 2, juce::String (song.seqLoopStart) + "-" + juce::String (song.seqLoopEnd) };
}

juce::String foldedLoopLabel (const LoopIndicator& loop)
{
    juce::String label;
    switch (loop.code)
    {
        case 3:  label = "Patt"; break;
        case 1:  label = "Song"; break;
        case 2:  label = "[" + loop.rangeText + "]"; break;
        default: label = "Off"; break;
    }
    return label.paddedRight (' ', 4);
}

/** Minutes (not wrapped at an hour), two-digit seconds and tenths: 65.26 s is "1:05.3". */
juce::String formatPlayTime (double seconds)
{
    if (! std::isfinite (seconds) || seconds < 0.0)
        seconds = 0.0;
    const auto tenths = (juce::int64) (seconds * 10.0 + 0.5);
    return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2)
           + "." + juce::String (tenths % 10);
}

juce::String formatPosition (int slot, int row)
{
    return juce::String::formatted ("%02X:%02X", slot & 0xFF, row & 0xFF);
}
} // namespace

//============================================================================== strip
void QuorNoteEditor::wireTransportStrip()
{
    auto& strip = transportStrip;
    auto& p = audioProcessor;

    strip.onPlayStop = [this]
    {
        togglePlayFromStart();
        refocusPatternEditorAsync();
    };
    strip.onTempoChange = [this] (double bpm) { audioProcessor.setTempo (bpm); };
    strip.onPopupClosed = [this] { refocusPatternEditorAsync(); };
    strip.onLoopClick = [this]
    {
        audioProcessor.cycleLoopMode();
        refocusPatternEditorAsync();
    };
    strip.onMetronomeToggle = [this]
    {
        auto& flag = audioProcessor.getPlaybackState().metronomeOn;
        const bool on = ! flag.load (std::memory_order_relaxed);
        flag.store (on, std::memory_order_relaxed);
        transportStrip.setMetronome (on);
        refocusPatternEditorAsync();
    };
    strip.onFollowToggle = [this]
    {
        const bool following = patternEditor.isFollowingPlayback();
        patternEditor.toggleFollowPlayback();

        storeGridViewMode();
        transportStrip.setFollowPlayback (! following);
        refocusPatternEditorAsync();
    };
    strip.onRecordArmToggle = [this]
    {
        toggleMidiRecordArm();
        refocusPatternEditorAsync();
    };
    strip.onCaptureDrop = [this] (int target)
    {
        grabLastTake (target);
        refocusPatternEditorAsync();
    };
    strip.onCaptureMenu = [this] (juce::Point<int> screenPosition) { openCaptureFlyout (screenPosition); };
    dialogs.previewThroughPicker().onReleased = [this]
    {
        // The flyout stays open under the picker and takes the keys back.
        if (auto* flyout = dialogs.captureFlyout().get())
            postKeyboardFocus (*flyout);
    };
    strip.onRecordPolyChange = [this] (bool poly)
    {
        audioProcessor.setRecordPoly (poly);
        refocusPatternEditorAsync();
    };
    strip.onRecordQuantizeChange = [this] (int lines)
    {
        const int n = (lines == 1 || lines == 2 || lines == 4 || lines == 8) ? lines : 1;
        patternEditor.setRecordQuantize (n);
        patternEditor.repaint();
        transportStrip.setRecordQuantize (n);
        audioProcessor.setQuantizeGrid (n);
        settingsCache.quantizeGrid = n;
        refocusPatternEditorAsync();
    };
    strip.onNoteReleaseChange = [this] (bool endOnRelease)
    {
        audioProcessor.setMidiNoteOff (endOnRelease);
        patternEditor.setMidiNoteOff (endOnRelease);
        transportStrip.setNoteRelease (endOnRelease);
        refocusPatternEditorAsync();
    };
    strip.onSpaceModeChange = [this] (int mode)
    {
        spaceMode = juce::jlimit (0, 1, mode);
        audioProcessor.setSpaceMode (mode);
        refocusPatternEditorAsync();
    };

    strip.setStandalone (isStandalone());
    strip.setFonts (fonts);
    strip.setFollowPlayback (patternEditor.isFollowingPlayback());
    strip.setRecordArmed (false);
    strip.setCaptureEnabled (p.isCaptureEnabled());
    strip.setProductName (getProductName());

    patternEditor.setRecordQuantize (p.getQuantizeGrid());
    settingsCache.quantizeGrid = p.getQuantizeGrid();
    strip.setRecordPoly (p.isRecordPoly());
    strip.setRecordQuantize (patternEditor.getRecordQuantize());
    strip.setNoteRelease (p.isMidiNoteOff());

    spaceMode = p.getSpaceMode();
    strip.setSpaceMode (spaceMode);
}

void QuorNoteEditor::storeGridViewMode()
{
    const int viewMode = patternEditor.getViewMode();
    audioProcessor.setViewMode (viewMode);
    settingsCache.viewMode = viewMode;
}

//============================================================================== folded header
void QuorNoteEditor::wireFoldedTransport()
{
    transportFold.paintFoldedSummary = [this] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        paintFoldedTransportSummary (g, area);
    };

    foldedPlay.onClick = [this] { togglePlayFromStart(); };
    foldedPlay.onMouseUp = [this] { refocusPatternEditorAsync(); };

    foldedControls.onLoopClicked = [this]
    {
        audioProcessor.cycleLoopMode();
        refocusPatternEditorAsync();
    };
    foldedControls.onTempoCommit = [this] (double bpm)
    {
        audioProcessor.setTempo (bpm);
        foldedReadoutTexts.tempoFrozen = false;
        refocusPatternEditorAsync();
    };
    foldedControls.onTempoPreview = [this] (double bpm)
    {
        foldedReadoutTexts.tempoFrozen = true;
        foldedReadoutTexts.tempoText = formatBpmText (bpm);
        transportFold.repaint();
    };
    foldedControls.onInteractionEnd = [this]
    {
        foldedReadoutTexts.tempoFrozen = false;
        refocusPatternEditorAsync();
    };

    if (isStandalone())
        foldedPlay.setTooltip ("Play / Stop\nPlays the whole song from the start; click again to stop.\n\n"
                               "Space:  plays the pattern (or cursor row) -- see the switch on the transport.\n"
                               "Stop:  click again, or press Space while it plays.");
    else
        foldedPlay.setTooltip ("Play / Stop\nAuditions the song from the start while your DAW is stopped.\n\n"
                               "Space:  starts your DAW's transport -- " + getProductName() + " follows along.\n"
                               "Tempo:  follows the host; set the BPM in your DAW.");

    foldedControls.tempoEditable = isStandalone();
    readoutClock = [] { return juce::Time::getMillisecondCounter(); };
}

juce::String QuorNoteEditor::formatBpmText (double bpm)
{
    if (! std::isfinite (bpm))
        bpm = 0.0;
    return (quornote::QuorNoteTransportStrip::formatValue (bpm, false) + " BPM").paddedLeft (' ', 9);
}

void QuorNoteEditor::paintFoldedTransportSummary (juce::Graphics& g, juce::Rectangle<int> area)
{
    using quornote::QuorColourId::text;
    using quornote::QuorColourId::textDim;

    const auto& t = foldedReadoutTexts;
    const juce::Colour gold (0xffe7b55f);

    quornote::ColouredTextRun run;
    run.showSwatch = true;
    run.swatchSize = 6;
    run.swatchGap = 7;
    run.segmentGap = 12;
    run.swatchColour = t.playing ? juce::Colour (0xffe0a030) : findColour (textDim).withAlpha ((juce::uint8) 140);
    run.segments.emplace_back (t.positionText, t.playing ? gold : juce::Colour (0xff75b7ea));
    run.segments.emplace_back (t.tempoText, findColour (text).withAlpha ((juce::uint8) 217));
    run.segments.emplace_back (juce::String(), findColour (text));
    run.segments.emplace_back (t.loopLabel, t.loopLabel.trim() == "Off" ? findColour (textDim) : gold);

    const auto font = gridTypeface != nullptr
                          ? quornote::makeUiFont (gridTypeface, 11.0f)
                          : juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
    // The header's rule runs under the readout to the chevron: it stops 8 px short of the
    // readout and does not show again between the readout and the chevron (9 px further right).
    const int width = juce::jmin (area.getWidth(), quornote::measureColouredTextRun (run, font) + 8);
    g.setColour (findColour (quornote::QuorColourId::surface));
    g.fillRect (area.withTrimmedLeft (area.getWidth() - width).withWidth (width + 9));
    quornote::drawColouredTextRun (run, g, area, font);
}

//============================================================================== actions
void QuorNoteEditor::togglePlayback (int slot, int row)
{
    // The start position goes first: the audio thread takes it once it sees the transport run.
    auto& p = audioProcessor;
    if (p.isTransportPlaying())
    {
        p.stopTransport();
        return;
    }

    p.startTransport (slot, row > 0 ? row : -1);
}

void QuorNoteEditor::toggleMidiRecordArm()
{
    auto& p = audioProcessor;
    const bool wasArmed = p.isMidiRecordArmed();
    p.setMidiRecordArmed (! wasArmed);
    // Arming starts a take and disarming ends it: either way the open one is over.
    p.endRun();

    if (wasArmed)
    {
        // The editor drains the record ring: what the audio thread queued before the disarm
        // must not be written after it.
        p.discardPendingLiveRecordEvents();
        patternEditor.clearHeldRecordNotes();
    }

    transportStrip.setRecordArmed (! wasArmed);
}

std::vector<PatternEditor::CaptureEvent> QuorNoteEditor::readCaptureEvents() const
{
    std::vector<core::CapturedEvent> ring;
    audioProcessor.getCapturedEvents (ring);

    std::vector<PatternEditor::CaptureEvent> events;
    events.reserve (ring.size());
    for (const auto& e : ring)
    {
        PatternEditor::CaptureEvent event;
        event.position = e.time;
        event.note = e.note;
        event.velocity = e.velocity;
        event.instrument = e.instrument;
        event.isNoteOn = e.on != 0;
        events.push_back (event);
    }
    return events;
}

void QuorNoteEditor::grabLastTake (int target)
{
    const auto events = readCaptureEvents();

    patternEditor.onCapturedToNewPattern = [this] (int slot)
    {
        if (sequenceStrip != nullptr)
        {
            sequenceStrip->clampScroll();
            sequenceStrip->setCurrentSlot (slot, true);
        }
    };

    if (! patternEditor.hasKeyboardFocus (true))
        patternEditor.grabKeyboardFocus();

    patternEditor.captureToPattern (events, audioProcessor.getSampleRate(), target == 1, false,
                                    audioProcessor.getCaptureSplitBars());
}

//============================================================================== readout
bool QuorNoteEditor::updateTransportReadout()
{
    auto& p = audioProcessor;
    auto& state = p.getPlaybackState();
    auto& cache = readoutCache;

    // 1-2. Play state and metronome.
    const bool playing = state.playing.load (std::memory_order_relaxed);
    transportStrip.setPlaying (playing);
    if (foldedPlay.playing != playing)
    {
        foldedPlay.playing = playing;
        foldedPlay.repaint();
    }
    transportStrip.setMetronome (state.metronomeOn.load (std::memory_order_relaxed));

    // 3-4. Capture activity: a pulse that jumps with each captured note and decays.
    const bool captureOn = p.isCaptureEnabled();
    transportStrip.setCaptureEnabled (captureOn);

    const int noteOns = p.getCapturedNoteOns();
    const bool noteArrived = captureOn && noteOns != cache.captureCount;
    if (noteArrived)
        cache.capturePulse = juce::jmax (cache.capturePulse, p.getLastCapturedVelocity() * 0.65f + 0.35f);
    const bool captureToggled = captureOn != cache.captureEnabled;
    cache.captureCount = noteOns;
    cache.captureEnabled = captureOn;
    cache.capturePulse *= 0.72f;
    if (cache.capturePulse < 0.02f)
        cache.capturePulse = 0.0f;
    transportStrip.setCaptureLevel (captureOn ? juce::jlimit (0.0f, 1.0f, cache.capturePulse) : 0.0f);

    // 5. The chip's take count, re-split only when something changed.
    if (noteArrived || captureToggled)
        refreshCaptureTakeCount();

    // 6. A take stays open until one split gap passes without a note.
    const juce::uint32 now = readoutClock ? readoutClock() : juce::Time::getMillisecondCounter();
    if (noteArrived)
    {
        cache.takeOpen = true;
        cache.lastCaptureMs = now;
    }
    if (cache.takeOpen)
    {
        if (! captureOn)
        {
            cache.takeOpen = false;
        }
        else
        {
            const double rate = p.getSampleRate() > 0.0 ? p.getSampleRate() : 48000.0;
            const auto gap = quornote::captureSplitGapSamples (rate, p.getSong().bpm, p.getCaptureSplitBars());
            if ((double) (juce::uint32) (now - cache.lastCaptureMs) > (double) gap / rate * 1000.0)
                cache.takeOpen = false;
        }
    }
    transportStrip.setCaptureTakeOpen (cache.takeOpen);

    // 7-8. Follow, as the grid shows it. The view mode is only read here: the stored setting
    // reaches the grid through the settings sync, and whoever changes the grid's mode stores it
    // at once (storeGridViewMode), so the two polls never hand an old mode back and forth.
    transportStrip.setFollowPlayback (patternEditor.isFollowingPlayback());

    // 9. Tempo as the audio thread plays it (the host's in the plug-in).
    const double liveTempo = p.getCurrentTempo();
    transportStrip.setTempo (liveTempo);
    if (! foldedControls.dragging && ! foldedControls.typing)
        foldedControls.tempo = liveTempo;

    // 10-11. Loop and play time.
    const auto loop = loopIndicatorOf (p.getSong());
    transportStrip.setLoopMode (loop.code, loop.rangeText);
    transportStrip.setElapsedText (formatPlayTime (p.getElapsedSeconds()));

    // 12-13. The sequence strip follows the playing slot; the position readout.
    const int slot = state.sequenceSlot.load (std::memory_order_relaxed);
    const int row = state.row.load (std::memory_order_relaxed);
    if (playing && patternEditor.isFollowingPlayback() && sequenceStrip != nullptr
        && slot >= 0 && slot < (int) p.getSong().sequence.size())
        sequenceStrip->setCurrentSlot (slot, false);

    if (slot != cache.slot || row != cache.row)
    {
        cache.slot = slot;
        cache.row = row;
        transportStrip.setPositionText (formatPosition (slot, row));
    }

    // 14. The folded header's texts; its controls are sized from them.
    auto& folded = foldedReadoutTexts;
    const auto position = formatPosition (slot, row);
    const auto tempoText = folded.tempoFrozen ? folded.tempoText : formatBpmText (liveTempo);
    const auto loopLabel = foldedLoopLabel (loop);
    if (playing != folded.playing || position != folded.positionText || tempoText != folded.tempoText
        || loopLabel != folded.loopLabel)
    {
        const bool lengthChanged = tempoText.length() != folded.tempoText.length()
                                || loopLabel.length() != folded.loopLabel.length();
        folded.playing = playing;
        folded.positionText = position;
        folded.tempoText = tempoText;
        folded.loopLabel = loopLabel;
        if (transportFold.isFolded())
        {
            if (lengthChanged)
            {
                resized();
                transportFold.repaint();
            }
            else
            {
                transportFold.repaintFoldedSummary();
            }
        }
    }

    // 15. Meter: falling holds and an averaged CPU load; the meter decides on its own repaints.
    cache.holdLeft = juce::jmax (cache.holdLeft * 0.85f, state.peakLeft.load (std::memory_order_relaxed));
    cache.holdRight = juce::jmax (cache.holdRight * 0.85f, state.peakRight.load (std::memory_order_relaxed));
    cache.cpu += (state.cpuLoad.load (std::memory_order_relaxed) - cache.cpu) * 0.3f;
    const int meterRepaints = chromeBar.meter.repaintRequests;
    chromeBar.meter.setLevels (cache.holdLeft, cache.holdRight, cache.cpu);
    const bool meterMoved = chromeBar.meter.repaintRequests != meterRepaints;

    // 16. The EUCLID panel's status line names the track a stamp writes to: it follows the grid's
    // cursor, which moves without the panel knowing.
    if (auto target = rhythmTargetText(); target != cache.rhythmTarget)
    {
        cache.rhythmTarget = std::move (target);
        rhythmPanel.repaint();
    }

    return playing || meterMoved || cache.capturePulse > 0.0f || cache.takeOpen;
}
