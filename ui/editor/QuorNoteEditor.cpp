// Construction, destruction, layout and user zoom of the editor. Each panel's wiring lives in
// the Editor*Wiring.cpp file of its area.
#include "QuorNoteEditor.h"
#include "core/StateKeys.h"
#include "formats/Mp3AudioFormat.h"
#include "platform/desktop/WindowManager.h"
#include "ui/look/DrawingHelpers.h"

#include <cmath>

namespace keys = core::stateKeys;

namespace
{
constexpr const char* currentVersion = "0.3.1";

/** Nearest integer, halves to even (the rounding the layout and the zoom are specified in). */
int roundHalfEven (double value)
{
    return (int) std::nearbyint (value);
}

int ceilDivide (int numerator, int denominator)
{
    return (numerator + denominator - 1) / denominator;
}
} // namespace

//==============================================================================
// The processor's editor is defined here, beside the editor, so the processor's own files
// know nothing of the screen.
juce::AudioProcessorEditor* QuorNoteAudioProcessor::createEditor() { return new QuorNoteEditor (*this); }

//==============================================================================
QuorNoteEditor::QuorNoteEditor (QuorNoteAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      samplerView (p, p),
      patternEditor (p.getSong(), p.getPlaybackState(), p, p),
      waveformStrip (p, p),
      helpPanel (p)
{
    settingsCache.showTooltips = audioProcessor.getShowTooltips() ? 1 : 0;
    if (settingsCache.showTooltips != 0)
        makeTooltipWindow();

    formatManager.registerBasicFormats();
    formatManager.registerFormat (new formats::Mp3AudioFormat(), false);

    applyTheme (storedTheme());

    setLookAndFeel (&mainLookAndFeel);
    // Whatever later asks for the focus (a card, a dialog, a refocus), no window of the program
    // takes it from another program the musician gave it to.
    platform::leaveFocusWithOtherPrograms();
    addMouseListener (&focusReclaimer, true);

    fonts = quornote::FontSet::createEmbedded();
    gridTypeface = quornote::createEmbeddedTypeface (quornote::EmbeddedFace::grid);

    wireFoldPanels();

    splitRatio = juce::jlimit (0.1f, 0.9f, audioProcessor.getSplitRatio());

    wireSplitHandle();
    restoreFolds();
    wireTransportStrip();
    wireFoldedTransport();
    wireRhythmPanel();
    restoreSamplerMode();
    wireSamplesFold();
    wireModeTabs();
    wireStepsPanel();
    setSamplerFonts();
    wireSamplerView();
    wirePatternEditor();
    createSequenceStrip();
    showFirstPattern();
    addContentChildren();
    wireDock();
    wireManagerPanel();
    wireWaveformEditors();
    wireInstrumentList();
    addContentOverlays();
    wireWelcomeCard();
    wireKeyboard();
    wireStatusLine();
    wireChromeBar();
    startPolls();
    analyseFirstSample();
    setUpPatternEditor();
    wireInstrumentBar();
    wireAuditionAndRequests();

    setWantsKeyboardFocus (true);
    // The editor fills all of itself: what holds it (QuorStation's window, a host's) paints nothing
    // under it, zoomed or not.
    setOpaque (true);
    const auto smallest = smallestSizeAt (audioProcessor.getUserZoomPercent());
    setResizeLimits (smallest.x, smallest.y, maximumWidth, maximumHeight);
    setResizable (true, true);
    setSize (juce::jmax (920, smallest.x), juce::jmax (667, smallest.y));

    checkVersion();

    welcomeFlags.welcomeShown = audioProcessor.isWelcomeShown();
    welcomeFlags.transportPlaying = audioProcessor.getPlaybackState().playing.load (std::memory_order_relaxed);
    updateWelcomeCardVisibility();

    // The transport's readout is there from the first frame, not from the poll's first turn.
    updateTransportReadout();

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (this)]
    {
        if (safe != nullptr)
            safe->patternEditor.grabKeyboardFocus();
    });

    postCommandPalette (true);

    // A session that named its song's file instead of carrying it reads the file beside the window,
    // from the window's first turn of the message loop: what holds the editor has set it up by then.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (this)]
    {
        if (safe != nullptr)
            safe->fileRules.loadSessionSong();
    });
}

