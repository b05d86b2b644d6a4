// Undoable edits of the track list and the track headers (add, insert, delete, move, duplicate,
// rename, mute/solo, colour, volume, pan, note columns). Built by the pattern editor and the
// editor's MIDI poll, owned by the UndoHistory once performed.
#pragma once

#include "edits/Command.h"
#include "model/Song.h"

namespace commands
{

// Every command keeps a plain pointer to the song, which outlives the history. A command whose
// track index no longer fits the song (it may have changed under an old command) leaves the
// song alone in perform and in undo.

class AddTrackCommand : public Command
{
public:
    AddTrackCommand (core::Song& song, std::string name);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Add track"; }

private:
    core::Song* song;
    std::string name;
};

class InsertTrackAtCommand : public Command
{
public:
    /** The index should lie within 0 .. track count; any other index inserts nothing. */
    InsertTrackAtCommand (core::Song& song, int index, std::string name);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Insert track"; }

private:
    core::Song* song;
    std::int32_t index;
    std::string name;
    bool inserted = false;
};

class RemoveTrackAtCommand : public Command
{
public:
    RemoveTrackAtCommand (core::Song& song, int index);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Delete track"; }

    /** One entry per pattern: one vector per note column of the removed track, holding that
        column's cells from row 0 down (empty when the column lay beyond the pattern's width). */
    using SavedColumns = std::vector<std::vector<core::NoteColumn>>;

private:
    core::Song* song;
    std::int32_t index;
    bool removed = false;
    core::Track savedTrack;
    std::vector<SavedColumns> savedCells;
};

class MoveTrackCommand : public Command
{
public:
    MoveTrackCommand (core::Song& song, int from, int to);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Move track"; }

private:
    core::Song* song;
    std::int32_t from, to;
};

class DuplicateTrackCommand : public Command
{
public:
    DuplicateTrackCommand (core::Song& song, int index);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Duplicate track"; }

private:
    core::Song* song;
    std::int32_t index;
    bool duplicated = false;
};

class RenameTrackCommand : public Command
{
public:
    RenameTrackCommand (core::Song& song, int index, std::string newName);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Rename track"; }

private:
    core::Song* song;
    std::int32_t index;
    std::string newName, oldName;
};

class SetTrackMuteSoloCommand : public Command
{
public:
    /** One byte per track, non-zero = on. Does nothing unless both vectors still have one entry
        per track. */
    SetTrackMuteSoloCommand (core::Song& song, std::vector<std::uint8_t> newMute, std::vector<std::uint8_t> newSolo);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Mute / solo"; }

private:
    void apply (const std::vector<std::uint8_t>& mute, const std::vector<std::uint8_t>& solo);

    core::Song* song;
    std::vector<std::uint8_t> beforeMute, beforeSolo, afterMute, afterSolo;
};

class SetTrackColorCommand : public Command
{
public:
    /** ARGB colour; 0 gives the track back the theme's colour. */
    SetTrackColorCommand (core::Song& song, int index, std::int32_t newColor);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Track colour"; }

private:
    core::Song* song;
    std::int32_t index, newColor, oldColor;
};

class SetTrackVolumeCommand : public Command
{
public:
    SetTrackVolumeCommand (core::Song& song, int index, std::uint8_t beforeVolume, std::uint8_t afterVolume);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Track volume"; }

private:
    core::Song* song;
    std::int32_t index;
    std::uint8_t beforeVolume, afterVolume;
};

class SetTrackPanCommand : public Command
{
public:
    SetTrackPanCommand (core::Song& song, int index, float beforePan, float afterPan);

    void perform() override;
    void undo() override;
    std::string getName() const override { return "Track pan"; }

private:
    core::Song* song;
    std::int32_t index;
    float beforePan, afterPan;
};

/** Changes a track's note-column count and visible count. Cells of removed columns are not
    kept: pair it with a cell command in a MacroCommand when they hold notes. */
class SetTrackLanesCommand : public Command
{
public:
    SetTrackLanesCommand (core::Song& song, int track, int beforeColumns, int afterColumns,
                          int beforeVisible, int afterVisible, std::string name);

    void perform() override;
    void undo() override;
    std::string getName() const override { return name; }

private:
    void apply (int fromColumns, int toColumns, int visible);

    core::Song* song;
    std::int32_t track, beforeColumns, afterColumns, beforeVisible, afterVisible;
    std::string name;
};

std::unique_ptr<RenameTrackCommand> makeRenameTrackCommand (core::Song& song, int track, std::string newName);
std::unique_ptr<SetTrackMuteSoloCommand> makeSetTrackMuteSoloCommand (core::Song& song, std::vector<std::uint8_t> newMute,
                                                                      std::vector<std::uint8_t> newSolo);
std::unique_ptr<SetTrackColorCommand> makeSetTrackColorCommand (core::Song& song, int track, std::int32_t argb);

} // namespace commands
