/*
 * Turns a request to edit the active sample into a plan, and the plan into a change of the song,
 * the clipboard or both. Planning resolves the instrument, sample and range once, so later steps
 * read the plan rather than the current selection. A plan is then made in one go by
 * makeSampleEdit, or in three steps that must run in order: beginSampleEdit copies the
 * instrument's samples, workOutSampleEdit computes on those copies, and landSampleEdit checks that
 * the song still matches before it puts the result in place. Both routes fill the clipboard before
 * the edit and end in performPlanned, which passes a SampleEditCommand through the door.
 */
#include "edits/SampleEditActions.h"

#include "engine/SampleOperations.h"

#include <algorithm>

namespace commands
{

namespace
{
    using Mode = SampleEditCommand::SnapshotMode;

    // Looks a plan's sample up by exact index and, unlike getActiveSample, does not clamp. With 3
    // samples, index 5 gives null here, where clamping would settle on sample 2 and touch audio
    // the plan was not made for.
    const core::Sample* sampleOf (const core::Song& song, std::int32_t instrument, std::int32_t sample) noexcept
    {
        if (instrument < 0 || instrument >= (std::int32_t) song.instruments.size())
            return nullptr;
        const auto& samples = song.instruments[(std::size_t) instrument].samples;
        return sample >= 0 && sample < (std::int32_t) samples.size() ? &samples[(std::size_t) sample] : nullptr;
    }

    const core::Sample* activeSampleOf (const SampleEditContext& context)
    {
        return getActiveSample (context.door.getSong(), context.activeInstrument, context.selectedSample);
    }

    /** A plan of the context's active sample, without its edit yet. */
    SampleEditPlan planFor (const SampleEditContext& context, std::string name, std::int32_t mode)
    {
        SampleEditPlan plan;
        plan.instrument = context.activeInstrument;
        // The clamped index is stored, not the raw selection, so selecting another sample later
        // does not redirect the plan. It is 0 also when there is no sample, so callers check
        // activeSampleOf first.
        plan.sample = getActiveSampleIndex (context.door.getSong(), context.activeInstrument, context.selectedSample);
        plan.name = std::move (name);
        plan.snapshotMode = mode;
        return plan;
    }

    // For actions that make no sense without a selection. planSampleEdit would accept an invalid
    // one and pass -1, -1 on to the operation, so it has to be refused here.
    std::optional<SampleEditPlan> planOnSelection (const SampleEditContext& context, SampleRangeOperation operation,
                                                   std::string name, std::int32_t mode)
    {
        if (! context.selection.isValid())
            return std::nullopt;
        return planSampleEdit (context, std::move (operation), std::move (name), mode);
    }

    /** Cut and Copy take the selection to the clipboard: not when it lies past the sample's end. */
    std::optional<SampleEditPlan> planCopy (const SampleEditContext& context, std::string name, std::int32_t mode)
    {
        const auto* sample = activeSampleOf (context);
        const auto selection = context.selection;
        if (sample == nullptr || ! selection.isValid())
            return std::nullopt;
        const auto range = sample->clampRange (selection.start, selection.end);
        if (range.first >= range.second)
            return std::nullopt;

        auto plan = planFor (context, std::move (name), mode);
        // The copy keeps the selection as it was asked for, while the snapshot takes the clamped
        // range, because the snapshot must name frames the sample really holds.
        plan.copied = std::pair<int, int> { selection.start, selection.end };
        plan.snapshotRange = range;
        return plan;
    }