QuorNoteEditor::~QuorNoteEditor()
{
    // Guards first: nothing that outlives this destructor may call back into the editor.
    backgroundLoader.stop();
    sequencePreview.onProgress = nullptr;
    sequencePreview.onFinished = nullptr;
    sequencePreview.stop();

    removeMouseListener (&focusReclaimer);
    removeMouseListener (&statusLine.clicks);
    statusLine.stopTimer();
    removeMouseListener (&inputWake);
    removeMouseListener (&pointerMoves);
    for (auto& source : inputWake.keySources)
        if (source != nullptr)
            source->removeKeyListener (&inputWake);
    content.removeComponentListener (&dialogLayerWatch);
    sensitivityPoll.stopTimer();
    programChangePoll.stopTimer();
    userZoomPoll.stopTimer();
    previewRelease.stopTimer();

    // The call-out box owns an open value picker and may outlive the editor.
    restoreOpenLoopPointPicker();
    if (openValuePicker != nullptr)
    {
        openValuePicker->abandon();
        if (auto* box = quornote::findOpenCallOutBox (openValuePicker))
            box->dismiss();
    }

    setLookAndFeel (nullptr);
    audioProcessor.onSampleEdited = nullptr;
    audioProcessor.onEditRefused = nullptr;
}

//============================================================================== construction steps
void QuorNoteEditor::showFirstPattern()
{
    const auto& song = audioProcessor.getSong();
    if (! song.sequence.empty() && song.sequence.front() >= 0 && song.sequence.front() < (int) song.patterns.size())
        patternEditor.setPatternIndex (song.sequence.front());

    updateSongLength();
}

void QuorNoteEditor::addContentChildren()
{
    content.addAndMakeVisible (chromeBar);
    chromeBar.setStandalone (isStandalone());

    content.addAndMakeVisible (transportFold);
    content.addAndMakeVisible (transportStrip);
    content.addChildComponent (foldedPlay);
    content.addChildComponent (foldedControls);
    content.addAndMakeVisible (samplesFold);
    content.addAndMakeVisible (tabLane);
    content.addAndMakeVisible (waveformShadow);
    content.addAndMakeVisible (waveformStrip);
    content.addChildComponent (waveformEditor);
    content.addChildComponent (samplerWaveformEditor);
    content.addChildComponent (samplerView);
    content.addAndMakeVisible (rhythmFold);
    content.addAndMakeVisible (rhythmPanel);
    content.addChildComponent (stepsPanel);
    content.addAndMakeVisible (modeTabs);
    content.addAndMakeVisible (trackerFold);
    content.addAndMakeVisible (gridShadow);
    content.addAndMakeVisible (dock);
}

void QuorNoteEditor::addContentOverlays()
{
    content.addAndMakeVisible (*sequenceStrip);
    content.addAndMakeVisible (patternEditor);

    toast.setTypeface (quornote::createEmbeddedTypeface (quornote::EmbeddedFace::regular));
    content.addChildComponent (toast);
    patternEditor.showMessage = [this] (juce::String text) { toast.show (text); };
    content.addChildComponent (backgroundLoader.getPill());
    backgroundLoader.onStatusMessage = [this] (const juce::String& message) { setStatusMessage (message); };
    backgroundLoader.onKeysBack = [this] { refocusPatternEditorAsync(); };

    addAndMakeVisible (content);
}

void QuorNoteEditor::startPolls()
{
    addMouseListener (&inputWake, true);
    addMouseListener (&pointerMoves, true);
    inputWake.keySources = { this, &patternEditor, &stepsPanel, sequenceStrip.get() };
    for (auto& source : inputWake.keySources)
        if (source != nullptr)
            source->addKeyListener (&inputWake);

    for (auto* poll : std::initializer_list<quornote::TickTimer*> { &sensitivityPoll, &programChangePoll, &userZoomPoll, &transportPoll })
        poll->setPollsAtRest (true);
    sensitivityPoll.startTimer (16);
    programChangePoll.startTimer (33);
    lastUserZoomPercent = audioProcessor.getUserZoomPercent();
    applyUserZoom (audioProcessor.getUserZoomPercent());
    userZoomPoll.startTimer (33);
    transportPoll.startTimer (33);
}

void QuorNoteEditor::analyseFirstSample()
{
    const auto& instruments = audioProcessor.getSong().instruments;
    if (instruments.empty() || instruments.front().samples.empty())
        return;

    primeAnalysisBuffer();
    detectSlices();
}

