// The editor's half of capture: the buffer cut into takes for the capture flyout, the chip's take
// count, auditions of a take (through its own or a chosen instrument) and a take written into the grid.
#include "QuorNoteEditor.h"
#include "core/CaptureSplit.h"

#include <cmath>

namespace
{
// A rate of zero, below zero, NaN or infinity falls back to 48000, because NaN > 0.0 is false and
// isfinite refuses infinity. Callers divide by the result and by row lengths made from it, so it
// has to be finite and positive.
double sampleRateOrDefault (double rate) noexcept { return rate > 0.0 && std::isfinite (rate) ? rate : 48000.0; }
double tempoOrDefault (double bpm) noexcept { return bpm > 0.0 && std::isfinite (bpm) ? bpm : 120.0; }
// Zero or less would make the row length infinite or negative further on, so it counts as 4 lines.
int linesPerBeatOrDefault (int lpb) noexcept { return lpb < 1 ? 4 : lpb; }

// Clamped before the cast: a position of -1 would otherwise wrap to a huge unsigned time.
std::uint64_t sampleTime (std::int64_t position) noexcept { return position < 0 ? 0 : (std::uint64_t) position; }

/** Whole rows from a take's start, ties to even; negative offsets (out-of-order events) stay negative. */
long long rowsAfter (std::uint64_t time, std::uint64_t start, double samplesPerRow)
{
    // The smaller time is subtracted from the larger one, since unsigned subtraction the other way
    // round wraps. With time 90 and start 100 this gives -10.
    const double offset = time >= start ? (double) (time - start) : -(double) (start - time);
    // At 48000 Hz, 120 bpm and 4 lines per beat a row is 6000 samples: an offset of 9000 is 1.5
    // rows and gives 2, an offset of 15000 is 2.5 rows and also gives 2.
    const double rows = std::nearbyint (offset / samplesPerRow);
    // Limited before the cast, because converting a double outside the integer's range is
    // undefined. The limit of a thousand million also fits an int, which listCaptureTakes relies
    // on when it narrows the row.
    return (long long) juce::jlimit (-1.0e9, 1.0e9, rows);
}

// Both ends of a span are inclusive indices. This has to hold before captureTakeEvents is indexed
// with them; with an empty buffer no span passes.
bool spanFits (const quornote::CaptureTakeSpan& span, size_t eventCount) noexcept
{
    // The cast of lastEvent comes after the two comparisons that prove it is not negative.
    return span.firstEvent >= 0 && span.lastEvent >= span.firstEvent && (size_t) span.lastEvent < eventCount;
}

// The index must be valid, callers check it first. The fallback name counts from one, so an
// unnamed instrument at index 0 reads "Instrument 1".
juce::String instrumentLabel (const core::Song& song, int index)
{
    const auto& name = song.instruments[(size_t) index].name;
    return name.empty() ? "Instrument " + juce::String (index + 1) : juce::String::fromUTF8 (name.c_str());
}

/** Runs the action on the next turn of the message loop if the editor still exists. */
template <typename Action>
void postToEditor (QuorNoteEditor* editor, Action action)
{
    // The lambda is mutable so that the action can move its captured lists on when it runs, which
    // it does once at most.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (editor),
                                      action = std::move (action)] () mutable
    {
        if (safe != nullptr)
            action (*safe);
    });
}
} // namespace

//============================================================================== texts
juce::String QuorNoteEditor::captureAgeText (std::uint64_t now, std::uint64_t endTime, double sampleRate)
{
    // Besides choosing the text, this guards the unsigned subtraction below, which would wrap if
    // the take ended after `now`. The negated comparison also catches a NaN rate.
    if (now <= endTime || ! (sampleRate > 0.0))
        return "just now";
    const double seconds = (double) (now - endTime) / sampleRate;
    if (seconds < 2.0)
        return "just now";
    // Both texts cut fractions off: 59.9 seconds reads "59s ago", and 4560000 samples at 48000 Hz
    // are 95 seconds, which reads "1 min ago".
    if (seconds < 60.0)
        return juce::String ((juce::int64) seconds) + "s ago";
    return juce::String ((juce::int64) (seconds / 60.0)) + " min ago";
}

