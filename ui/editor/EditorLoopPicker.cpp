// The editor's value pickers in a call-out bubble: the general launcher of the command palette's
// pickers, and the loop-point pickers that move the selected sample's loop start or end in
// milliseconds, previewing the loop while the value moves and committing one "Set loop".
#include "ui/editor/QuorNoteEditor.h"

#include "edits/InstrumentCommands.h"

#include <cmath>

using quornote::LoopPoints;
namespace QuorColourId = quornote::QuorColourId;

//============================================================================== the general launcher
void QuorNoteEditor::openValuePickerAsync (const juce::String& title, const juce::String& subtitle, int value, int minimum,
                                           int maximum, int defaultValue, const std::vector<int>& chipValues, bool geometricFader,
                                           std::function<void (int)> onCommit, bool typedValue)
{
    std::vector<quornote::ValuePicker::Chip> chips;
    for (int v : chipValues)
        chips.push_back ({ juce::String (v), v, false });
    const auto accent = findColour (QuorColourId::accent);
    auto picker = std::make_unique<quornote::ValuePicker> (title, subtitle, value, minimum, maximum, defaultValue, accent, fonts,
                                                           1, quornote::ValuePicker::decimalWithDefault, std::move (chips),
                                                           nullptr, false, geometricFader);
    picker->onCommit = std::move (onCommit);
    picker->setTakesTypedValue (typedValue);
    picker->onDismiss = [safe = juce::Component::SafePointer<QuorNoteEditor> (this)]
    {
        if (safe != nullptr)
            safe->refocusPatternEditorAsync();
    };
    launchValuePicker (std::move (picker), centreOf (content), content, accent);
}

juce::Rectangle<int> QuorNoteEditor::centreOf (const juce::Component& c)
{
    const auto centre = c.getLocalBounds().getCentre();
    return { centre.x, centre.y, 1, 1 };
}

void QuorNoteEditor::launchValuePicker (std::unique_ptr<quornote::ValuePicker> picker, juce::Rectangle<int> anchor,
                                        juce::Component& parent, juce::Colour outline)
{
    picker->setLookAndFeel (&mainLookAndFeel);
    // The call-out box owns the picker and may outlive the editor: the picker reaches into the
    // editor only while it exists.
    picker->setOwner (this);

    calloutLookAndFeel.fillColour = findColour (QuorColourId::surface);
    calloutLookAndFeel.outlineColour = outline;

    auto* shown = picker.get();
    openValuePicker = shown;
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (picker), anchor, &parent);
    box.setLookAndFeel (&calloutLookAndFeel);

    juce::MessageManager::callAsync ([p = juce::Component::SafePointer<quornote::ValuePicker> (shown)]
    {
        if (p != nullptr)
            p->grabKeyboardFocus();
    });
}

//============================================================================== loop-point pickers
juce::String QuorNoteEditor::formatLoopPoint (bool start, int w, double rate, std::int64_t n)
{
    const auto c = quornote::frameAtMillisecond (w, rate, n);
    const auto ms = std::llround ((double) c * 1000.0 / rate);
    const double percent = n > 0 ? (double) c * 100.0 / (double) n : 0.0;
    return juce::String (start ? "Loop start" : "Loop end") + "   frame " + juce::String (c) + "   " + juce::String (percent, 1) + "%"
         + "   " + juce::String::formatted ("%d:%02d.%03d", (int) (ms / 60000), (int) (ms / 1000 - 60 * (ms / 60000)), (int) (ms % 1000));
}

LoopPoints QuorNoteEditor::loopPointFromPicker (const LoopPointPicker& state, int w) const
{
    // The value the picker opened with stands for the loop as it was: milliseconds are coarser
    // than frames, so converting it back would move the point.
    if (w == state.initialValue)
        return state.before;
    const auto frame = quornote::frameAtMillisecond (w, state.rate, state.frames);
    return state.start ? quornote::loopWithStartAt (state.before, frame, state.frames)
                       : quornote::loopWithEndAt (state.before, frame, state.frames);
}

void QuorNoteEditor::previewLoopPoints (const LoopPointPicker& state, LoopPoints loop)
{
    if (state.sample.resolve (audioProcessor.getSong()) == nullptr)
        return;
    previewSampleLoop (state.sample, loop);
    for (auto* editor : { &waveformEditor, &samplerWaveformEditor })
        editor->setLoopMarkers (loop.isActive() ? 1 : 0, (int) loop.start, (int) loop.end);
    inspector.repaint();
}

