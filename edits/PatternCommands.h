// Undoable edits of cells, patterns, bookmarks, the pattern sequence and the song's resolution.
// Built by the pattern editor, the sequence strip, menus and the processor; owned by the UndoHistory.
#pragma once

#include "edits/Command.h"
#include "model/Song.h"

namespace commands
{

// Every command keeps a plain pointer to the song, which outlives the history. A command whose
// pattern, row, cell or track no longer fits the song (it may have changed under an old command)
// leaves the song alone in perform and in undo.

/** Row i, cell j of a block belongs to pattern row firstRow + i, cell firstColumn + j. */
using CellBlock = std::vector<core::PatternRow>;
using Bookmarks = std::map<std::int32_t, std::string>;

/** Writes one cell, addressed by track and note column within the track. */
class NoteEditCommand : public Command
{
public:
    /** The note column within the track comes last. */
    NoteEditCommand (core::Song& song, int pattern, int row, int track, const core::NoteColumn& newCell,
                     std::string name, int column);

    void perform() override;
    void undo() override;
    std::string getName() const override { return name; }

private:
    void write (const core::NoteColumn& cell);

    core::Song* song;
    std::int32_t pattern, row, track, column;
    core::NoteColumn newCell, oldCell;
    std::string name;
    bool captured = false;   // the cell existed when the command was built
};

/** Writes a rectangle of cells; rows and columns are inclusive, columns are absolute cell indices. */
class RangeEditCommand : public Command
{
public:
    /** `after` must cover the rectangle, which must lie inside the pattern; otherwise the
        command leaves the song alone. */
    RangeEditCommand (core::Song& song, int pattern, int firstRow, int firstColumn, int lastRow, int lastColumn,
                      CellBlock after, std::string name);

    void perform() override;
    void undo() override;
    std::string getName() const override { return name; }

private:
    bool rectangleFits() const;
    bool blockCovers (const CellBlock& block) const;
    void write (const CellBlock& block);

    core::Song* song;
    std::int32_t pattern, firstRow, firstColumn, lastRow, lastColumn;
    CellBlock after, before;
    std::string name;
    bool captured = false;   // the rectangle and the after block were sound when the command was built
};

class SetSequenceCommand : public Command
{
public:
    SetSequenceCommand (core::Song& song, std::vector<std::int32_t> beforeSequence, int beforeLoopStart, int beforeLoopEnd,
                        std::vector<std::int32_t> afterSequence, int afterLoopStart, int afterLoopEnd);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Edit sequence"; }

private:
    void apply (const std::vector<std::int32_t>& sequence, int loopStart, int loopEnd);

    core::Song* song;
    std::vector<std::int32_t> beforeSequence, afterSequence;
    std::int32_t beforeLoopStart, beforeLoopEnd, afterLoopStart, afterLoopEnd;
};

class SetPatternNameCommand : public Command
{
public:
    SetPatternNameCommand (core::Song& song, int pattern, std::string newName);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Rename pattern"; }

private:
    core::Song* song;
    std::int32_t pattern;
    std::string newName, oldName;
};

class SetLpbCommand : public Command
{
public:
    /** Both values are held within 1..256. */
    SetLpbCommand (core::Song& song, int beforeLpb, int afterLpb);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Change LPB"; }

private:
    core::Song* song;
    std::int32_t beforeLpb, afterLpb;
};

/** Replaces the patterns, sequence and loop range at once (adding, deleting, clearing patterns). */
class SetSongStructureCommand : public Command
{
public:
    SetSongStructureCommand (core::Song& song,
                             std::vector<core::Pattern> beforePatterns, std::vector<std::int32_t> beforeSequence,
                             int beforeLoopStart, int beforeLoopEnd,
                             std::vector<core::Pattern> afterPatterns, std::vector<std::int32_t> afterSequence,
                             int afterLoopStart, int afterLoopEnd);

    void perform() override;
    void undo() override;
    /** Both pattern sets count against the undo budget. */
    std::uint64_t getSizeInBytes() const override;
    std::string getName() const override { return "Edit patterns"; }
    /** An after state with a pattern longer than core::maxPatternRows is refused: perform then
        puts the before state in place (callers may already have changed the song). */
    std::string getRefusal() const override { return refusal; }

private:
    void apply (const std::vector<core::Pattern>& patterns, const std::vector<std::int32_t>& sequence,
                int loopStart, int loopEnd);