juce::String QuorNoteEditor::captureSummaryText (int lines, int noteCount, int linesPerBeat)
{
    // A bar is taken as four beats, so 4 lines per beat make 16 rows.
    const int rowsPerBar = juce::jmax (1, linesPerBeatOrDefault (linesPerBeat) * 4);
    // Rounded up, so a started bar counts as a whole one: 17 lines give (17 + 15) / 16 = 2 bars,
    // 16 lines give 1 and 0 lines give 0.
    const int bars = (juce::jmax (0, lines) + rowsPerBar - 1) / rowsPerBar;
    const auto dot = juce::String::fromUTF8 ("\xc2\xb7 ");
    return juce::String (bars) + (bars == 1 ? " bar " : " bars ") + dot + juce::String (lines) + " lines " + dot
           + juce::String (noteCount) + (noteCount == 1 ? " note" : " notes");
}

juce::String QuorNoteEditor::captureKeptText (bool hasEvents, std::uint64_t oldest, std::uint64_t now, double sampleRate)
{
    // An empty text stands for nothing to report. The test against `now` also keeps the unsigned
    // subtraction below from wrapping.
    if (! hasEvents || oldest >= now || ! (sampleRate > 0.0))
        return {};
    // Whole minutes, cut off: 150 seconds give 2. Less than a minute gives 0, which the next line
    // raises to 1.
    const auto minutes = (juce::int64) ((double) (now - oldest) / sampleRate / 60.0);
    return "~" + juce::String (juce::jmax ((juce::int64) 1, minutes)) + " min kept";
}

//============================================================================== takes
std::vector<CaptureTake> QuorNoteEditor::listCaptureTakes (int splitBeats)
{
    const auto& song = audioProcessor.getSong();
    const double rate = sampleRateOrDefault (audioProcessor.getSampleRate());
    const double tempo = tempoOrDefault (song.bpm);
    const int lpb = linesPerBeatOrDefault ((int) song.lpb);
    // Samples per minute divided by rows per minute: 48000 * 60 / (4 * 120) = 6000. Previews
    // compute the same row length, so the drawn rows and the heard rows agree.
    const double samplesPerRow = rate * 60.0 / (lpb * tempo);

    // Cuts the snapshot in captureTakeEvents, which openCaptureFlyout fills beforehand. The spans
    // replace captureTakes, so take numbers handed out by an earlier call no longer apply after
    // this.
    captureTakes = quornote::splitCaptureTakes (captureTakeEvents, rate, tempo, lpb, splitBeats);
    const auto now = audioProcessor.getSamplesProcessed();

    std::vector<CaptureTake> takes;
    takes.reserve (captureTakes.size());
    for (size_t i = 0; i < captureTakes.size(); ++i)
    {
        const auto& span = captureTakes[i];
        CaptureTake take;
        take.ageText = captureAgeText (now, span.endTime, rate);
        take.summaryText = captureSummaryText (span.lines, span.noteCount, lpb);
        take.isChord = span.hasChord;
        // The position in captureTakes; previewCaptureTake and captureTakeToPattern look a take up
        // by this number.
        take.index = (int) i;

        // A span that does not fit the buffer still gets its entry with both texts, but no notes,
        // so the numbering stays in step with captureTakes.
        if (spanFits (span, captureTakeEvents.size()))
        {
            std::vector<std::pair<int, size_t>> open;   // (note, its index in take.notes), oldest first
            for (int e = span.firstEvent; e <= span.lastEvent; ++e)
            {
                const auto& event = captureTakeEvents[(size_t) e];
                if (event.note < 0)
                    continue;
                // An event from before the take's start has a negative row and is placed on row 0.
                const int row = (int) juce::jmax (0LL, rowsAfter (sampleTime (event.position), span.startTime, samplesPerRow));
                if (event.isNoteOn)
                {
                    // One line long until its note-off is found; a note still held at the end of
                    // the span stays that way.
                    take.notes.push_back ({ row, event.note, 1 });
                    // An index is kept instead of a pointer, because a later push_back can move
                    // the notes in memory.
                    open.emplace_back (event.note, take.notes.size() - 1);
                }
                else if (auto found = std::find_if (open.begin(), open.end(), [&] (auto& o) { return o.first == event.note; });
                         found != open.end())
                {
                    // The search starts at the oldest open note, so when a pitch was struck twice
                    // before its first release, the first note-off ends the first strike. A
                    // note-off with no open note of its pitch is ignored.
                    auto& note = take.notes[found->second];
                    // On at row 3 and off at row 7 gives 4 lines; on and off in the same row gives
                    // 0, raised to 1 so that the note keeps a visible length.
                    note.lengthLines = juce::jmax (1, row - note.startLine);
                    open.erase (found);
                }
            }
        }
        takes.push_back (std::move (take));
    }
    return takes;
}