    // The snapshot range stays at its default of -1, -1: a wholeSample command saves all the audio
    // and does not read the range.
    std::optional<SampleEditPlan> planPaste (const SampleEditContext& context)
    {
        if (context.clipboardValues.empty() || activeSampleOf (context) == nullptr)
            return std::nullopt;

        // Without a valid selection the paste gets the empty range 0, 0, not the -1, -1 that a
        // default SampleSelection holds.
        const auto range = context.selection.isValid() ? context.selection : SampleSelection { 0, 0 };
        auto plan = planFor (context, "Paste", Mode::wholeSample);
        // The command keeps the clipboard as it is now (shared), so a later Copy does not change
        // what a redo pastes.
        plan.operation = [range, values = context.clipboardValues, channels = context.clipboardChannels] (core::Sample& s)
        {
            return core::samplePasteRange (s, range.start, range.end, values, channels);
        };
        // Only valuesTouched reads this count; the paste itself uses the values captured above.
        plan.pastedValues = context.clipboardValues.size();
        return plan;
    }

    /** Performs the plan's command through the door (its first perform put in place from
        `outcome` when given) and reports whether it changed the sample. */
    bool performPlanned (const SampleEditContext& context, SampleEditPlan plan, std::optional<SampleEditCommand::Outcome> outcome)
    {
        // Borrowed pointer, set while the command is built. The door owns the command afterwards,
        // so this may be followed only if the door reports it as recorded.
        const SampleEditCommand* performed = nullptr;
        const bool recorded = context.door.performBuilt ([&] (core::Song& song)
        {
            // Moves the operation and name out of the plan, so this builder can supply only one
            // usable command.
            auto command = std::make_unique<SampleEditCommand> (song, plan.instrument, plan.sample, std::move (plan.operation),
                                                                std::move (plan.name), plan.snapshotMode,
                                                                plan.snapshotRange.first, plan.snapshotRange.second);
            // Has to happen before the door performs the command: the first perform uses a
            // prepared outcome if there is one and otherwise runs the whole edit itself.
            if (outcome.has_value())
                command->takeOutcome (std::move (*outcome));
            performed = command.get();
            return command;
        });

        // Only a recorded command is still there to ask: a refused one was undone and freed.
        const bool changed = recorded && performed->hasSucceeded();
        // An empty std::function throws when called, so a context without a callback is allowed
        // for here.
        if (changed && context.onEdited)
            context.onEdited();
        return changed;
    }

