/*
 * Carries out edits to a song's instruments, samples and key regions as commands that can be
 * performed, undone and performed again. Commands aimed at something existing look it up by index
 * on each run, and do nothing when it is not there. perform() keeps what it replaces and sets
 * succeeded, which tells undo() whether there is anything to put back. Inserting or deleting an
 * instrument also rewrites the instrument numbers in the pattern cells, recording each changed
 * cell. Undo relies on the history running in strict reverse order, since an index fits only the
 * song as the command left it.
 */
#include "edits/InstrumentCommands.h"

#include "engine/EffectCodes.h"

#include <algorithm>

namespace commands
{

namespace
{
// Takes a 0-based index, while pattern cells hold 1-based numbers. The pointer goes stale as soon
// as song.instruments grows or shrinks, so commands look it up again on each call.
core::Instrument* findInstrument (core::Song& song, int index) noexcept
{
    if (index < 0 || index >= (int) song.instruments.size())
        return nullptr;
    return &song.instruments[(size_t) index];
}

core::Sample* findSample (core::Song& song, int instrumentIndex, int sampleIndex) noexcept
{
    auto* instrument = findInstrument (song, instrumentIndex);
    if (instrument == nullptr || sampleIndex < 0 || sampleIndex >= (int) instrument->samples.size())
        return nullptr;
    return &instrument->samples[(size_t) sampleIndex];
}

core::KeyRegion* findRegion (core::Song& song, int instrumentIndex, int regionIndex) noexcept
{
    auto* instrument = findInstrument (song, instrumentIndex);
    if (instrument == nullptr || regionIndex < 0 || regionIndex >= (int) instrument->regions.size())
        return nullptr;
    return &instrument->regions[(size_t) regionIndex];
}

std::uint64_t storedAudioBytes (const core::Sample& sample) noexcept
{
    // Counts 4 bytes for each element of frames, so 1000 of them make 4000 bytes. The size is
    // widened to 64 bits before the multiplication.
    return 4u * (std::uint64_t) sample.frames.size();
}

std::uint64_t storedAudioBytes (const core::Instrument& instrument) noexcept
{
    std::uint64_t total = 0;
    for (const auto& sample : instrument.samples)
        total += storedAudioBytes (sample);
    return total;
}

/** Visits every cell of every pattern; `renumber` returns the new instrument number for
    an old one (the same number leaves the cell alone). Each change is recorded. */
template <typename Renumber>
CellFixList renumberCells (core::Song& song, Renumber&& renumber)
{
    // The old number of each changed cell is recorded because the mapping cannot always be
    // reversed: when an instrument is duplicated, 254 becomes 255 while 255 stays, and afterwards
    // the two look the same.
    CellFixList fixes;
    for (size_t p = 0; p < song.patterns.size(); ++p)
    {
        auto& rows = song.patterns[p].rows;
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
            {
                auto& cell = rows[r][c];
                const auto renumbered = renumber (cell.instrument);
                if (renumbered == cell.instrument)
                    continue;
                fixes.push_back ({ (std::int32_t) p, (std::int32_t) r, (std::int32_t) c, cell.instrument });
                cell.instrument = renumbered;
            }
    }
    return fixes;
}

/** The cell a record of the undo names, or none where the song no longer has it. */
template <typename Place>
core::NoteColumn* cellAt (core::Song& song, const Place& place)
{
    // Serves both kinds of record, since each has pattern, row and column. Every index is checked
    // before use, so a record that no longer fits the song is passed over by restoreCells().
    if (! song.isValidPattern (place.pattern))
        return nullptr;
    auto& rows = song.patterns[(size_t) place.pattern].rows;
    if (place.row < 0 || place.row >= (int) rows.size())
        return nullptr;
    auto& row = rows[(size_t) place.row];
    if (place.column < 0 || place.column >= (int) row.size())
        return nullptr;
    return &row[(size_t) place.column];
}

void restoreCells (core::Song& song, const CellFixList& fixes)
{
    for (const auto& fix : fixes)
        if (auto* cell = cellAt (song, fix))
            cell->instrument = fix.previousInstrument;
}

/** The cell without its note: empty but for the effects that reach past the note. */
core::NoteColumn withoutItsNote (const core::NoteColumn& cell) noexcept
{
    // Starts from a default cell, so whatever is not copied below, the instrument number included,
    // is dropped. The two effect slots are judged separately, and each keeps its parameter with
    // it.
    core::NoteColumn kept;
    if (engine::reachesPastTheNote (cell.effect, cell.param))
    {
        kept.effect = cell.effect;
        kept.param = cell.param;
    }
    if (engine::reachesPastTheNote (cell.effect2, cell.param2))
    {
        kept.effect2 = cell.effect2;
        kept.param2 = cell.param2;
    }
    return kept;
}

/** Clears the note of every cell written with the instrument number, recording each cell whole. */
ClearedCellList clearNotesOf (core::Song& song, std::uint8_t number)
{
    ClearedCellList cleared;
    for (size_t p = 0; p < song.patterns.size(); ++p)
    {
        auto& rows = song.patterns[p].rows;
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
            {
                auto& cell = rows[r][c];
                if (cell.instrument != number)
                    continue;
                // The whole cell is saved before it is overwritten, because the note and any
                // dropped effect could not be worked out again from what remains.
                cleared.push_back ({ (std::int32_t) p, (std::int32_t) r, (std::int32_t) c, cell });
                cell = withoutItsNote (cell);
            }
    }
    return cleared;
}

void restoreCells (core::Song& song, const ClearedCellList& cleared)
{
    for (const auto& entry : cleared)
        if (auto* cell = cellAt (song, entry))
            *cell = entry.previous;
}

// Undoes an append. It takes the last instrument without checking which one it is, which holds
// because later edits have already been undone by then.
void removeLastInstrument (core::Song& song)
{
    if (! song.instruments.empty())
        song.instruments.pop_back();
}
} // namespace

//==============================================================================
AddInstrumentCommand::AddInstrumentCommand (core::Song& s, std::string name)
    : song (s), instrumentName (std::move (name))
{
}

void AddInstrumentCommand::perform()
{
    // A new instrument is built on each run and the name is copied, not moved, so that a redo
    // still has it.
    core::Instrument instrument;
    instrument.name = instrumentName;
    song.instruments.push_back (std::move (instrument));
}

void AddInstrumentCommand::undo()
{
    removeLastInstrument (song);
}

//==============================================================================
AddBuiltInstrumentCommand::AddBuiltInstrumentCommand (core::Song& s, core::Instrument built)
    : song (s), instrument (std::move (built))
{
}

void AddBuiltInstrumentCommand::perform()
{
    // Copied rather than moved: the command keeps its own instrument so that redo can append it
    // again after undo() has discarded the one in the song.
    song.instruments.push_back (instrument);
}

void AddBuiltInstrumentCommand::undo()
{
    removeLastInstrument (song);
}

// The same figure whether the command is done or undone, as its own copy of the audio stays with
// it.
std::uint64_t AddBuiltInstrumentCommand::getSizeInBytes() const
{
    return storedAudioBytes (instrument);
}

//==============================================================================
DuplicateInstrumentCommand::DuplicateInstrumentCommand (core::Song& s, int index)
    : song (s), instrumentIndex (index)
{
}

// Inserts a copy right after the original and moves up the cell numbers of the instruments behind
// it. Cells that name the original go on naming it, and none name the copy.
void DuplicateInstrumentCommand::perform()
{
    // Reset at the start, so that an early return leaves undo() with nothing to reverse, even
    // after an earlier run that worked.
    succeeded = false;
    if (findInstrument (song, instrumentIndex) == nullptr
        || (int) song.instruments.size() >= maxInstrumentsBeforeDuplicate)
        return;

    const auto k = (size_t) instrumentIndex;
    core::Instrument copy (song.instruments[k]);
    song.instruments.insert (song.instruments.begin() + (std::ptrdiff_t) k + 1, std::move (copy));

    // Numbers are 1-based: k + 1 names the original, so everything from k + 2 has moved up.
    const int firstMoved = instrumentIndex + 2;
    // Duplicating index 1 (number 2) puts the copy at number 3, so firstMoved is 3 and old cells
    // with 3 become 4, those with 4 become 5. 0 is left alone, and so is 255, which would wrap to
    // 0 in a byte.
    cellFixes = renumberCells (song, [firstMoved] (std::uint8_t v) -> std::uint8_t
    {
        if (v == 0 || v < firstMoved || v == 255)
            return v;
        return (std::uint8_t) (v + 1);
    });

    succeeded = true;
}

void DuplicateInstrumentCommand::undo()
{
    if (! succeeded)
        return;

    // The recorded numbers are written back instead of subtracting 1, which would also turn an
    // untouched 255 into 254.
    restoreCells (song, cellFixes);

    // The copy stands one place after the original. It is thrown away here, and a redo makes a new
    // one from the original.
    const auto copyIndex = (size_t) instrumentIndex + 1;
    if (copyIndex < song.instruments.size())
        song.instruments.erase (song.instruments.begin() + (std::ptrdiff_t) copyIndex);
}

//==============================================================================
DeleteInstrumentCommand::DeleteInstrumentCommand (core::Song& s, int index)
    : song (s), instrumentIndex (index)
{
}

// Takes the instrument out of the song, clears the notes that used it and closes the gap in the
// numbers of the cells.
void DeleteInstrumentCommand::perform()
{
    succeeded = false;
    if (findInstrument (song, instrumentIndex) == nullptr)
        return;

    const auto k = (size_t) instrumentIndex;
    // Moved, not copied, so the audio passes to the command without being duplicated. The hollow
    // element left behind keeps its place until the erase below.
    savedInstrument = std::move (song.instruments[k]);

    const int deletedNumber = instrumentIndex + 1;
    // Clearing has to come before renumbering. With number 2 deleted, the cells with 3 become 2,
    // and clearing after that would wipe their notes too. Numbers above 255 do not fit a cell, and
    // cast to a byte 256 would become 0 and match the cells that hold 0.
    clearedCells = deletedNumber <= 255 ? clearNotesOf (song, (std::uint8_t) deletedNumber) : ClearedCellList {};
    cellFixes = renumberCells (song, [deletedNumber] (std::uint8_t v) -> std::uint8_t
    {
        if (v > deletedNumber)
            return (std::uint8_t) (v - 1);
        return v;
    });

    song.instruments.erase (song.instruments.begin() + (std::ptrdiff_t) k);
    succeeded = true;
}

void DeleteInstrumentCommand::undo()
{
    if (! succeeded)
        return;

    // Normally just instrumentIndex; the limit keeps the insert position inside the list if the
    // song has become shorter.
    const auto at = std::min ((size_t) instrumentIndex, song.instruments.size());
    song.instruments.insert (song.instruments.begin() + (std::ptrdiff_t) at, std::move (savedInstrument));
    // Reset because a moved-from object has no promised content. getSizeInBytes() then gives 0
    // while the instrument is back in the song.
    savedInstrument = {};
    // Renumbered cells go back first and the cleared ones last, so a cell found in both lists ends
    // up as its whole saved original.
    restoreCells (song, cellFixes);
    restoreCells (song, clearedCells);
}

std::uint64_t DeleteInstrumentCommand::getSizeInBytes() const
{
    return storedAudioBytes (savedInstrument);
}

//==============================================================================
SampleLoadCommand::SampleLoadCommand (core::Song& s, std::int32_t appendFlag, int index, core::Instrument instrument)
    : song (s), append (appendFlag), instrumentIndex (index), held (std::move (instrument)),
      newBytes (storedAudioBytes (held))
{
}

// Either appends the held instrument (append is 1) or trades it with the one at instrumentIndex.
// In both cases the audio is moved and never copied, so at any time held is the side that is not
// in the song.
void SampleLoadCommand::perform()
{
    succeeded = false;

    if (append == 1)
    {
        song.instruments.push_back (std::move (held));
        // Leaves held in a known empty state after the move; undo() fills it again from the end of
        // the list, ready for a redo.
        held = {};
        firstPerform = false;
        succeeded = true;
        return;
    }

    auto* target = findInstrument (song, instrumentIndex);
    if (target == nullptr)
        return;

    // After the swap held is the replaced instrument. The same swap in undo() brings it back and
    // leaves the loaded one in held, so redo needs no further copy.
    std::swap (*target, held);
    if (firstPerform)
    {
        // Must follow the swap, as held is the old instrument only from then on. It is taken once,
        // on the first successful replacement.
        savedBytes = storedAudioBytes (held);
        firstPerform = false;
    }
    succeeded = true;
}

void SampleLoadCommand::undo()
{
    if (! succeeded)
        return;

    if (append == 1)
    {
        if (! song.instruments.empty())
        {
            // The appended instrument is taken back into the command, since perform() moved it out
            // and redo needs it.
            held = std::move (song.instruments.back());
            song.instruments.pop_back();
        }
        return;
    }

    if (auto* target = findInstrument (song, instrumentIndex))
        std::swap (*target, held);
}

// Counts both the loaded and the replaced audio: 1000 frames loaded over 500 give 4000 + 2000 =
// 6000 bytes. The sum stays the same after an undo, although held then has the other instrument.
std::uint64_t SampleLoadCommand::getSizeInBytes() const
{
    return newBytes + savedBytes;
}

EditLocus SampleLoadCommand::getLocus() const
{
    // An append has no existing instrument to select, so it gives -1, which leaves the selection
    // unchanged.
    return { append == 1 ? -1 : instrumentIndex, -1, -1, -1 };
}

//==============================================================================
DeleteSampleCommand::DeleteSampleCommand (core::Song& s, int instrument, int sample)
    : song (s), instrumentIndex (instrument), sampleIndex (sample)
{
}

// Removes one sample, drops the regions that played it and lowers the sample indexes above it in
// the other regions.
void DeleteSampleCommand::perform()
{
    succeeded = false;
    if (findSample (song, instrumentIndex, sampleIndex) == nullptr)
        return;

    // Direct indexing is in range here because findSample() has just checked both indexes.
    auto& instrument = song.instruments[(size_t) instrumentIndex];
    savedRegions = instrument.regions;
    savedSample = std::move (instrument.samples[(size_t) sampleIndex]);
    instrument.samples.erase (instrument.samples.begin() + sampleIndex);

    instrument.regions.clear();
    // Each region is a copy, so savedRegions keeps the old indexes for undo(). With sample 1
    // deleted, regions for samples 0, 1 and 2 become 0, dropped and 1.
    for (auto region : savedRegions)
    {
        if (region.sampleIndex == sampleIndex)
            continue;
        if (region.sampleIndex > sampleIndex)
            --region.sampleIndex;
        instrument.regions.push_back (region);
    }

    succeeded = true;
}

void DeleteSampleCommand::undo()
{
    auto* instrument = findInstrument (song, instrumentIndex);
    if (! succeeded || instrument == nullptr)
        return;

    const auto at = std::min ((size_t) sampleIndex, instrument->samples.size());
    instrument->samples.insert (instrument->samples.begin() + (std::ptrdiff_t) at, std::move (savedSample));
    savedSample = {};
    // The region list is restored whole, because dropped regions and their order could not be
    // rebuilt from the ones that remain. It is copied, so the command keeps its list.
    instrument->regions = savedRegions;
}

std::uint64_t DeleteSampleCommand::getSizeInBytes() const
{
    // Counts the audio only while the sample is out of the song; undo() moves it back and leaves
    // savedSample empty.
    return storedAudioBytes (savedSample);
}

//==============================================================================
SetSampleRootCommand::SetSampleRootCommand (core::Song& s, int instrument, int sample, std::uint8_t rootNote,
                                            float fineTuning, std::uint8_t rootSource, float rootConfidence)
    : song (s), instrumentIndex (instrument), sampleIndex (sample), newRootNote (rootNote),
      newFineTuning (fineTuning), newRootSource (rootSource), newRootConfidence (rootConfidence)
{
}

void SetSampleRootCommand::perform()
{
    succeeded = false;
    auto* sample = findSample (song, instrumentIndex, sampleIndex);
    if (sample == nullptr)
        return;

    // The old values are taken once, on the first run that finds the sample. Later runs are redos,
    // which start from the state that undo() restored, so the saved values still hold.
    if (firstPerform)
    {
        savedRootNote = sample->rootNote;
        savedFineTuning = sample->fineTuning;
        savedRootSource = sample->rootSource;
        savedRootConfidence = sample->rootConfidence;
        firstPerform = false;
    }

    sample->rootNote = newRootNote;
    sample->fineTuning = newFineTuning;
    sample->rootSource = (core::RootSource) newRootSource;
    sample->rootConfidence = newRootConfidence;
    succeeded = true;
}

void SetSampleRootCommand::undo()
{
    auto* sample = findSample (song, instrumentIndex, sampleIndex);
    if (! succeeded || sample == nullptr)
        return;

    // All four fields go back together, so that the root note never stands beside the source and
    // confidence of another detection or entry.
    sample->rootNote = savedRootNote;
    sample->fineTuning = savedFineTuning;
    sample->rootSource = savedRootSource;
    sample->rootConfidence = savedRootConfidence;
}

//==============================================================================
SetSampleTuneCommand::SetSampleTuneCommand (core::Song& s, int instrument, int sample, float tune)
    : song (s), instrumentIndex (instrument), sampleIndex (sample), newTune (tune)
{
}

void SetSampleTuneCommand::perform()
{
    succeeded = false;
    auto* sample = findSample (song, instrumentIndex, sampleIndex);
    if (sample == nullptr)
        return;

    if (firstPerform)
    {
        savedTune = sample->tuneSemitones;
        firstPerform = false;
    }

    // The limit is applied to what the sample receives, and newTune keeps the value asked for. A
    // request of twice maxTuneSemitones lands on maxTuneSemitones, and the same below zero.
    sample->tuneSemitones = std::clamp (newTune, -maxTuneSemitones, maxTuneSemitones);
    succeeded = true;
}

void SetSampleTuneCommand::undo()
{
    auto* sample = findSample (song, instrumentIndex, sampleIndex);
    if (succeeded && sample != nullptr)
        sample->tuneSemitones = savedTune;
}

//==============================================================================
SetSampleLoopCommand::SetSampleLoopCommand (core::Song& s, int instrument, int sample,
                                            std::uint8_t loopType, std::uint32_t loopStart, std::uint32_t loopEnd)
    : song (s), instrumentIndex (instrument), sampleIndex (sample),
      newLoopType (loopType), newLoopStart (loopStart), newLoopEnd (loopEnd)
{
}

void SetSampleLoopCommand::perform()
{
    succeeded = false;
    auto* sample = findSample (song, instrumentIndex, sampleIndex);
    if (sample == nullptr)
        return;

    // Type, start and end are saved as one set before any of them is written, since undo() has to
    // restore a loop that belongs together.
    if (firstPerform)
    {
        savedLoopType = sample->loopType;
        savedLoopStart = sample->loopStart;
        savedLoopEnd = sample->loopEnd;
        firstPerform = false;
    }

    // The three values are stored exactly as the constructor received them; nothing is adjusted
    // here.
    sample->loopType = newLoopType;
    sample->loopStart = newLoopStart;
    sample->loopEnd = newLoopEnd;
    succeeded = true;
}

void SetSampleLoopCommand::undo()
{
    auto* sample = findSample (song, instrumentIndex, sampleIndex);
    if (! succeeded || sample == nullptr)
        return;

    sample->loopType = savedLoopType;
    sample->loopStart = savedLoopStart;
    sample->loopEnd = savedLoopEnd;
}

//==============================================================================
SetSampleKeyTrackCommand::SetSampleKeyTrackCommand (core::Song& s, int instrument, int sample, std::uint8_t keyTracking)
    : song (s), instrumentIndex (instrument), sampleIndex (sample), newKeyTracking (keyTracking)
{
}

void SetSampleKeyTrackCommand::perform()
{
    succeeded = false;
    auto* sample = findSample (song, instrumentIndex, sampleIndex);
    if (sample == nullptr)
        return;

    if (firstPerform)
    {
        savedKeyTracking = sample->keyTracking;
        firstPerform = false;
    }

    // Any value other than 0 turns key tracking on, so 1 and 2 have the same effect.
    sample->keyTracking = newKeyTracking != 0;
    succeeded = true;
}

void SetSampleKeyTrackCommand::undo()
{
    auto* sample = findSample (song, instrumentIndex, sampleIndex);
    if (succeeded && sample != nullptr)
        sample->keyTracking = savedKeyTracking;
}

//==============================================================================
RegionEditCommand::RegionEditCommand (core::Song& s, int instrument, int region, std::uint8_t lowNote, std::uint8_t highNote)
    : song (s), instrumentIndex (instrument), regionIndex (region), newLowNote (lowNote), newHighNote (highNote)
{
}

// Changes only the two notes that bound one region. Neighbouring regions are not moved to fit, and
// the region keeps its place in the list, so regionIndex still finds it in undo().
void RegionEditCommand::perform()
{
    succeeded = false;
    auto* region = findRegion (song, instrumentIndex, regionIndex);
    if (region == nullptr)
        return;

    if (firstPerform)
    {
        savedLowNote = region->lowNote;
        savedHighNote = region->highNote;
        firstPerform = false;
    }

    region->lowNote = newLowNote;
    region->highNote = newHighNote;
    succeeded = true;
}

void RegionEditCommand::undo()
{
    auto* region = findRegion (song, instrumentIndex, regionIndex);
    if (! succeeded || region == nullptr)
        return;

    region->lowNote = savedLowNote;
    region->highNote = savedHighNote;
}

//==============================================================================
KeymapLayoutCommand::KeymapLayoutCommand (core::Song& s, int instrument, std::int32_t mode)
    : song (s), instrumentIndex (instrument), layoutMode (mode)
{
}

// Lays the samples out anew over the keyboard. The result is not stored: a redo runs the layout
// again on the state that undo() restored.
void KeymapLayoutCommand::perform()
{
    succeeded = false;
    auto* instrument = findInstrument (song, instrumentIndex);
    if (instrument == nullptr)
        return;

    if (firstPerform)
    {
        // Regions and key tracking flags are what undo() can put back, so both have to be saved
        // before the layout runs. The flags are kept as 1 or 0 in the order of the samples.
        savedRegions = instrument->regions;
        savedKeyTracking.clear();
        for (const auto& sample : instrument->samples)
            savedKeyTracking.push_back (sample.keyTracking ? 1 : 0);
        firstPerform = false;
    }

    instrument->layoutSamplesAcrossKeyboard ((core::KeymapLayoutMode) layoutMode, core::KeymapLayoutOptions {});
    succeeded = true;
}

void KeymapLayoutCommand::undo()
{
    auto* instrument = findInstrument (song, instrumentIndex);
    if (! succeeded || instrument == nullptr)
        return;

    instrument->regions = savedRegions;
    // Flags are matched to samples by position, and the smaller count keeps the loop inside both
    // lists: with 3 samples and 2 saved flags, only the first 2 samples are touched.
    const auto count = std::min (instrument->samples.size(), savedKeyTracking.size());
    for (size_t i = 0; i < count; ++i)
        instrument->samples[i].keyTracking = savedKeyTracking[i] != 0;
}

} // namespace commands