void QuorNoteEditor::refreshCaptureTakeCount()
{
    // Works on a fresh reading of its own and leaves captureTakeEvents and captureTakes alone, so
    // the take numbers in an open flyout stay good. With capture switched off the count is 0.
    int count = 0;
    if (audioProcessor.isCaptureEnabled())
    {
        const auto events = readCaptureEvents();
        // No rate fallback here: before the processor knows its rate the chip counts nothing.
        count = (int) quornote::splitCaptureTakes (events, audioProcessor.getSampleRate(), audioProcessor.getSong().bpm,
                                                   (int) audioProcessor.getSong().lpb, audioProcessor.getCaptureSplitBars()).size();
    }
    if (count != transportStrip.captureTakeCount)
        transportStrip.setCaptureTakeCount (count);
}

//============================================================================== the flyout
void QuorNoteEditor::openCaptureFlyout (juce::Point<int> screenPosition)
{
    auto& p = audioProcessor;
    if (! p.isCaptureEnabled())
        return;

    // Taken before listCaptureTakes, which cuts this member. The same snapshot later serves the
    // auditions and the write into the grid, so the spans keep pointing at the right events while
    // new ones are captured.
    captureTakeEvents = readCaptureEvents();
    const int splitBeats = p.getCaptureSplitBars();
    auto takes = listCaptureTakes (splitBeats);

    const auto now = p.getSamplesProcessed();
    // The first event in the snapshot is taken as the oldest one. front() is not allowed on an
    // empty vector, hence the second emptiness test.
    const auto kept = captureKeptText (! captureTakeEvents.empty(),
                                       captureTakeEvents.empty() ? 0 : sampleTime (captureTakeEvents.front().position),
                                       now, sampleRateOrDefault (p.getSampleRate()));
    const double tempo = tempoOrDefault (p.getSong().bpm);

    postToEditor (this, [takes = std::move (takes), kept, screenPosition, splitBeats, tempo] (QuorNoteEditor& editor) mutable
    {
        editor.showCaptureFlyout (std::move (takes), kept, screenPosition, splitBeats, tempo);
    });
}