    /** Whether the instrument's samples are still as `before` holds them, as far as an edit of
        them reads them: the same audio (never changed in place once shared), channels, rates and
        loops. */
    bool stillAsBefore (const core::Song& song, std::int32_t instrument, const std::vector<core::Sample>& before)
    {
        if (instrument < 0 || instrument >= (std::int32_t) song.instruments.size())
            return false;
        const auto& now = song.instruments[(std::size_t) instrument].samples;
        // The form of std::equal with both ends also compares lengths, so a sample added or
        // removed in the meantime counts as a change. Every sample of the instrument is compared,
        // not just the edited one, since the outcome may also update other samples that share its
        // audio.
        return std::equal (now.begin(), now.end(), before.begin(), before.end(), [] (const core::Sample& a, const core::Sample& b)
        {
            // Compares which buffer is held, not the values in it, so the cost does not grow with
            // the audio. A new buffer with equal values therefore still counts as changed.
            return a.frames.shared() == b.frames.shared() && a.channels == b.channels && a.sampleRate == b.sampleRate
                && a.loopType == b.loopType && a.loopStart == b.loopStart && a.loopEnd == b.loopEnd;
        });
    }
}

std::int32_t getActiveSampleIndex (const core::Song& song, std::int32_t activeInstrument, std::int32_t selectedSample) noexcept
{
    if (activeInstrument < 0 || activeInstrument >= (std::int32_t) song.instruments.size())
        return 0;

    const auto count = (std::int32_t) song.instruments[(std::size_t) activeInstrument].samples.size();
    // Without the check for an empty list, the clamp below would return -1.
    if (count == 0 || selectedSample < 0)
        return 0;

    // With 3 samples, a selected index of 7 becomes 2, and 1 stays 1.
    return std::min (selectedSample, count - 1);
}

const core::Sample* getActiveSample (const core::Song& song, std::int32_t activeInstrument, std::int32_t selectedSample) noexcept
{
    if (activeInstrument < 0 || activeInstrument >= (std::int32_t) song.instruments.size())
        return nullptr;

    const auto& samples = song.instruments[(std::size_t) activeInstrument].samples;
    // Must come before the lookup: getActiveSampleIndex answers 0 for an empty list, which would
    // index past its end.
    if (samples.empty())
        return nullptr;

    return &samples[(std::size_t) getActiveSampleIndex (song, activeInstrument, selectedSample)];
}

//==============================================================================
std::size_t SampleEditPlan::valuesTouched (const core::Song& song) const noexcept
{
    const auto* edited = sampleOf (song, instrument, sample);
    if (edited == nullptr)
        return 0;
    // Zero for everything but Paste.
    std::size_t values = pastedValues;
    if (copied.has_value())
    {
        const auto range = edited->clampRange (copied->first, copied->second);
        // Frames times channels: copying frames 100 to 300 of a stereo sample counts 400 values.
        // If the sample holds 1000 frames, Cut adds all 2000 of its values below and reaches 2400,
        // while Copy has no operation and stays at 400. The lower bound of 0 keeps a reversed
        // range from turning into a huge unsigned number.
        values += (std::size_t) std::max (0, range.second - range.first) * (std::size_t) std::max<std::int32_t> (1, edited->channels);
    }
    // An edit of the audio copies it before it changes it: a buffer that has been shared never changes.
    if (operation && snapshotMode != Mode::loopOnly)
        values += edited->frames.size();
    return values;
}

std::optional<SampleEditPlan> planSampleEdit (const SampleEditContext& context, SampleRangeOperation operation,
                                              std::string name, std::int32_t snapshotMode)
{
    const auto* sample = activeSampleOf (context);
    if (sample == nullptr || ! operation)
        return std::nullopt;

    // The pair -1, -1 tells the operation that there is no selection.
    const auto range = context.selection.isValid() ? std::pair<int, int> { context.selection.start, context.selection.end }
                                                   : std::pair<int, int> { -1, -1 };
    auto plan = planFor (context, std::move (name), snapshotMode);
    // A command's operation takes only the sample, so the range is bound in here. A redo that runs
    // it again then works on the same frames, whatever is selected by that time.
    plan.operation = [operation = std::move (operation), range] (core::Sample& s) { return operation (s, range.first, range.second); };
    // Clamped because the command saves nothing for a range with a negative start, and undo would
    // then have no audio to put back.
    plan.snapshotRange = sample->clampRange (range.first, range.second);
    return plan;
}

std::optional<SampleEditPlan> planSampleAction (SampleAction action, const SampleEditContext& c)
{
    // The snapshot mode must suit the operation. rangeValues saves just the range, and undo can
    // write it back only where it still fits, so it is for edits that keep the length. Crop,
    // Delete and Paste save the whole sample, and Snap Loop needs only the loop fields. A mode
    // that saves too little leaves undo unable to restore the audio.
    switch (action)
    {
        case SampleAction::normalize:    return planSampleEdit (c, core::sampleNormalize, "Normalize", Mode::rangeValues);
        case SampleAction::reverse:      return planSampleEdit (c, core::sampleReverse, "Reverse", Mode::rangeValues);
        case SampleAction::fadeIn:       return planSampleEdit (c, core::sampleFadeIn, "Fade In", Mode::rangeValues);
        case SampleAction::fadeOut:      return planSampleEdit (c, core::sampleFadeOut, "Fade Out", Mode::rangeValues);
        case SampleAction::recenter:     return planSampleEdit (c, core::sampleRecenter, "Recenter", Mode::rangeValues);
        case SampleAction::invert:       return planSampleEdit (c, core::sampleInvert, "Invert", Mode::rangeValues);
        case SampleAction::silence:      return planSampleEdit (c, core::sampleSilence, "Silence", Mode::rangeValues);
        case SampleAction::snapLoop:     return planSampleEdit (c, core::sampleSnapLoop, "Snap Loop", Mode::loopOnly);
        case SampleAction::silenceRange: return planOnSelection (c, core::sampleSilenceRange, "Silence Range", Mode::rangeValues);
        case SampleAction::crop:         return planOnSelection (c, core::sampleCropToRange, "Crop", Mode::wholeSample);
        case SampleAction::deleteRange:  return planOnSelection (c, core::sampleDeleteRange, "Delete", Mode::wholeSample);
        // The empty name and loopOnly are never used: the plan has no operation, so no command is
        // built from it.
        case SampleAction::copy:         return planCopy (c, {}, Mode::loopOnly);
        case SampleAction::paste:        return planPaste (c);
        case SampleAction::cut:
        {
            // Cut is Copy's plan with silence as its operation. The frames are silenced, not
            // removed, so the length stays and saving the range is enough.
            auto plan = planCopy (c, "Cut", Mode::rangeValues);
            if (plan.has_value())
            {
                // Captured by value because the operation lives on in the command after the
                // context is gone.
                const auto selection = c.selection;
                plan->operation = [selection] (core::Sample& s) { return core::sampleSilence (s, selection.start, selection.end); };
            }
            return plan;
        }
    }
    return std::nullopt;
}

bool makeSampleEdit (const SampleEditContext& context, SampleEditPlan plan)
{
    if (plan.copied.has_value())
    {
        // Looks up the plan's own indices again, as the song may have changed since planning.
        const auto* sample = sampleOf (context.door.getSong(), plan.instrument, plan.sample);
        std::vector<float> values;
        std::int32_t channels = 1;
        // Copies into locals first, so a failed copy leaves the clipboard as it was and the edit
        // is not tried.
        if (sample == nullptr || ! core::sampleCopyRange (*sample, plan.copied->first, plan.copied->second, values, channels))
            return false;
        // Filled before the edit runs, since Cut is about to silence these same frames.
        context.clipboardValues = std::move (values);
        context.clipboardChannels = channels;
    }
    // Copy ends here, having bypassed the door, so nothing is recorded and onEdited does not run.
    if (! plan.operation)
        return plan.copied.has_value();
    // With no outcome given, the command works the edit out during its first perform, on the
    // calling thread.
    return performPlanned (context, std::move (plan), std::nullopt);
}

SampleEditWork beginSampleEdit (const core::Song& song, const SampleEditPlan& plan)
{
    SampleEditWork work;
    // Copies the list of samples, so the work never reads the song itself. An instrument that does
    // not exist leaves the list empty.
    if (plan.instrument >= 0 && plan.instrument < (std::int32_t) song.instruments.size())
        work.samplesBefore = song.instruments[(std::size_t) plan.instrument].samples;
    return work;
}

SampleEditWorkOut workOutSampleEdit (const SampleEditPlan& plan, SampleEditWork& work, std::function<bool()> stopped)
{
    const auto& samples = work.samplesBefore;
    // An index outside the list counts as made but leaves the work empty. A plan that copies then
    // lands as unchanged, because `copied` is still false.
    if (plan.sample < 0 || plan.sample >= (std::int32_t) samples.size())
        return SampleEditWorkOut::made;
    // Neither call below is handed this object, so it must be built before them and stay alive
    // until both are done.
    const core::SampleEditsStop stop (std::move (stopped));
    if (plan.copied.has_value())
        work.copied = core::sampleCopyRange (samples[(std::size_t) plan.sample], plan.copied->first, plan.copied->second,
                                             work.clipValues, work.clipChannels);
    // A stop during the copy skips the edit altogether.
    if (plan.operation && ! stop.gaveUp())
        work.outcome = SampleEditCommand::workOut (samples, plan.sample, plan.operation, plan.snapshotMode,
                                                   plan.snapshotRange.first, plan.snapshotRange.second);
    // Asked again after the edit, because an operation that gave up part way may have left
    // half-changed audio in the outcome. The flag travels with the work so that landing can refuse
    // it.
    work.stopped = stop.gaveUp();
    return work.stopped ? SampleEditWorkOut::stopped : SampleEditWorkOut::made;
}

SampleEditLanding landSampleEdit (const SampleEditContext& context, SampleEditPlan plan, SampleEditWork work)
{
    if (work.stopped)
        return SampleEditLanding::stopped;
    // Has to precede any write: the outcome replaces the sample's audio and loop outright, so
    // landing it on a changed sample would wipe out the newer edit.
    if (! stillAsBefore (context.door.getSong(), plan.instrument, work.samplesBefore))
        return SampleEditLanding::sampleChanged;
    if (plan.copied.has_value())
    {
        // Checked before the clipboard is touched, so a failed copy keeps the old contents and
        // drops the edit too, as makeSampleEdit does.
        if (! work.copied)
            return SampleEditLanding::unchanged;
        context.clipboardValues = std::move (work.clipValues);
        context.clipboardChannels = work.clipChannels;
    }
    // For Copy, `changed` means that the clipboard was filled; the sample is as it was.
    if (! plan.operation)
        return SampleEditLanding::changed;
    // The outcome is handed over, so the first perform only puts the result in place and the long
    // work is not repeated here.
    return performPlanned (context, std::move (plan), std::move (work.outcome)) ? SampleEditLanding::changed
                                                                                : SampleEditLanding::unchanged;
}

//==============================================================================
bool applySampleEdit (const SampleEditContext& context, SampleRangeOperation operation,
                      std::string name, std::int32_t snapshotMode)
{
    auto plan = planSampleEdit (context, std::move (operation), std::move (name), snapshotMode);
    // No plan means false, with the door and the clipboard untouched.
    return plan.has_value() && makeSampleEdit (context, std::move (*plan));
}

bool runSampleAction (SampleAction action, const SampleEditContext& context)
{
    auto plan = planSampleAction (action, context);
    return plan.has_value() && makeSampleEdit (context, std::move (*plan));
}

// These wrappers only pick the action. Its operation, undo name and snapshot mode are set in
// planSampleAction alone, so a change there also reaches callers that plan an action and land it
// later.
bool normalizeSample (const SampleEditContext& c)        { return runSampleAction (SampleAction::normalize, c); }
bool reverseSample (const SampleEditContext& c)          { return runSampleAction (SampleAction::reverse, c); }
bool fadeInSample (const SampleEditContext& c)           { return runSampleAction (SampleAction::fadeIn, c); }
bool fadeOutSample (const SampleEditContext& c)          { return runSampleAction (SampleAction::fadeOut, c); }
bool recenterSample (const SampleEditContext& c)         { return runSampleAction (SampleAction::recenter, c); }
bool invertSample (const SampleEditContext& c)           { return runSampleAction (SampleAction::invert, c); }
bool silenceSample (const SampleEditContext& c)          { return runSampleAction (SampleAction::silence, c); }
bool snapSampleLoop (const SampleEditContext& c)         { return runSampleAction (SampleAction::snapLoop, c); }
bool silenceSampleSelection (const SampleEditContext& c) { return runSampleAction (SampleAction::silenceRange, c); }
bool cropSampleToSelection (const SampleEditContext& c)  { return runSampleAction (SampleAction::crop, c); }
bool deleteSampleSelection (const SampleEditContext& c)  { return runSampleAction (SampleAction::deleteRange, c); }
bool cutSampleSelection (const SampleEditContext& c)     { return runSampleAction (SampleAction::cut, c); }
bool copySampleSelection (const SampleEditContext& c)    { return runSampleAction (SampleAction::copy, c); }
bool pasteIntoSample (const SampleEditContext& c)        { return runSampleAction (SampleAction::paste, c); }

} // namespace commands