void QuorNoteEditor::showLoopPointPicker (bool start)
{
    const auto ref = selectedSampleRef();
    const auto* sample = ref.resolve (audioProcessor.getSong());
    const auto n = (std::int64_t) waveformStrip.getNumFrames();
    if (sample == nullptr || n <= 0)
        return;

    auto state = std::make_shared<LoopPointPicker>();
    state->sample = ref;
    state->before = { sample->loopType, sample->loopStart, sample->loopEnd };
    state->start = start;
    state->rate = sample->sampleRate > 0.0 ? sample->sampleRate : 44100.0;
    state->frames = n;

    const int length = (int) std::max<std::int64_t> (1, std::llround ((double) n * 1000.0 / state->rate));
    const auto point = start ? (std::int64_t) sample->loopStart : (sample->loopEnd == 0 ? n : (std::int64_t) sample->loopEnd);
    const int value = (int) std::clamp<std::int64_t> (std::llround ((double) point * 1000.0 / state->rate), 0, length);
    state->initialValue = value;

    const auto safe = juce::Component::SafePointer<QuorNoteEditor> (this);
    const std::vector<quornote::ValuePicker::Chip> chips { { "Start", 0, false }, { "1/4", length / 4, false },
                                                           { "Half", length / 2, false }, { "3/4", 3 * length / 4, false } };
    auto picker = std::make_unique<quornote::ValuePicker> (start ? "Loop start" : "Loop end",
                                                           formatLoopPoint (start, value, state->rate, n), value, 0, length, value,
                                                           findColour (QuorColourId::accent), fonts, 1,
                                                           quornote::ValuePicker::decimalWithDefault, chips,
                                                           [safe, state] (int w) { if (safe != nullptr) safe->updateLoopPointPicker (*state, w); },
                                                           false, false);
    state->picker = picker.get();
    // The palette offers these as typing where the loop begins or ends: a point is set in
    // milliseconds as typed, not by a press of Up for each. What the readout shows is where the
    // point lands: one typed, dragged or stepped past the other point is held where the loop
    // still runs forward, and the line under the readout says so.
    picker->setTakesTypedValue (true);
    if (const auto span = quornote::loopPointSpan (state->before, start, state->rate, n, length); span.lowest <= span.highest)
        picker->holdWithin (span.lowest, span.highest);
    picker->onCommit = [safe, state] (int w) { if (safe != nullptr) safe->commitLoopPointPicker (*state, w); };
    picker->onDismiss = [safe, state] { if (safe != nullptr) safe->closeLoopPointPicker (*state); };

    loopPointPicker = state;
    launchValuePicker (std::move (picker), centreOf (*this), *this, findColour (QuorColourId::accent));
}

void QuorNoteEditor::updateLoopPointPicker (LoopPointPicker& state, int w)
{
    previewLoopPoints (state, loopPointFromPicker (state, w));
    if (auto* picker = state.picker.getComponent())
        picker->setSubtitle (formatLoopPoint (state.start, w, state.rate, state.frames));
}

void QuorNoteEditor::commitLoopPointPicker (LoopPointPicker& state, int w)
{
    state.committed = true;
    auto after = loopPointFromPicker (state, w);
    if (w != state.initialValue)
    {
        // Auto-snap moves the point the picker set, as it moves a dropped marker.
        const auto frame = autoSnapped (state.sample, state.start ? after.start : after.end);
        after = state.start ? quornote::loopWithStartAt (state.before, frame, state.frames)
                            : quornote::loopWithEndAt (state.before, frame, state.frames);
    }
    if (after == state.before)
    {
        previewLoopPoints (state, state.before);
        return;
    }

    if (state.sample.resolve (audioProcessor.getSong()) == nullptr)
        return;
    previewSampleLoop (state.sample, state.before);
    audioProcessor.performBuilt ([&] (core::Song& song) { return std::make_unique<commands::SetSampleLoopCommand> (song, state.sample.instrument,
                                                                             state.sample.sample, after.type, after.start, after.end); });
    audioProcessor.requestLoopRefresh (state.sample.instrument);
    refreshSampleViews();
}

void QuorNoteEditor::closeLoopPointPicker (LoopPointPicker& state)
{
    if (! state.committed)
        previewLoopPoints (state, state.before);
    if (loopPointPicker.get() == &state)
        loopPointPicker.reset();
    refocusPatternEditorAsync();
}

void QuorNoteEditor::restoreOpenLoopPointPicker()
{
    // The plug-in window closed with a loop-point picker open: the picker is abandoned without its
    // callbacks, so the loop it was previewing goes back here.
    if (loopPointPicker != nullptr && ! loopPointPicker->committed)
        previewLoopPoints (*loopPointPicker, loopPointPicker->before);
    loopPointPicker.reset();
}