void QuorNoteEditor::showCaptureFlyout (std::vector<CaptureTake> takes, const juce::String& keptText,
                                        juce::Point<int> screenPosition, int splitBeats, double tempo)
{
    using Safe = juce::Component::SafePointer<QuorNoteEditor>;
    Safe safe (this);

    auto flyout = std::make_unique<quornote::CaptureFlyout> (
        std::move (takes), keptText, juce::Colour (0xFF5FB463), fonts, splitBeats, tempo,
        [safe] (int take, int target, int mode)
        {
            if (safe != nullptr)
                safe->captureTakeToPattern (take, target, mode);
        });
    // The null source means screen coordinates, which are converted to those of `content`, the
    // component the flyout is opened in.
    flyout->anchor = content.getLocalPoint (nullptr, screenPosition);

    flyout->onClearBuffer = [safe]
    {
        if (safe == nullptr)
            return;
        safe->audioProcessor.clearCapture();
        safe->refreshCaptureTakeCount();
    };
    flyout->onSplitBeatsChanged = [safe] (int beats)
    {
        if (safe == nullptr)
            return;
        // Stored first, because the new list and the new count both read the setting back from the
        // processor. The list is cut again from the snapshot, the count from a fresh reading.
        safe->audioProcessor.setCaptureSplitBars (beats);
        if (auto* open = safe->dialogs.captureFlyout().get())
            open->setTakes (safe->listCaptureTakes (safe->audioProcessor.getCaptureSplitBars()));
        safe->refreshCaptureTakeCount();
    };
    flyout->onPreviewTake = [safe] (int take)
    {
        // The flyout holds the instrument to play through, so without an open one there is nothing
        // to start.
        if (safe == nullptr || safe->dialogs.captureFlyout().get() == nullptr)
            return;
        safe->previewCaptureTake (take, safe->dialogs.captureFlyout().get()->previewInstrument);
        // previewCaptureTake can return without starting anything, for a stale take number or a
        // take without notes. The take is marked as playing if the player really runs; -1 clears
        // the mark.
        if (auto* open = safe->dialogs.captureFlyout().get())
            open->setPreviewingTake (safe->sequencePreview.isRunning() ? take : -1);
    };
    flyout->onStopPreview = [safe]
    {
        if (safe == nullptr)
            return;
        safe->sequencePreview.stop();
        if (auto* open = safe->dialogs.captureFlyout().get())
            open->setPreviewingTake (-1);
    };
    flyout->onChoosePreviewThrough = [safe] (juce::Point<int> position)
    {
        if (safe != nullptr)
            safe->showPreviewThroughPicker (position);
    };

    // Opening comes before the wrapper below: the slot installs its own onClose here, and the
    // wrapper takes that one over and calls it last. Setting onClose earlier would leave the
    // slot's release out of the chain.
    auto& opened = dialogs.captureFlyout().open (std::move (flyout), content);

    // The slot's close releases the flyout a turn later; the audition stops at once.
    opened.onClose = [safe, release = std::move (opened.onClose)]
    {
        if (safe != nullptr)
            safe->sequencePreview.stop();
        if (release)
            release();
    };

    // Asked for on a later turn, by which time the flyout may be gone, so the flyout itself is
    // watched and not the editor.
    juce::MessageManager::callAsync ([flyoutSafe = juce::Component::SafePointer<quornote::CaptureFlyout> (&opened)]
    {
        if (flyoutSafe != nullptr)
            flyoutSafe->grabKeyboardFocus();
    });
}