    core::Song* song;
    std::vector<core::Pattern> beforePatterns, afterPatterns;
    std::vector<std::int32_t> beforeSequence, afterSequence;
    std::int32_t beforeLoopStart, beforeLoopEnd, afterLoopStart, afterLoopEnd;
    std::string refusal;
};

class SetBookmarksCommand : public Command
{
public:
    SetBookmarksCommand (core::Song& song, int pattern, Bookmarks newBookmarks);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Edit bookmarks"; }

private:
    core::Song* song;
    std::int32_t pattern;
    Bookmarks afterBookmarks, beforeBookmarks;
};

class SetAllBookmarksCommand : public Command
{
public:
    /** One map per pattern; does nothing once the song's pattern count differs. */
    SetAllBookmarksCommand (core::Song& song, std::vector<Bookmarks> newBookmarks);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Clear bookmarks"; }

private:
    void apply (const std::vector<Bookmarks>& bookmarks);

    core::Song* song;
    std::vector<Bookmarks> afterBookmarks, beforeBookmarks;
};

/** Halves (shrink) or doubles one pattern's rows; undo brings back its rows, length and bookmarks. */
class PatternRescaleCommand : public Command
{
public:
    PatternRescaleCommand (core::Song& song, int pattern, bool shrink);

    void perform() override;
    void undo() override;
    std::string getName() const override { return shrink ? "Shrink pattern" : "Expand pattern"; }
    /** Expanding a pattern past core::maxPatternRows is refused and changes nothing. */
    std::string getRefusal() const override { return refusal; }

private:
    core::Song* song;
    std::int32_t pattern;
    bool shrink;
    std::vector<core::PatternRow> rows;
    std::int32_t playLength = 0;
    Bookmarks bookmarks;
    bool captured = false;
    std::string refusal;
};

/** Halves or doubles every pattern and the lines per beat with it. */
class SongResolutionCommand : public Command
{
public:
    SongResolutionCommand (core::Song& song, bool halve);

    void perform() override;
    void undo() override;
    /** The saved pattern set counts against the undo budget. */
    std::uint64_t getSizeInBytes() const override;
    std::string getName() const override { return halve ? "Halve resolution" : "Double resolution"; }
    /** Doubling is refused, changing nothing, when any pattern would pass core::maxPatternRows. */
    std::string getRefusal() const override { return refusal; }

private:
    core::Song* song;
    bool halve;
    std::vector<core::Pattern> patterns;
    std::int32_t lpb;
    std::string refusal;
};

/** The message of a command refused because a pattern would grow past core::maxPatternRows. */
std::string tooManyRowsRefusal();

/** The message of an edit refused because the sequence is locked and it would change how many
    rows a pattern has. */
std::string lockedRowsRefusal();

/** Each pattern's rows and play length as an edit found them, by the pattern's identity. */
struct PatternLengths
{
    struct Entry
    {
        core::PatternId id;
        std::int32_t rows = 0, playLength = 0;
    };
    std::vector<Entry> entries;
};

PatternLengths patternLengthsOf (const core::Song& song);

/** Whether a pattern that `before` holds has other rows or another play length in `song` now.
    Patterns added or taken away are no change to a pattern's rows. */
bool changesPatternLengths (const PatternLengths& before, const core::Song& song);

std::unique_ptr<SetPatternNameCommand> makeSetPatternNameCommand (core::Song& song, int pattern, std::string newName);

/** The before state is moved in, the after state copied (it is usually the song's own). */
std::unique_ptr<SetSongStructureCommand> makeSetSongStructureCommand (core::Song& song,
                                                                      std::vector<core::Pattern> beforePatterns,
                                                                      std::vector<std::int32_t> beforeSequence,
                                                                      int beforeLoopStart, int beforeLoopEnd,
                                                                      const std::vector<core::Pattern>& afterPatterns,
                                                                      const std::vector<std::int32_t>& afterSequence,
                                                                      int afterLoopStart, int afterLoopEnd);

/** Memory held by a set of patterns: cells, row vectors, names and bookmarks. */
std::uint64_t getMemorySize (const std::vector<core::Pattern>& patterns);

} // namespace commands