void QuorNoteEditor::checkVersion()
{
    const auto lastSeen = audioProcessor.getLastSeenVersion();
    welcomeFlags.versionChanged = lastSeen.isNotEmpty() ? lastSeen != currentVersion
                                                        : ! audioProcessor.isWelcomeShown();
    if (lastSeen != currentVersion)
        audioProcessor.setLastSeenVersion (currentVersion);
}

//============================================================================== painting and layout
namespace
{
/** Leaves out of `g`'s clip the whole pixels of `area` (in `parent`'s coordinates) that the opaque
    components inside `parent` cover, placed in `g`'s coordinates by `toTarget`: what the framework
    does for what a component paints under its children, which it does not do below a transformed
    child. */
void excludeOpaqueInside (juce::Graphics& g, const juce::Component& parent, juce::Rectangle<int> area,
                          const juce::AffineTransform& toTarget)
{
    for (int i = parent.getNumChildComponents(); --i >= 0;)
    {
        const auto& child = *parent.getChildComponent (i);
        if (! child.isVisible() || child.isTransformed())
            continue;
        const auto covered = area.getIntersection (child.getBounds());
        if (covered.isEmpty())
            continue;
        if (child.isOpaque() && child.getAlpha() >= 1.0f)
        {
            const auto r = covered.toFloat().transformedBy (toTarget);
            const auto inner = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (r.getX()), (int) std::ceil (r.getY()),
                                                                        (int) std::floor (r.getRight()), (int) std::floor (r.getBottom()));
            if (! inner.isEmpty())
                g.excludeClipRegion (inner);
        }
        else
        {
            excludeOpaqueInside (g, child, covered - child.getPosition(),
                                 juce::AffineTransform::translation (child.getPosition().toFloat()).followedBy (toTarget));
        }
    }
}
} // namespace

void QuorNoteEditor::paint (juce::Graphics& g)
{
    // Zoomed, the content is a transformed child, under which the framework leaves nothing out:
    // every frame filled the background again under the panels that paint over it. They are left
    // out here as the framework leaves them out at 100 %.
    if (content.isTransformed())
        excludeOpaqueInside (g, content, content.getLocalBounds(),
                             juce::AffineTransform::translation (content.getPosition().toFloat()).followedBy (content.getTransform()));
    g.fillAll (findColour (quornote::QuorColourId::background));
}

juce::Rectangle<int> QuorNoteEditor::contentAreaOf (const quornote::FoldablePanel& panel)
{
    if (panel.getCurrentHeight() <= quornote::FoldablePanel::foldedHeight)
        return {};
    return panel.card.getContentBounds() + panel.getPosition();
}

quornote::EditorLayout::Input QuorNoteEditor::layoutInput() const
{
    const auto foldOf = [] (const quornote::FoldablePanel& panel)
    {
        return quornote::EditorLayout::Fold { panel.isFolded(), panel.isAnimating(), panel.getContentHeight(),
                                              panel.getCurrentHeight() };
    };

    quornote::EditorLayout::Input in;
    in.width = getWidth();
    in.height = getHeight();
    in.zoom = userZoom;
    in.splitRatio = splitRatio;
    in.dockCollapsedSetting = audioProcessor.isDockCollapsed();
    in.dockCollapsed = dock.collapsed;
    in.dockAutoCollapsed = dock.autoCollapsed;
    in.dockAnimating = dock.animating;
    in.dockAnimatedWidth = dock.animCurrent;
    in.dockExpandedWidth = dock.expandedWidth;
    in.transport = foldOf (transportFold);
    in.samples = foldOf (samplesFold);
    in.rhythm = foldOf (rhythmFold);
    in.tracker = foldOf (trackerFold);
    in.samplerMode = samplesFold.isSamplerToggleOn();
    in.stepsMode = rhythmFold.isSamplerToggleOn();
    in.trackerLeast = quornote::FoldablePanel::chromeHeight + tallestGridChrome + fewestGridRows * PatternEditor::rowHeight;
    return in;
}

