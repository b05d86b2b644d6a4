// The undoable edits of instruments and of the sample records inside them (add, import,
// duplicate, delete, load/delete samples, sample setters, zones, key-map layout); owned by the UndoHistory.
#pragma once

#include "edits/Command.h"
#include "model/Song.h"

namespace commands
{

/** One cell's instrument number before a renumbering, so that undo can put it back. */
struct CellInstrumentFix
{
    std::int32_t pattern = 0;
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::uint8_t previousInstrument = 0;
};

using CellFixList = std::vector<CellInstrumentFix>;

/** One cell as it was before its note was cleared, so that undo can put the whole note back. */
struct ClearedCell
{
    std::int32_t pattern = 0;
    std::int32_t row = 0;
    std::int32_t column = 0;
    core::NoteColumn previous;
};

using ClearedCellList = std::vector<ClearedCell>;

/** Appends an empty instrument with a name. */
class AddInstrumentCommand : public Command
{
public:
    AddInstrumentCommand (core::Song& song, std::string instrumentName);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Add instrument"; }

private:
    core::Song& song;
    std::string instrumentName;
};

/** Appends a copy of a ready-made instrument (read from an instrument file or an XI file). */
class AddBuiltInstrumentCommand : public Command
{
public:
    AddBuiltInstrumentCommand (core::Song& song, core::Instrument instrument);

    void perform() override;
    void undo() override;
    std::uint64_t getSizeInBytes() const override;
    std::string getName() const override { return "Import instrument"; }

private:
    core::Song& song;
    core::Instrument instrument;
};

/** Inserts a copy of an instrument right after it and renumbers the cells of the
    instruments behind it. Refused when the song already holds 255 instruments: a cell's
    instrument byte could not address the one pushed to the end. */
class DuplicateInstrumentCommand : public Command
{
public:
    static constexpr int maxInstrumentsBeforeDuplicate = 255;

    DuplicateInstrumentCommand (core::Song& song, int instrumentIndex);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Duplicate instrument"; }

private:
    core::Song& song;
    int instrumentIndex;
    bool succeeded = false;
    CellFixList cellFixes;
};

/** Removes an instrument: the notes written with it are cleared, with what in their cells plays
    them (volume, and the effects that act on the note; an effect that steers the song or the
    channel stays), and the cells of the instruments behind it move down. Left behind, a note
    without instrument would play with whatever the channel played before. Its undo puts the
    instrument and every cell back, the instrument as the current one. */
class DeleteInstrumentCommand : public Command
{
public:
    DeleteInstrumentCommand (core::Song& song, int instrumentIndex);

    void perform() override;
    void undo() override;
    std::uint64_t getSizeInBytes() const override;
    EditLocus getLocus() const override { return { instrumentIndex, -1, -1, -1 }; }
    std::string getName() const override { return "Delete instrument"; }

private:
    core::Song& song;
    int instrumentIndex;
    bool succeeded = false;
    core::Instrument savedInstrument;
    CellFixList cellFixes;
    ClearedCellList clearedCells;
};

/** Puts an instrument built around a newly loaded sample into the song: appended as a new
    instrument (append = 1) or in place of the instrument at the index. */
class SampleLoadCommand : public Command
{
public:
    SampleLoadCommand (core::Song& song, std::int32_t append, int instrumentIndex, core::Instrument newInstrument);

    void perform() override;
    void undo() override;
    std::uint64_t getSizeInBytes() const override;
    EditLocus getLocus() const override;
    std::string getName() const override { return "Load sample"; }

private:
    core::Song& song;
    std::int32_t append;
    int instrumentIndex;
    // The instrument that is not in the song: the new one before a perform and after an undo,
    // the replaced one in between. A loaded sample can be hundreds of megabytes: it is moved in
    // and out, never copied on the message thread.
    core::Instrument held;
    std::uint64_t newBytes = 0;
    std::uint64_t savedBytes = 0;
    bool firstPerform = true;
    bool succeeded = false;
};

/** Removes one sample of an instrument, dropping its zones and renumbering the others. */
class DeleteSampleCommand : public Command
{
public:
    DeleteSampleCommand (core::Song& song, int instrumentIndex, int sampleIndex);