//============================================================================== auditions
void QuorNoteEditor::previewCaptureTake (int take, int throughInstrument)
{
    // Comes before the checks, so a request that is refused still silences the audition that was
    // running.
    sequencePreview.stop();

    if (take < 0 || take >= (int) captureTakes.size())
        return;
    const auto span = captureTakes[(size_t) take];
    if (! spanFits (span, captureTakeEvents.size()))
        return;

    const double rate = sampleRateOrDefault (audioProcessor.getSampleRate());
    const double samplesPerRow = rate * 60.0 / (linesPerBeatOrDefault ((int) audioProcessor.getSong().lpb)
                                                * tempoOrDefault (audioProcessor.getSong().bpm));
    if (! (samplesPerRow > 0.0) || ! std::isfinite (samplesPerRow))
        return;
    // With 6000 samples to a row at 48000 Hz this is 0.125 seconds.
    const double secondsPerRow = samplesPerRow / rate;
    const int quantize = patternEditor.getRecordQuantize();

    std::vector<quornote::SequencePreviewPlayer::NoteEvent> notes;
    std::vector<std::pair<int, size_t>> open;   // (note, its index in notes), oldest first
    for (int e = span.firstEvent; e <= span.lastEvent; ++e)
    {
        const auto& event = captureTakeEvents[(size_t) e];
        if (event.note < 0)
            continue;
        const auto row = rowsAfter (sampleTime (event.position), span.startTime, samplesPerRow);

        if (event.isNoteOn)
        {
            auto startRow = juce::jmax (0LL, row);
            // With a step of 4, row 5 is 1.25 steps and goes to row 4, row 6 is 1.5 steps and goes
            // to row 8, and row 10 is 2.5 steps and goes back to row 8.
            if (quantize > 1)   // snapped like a captured take would be: nearest multiple, ties to even
                startRow = (long long) std::nearbyint ((double) startRow / quantize) * quantize;

            quornote::SequencePreviewPlayer::NoteEvent note;
            note.start = (double) startRow * secondsPerRow;
            // A negative choice keeps the instrument recorded with the note, so one take can sound
            // through several.
            note.instrument = throughInstrument >= 0 ? throughInstrument : event.instrument;
            note.note = event.note;
            note.velocity = juce::jlimit (0.0f, 1.0f, event.velocity);
            note.duration = secondsPerRow;
            notes.push_back (note);
            open.emplace_back (event.note, notes.size() - 1);
        }
        else if (auto found = std::find_if (open.begin(), open.end(), [&] (auto& o) { return o.first == event.note; });
                 found != open.end())
        {
            auto& note = notes[found->second];
            // The start was stored in seconds after snapping. Rounding the quotient recovers the
            // exact row despite floating-point error.
            const auto startRow = (long long) std::nearbyint (note.start / secondsPerRow);
            // The length runs from the snapped start to the unsnapped release. A start moved from
            // row 6 to row 8 with a release at row 11 lasts 3 rows; with a release at row 7 it
            // would be negative and becomes one row.
            note.duration = (double) juce::jmax (1LL, juce::jmax (0LL, row) - startRow) * secondsPerRow;
            open.erase (found);
        }
    }
    if (notes.empty())
        return;

    juce::Component::SafePointer<QuorNoteEditor> safe (this);
    // Both handlers are set before start, so they are in place from the first report on. They look
    // the flyout up at the time of the call, since it can close while the player runs.
    sequencePreview.onProgress = [safe] (double progress)
    {
        if (safe != nullptr)
            if (auto* flyout = safe->dialogs.captureFlyout().get())
                flyout->setPreviewProgress (progress);
    };
    sequencePreview.onFinished = [safe]
    {
        if (safe != nullptr)
            if (auto* flyout = safe->dialogs.captureFlyout().get())
                flyout->setPreviewingTake (-1);
    };
    sequencePreview.start (std::move (notes), [safe] (int instrument, int note, float velocity, bool on)
    {
        if (safe != nullptr)
            safe->audioProcessor.queuePreviewEvent ((std::int16_t) instrument, note, velocity, on, 0, false);
    });
}

//============================================================================== into the grid
void QuorNoteEditor::captureTakeToPattern (int take, int target, int mode)
{
    if (take < 0 || take >= (int) captureTakes.size())
        return;
    const auto span = captureTakes[(size_t) take];
    if (! spanFits (span, captureTakeEvents.size()))
        return;

    // The last event belongs to the take, so the end iterator is one past it: a span from 3 to 5
    // copies three events.
    const std::vector<PatternEditor::CaptureEvent> events (captureTakeEvents.begin() + span.firstEvent,
                                                           captureTakeEvents.begin() + span.lastEvent + 1);

    juce::Component::SafePointer<QuorNoteEditor> safe (this);
    // Set before captureToPattern below, so that a new pattern made by that call is shown in the
    // sequence strip.
    patternEditor.onCapturedToNewPattern = [safe] (int slot)
    {
        if (safe != nullptr && safe->sequenceStrip != nullptr)
        {
            safe->sequenceStrip->clampScroll();
            safe->sequenceStrip->setCurrentSlot (slot, true);
        }
    };

    // Passing true counts the focus of child components too, so a child that already has the keys
    // keeps them.
    if (! patternEditor.hasKeyboardFocus (true))
        patternEditor.grabKeyboardFocus();

    // The rate is passed as the processor reports it, without the fallback the auditions use. A
    // target or mode other than 1 passes false.
    patternEditor.captureToPattern (events, audioProcessor.getSampleRate(), target == 1, mode == 1,
                                    audioProcessor.getCaptureSplitBars());
}