void QuorNoteEditor::resized()
{
    const auto layout = quornote::EditorLayout::compute (layoutInput(), splitAreaTop, splitAreaHeight);
    if (layout.empty)
        return;

    content.setTransform (juce::AffineTransform::scale (userZoom));
    content.setBounds (layout.content);

    dock.setAutoCollapsed (layout.dockAutoCollapsed);
    dock.setVisible (layout.dockVisible);
    const int m = layout.mainWidth;

    toast.setBounds (layout.toast);
    backgroundLoader.getPill().setBounds (layout.loadPill);
    chromeBar.setBounds (layout.chromeBar);

    layoutTransport (layout);
    layoutFoldedTransport();

    const int samplesHeightBefore = layout.samplesVisible ? samplesFold.getCurrentHeight() : 0;
    splitAreaTop = layout.splitAreaTop;
    splitAreaHeight = layout.splitAreaHeight;
    if (rhythmFold.isSamplerToggleOn())
        stepsPanel.fixedHeight = layout.rhythmContentHeight;
    rhythmFold.setContentHeight (layout.rhythmContentHeight);

    layoutSamples (layout);

    rhythmFold.setVisible (true);
    rhythmFold.setBounds (layout.rhythmBounds);
    layoutRhythmContent (layout.rhythmContentHeight);
    layoutModeTabs (m);

    trackerFold.setContentHeight (layout.tracker.contentHeight);
    trackerFold.setBounds (layout.trackerBounds);

    splitHandle.setVisible (layout.splitHandleVisible);
    splitHandle.setBounds (layout.splitHandle);
    splitHandle.toFront (false);

    if (layout.dockVisible)
        dock.setBounds (layout.dock);

    const int gridHeightBefore = patternEditor.getHeight();
    const auto gridPlaceBefore = patternEditor.getViewPlace();
    const auto trackerArea = contentAreaOf (trackerFold);
    auto gridArea = trackerArea;
    bool showStrip = trackerArea.getHeight() >= 96;
    patternEditor.setVisible (true);
    patternEditor.setBounds (gridArea.withTrimmedTop (showStrip ? 36 : 0));

    // The last room there is to make for the grid's rows, once every panel above it is folded or
    // held open by the user.
    if (showStrip && patternEditor.getVisibleRowCount() < minimumGridRows && noRoomLeftAbove())
    {
        showStrip = false;
        patternEditor.setBounds (gridArea);
        // The height tried with the strip is not one the grid is shown at: it scrolled the grid
        // as if its rows were fewer, which the height it has does not ask for.
        patternEditor.restoreViewPlace (gridPlaceBefore);
    }
    sequenceStrip->setVisible (showStrip);
    if (showStrip)
        sequenceStrip->setBounds (gridArea.removeFromTop (36));
    keepGridPlace (gridHeightBefore, gridPlaceBefore);

    waveformShadow.setVisible (waveformEditor.isVisible());
    waveformShadow.setBounds (waveformEditor.getBounds().expanded (12));
    gridShadow.setVisible (patternEditor.isVisible() && patternEditor.getHeight() > 0);
    gridShadow.setBounds (patternEditor.getBounds().expanded (12));

    helpPanel.setTransform (juce::AffineTransform::scale (userZoom));
    helpPanel.setBounds (layout.content);
    statusLine.setTransform (juce::AffineTransform::scale (userZoom));
    statusLine.setBounds (layout.content);

    welcomeCard.setBounds (layout.welcomeCard);
    welcomeCard.setTransform (juce::AffineTransform::scale (layout.welcomeScale)
                                  .translated ((float) layout.welcomeOffset.x, (float) layout.welcomeOffset.y));

    keyboardDismissCatcher.setBounds (layout.keyboardCatcher);
    keyboard.setBounds (layout.keyboard);

    // Whatever holds the keys keeps them through a resize, a zoom or a fold (an open dialog, the
    // help panel, a field being typed into); else they are the grid's.
    dialogs.giveKeysToTheirOwner();

    // SAMPLES' height feeds the split area above it; one more pass settles a height that
    // changed on the way.
    if (layout.samplesVisible && samplesFold.getCurrentHeight() != samplesHeightBefore && ! relayingOut)
    {
        const juce::ScopedValueSetter<bool> once (relayingOut, true);
        resized();
    }

    if (! relayingOut && ! makingRoom)
        makeRoomForTheGrid();
}