    void perform() override;
    void undo() override;
    std::uint64_t getSizeInBytes() const override;
    EditLocus getLocus() const override { return { instrumentIndex, -1, -1, -1 }; }
    std::string getName() const override { return "Delete sample"; }

private:
    core::Song& song;
    int instrumentIndex;
    int sampleIndex;
    bool succeeded = false;
    core::Sample savedSample;
    std::vector<core::KeyRegion> savedRegions;
};

/** Sets a sample's root note together with the fine tuning and where the root came from. */
class SetSampleRootCommand : public Command
{
public:
    SetSampleRootCommand (core::Song& song, int instrumentIndex, int sampleIndex, std::uint8_t rootNote,
                          float fineTuning, std::uint8_t rootSource, float rootConfidence);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Set root note"; }

private:
    core::Song& song;
    int instrumentIndex, sampleIndex;
    std::uint8_t newRootNote;
    float newFineTuning;
    std::uint8_t newRootSource;
    float newRootConfidence;
    bool firstPerform = true;
    bool succeeded = false;
    std::uint8_t savedRootNote = 0;
    float savedFineTuning = 0.0f;
    core::RootSource savedRootSource = core::RootSource::None;
    float savedRootConfidence = 0.0f;
};

/** Sets a sample's tune in semitones (coarse plus fine cents / 100), kept within +-48. */
class SetSampleTuneCommand : public Command
{
public:
    static constexpr float maxTuneSemitones = 48.0f;

    SetSampleTuneCommand (core::Song& song, int instrumentIndex, int sampleIndex, float tuneSemitones);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Set tune"; }

private:
    core::Song& song;
    int instrumentIndex, sampleIndex;
    float newTune;
    bool firstPerform = true;
    bool succeeded = false;
    float savedTune = 0.0f;
};

/** Sets a sample's loop type and points as given. */
class SetSampleLoopCommand : public Command
{
public:
    SetSampleLoopCommand (core::Song& song, int instrumentIndex, int sampleIndex,
                          std::uint8_t loopType, std::uint32_t loopStart, std::uint32_t loopEnd);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Set loop"; }

private:
    core::Song& song;
    int instrumentIndex, sampleIndex;
    std::uint8_t newLoopType;
    std::uint32_t newLoopStart, newLoopEnd;
    bool firstPerform = true;
    bool succeeded = false;
    std::uint8_t savedLoopType = 0;
    std::uint32_t savedLoopStart = 0, savedLoopEnd = 0;
};

/** Switches whether a sample is transposed by the note played. */
class SetSampleKeyTrackCommand : public Command
{
public:
    SetSampleKeyTrackCommand (core::Song& song, int instrumentIndex, int sampleIndex, std::uint8_t keyTracking);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Set key tracking"; }

private:
    core::Song& song;
    int instrumentIndex, sampleIndex;
    std::uint8_t newKeyTracking;
    bool firstPerform = true;
    bool succeeded = false;
    bool savedKeyTracking = true;
};

/** Moves the ends of one key-map zone. */
class RegionEditCommand : public Command
{
public:
    RegionEditCommand (core::Song& song, int instrumentIndex, int regionIndex, std::uint8_t lowNote, std::uint8_t highNote);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Edit keymap zone"; }

private:
    core::Song& song;
    int instrumentIndex, regionIndex;
    std::uint8_t newLowNote, newHighNote;
    bool firstPerform = true;
    bool succeeded = false;
    std::uint8_t savedLowNote = 0, savedHighNote = 0;
};

/** Re-lays an instrument's whole key map in one of the layout modes. */
class KeymapLayoutCommand : public Command
{
public:
    KeymapLayoutCommand (core::Song& song, int instrumentIndex, std::int32_t layoutMode);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Map keyboard layout"; }

private:
    core::Song& song;
    int instrumentIndex;
    std::int32_t layoutMode;
    bool firstPerform = true;
    bool succeeded = false;
    std::vector<core::KeyRegion> savedRegions;
    std::vector<std::uint8_t> savedKeyTracking;
};

} // namespace commands
