// The dock in one theme, side by side: expanded with the inspector unfolded over a real looped
// sample (detected root, usage, a preview playing), a narrower dock with the inspector folded and
// the "+" hovered, an inspector without a sample, and the collapsed tab.
#include "GalleryRegistry.h"

#include "../GuiEvents.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/panels/QuorNoteDock.h"
#include "ui/panels/QuorNoteInspector.h"
#include "ui/panels/QuorNoteManagerPanel.h"
#include "ui/sampler/QuorNoteInstrumentList.h"

using namespace quornote;

namespace
{
/** The song's longest sample, given a forward loop over its second half when it has none. */
core::Sample pickSample (const core::Song& song)
{
    // Starts with no frames, so a sample without any never replaces it; the strict comparison
    // below lets the first of several equally long samples win.
    core::Sample best;
    for (const auto& instrument : song.instruments)
        for (const auto& sample : instrument.samples)
            if (sample.getNumFrames() > best.getNumFrames())
                best = sample;
    if (best.getNumFrames() == 0)
    {
        // Reached when the song holds no frames at all. The sine's level falls in a straight line
        // from 1 at the first frame to 0.00005 at frame 19999, so the waveform drawn has a visible
        // shape.
        best.name = "Sine";
        for (int i = 0; i < 20000; ++i)
            best.frames.push_back (std::sin ((float) i * 0.05f) * (1.0f - (float) i / 20000.0f));
    }
    // A loop whose start is not before its end counts as no loop and is replaced; a valid one
    // keeps its own type and points. The 20000-frame sine, for example, would loop from 10000 to
    // 20000.
    if (best.loopType == 0 || best.loopStart >= best.loopEnd)
    {
        best.loopType = 1;
        best.loopStart = (std::uint32_t) (best.getNumFrames() / 2);
        best.loopEnd = (std::uint32_t) best.getNumFrames();
    }
    return best;
}

juce::uint32 dockAccent (int theme)
{
    return theme == 2 ? 0xFF356F8E : theme == 3 ? 0xFFD86038 : 0xFF3A5F9E;
}

/** One dock with its manager panel, list and inspector, as the editor builds them. */
struct DockSet
{
    // The manager receives the addresses of the list and inspector, and the dock that of the
    // manager, so all four must stay together at one place in memory. The size is set last, when
    // the dock already has its content to lay out.
    DockSet (const FontSet& fonts, int theme, int width, int height)
    {
        dock.setFonts (fonts);
        dock.setTitle ("INSTRUMENTS");
        dock.setAccentColour (dockAccent (theme));
        dock.onAddClicked = [] {};
        dock.onAddMenu = [] (juce::Point<int>) {};
        list.setFonts (fonts);
        inspector.setFonts (fonts);
        inspector.setUsageColour (juce::Colour (dockAccent (theme)));
        manager.setList (&list);
        manager.setInspector (&inspector);
        // Captures this, so a DockSet must not be copied or moved once built; DockSheet holds each
        // one through a unique_ptr for that reason.
        manager.onCollapsedChanged = [this] (bool c) { inspector.setFolded (c); };
        dock.setContent (&manager);
        dock.setSize (width, height);
    }