//============================================================================== preview through
std::vector<quornote::QuorPickerItem> QuorNoteEditor::previewThroughItems (const core::Song& song, int current)
{
    std::vector<quornote::QuorPickerItem> items;
    items.reserve (song.instruments.size() + 1);
    // The value -1 means no override; previewCaptureTake treats a negative instrument the same
    // way.
    items.push_back ({ -1, "As recorded", "default", current < 0 });
    // The value is the zero-based index that comes back to applyPreviewThroughPick, while the
    // shown number counts from one: index 0 shows "01".
    for (int i = 0; i < (int) song.instruments.size(); ++i)
        items.push_back ({ i, instrumentLabel (song, i), juce::String (i + 1).paddedLeft ('0', 2), i == current });
    return items;
}

void QuorNoteEditor::showPreviewThroughPicker (juce::Point<int> screenPosition)
{
    auto* flyout = dialogs.captureFlyout().get();
    if (flyout == nullptr)
        return;

    // The running audition was started with the previous choice, so it ends and its mark goes
    // before a new one can be picked.
    sequencePreview.stop();
    flyout->setPreviewingTake (-1);

    auto items = previewThroughItems (audioProcessor.getSong(), flyout->previewInstrument);
    postToEditor (this, [items = std::move (items), screenPosition] (QuorNoteEditor& editor) mutable
    {
        editor.openPreviewThroughPicker (std::move (items), screenPosition);
    });
}

void QuorNoteEditor::openPreviewThroughPicker (std::vector<quornote::QuorPickerItem> items, juce::Point<int> screenPosition)
{
    // Tested again because this runs on a later turn than showPreviewThroughPicker, and the flyout
    // may have closed in between.
    if (dialogs.captureFlyout().get() == nullptr)
        return;

    juce::Component::SafePointer<QuorNoteEditor> safe (this);
    auto picker = std::make_unique<quornote::QuorPicker> (
        "Preview through", juce::String(), juce::Colour (0xFF46D18A), std::move (items), 2,
        findColour (quornote::QuorColourId::accent), fonts,
        [safe] (int value)
        {
            if (safe != nullptr)
                safe->applyPreviewThroughPick (value);
        });
    picker->anchor = content.getLocalPoint (nullptr, screenPosition);

    auto& opened = dialogs.previewThroughPicker().open (std::move (picker), content);
    juce::MessageManager::callAsync ([pickerSafe = juce::Component::SafePointer<quornote::QuorPicker> (&opened)]
    {
        if (pickerSafe != nullptr)
            pickerSafe->grabKeyboardFocus();
    });
}

void QuorNoteEditor::applyPreviewThroughPick (int value)
{
    auto* flyout = dialogs.captureFlyout().get();
    if (flyout == nullptr)
        return;

    // The instruments may have changed while the picker was open. A value past the end of the list
    // leaves the current choice as it was, and the label is made from the name as it is now.
    const auto& song = audioProcessor.getSong();
    if (value < 0)
        flyout->setPreviewThrough (-1, "As recorded");
    else if (value < (int) song.instruments.size())
        flyout->setPreviewThrough (value, instrumentLabel (song, value));
}