void QuorNoteEditor::keepGridPlace (int heightBefore, const PatternEditor::ViewPlace& placeBefore)
{
    // A grid made shorter scrolls to keep the cursor in its few rows (and a grid shrunk to a row
    // or two by a panel opened above it scrolls far): as it grows again, with the panel folded,
    // it goes back to the rows it showed before. A place the user or the song moved meanwhile
    // is theirs and stays.
    if (keptGridPlace && ! (placeBefore == keptGridPlace->left))
        keptGridPlace.reset();

    const int height = patternEditor.getHeight();
    if (height < heightBefore)
    {
        if (! keptGridPlace)
            keptGridPlace = KeptGridPlace { placeBefore, heightBefore, {} };
    }
    else if (keptGridPlace && height > heightBefore)
    {
        // Taller again, the grid goes back as far as its height lets the cursor's row show.
        patternEditor.restoreViewPlace (keptGridPlace->place);
        if (height >= keptGridPlace->height)
            keptGridPlace.reset();
    }

    if (keptGridPlace)
        keptGridPlace->left = patternEditor.getViewPlace();
}

void QuorNoteEditor::layoutTransport (const quornote::EditorLayout::Output& layout)
{
    transportFold.setContentHeight (layout.transport.contentHeight);
    transportFold.setVisible (true);
    transportFold.setBounds (layout.transportBounds);

    const auto area = contentAreaOf (transportFold);
    transportStrip.setBounds (area);
    transportStrip.setVisible (area.getHeight() > 15);
}

void QuorNoteEditor::layoutFoldedTransport()
{
    foldedPlay.setVisible (transportFold.isFolded());
    foldedControls.setVisible (transportFold.isFolded());

    const int px = transportFold.getX(), py = transportFold.getY(), pw = transportFold.getWidth();
    const int a = juce::jmax (pw - 259, 172);
    const int r = pw - a - 29;
    int x = px + 138;

    if (transportFold.paintFoldedSummary && r > 40)
    {
        const auto font = gridTypeface != nullptr ? quornote::makeUiFont (gridTypeface, 11.0f) : juce::Font (11.0f);
        const auto widthOf = [&font] (const juce::String& text) { return (int) std::ceil (font.getStringWidthFloat (text)); };
        const int F = widthOf (foldedReadoutTexts.positionText);
        const int G = widthOf (foldedReadoutTexts.tempoText);
        const int K = widthOf (foldedReadoutTexts.loopLabel);
        const int L = F + juce::jmax (a, r + a - F - G - K - 49);
        const int M = L + G;
        foldedControls.setBounds (px + a, py + 1, r, 18);
        foldedControls.tempoArea = { L - a + 20, 0, G + 10, 18 };
        foldedControls.loopArea = { M - a + 44, 0, K + 15, 18 };
        x = px + (2 * M + 74) / 2 - 7;
    }

    foldedPlay.setBounds (x, py + 3, 14, 14);
}

void QuorNoteEditor::layoutSamples (const quornote::EditorLayout::Output& layout)
{
    const bool shown = layout.samplesVisible;
    const int width = layout.mainWidth;
    samplesFold.setVisible (shown);
    waveformStrip.setVisible (false);

    if (! shown)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &tabLane, &waveformEditor, &samplerWaveformEditor, &samplerView })
            c->setVisible (false);
        return;
    }

    const bool samplerMode = samplesFold.isSamplerToggleOn();
    samplesFold.setContentHeight (layout.samples.contentHeight);
    samplesFold.setBounds (layout.samplesBounds);
    const auto area = contentAreaOf (samplesFold);

    if (samplerMode)
    {
        tabLane.setVisible (false);
        waveformEditor.setVisible (false);
        samplerView.setVisible (area.getHeight() >= 1);
        samplerView.setBounds (area);

        // The shell's op rows decide where its waveform area begins.
        const auto wave = samplerView.getWaveformArea() + area.getPosition();
        const bool showEditor = width >= 200 && wave.getHeight() > 0 && ! samplerWaveformHidden;
        samplerWaveformEditor.setVisible (showEditor);
        if (showEditor)
            samplerWaveformEditor.setBounds (wave);
    }
    else
    {
        samplerView.setVisible (false);
        samplerWaveformEditor.setVisible (false);

        auto rest = area;
        tabLane.setVisible (area.getHeight() >= 36);
        tabLane.setBounds (rest.removeFromTop (juce::jmin (36, rest.getHeight())));
        const bool showEditor = width >= 200 && area.getHeight() - 36 >= 1;
        waveformEditor.setVisible (showEditor);
        if (showEditor)
            waveformEditor.setBounds (rest);
    }
}

