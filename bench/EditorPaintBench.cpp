// What the editor costs to draw while a song plays and the view follows it: QuorStation's editor at
// its opening size (920 × 667) and at 1600 × 1000, at the user zoom of 100 % and 200 %, in a window of the bench's own whose repaints are painted into an
// image laid out as a real window's, frame by frame at 60 frames a second, as a display would ask for them. The processor
// renders the song in step with the frames; the editor's timers run on the message loop in real
// time. Reported per second of playback: the milliseconds of painting (the thread's CPU time), the
// milliseconds the message loop spent on everything else (timers, polls), and the pixels painted.
// Runs under an X display (xvfb-run), as the GUI tests do.
#include "core/QuorNoteAudioProcessor.h"
#include "tests/ProcessorInternals.h"
#include "formats/XmImport.h"
#include "platform/desktop/WindowPixels.h"
#include "ui/editor/QuorNoteEditor.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr int frameRate = 60;
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int secondsPlayed = 10;

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** A window that is no window: it gathers what the components ask to repaint and paints it into an
    image when the bench's frame comes. */
class ImagePeer : public juce::ComponentPeer
{
public:
    ImagePeer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags) {}

    juce::Image image;
    juce::RectangleList<int> pending;

    /** Paints what was asked for since the last frame; the number of pixels painted. */
    std::int64_t paintFrame()
    {
        if (pending.isEmpty())
            return 0;
        const auto size = getComponent().getLocalBounds();
        if (image.getBounds() != size)
            image = platform::windowPixels::makeOpaque (size.getWidth(), size.getHeight());   // as a real window's

        std::int64_t pixels = 0;
        for (const auto& r : pending)
            pixels += (std::int64_t) r.getWidth() * r.getHeight();

        juce::LowLevelGraphicsSoftwareRenderer context (image, {}, pending);
        pending.clear();
        handlePaint (context);
        return pixels;
    }

    void* getNativeHandle() const override                                 { return nullptr; }
    void setVisible (bool) override                                        {}
    void setTitle (const juce::String&) override                           {}
    void setBounds (const juce::Rectangle<int>& b, bool) override          { bounds = b; }
    juce::Rectangle<int> getBounds() const override                        { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override        { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override        { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override                                      {}
    bool isMinimised() const override                                      { return false; }
    void setFullScreen (bool) override                                     {}
    bool isFullScreen() const override                                     { return false; }
    void setIcon (const juce::Image&) override                             {}
    bool contains (juce::Point<int> p, bool) const override                { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override              { return {}; }
    juce::BorderSize<int> getFrameSize() const override                    { return {}; }
    bool setAlwaysOnTop (bool) override                                    { return false; }
    void toFront (bool) override                                           {}
    void toBehind (juce::ComponentPeer*) override                          {}
    bool isFocused() const override                                        { return true; }
    void grabFocus() override                                              {}
    void repaint (const juce::Rectangle<int>& area) override               { pending.add (area.getIntersection (bounds.withZeroOrigin())); }
    void performAnyPendingRepaintsNow() override                           { paintFrame(); }
    void setAlpha (float) override                                         {}
    juce::StringArray getAvailableRenderingEngines() override              { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

/** The window: holds the editor and puts it on the bench's peer. */
class Window : public juce::Component
{
public:
    juce::ComponentPeer* createNewPeer (int flags, void*) override
    {
        peer = new ImagePeer (*this, flags);
        return peer;
    }

    ImagePeer* peer = nullptr;
};

core::Song gallerySong()
{
    const auto module = juce::File (__FILE__).getParentDirectory().getSiblingFile ("testdata").getChildFile ("modules/menu.xm");
    if (auto imported = importXmFile (module))
        return std::move (imported->song);
    return {};
}

/** Plays the gallery's module for ten seconds with the editor open in the view mode given
    (0 Cinema, 1 Classic following the play position), in a window of the width given (920 or
    1600, with the height of QuorStation's window at that width), at the user zoom given in percent. */
void editorPlaying (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto song = gallerySong();
    if (song.patterns.empty())
    {
        state.SkipWithError ("testdata/modules/menu.xm is missing (scripts/setup.sh fetches it)");
        return;
    }

    QuorNoteAudioProcessor processor;
    processor.setSong (std::move (song), false);
    processor.setWelcomeShown (false);
    processor.setLastSeenVersion ("0.3.1");
    processor.setShowTooltips (false);
    processor.setViewMode ((int) state.range (0));
    processor.setUserZoomPercent ((int) state.range (2));
    processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        Window window;
        const int width = (int) state.range (1);
        window.setSize (width, width >= 1600 ? 1000 : 667);
        auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());
        window.addAndMakeVisible (*editor);
        editor->setBounds (window.getLocalBounds());
        window.addToDesktop (0);
        window.setVisible (true);

        // The opening frame is painted before the clock starts: the bench measures what follows.
        for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
        window.peer->paintFrame();

        liveInside (processor).transportPlaying = true;
        double paintSeconds = 0.0, loopSeconds = 0.0;
        std::int64_t pixels = 0, samplesRendered = 0;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int frame = 1; frame <= secondsPlayed * frameRate; ++frame)
        {
            // The device renders the audio of the frame...
            for (const auto due = (std::int64_t) (sampleRate * frame / frameRate); samplesRendered < due; samplesRendered += blockSize)
                processor.processBlock (buffer, midi);

            // ...the message loop runs until the frame is due...
            const auto loopStart = threadSeconds();
            const double deadline = start + 1000.0 * frame / frameRate;
            while (juce::Time::getMillisecondCounterHiRes() < deadline)
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
            loopSeconds += threadSeconds() - loopStart;

            // ...and the display asks for what changed.
            const auto paintStart = threadSeconds();
            pixels += window.peer->paintFrame();
            paintSeconds += threadSeconds() - paintStart;
        }

        liveInside (processor).transportPlaying = false;
        state.counters["paint_ms_per_s"] = 1000.0 * paintSeconds / secondsPlayed;
        state.counters["loop_ms_per_s"] = 1000.0 * loopSeconds / secondsPlayed;
        state.counters["painted_kpx_per_frame"] = (double) pixels / 1000.0 / (secondsPlayed * frameRate);
        state.counters["rows_played"] = (double) processor.getPlaybackState().row.load();
        state.SetIterationTime (paintSeconds);

        window.removeChildComponent (editor.get());
    }
}

} // namespace

BENCHMARK (editorPlaying)
    ->ArgNames ({ "view", "width", "zoom" })
    ->ArgsProduct ({ { 0, 1 }, { 920, 1600 }, { 100, 200 } })
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
