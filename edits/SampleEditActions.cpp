#include "edits/SampleEditActions.h"

#include "engine/SampleOperations.h"

namespace commands
{

namespace
{
    using Mode = SampleEditCommand::SnapshotMode;

    // Performs a built command through the door and reports whether it changed the sample.
    bool performEdit (const SampleEditContext& context, SampleEditCommand::Operation operation, std::string name,
                      std::int32_t mode, std::pair<int, int> snapshotRange)
    {
        const auto sampleIndex = getActiveSampleIndex (context.door.getSong(), context.activeInstrument, context.selectedSample);
        const SampleEditCommand* performed = nullptr;
        const bool recorded = context.door.performBuilt ([&] (core::Song& song)
        {
            auto command = std::make_unique<SampleEditCommand> (song, context.activeInstrument, sampleIndex,
                                                                std::move (operation), std::move (name), mode,
                                                                snapshotRange.first, snapshotRange.second);
            performed = command.get();
            return command;
        });

        // Only a recorded command is still there to ask: a refused one was undone and freed.
        const bool changed = recorded && performed->hasSucceeded();
        if (changed && context.onEdited)
            context.onEdited();
        return changed;
    }

    const core::Sample* activeSampleOf (const SampleEditContext& context)
    {
        return getActiveSample (context.door.getSong(), context.activeInstrument, context.selectedSample);
    }

    bool applyToSelection (const SampleEditContext& context, SampleRangeOperation operation, std::string name, std::int32_t mode)
    {
        if (! context.selection.isValid())
            return false;
        return applySampleEdit (context, std::move (operation), std::move (name), mode);
    }
}

std::int32_t getActiveSampleIndex (const core::Song& song, std::int32_t activeInstrument, std::int32_t selectedSample) noexcept
{
    if (activeInstrument < 0 || activeInstrument >= (std::int32_t) song.instruments.size())
        return 0;

    const auto count = (std::int32_t) song.instruments[(std::size_t) activeInstrument].samples.size();
    if (count == 0 || selectedSample < 0)
        return 0;

    return std::min (selectedSample, count - 1);
}

const core::Sample* getActiveSample (const core::Song& song, std::int32_t activeInstrument, std::int32_t selectedSample) noexcept
{
    if (activeInstrument < 0 || activeInstrument >= (std::int32_t) song.instruments.size())
        return nullptr;

    const auto& samples = song.instruments[(std::size_t) activeInstrument].samples;
    if (samples.empty())
        return nullptr;

    return &samples[(std::size_t) getActiveSampleIndex (song, activeInstrument, selectedSample)];
}

bool applySampleEdit (const SampleEditContext& context, SampleRangeOperation operation,
                      std::string name, std::int32_t snapshotMode)
{
    const auto* sample = activeSampleOf (context);
    if (sample == nullptr || ! operation)
        return false;

    const auto range = context.selection.isValid() ? std::pair<int, int> { context.selection.start, context.selection.end }
                                                   : std::pair<int, int> { -1, -1 };

    return performEdit (context,
                        [operation = std::move (operation), range] (core::Sample& s) { return operation (s, range.first, range.second); },
                        std::move (name), snapshotMode, sample->clampRange (range.first, range.second));
}

bool normalizeSample (const SampleEditContext& c) { return applySampleEdit (c, core::sampleNormalize, "Normalize", Mode::rangeValues); }
bool reverseSample (const SampleEditContext& c)   { return applySampleEdit (c, core::sampleReverse, "Reverse", Mode::rangeValues); }
bool fadeInSample (const SampleEditContext& c)    { return applySampleEdit (c, core::sampleFadeIn, "Fade In", Mode::rangeValues); }
bool fadeOutSample (const SampleEditContext& c)   { return applySampleEdit (c, core::sampleFadeOut, "Fade Out", Mode::rangeValues); }
bool recenterSample (const SampleEditContext& c)  { return applySampleEdit (c, core::sampleRecenter, "Recenter", Mode::rangeValues); }
bool invertSample (const SampleEditContext& c)    { return applySampleEdit (c, core::sampleInvert, "Invert", Mode::rangeValues); }
bool silenceSample (const SampleEditContext& c)   { return applySampleEdit (c, core::sampleSilence, "Silence", Mode::rangeValues); }
bool snapSampleLoop (const SampleEditContext& c)  { return applySampleEdit (c, core::sampleSnapLoop, "Snap Loop", Mode::loopOnly); }

bool silenceSampleSelection (const SampleEditContext& c) { return applyToSelection (c, core::sampleSilenceRange, "Silence Range", Mode::rangeValues); }
bool cropSampleToSelection (const SampleEditContext& c)  { return applyToSelection (c, core::sampleCropToRange, "Crop", Mode::wholeSample); }
bool deleteSampleSelection (const SampleEditContext& c)  { return applyToSelection (c, core::sampleDeleteRange, "Delete", Mode::wholeSample); }

bool copySampleSelection (const SampleEditContext& context)
{
    const auto* sample = activeSampleOf (context);
    if (sample == nullptr || ! context.selection.isValid())
        return false;

    return core::sampleCopyRange (*sample, context.selection.start, context.selection.end,
                                  context.clipboardValues, context.clipboardChannels);
}

bool cutSampleSelection (const SampleEditContext& context)
{
    const auto* sample = activeSampleOf (context);
    if (sample == nullptr || ! context.selection.isValid())
        return false;

    if (! copySampleSelection (context))
        return false;

    const auto selection = context.selection;
    return performEdit (context,
                        [selection] (core::Sample& s) { return core::sampleSilence (s, selection.start, selection.end); },
                        "Cut", Mode::rangeValues, sample->clampRange (selection.start, selection.end));
}

bool pasteIntoSample (const SampleEditContext& context)
{
    if (context.clipboardValues.empty() || activeSampleOf (context) == nullptr)
        return false;

    const auto range = context.selection.isValid() ? context.selection : SampleSelection { 0, 0 };

    // The command keeps its own copy, so a later Copy does not change what a redo pastes.
    return performEdit (context,
                        [range, values = context.clipboardValues, channels = context.clipboardChannels] (core::Sample& s)
                        {
                            return core::samplePasteRange (s, range.start, range.end, values, channels);
                        },
                        "Paste", Mode::wholeSample, { -1, -1 });
}

} // namespace commands