void QuorNoteEditor::layoutRhythmContent (int rhythmContentHeight)
{
    const auto area = contentAreaOf (rhythmFold);
    const bool stepsMode = rhythmFold.isSamplerToggleOn();
    auto& shown = stepsMode ? static_cast<juce::Component&> (stepsPanel) : static_cast<juce::Component&> (rhythmPanel);
    auto& other = stepsMode ? static_cast<juce::Component&> (rhythmPanel) : static_cast<juce::Component&> (stepsPanel);

    other.setVisible (false);
    shown.setBounds (area);
    const bool squeezed = (rhythmFold.isFolded() || rhythmFold.isAnimating()) && area.getHeight() < rhythmContentHeight - 6;
    shown.setVisible (! squeezed);
}

void QuorNoteEditor::layoutModeTabs (int width)
{
    const auto titleFont = quornote::makeUiFont (fonts.bold, 14.0f);
    const int T = roundHalfEven (titleFont.getStringWidthFloat ("RHYTHM"));
    const auto labelFont = quornote::makeUiFont (modeTabs.fonts.medium, 11.0f);

    int widest = 0;
    for (const auto& label : modeTabs.labels)
        widest = juce::jmax (widest, (int) std::ceil (labelFont.getStringWidthFloat (label)));

    const int room = juce::jmax (0, width - T - 80);
    const int tabsWidth = juce::jmin (room, juce::jmax (1, modeTabs.labels.size()) * (widest + 16));

    const bool hidden = tabsWidth < 40 || width < 360;
    modeTabs.setVisible (! hidden);
    if (! hidden)
        modeTabs.setBounds (rhythmFold.getX() + T + 55, rhythmFold.getY() + 2, tabsWidth, 16);
}

//============================================================================== zoom
void QuorNoteEditor::applyUserZoom (int percent)
{
    const int p = juce::jlimit (50, 200, percent);
    userZoom = (float) p / 100.0f;
    chromeBar.setZoomPercent (p);
    if (getWidth() > 0)   // the constructor sets the first limits with the first size
        followSmallestSize();
    resized();
    repaint();
}

juce::Point<int> QuorNoteEditor::smallestSizeAt (int zoomPercent)
{
    // With TRANSPORT, SAMPLES and RHYTHM folded and the sequence strip given up, the grid takes
    // everything below the chrome bar but TRACKER's own chrome; its rows need the header, the
    // column labels, a lane strip, the status strip and the horizontal bar besides.
    constexpr int chromeBarHeight = 40, gridChrome = tallestGridChrome;
    constexpr int allFolded = chromeBarHeight + 3 * quornote::FoldablePanel::foldedHeight + quornote::FoldablePanel::chromeHeight
                            + gridChrome + minimumGridRows * PatternEditor::rowHeight;
    // A panel the user opens there stays open, the others folded: the tallest, RHYTHM's generator,
    // still leaves the grid its rows beside it (SAMPLES gives up its waveform first, TRANSPORT and
    // the steps take less).
    constexpr int generatorOpen = chromeBarHeight + 2 * quornote::FoldablePanel::foldedHeight
                                + quornote::EditorLayout::generatorContentHeight + 2 * quornote::FoldablePanel::chromeHeight
                                + gridChrome + rowsBesideAnOpenedPanel * PatternEditor::rowHeight;
    constexpr int logicalHeight = juce::jmax (allFolded, generatorOpen);
    const int p = juce::jlimit (50, 200, zoomPercent);
    return { smallestWidth, juce::jmax (smallestHeight, ceilDivide (logicalHeight * p, 100)) };
}

void QuorNoteEditor::followSmallestSize()
{
    const auto smallest = smallestSizeAt (juce::roundToInt (userZoom * 100.0f));
    const auto* limits = getConstrainer();
    if (limits != nullptr && limits->getMinimumWidth() == smallest.x && limits->getMinimumHeight() == smallest.y)
        return;

    setResizeLimits (smallest.x, smallest.y, maximumWidth, maximumHeight);   // grows the editor when it is smaller
    if (onSmallestSizeChanged != nullptr)
        onSmallestSizeChanged();
}

void QuorNoteEditor::setUserZoom (float factor)
{
    double f = juce::jlimit (0.5, 2.0, (double) factor);
    f = std::nearbyint (f / 0.05) * 0.05;
    if (std::abs (f - userZoom) < 0.001)
        return;

    const int p = roundHalfEven (f * 100.0);
    audioProcessor.setUserZoomPercent (p);
    applyUserZoom (p);
    lastUserZoomPercent = p;
}