    QuorNoteDock dock;
    QuorNoteManagerPanel manager;
    QuorNoteInstrumentList list;
    QuorNoteInspector inspector;
};

// Builds all the docks in its constructor from one shared sample and puts them in a row; paint()
// then only adds the background and captions. No audio or mouse input is running, so hover and
// playback states are set by direct calls.
class DockSheet : public juce::Component
{
public:
    explicit DockSheet (const GalleryContext& context)
        : sample (pickSample (context.song))
    {
        // The look is set on the sheet before any dock is added, and child components without a
        // look of their own inherit it from their parent.
        lnf.setTheme (makeThemeForIndex (context.themeIndex));
        setLookAndFeel (&lnf);

        std::vector<juce::String> names;
        for (const auto& instrument : context.song.instruments)
            if (names.size() < 8)
                names.push_back (instrument.name.empty() ? juce::String ("--") : juce::String (instrument.name));

        QuorNoteInspector::SampleInfo info;
        info.hasSample = true;
        info.name = sample.name.empty() ? juce::String ("Lead") : juce::String (sample.name);
        info.slotNumber = 3;
        // Root, tempo, usage and tuning are fixed figures, not measured from the sample, so they
        // stay the same whichever song is loaded.
        info.rootNote = 57;
        info.rootSource = QuorNoteInspector::RootSource::Detected;
        info.rootConfidence = 0.87f;
        info.tempoBpm = 124.0f;
        info.tempoSource = QuorNoteInspector::TempoSource::Estimated;
        info.frameCount = (std::int64_t) sample.getNumFrames();
        // Module samples are timed at 8363 Hz instead of their stored rate: 20000 frames last
        // 20000 / 8363, about 2.39 s. The division below needs both the frame count and the rate
        // filled in first.
        info.sampleRate = sample.moduleSample ? 8363.0 : sample.sampleRate;
        info.durationSeconds = (double) info.frameCount / info.sampleRate;
        info.channels = sample.channels;
        info.isModuleSample = sample.moduleSample;
        // There is no wording for an unlooped sample because pickSample() never returns loop type
        // 0.
        info.loopTypeText = sample.loopType == 2 ? "Ping-pong" : "Forward";
        info.loopStart = (std::int32_t) sample.loopStart;
        info.loopEnd = (std::int32_t) sample.loopEnd;
        info.usageCount = 3;
        info.usage = { 3, 5, 48, 2, 48, 67, 1, 9 };
        info.tune = 1.25f;
        info.fineTuning = 0.12f;
        info.keyTracking = true;

        // Hands out a pointer into the sheet's own sample without copying the frames, so that
        // sample must stay unchanged while an inspector can still ask for it. A channel count of 0
        // is raised to 1.
        auto sampleData = [this] (const float*& data, int& frames, int& channels)
        {
            channels = juce::jmax (1, (int) sample.channels);
            frames = (int) sample.getNumFrames();
            data = sample.frames.data();
            return frames > 0;
        };

        // Expanded, unfolded, a looped preview at 40 % and the header hovered.
        auto& full = add ("Expanded: detected root, usage, a looped preview playing", context, 300, 720);
        full.list.setInstruments (names, 2);
        full.inspector.getSampleData = sampleData;
        full.inspector.setInfo (info);
        full.inspector.togglePreviewLoopHold();
        full.inspector.setPreviewPlaying (true);
        // The inspector's position and the well's playhead are set separately and must hold the
        // same fraction to agree in the picture.
        full.inspector.previewPosition = 0.4;
        full.inspector.well.setPlayhead (true, 0.4);

        // Narrow: the tune block on two lines, the "+" hovered, then folded.
        auto& narrow = add ("Narrow, inspector folded, + hovered", context, 252, 720);
        narrow.list.setInstruments (names, 0);
        narrow.inspector.getSampleData = sampleData;
        // A copy, so the first dock's details stay as they were; the unfolded narrow dock below
        // uses it again.
        auto fixed = info;
        fixed.keyTracking = false;
        fixed.rootSource = QuorNoteInspector::RootSource::FromFile;
        fixed.tempoBpm = 0.0f;
        narrow.inspector.setInfo (fixed);
        narrow.manager.setCollapsed (true, false);
        // The button's centre is taken from the dock's current layout, which is why the dock needs
        // its size before this call.
        narrow.dock.mouseMove (testing_support::mouseAt (narrow.dock, narrow.dock.addButtonBounds().getCentre()));

        auto& unfoldedNarrow = add ("Narrow inspector (233 px), unfolded, header hovered", context, 252, 720);
        unfoldedNarrow.inspector.getSampleData = sampleData;
        unfoldedNarrow.list.setInstruments (names, 1);
        unfoldedNarrow.inspector.setInfo (fixed);
        unfoldedNarrow.inspector.mouseMove (testing_support::mouseAt (unfoldedNarrow.inspector, { 60, 10 }));

        auto& empty = add ("No sample", context, 280, 720);
        empty.list.setInstruments ({}, -1);
        QuorNoteInspector::SampleInfo none;
        none.name = "--";
        empty.inspector.setInfo (none);

        auto& tab = add ("Collapsed", context, 22, 720);
        tab.dock.setCollapsed (true, false, false);
        tab.dock.mouseMove (testing_support::mouseAt (tab.dock, { 10, 100 }));

        // Runs after the last dock is collapsed, because each step uses the dock's width at that
        // moment. With the first two widths, 300 and 252, the docks start at x = 20, 350 and 632.
        // The top 40 pixels are left for the captions.
        int x = 20;
        for (auto& d : docks)
        {
            d->dock.setTopLeftPosition (x, 40);
            x += d->dock.getWidth() + 30;
        }
        setSize (x, 780);
    }

    ~DockSheet() override
    {
        // The docks go first, while the look they inherit still exists; then the sheet lets go of
        // the look before that member is destroyed.
        docks.clear();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (QuorColourId::panel));
        g.setColour (findColour (QuorColourId::textDim));
        g.setFont (11.0f);
        // Captions and docks share an index, which add() keeps in step. The minimum of 120 gives
        // the 22-pixel tab's caption more room than the tab is wide.
        for (size_t i = 0; i < docks.size(); ++i)
            g.drawFittedText (captions[(int) i], docks[i]->dock.getX(), 6, juce::jmax (120, docks[i]->dock.getWidth()), 30,
                              juce::Justification::topLeft, 2);
    }

private:
    // The returned reference stays valid when later calls grow the vector, since only the pointers
    // move and not the DockSets.
    DockSet& add (const juce::String& caption, const GalleryContext& context, int width, int height)
    {
        captions.add (caption);
        docks.push_back (std::make_unique<DockSet> (context.fonts, context.themeIndex, width, height));
        addAndMakeVisible (docks.back()->dock);
        return *docks.back();
    }

    QuorLookAndFeel lnf;
    core::Sample sample;
    juce::StringArray captions;
    std::vector<std::unique_ptr<DockSet>> docks;
};
} // namespace

// Registers during static initialisation, before main() runs; the function itself is called once
// per theme and builds a new sheet each time.
static const GalleryRegistrar dockPictures ("dock", [] (const GalleryContext& context)
{
    return std::vector<GalleryPicture> { makeGalleryPicture ("dock", std::make_unique<DockSheet> (context)) };
});
