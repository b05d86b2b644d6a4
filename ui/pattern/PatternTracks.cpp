// The grid's track operations: the track menu, mute and solo, lanes, adding, moving and deleting
// tracks, renaming, colours and the track volume and pan pickers.
#include "ui/pattern/PatternEditor.h"
#include "ui/pattern/PatternDialogs.h"

#include "edits/TrackCommands.h"
#include "edits/EditDoor.h"
#include "ui/look/ColourTheme.h"

#include <cmath>

namespace
{
using SafeGrid = juce::Component::SafePointer<PatternEditor>;

// Turns a pan of 0..1 with the centre at 0.5 into whole steps of -50..50: 0.25 gives -25, and
// 0.503 rounds to 0. The pan picker goes the other way with v / 100 + 0.5.
int panPercent (float pan) { return (int) std::nearbyint ((pan - 0.5f) * 100.0f); }

/** A track's default volume (limited to 0..127) or pan as a change the door makes; a track gone
    by then is left alone. */
std::function<void (core::Song&)> trackVolume (int track, int volume)
{
    return [track, volume] (core::Song& edited)
    {
        if (edited.isValidTrack (track))
            edited.tracks[(size_t) track].defaultVolume = (std::uint8_t) juce::jlimit (0, 127, volume);
    };
}

std::function<void (core::Song&)> trackPan (int track, float pan)
{
    return [track, pan] (core::Song& edited)
    {
        // Not limited here, unlike the volume; the value picker's callbacks limit the pan before
        // they pass it on.
        if (edited.isValidTrack (track))
            edited.tracks[(size_t) track].pan = pan;
    };
}

/** The anchor's track and lane before a track move, so that it marks the same cell afterwards. */
struct AnchorPlace
{
    // -1 stands for no anchor, or for a column that lies in no track.
    int track = -1;
    int lane = 0;
};

// Finds the track by adding up column counts from the left. With tracks of 2, 1 and 3 columns,
// column 4 is lane 1 of track 2. It has to run before the edit, because the edit changes which
// track a column number belongs to.
AnchorPlace findAnchorPlace (const core::Song& song, int anchorColumn)
{
    AnchorPlace place;
    if (anchorColumn < 0)
        return place;
    int first = 0;
    for (int t = 0; t < (int) song.tracks.size(); ++t)
    {
        // A track counts as at least one column wide.
        const int width = juce::jmax ((int) song.tracks[(size_t) t].noteColumns, 1);
        if (anchorColumn >= first && anchorColumn < first + width)
            return { t, anchorColumn - first };
        first += width;
    }
    return place;
}

/** Puts the anchor back on its track's new index; a removed track (-1) keeps the column number. */
void restoreAnchor (const core::Song& song, int& anchorColumn, const AnchorPlace& place, int newTrack)
{
    if (place.track < 0 || newTrack < 0 || ! song.isValidTrack (newTrack))
        return;
    // The first column is read after the edit, so it already includes tracks added or moved to the
    // left. The lane within the track stays the same.
    anchorColumn = song.getFirstColumnOfTrack (newTrack) + place.lane;
}

bool trackHoldsContent (const core::Song& song, int track)
{
    const int column = song.getFirstColumnOfTrack (track);
    for (const auto& pattern : song.patterns)
        for (const auto& row : pattern.rows)
        {
            // A row may be too short to reach this column and then holds nothing there.
            if (column >= (int) row.size())
                continue;
            const auto& cell = row[(size_t) column];
            if (cell.note != core::NoteColumn::emptyNote || cell.instrument != 0 || cell.volume != core::NoteColumn::noVolume
                || cell.effect != 0 || cell.param != 0)
                return true;
        }
    return false;
}

// An unnamed track is called by its place counted from 1, so index 0 reads "Track 1".
juce::String displayName (const core::Song& song, int track)
{
    const auto& name = song.tracks[(size_t) track].name;
    return name.empty() ? "Track " + juce::String (track + 1) : juce::String::fromUTF8 (name.c_str());
}
} // namespace

// The sign becomes a side: 0.25 gives "L 25" and 0.75 gives "R 25". A pan that rounds to 0 reads
// "C" even if it is a little off centre.
juce::String PatternEditor::formatPanLabel (float pan)
{
    const int p = panPercent (pan);
    if (p < 0)
        return "L " + juce::String (-p);
    if (p > 0)
        return "R " + juce::String (p);
    return "C";
}

//============================================================================== Track menu
juce::PopupMenu PatternEditor::buildTrackMenu (int track)
{
    // The item numbers are what handleTrackMenuResult switches on, so the two must be changed
    // together. An invalid track gives an empty menu.
    juce::PopupMenu menu;
    if (! song.isValidTrack (track))
        return menu;

    const auto& t = song.tracks[(size_t) track];
    const int tracks = (int) song.tracks.size();
    const int n = t.noteColumns;
    // The stored count of visible lanes may be larger than the number of columns, so the smaller
    // one is used.
    const int v = juce::jmin ((int) t.visibleColumns, n);

    if (t.foldState == foldFolded)
        menu.addItem (60, "Expand track");
    else
    {
        menu.addItem (61, "Fold effects", true, t.foldState == foldEffects);
        menu.addItem (62, "Fold track");
    }
    menu.addSeparator();
    menu.addSectionHeader ("Mixer  -  " + displayName (song, track));
    menu.addItem (50, "Mute", true, t.muted);
    menu.addItem (51, "Solo", true, t.soloed);
    menu.addItem (52, "Track Volume...   (" + juce::String ((int) t.defaultVolume) + ")");
    menu.addItem (53, "Track Pan...      (" + formatPanLabel (t.pan) + ")");
    menu.addSeparator();
    menu.addItem (1, "Rename Track...");

    juce::PopupMenu colours;
    colours.addItem (100, "Theme Default");
    // The accent colours come from the application's own look and feel. Under another one the
    // submenu offers just the theme default.
    if (auto* quor = dynamic_cast<quornote::QuorLookAndFeel*> (&getLookAndFeel()))
        for (int i = 0; i < quornote::ColourTheme::numAccents; ++i)
        {
            juce::PopupMenu::Item item (quor->getTheme().getAccentName (i));
            // handleTrackMenuResult accepts 101 to 112 for accents and subtracts 101 to get the
            // index back. Further accents would need that range widened.
            item.itemID = 101 + i;
            item.colour = quor->getTheme().getAccent (i);
            colours.addItem (item);
        }
    menu.addSubMenu ("Track Colour", colours);
    menu.addSeparator();

    const int visible = juce::jmax (v, 1);
    menu.addSectionHeader ("Lanes  (" + juce::String (visible) + (v <= 1 ? " lane)" : " lanes)"));
    // Showing a hidden lane adds no column, so it is allowed at any size. A new one needs fewer
    // than 10 columns in the track and room in the song, the same limits addLane applies.
    const bool canAdd = visible < n || (n <= 9 && song.getTotalNoteColumns() < maxSongColumns);
    menu.addItem (80, "Add lane", canAdd);
    menu.addItem (81, "Remove lane", v > 1);
    // The last lane that holds something, or 0 when none does. An empty lane between two used ones
    // is kept: content in lanes 0 and 2 gives 3 lanes.
    int last = 0;
    for (int lane = 0; lane < n; ++lane)
        if (song.noteColumnHasContent (track, lane))
            last = lane;
    // Offered when it would change the number shown. That can also be more than now, if a hidden
    // lane holds content.
    menu.addItem (82, "Keep only lanes with notes", juce::jlimit (1, juce::jmax (1, n), last + 1) != visible);
    menu.addSeparator();
    menu.addItem (70, "Add Track Before", tracks < maxTracks);
    menu.addItem (71, "Add Track After", tracks < maxTracks);
    menu.addItem (72, "Duplicate Track", tracks < maxTracks);
    menu.addSeparator();
    // The last remaining track cannot be deleted.
    menu.addItem (73, "Delete Track", tracks > 1);
    return menu;
}

void PatternEditor::showTrackMenu (int track, juce::Rectangle<int> screenArea)
{
    if (! song.isValidTrack (track))
        return;

    auto menu = buildTrackMenu (track);
    menu.setLookAndFeel (&prepareScaledPopupLnf());
    // The menu answers later, when the grid may be gone, so the callback holds a pointer that
    // turns null with it.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (screenArea),
                        [safe = SafeGrid (this), track] (int id)
                        {
                            if (safe != nullptr)
                                safe->handleTrackMenuResult (track, id);
                        });
}

void PatternEditor::handleTrackMenuResult (int track, int id)
{
    // 0 means the menu was closed without a choice. The track is checked again, as the song may
    // have changed while the menu was open.
    if (id == 0 || ! song.isValidTrack (track))
        return;

    switch (id)
    {
        case 1:  promptRenameTrack (track); break;
        case 50: toggleMute (track); break;
        case 51: toggleTrackSolo (track); break;
        case 52: openTrackVolumePicker (track); break;
        case 53: openTrackPanPicker (track); break;
        case 60: setFoldState (track, foldFull); break;
        // A second choice of the same item unfolds the track, which is why the menu shows it
        // ticked.
        case 61: setFoldState (track, song.tracks[(size_t) track].foldState == foldEffects ? foldFull : foldEffects); break;
        case 62: setFoldState (track, foldFolded); break;
        case 70: insertTrackAt (track); break;
        case 71: insertTrackAt (track + 1); break;
        case 72: duplicateTrack (track); break;
        case 73: deleteTrack (track); break;
        case 80: addLane (track); break;
        case 81: removeLane (track); break;
        case 82: keepLanesWithNotes (track); break;
        default:
        {
            // Colour 0 stands for the theme's default.
            if (id == 100)
                door.performBuilt ([&] (core::Song& edited) { return commands::makeSetTrackColorCommand (edited, track, 0); });
            else if (auto* quor = dynamic_cast<quornote::QuorLookAndFeel*> (&getLookAndFeel()); quor != nullptr && id >= 101 && id <= 112)
                door.performBuilt ([&] (core::Song& edited)
                {
                    // The ARGB value is stored as a signed number with the same bits, so opaque
                    // colours come out negative.
                    return commands::makeSetTrackColorCommand (edited, track,
                                                               (std::int32_t) quor->getTheme().getAccent (id - 101).getARGB());
                });
            // The colour edits have no function of their own, so the notice and the repaint are
            // done here.
            notifySongEdited();
            repaint();
            break;
        }
    }

    // Renaming and the volume and pan pickers open something that needs the keyboard, and taking
    // the focus back here would pull it away from them.
    if (id != 1 && id != 52 && id != 53 && isShowing())
        grabKeyboardFocus();
}

void PatternEditor::setFoldState (int track, int state)
{
    if (! song.isValidTrack (track))
        return;
    // Folds are kept with the song but are no undo step.
    door.preview ([track, state] (core::Song& edited) { edited.tracks[(size_t) track].foldState = (std::uint8_t) state; });
    // Needed after a preview that is meant to stay. The value pickers' previews go without it,
    // since they end in a command or are put back.
    door.changedOutsideHistory();
    // Folding can hide the part of the track the cursor stands in.
    clampCursor();
    repaint();
    notifySongEdited();
}

void PatternEditor::setAllFoldStates (int state)
{
    // All tracks change within a single call to the door, so the song is reported as changed once.
    door.preview ([state] (core::Song& edited)
    {
        for (auto& t : edited.tracks)
            t.foldState = (std::uint8_t) state;
    });
    door.changedOutsideHistory();
    clampCursor();
    repaint();
    notifySongEdited();
}

//============================================================================== Mute and solo
void PatternEditor::performMuteSolo (std::vector<std::uint8_t> mutes, std::vector<std::uint8_t> solos)
{
    // Each vector holds one value per track in track order. They are moved into the command, so
    // the builder can use them for one run.
    door.performBuilt ([&] (core::Song& edited)
    {
        return commands::makeSetTrackMuteSoloCommand (edited, std::move (mutes), std::move (solos));
    });
    notifySongEdited();
    repaint();
}

namespace
{
// Appends to both vectors, so they must be empty on entry for an index to match its track. The
// values are exactly 0 or 1, which lets the toggles flip them with an exclusive or.
void readMuteSolo (const core::Song& song, std::vector<std::uint8_t>& mutes, std::vector<std::uint8_t>& solos)
{
    for (const auto& t : song.tracks)
    {
        mutes.push_back (t.muted ? 1 : 0);
        solos.push_back (t.soloed ? 1 : 0);
    }
}
} // namespace

// Copies the state of all tracks, flips one entry and hands over the whole set, so the change is a
// single command.
void PatternEditor::toggleMute (int track)
{
    if (! song.isValidTrack (track))
        return;
    std::vector<std::uint8_t> mutes, solos;
    readMuteSolo (song, mutes, solos);
    mutes[(size_t) track] ^= 1;
    performMuteSolo (std::move (mutes), std::move (solos));
}

// Flips this track's solo and leaves the others, so several tracks can be soloed together.
// toggleSolo is the exclusive form.
void PatternEditor::toggleTrackSolo (int track)
{
    if (! song.isValidTrack (track))
        return;
    std::vector<std::uint8_t> mutes, solos;
    readMuteSolo (song, mutes, solos);
    solos[(size_t) track] ^= 1;
    performMuteSolo (std::move (mutes), std::move (solos));
}

// Makes this the one soloed track, or clears every solo if it already was. Solos of 1, 0, 1 with
// track 0 become 1, 0, 0, and a second call gives 0, 0, 0.
void PatternEditor::toggleSolo (int track)
{
    if (! song.isValidTrack (track))
        return;
    std::vector<std::uint8_t> mutes, solos;
    readMuteSolo (song, mutes, solos);
    int others = 0;
    for (size_t i = 0; i < solos.size(); ++i)
        others += (int) i != track && solos[i] != 0 ? 1 : 0;
    const bool alone = solos[(size_t) track] != 0 && others == 0;
    // Every entry is written, so solos on other tracks are cleared in both cases.
    for (size_t i = 0; i < solos.size(); ++i)
        solos[i] = ! alone && (int) i == track ? 1 : 0;
    performMuteSolo (std::move (mutes), std::move (solos));
}

void PatternEditor::toggleMuteAll()
{
    if (song.tracks.empty())
        return;
    std::vector<std::uint8_t> mutes, solos;
    readMuteSolo (song, mutes, solos);
    // A mixed state mutes everything first. Tracks are unmuted together just when all of them were
    // muted: 1, 0, 1 becomes all 1, then all 0.
    const bool anyUnmuted = std::find (mutes.begin(), mutes.end(), 0) != mutes.end();
    std::fill (mutes.begin(), mutes.end(), anyUnmuted ? 1 : 0);
    performMuteSolo (std::move (mutes), std::move (solos));
}

//============================================================================== Lanes
void PatternEditor::performLanes (int track, int columnsAfter, int visibleAfter, const std::string& name)
{
    // The track must be valid, which the callers check. The counts before the change are read from
    // the song while the command is being built, so undo has them to go back to.
    const auto& t = song.tracks[(size_t) track];
    door.performBuilt ([&] (core::Song& edited)
    {
        return std::make_unique<commands::SetTrackLanesCommand> (edited, track, (int) t.noteColumns, columnsAfter,
                                                                 (int) t.visibleColumns, visibleAfter, name);
    });
    flashTrackHeader (track);
    notifySongEdited();
    repaint();
}

// Shows the next hidden lane if there is one, and makes a new column otherwise. With 3 columns and
// 2 shown, 3 are then shown and no column is added; with all 3 shown the track grows to 4. At 10
// columns or a full song nothing happens and the cursor stays.
void PatternEditor::addLane (int track)
{
    if (! song.isValidTrack (track))
        return;
    const auto& t = song.tracks[(size_t) track];
    const int n = t.noteColumns;
    const int v = juce::jmax (1, juce::jmin ((int) t.visibleColumns, n));

    if (v < n)
        performLanes (track, n, v + 1, "Add lane");
    else if (n >= 10 || song.getTotalNoteColumns() >= maxSongColumns)
        return;
    else
        performLanes (track, n + 1, v + 1, "Add lane");

    cursorTrack = track;
    // v was copied before the edit, so as an index it names the lane that has just appeared.
    cursorLane = v;
    clampCursor();
}

void PatternEditor::removeLane (int track)
{
    if (! song.isValidTrack (track))
        return;
    const auto& t = song.tracks[(size_t) track];
    const int n = t.noteColumns;
    const int v = juce::jmin ((int) t.visibleColumns, n);
    // One lane stays visible in every case.
    if (v <= 1)
        return;

    // The column itself goes just when it is the track's last and empty. Otherwise it is hidden
    // and keeps its notes: 3 of 3 lanes with content in the last become 3 columns with 2 shown,
    // and addLane brings the lane back.
    const bool removeIt = v == n && ! song.noteColumnHasContent (track, v - 1);
    performLanes (track, removeIt ? n - 1 : n, v - 1, "Remove lane");
    // After the edit the last visible lane is v - 2, so a cursor on the lane that went moves to
    // its neighbour.
    if (cursorTrack == track && cursorLane > v - 2)
        cursorLane = v - 2;
    clampCursor();
}

void PatternEditor::keepLanesWithNotes (int track)
{
    if (! song.isValidTrack (track))
        return;
    const auto& t = song.tracks[(size_t) track];
    const int n = t.noteColumns;
    const int v = juce::jmin ((int) t.visibleColumns, n);

    int last = 0;
    for (int lane = 0; lane < n; ++lane)
        if (song.noteColumnHasContent (track, lane))
            last = lane;
    // One more than the last used lane, and 1 for a track without content. This matches the menu's
    // test for enabling the item.
    const int kept = juce::jlimit (1, juce::jmax (1, n), last + 1);
    // Returning here keeps a command that changes nothing out of the history.
    if (kept == juce::jmax (v, 1))
        return;

    // The column count is passed unchanged, so lanes are hidden or shown but none is deleted.
    performLanes (track, n, kept, "Keep lanes with notes");
    if (cursorTrack == track && cursorLane > kept - 1)
        cursorLane = kept - 1;
    clampCursor();
}

//============================================================================== Track structure
void PatternEditor::appendTrack()
{
    if ((int) song.tracks.size() >= maxTracks)
        return;
    door.performBuilt ([&] (core::Song& edited) { return std::make_unique<commands::AddTrackCommand> (edited, std::string()); });
    // The size is read after the edit, so this is the index of the new track.
    ensureTrackVisible ((int) song.tracks.size() - 1);
    notifySongEdited();
    repaint();
}

void PatternEditor::insertTrackAt (int index)
{
    if ((int) song.tracks.size() >= maxTracks)
        return;
    // An index equal to the track count is allowed and puts the new track at the end, as "Add
    // Track After" does on the last one.
    const int position = juce::jlimit (0, (int) song.tracks.size(), index);
    // Taken before the edit, while column numbers still match the old tracks. Without a selection
    // -1 is passed, and restoreAnchor then leaves the column alone.
    const auto anchor = findAnchorPlace (song, hasSelection() ? selectionAnchorColumn : -1);

    door.performBuilt ([&] (core::Song& edited)
    {
        return std::make_unique<commands::InsertTrackAtCommand> (edited, position, std::string());
    });
    // Tracks from the new position on have moved one to the right, so the cursor goes with its
    // track: a cursor on track 2 is on 3 after an insert at 2. The anchor is shifted by the same
    // rule below.
    if (cursorTrack >= position)
        ++cursorTrack;
    restoreAnchor (song, selectionAnchorColumn, anchor, anchor.track >= position ? anchor.track + 1 : anchor.track);
    ensureTrackVisible (position);
    clampCursor();
    notifySongEdited();
    repaint();
}

void PatternEditor::duplicateTrack (int track)
{
    if (! song.isValidTrack (track) || (int) song.tracks.size() >= maxTracks)
        return;
    const auto anchor = findAnchorPlace (song, hasSelection() ? selectionAnchorColumn : -1);

    door.performBuilt ([&] (core::Song& edited) { return std::make_unique<commands::DuplicateTrackCommand> (edited, track); });
    // The copy stands directly after the original, so a cursor on the original stays there and
    // those on later tracks move along.
    if (cursorTrack >= track + 1)
        ++cursorTrack;
    restoreAnchor (song, selectionAnchorColumn, anchor, anchor.track >= track + 1 ? anchor.track + 1 : anchor.track);
    ensureTrackVisible (track + 1);
    clampCursor();
    notifySongEdited();
    repaint();
}

// Moves a track and keeps the cursor and the selection's anchor on the tracks they were on,
// wherever the move puts those. Equal or invalid places return before a command is made.
void PatternEditor::moveTrack (int from, int to)
{
    if (song.tracks.size() < 2 || ! song.isValidTrack (from) || ! song.isValidTrack (to) || from == to)
        return;
    const auto anchor = findAnchorPlace (song, hasSelection() ? selectionAnchorColumn : -1);

    door.performBuilt ([&] (core::Song& edited) { return std::make_unique<commands::MoveTrackCommand> (edited, from, to); });
    // Gives the new index of any old one. Moving 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2;
    // moving 3 to 1 turns 3 into 1, 1 into 2 and 2 into 3. Tracks outside that span keep their
    // index.
    const auto follow = [from, to] (int t)
    {
        if (t == from)
            return to;
        if (from < to && t > from && t <= to)
            return t - 1;
        if (from > to && t >= to && t < from)
            return t + 1;
        return t;
    };
    cursorTrack = follow (cursorTrack);
    restoreAnchor (song, selectionAnchorColumn, anchor, anchor.track >= 0 ? follow (anchor.track) : -1);
    ensureTrackVisible (to);
    clampCursor();
    notifySongEdited();
    repaint();
}

// Deletes without asking; deleteTrack puts the question first where it is needed. A song keeps at
// least one track.
void PatternEditor::removeTrack (int track)
{
    if (song.tracks.size() < 2 || ! song.isValidTrack (track))
        return;
    const auto anchor = findAnchorPlace (song, hasSelection() ? selectionAnchorColumn : -1);

    door.performBuilt ([&] (core::Song& edited) { return std::make_unique<commands::RemoveTrackAtCommand> (edited, track); });
    // A cursor on the removed track keeps its index and so lands on the track that moved up. If
    // the last one went, clampCursor brings it back into range.
    if (cursorTrack > track)
        --cursorTrack;
    if (anchor.track != track)
        restoreAnchor (song, selectionAnchorColumn, anchor, anchor.track > track ? anchor.track - 1 : anchor.track);
    clampCursor();
    notifySongEdited();
    repaint();
    // The focus may have been in the dialog that asked, so the grid takes it back for typing.
    if (isShowing())
        grabKeyboardFocus();
}

void PatternEditor::deleteTrack (int track)
{
    if (song.tracks.size() < 2 || ! song.isValidTrack (track))
        return;
    // With nothing to lose the track goes at once, and undo brings it back.
    if (! trackHoldsContent (song, track))
    {
        removeTrack (track);
        return;
    }

    const auto name = displayName (song, track);
    const auto message = "'" + name + "' contains notes or effects.\nDelete it? You can undo this action.";
    // The answer comes later: it must still find this grid and the same track under that index.
    const auto count = song.tracks.size();
    const auto ownName = song.tracks[(size_t) track].name;
    // The index alone could name another track by the time the answer comes. The count and the
    // name must both match what they were when the question was put; otherwise the answer is
    // dropped.
    const auto stillThere = [count, ownName] (PatternEditor& grid, int t)
    {
        return grid.song.tracks.size() == count && grid.song.isValidTrack (t) && grid.song.tracks[(size_t) t].name == ownName;
    };

    // The host's own dialog is tried first. A true result means it has taken the question over; an
    // unset function or a false result leads on to the alert window below.
    if (requestModal)
    {
        QuorModalSpec spec;
        spec.title = "Delete Track";
        spec.message = message;
        spec.withTextField = false;
        spec.confirmText = "Delete";
        spec.cancelText = "Cancel";
        spec.destructive = true;
        spec.onConfirm = [safe = SafeGrid (this), track, stillThere] (const juce::String&)
        {
            if (safe != nullptr && stillThere (*safe, track))
                safe->removeTrack (track);
        };
        if (requestModal (spec))
            return;
    }

    // The window is created from the message loop after this call has returned, so the grid may be
    // gone by then and is checked before it is used.
    juce::MessageManager::callAsync ([safe = SafeGrid (this), message, track, stillThere]
    {
        if (safe == nullptr)
            return;
        auto window = std::make_unique<juce::AlertWindow> ("Delete Track", message, juce::MessageBoxIconType::WarningIcon, safe.getComponent());
        window->addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        safe->runPromptWindow (std::move (window), [safe, track, stillThere] (int result, juce::AlertWindow&)
        {
            // Escape closes with 0, so just the Delete button's 1 removes the track.
            if (result == 1 && safe != nullptr && stillThere (*safe, track))
                safe->removeTrack (track);
        });
    });
}

//============================================================================== Rename
void PatternEditor::promptRenameTrack (int track)
{
    if (! song.isValidTrack (track))
        return;

    const auto rename = [safe = SafeGrid (this), track] (const juce::String& text)
    {
        // An empty text keeps the old name. The grid and the track are checked at the time of the
        // answer.
        if (text.isEmpty() || safe == nullptr || ! safe->song.isValidTrack (track))
            return;
        safe->door.performBuilt ([&] (core::Song& edited) { return commands::makeRenameTrackCommand (edited, track, text.toStdString()); });
        safe->notifySongEdited();
        safe->repaint();
    };
    const auto present = juce::String::fromUTF8 (song.tracks[(size_t) track].name.c_str());
    // The two wordings belong to the two forms promptForText can show: the first to the host's
    // dialog, the second to the alert window.
    promptForText ("Rename Track", "Enter a new name for the track.", "Enter a new name for the track:", "name", present,
                   "Rename", rename);
}

//============================================================================== Volume and pan
void PatternEditor::openTrackVolumePicker (int track)
{
    if (! song.isValidTrack (track))
        return;
    flashTrackHeader (track);
    // Remembered before any preview, because the previews overwrite the value in the song and the
    // undo step must start from this one.
    const int opening = song.tracks[(size_t) track].defaultVolume;

    if (requestValuePicker)
    {
        ValuePickerSpec spec;
        spec.setKind (PickerKind::volume);
        spec.title = "Volume";
        spec.subtitle = "How loud this track is.";
        spec.value = opening;
        spec.minimum = 0;
        spec.maximum = 127;
        spec.defaultValue = 127;
        spec.anchor = getTrackHeaderBounds (track);
        spec.offerClear = false;
        // Runs while the value is being moved. It changes the song so that the result is heard and
        // seen, but makes no undo step.
        spec.onChange = [safe = SafeGrid (this), track] (int v)
        {
            if (safe == nullptr || ! safe->song.isValidTrack (track))
                return;
            safe->door.preview (trackVolume (track, v));
            safe->repaint();
        };
        spec.onCommit = [safe = SafeGrid (this), track, opening] (int v)
        {
            if (safe == nullptr || ! safe->song.isValidTrack (track))
                return;
            const int value = juce::jlimit (0, 127, v);
            // Many previews end as one undo step. From 100 by way of 90 to 80 the command records
            // 100 to 80; the old value is passed in because the song already holds the last
            // preview.
            if (value != opening)
                safe->door.performBuilt ([&] (core::Song& edited)
                {
                    return std::make_unique<commands::SetTrackVolumeCommand> (edited, track, (std::uint8_t) opening,
                                                                              (std::uint8_t) value);
                });
            else
                safe->door.preview (trackVolume (track, value));   // the previews are put back
            safe->notifySongEdited();
            safe->repaint();
        };
        // A true result means the picker was opened. Otherwise the popup below is used, whose
        // changes go straight into the song without an undo step.
        if (requestValuePicker (spec))
            return;
    }

    launchCallOut (std::make_unique<patternpopups::VolumePopup> (song, track, [safe = SafeGrid (this), track] (int volume)
                   {
                       if (safe != nullptr && safe->song.isValidTrack (track))
                       {
                           safe->door.preview (trackVolume (track, volume));
                           safe->door.changedOutsideHistory();
                           safe->notifySongEdited();
                           safe->repaint();
                       }
                   }),
                   getTrackHeaderBounds (track));
}

void PatternEditor::openTrackPanPicker (int track)
{
    if (! song.isValidTrack (track))
        return;
    flashTrackHeader (track);
    // Kept exactly as well as in whole steps. A pan of 0.503 is shown as 0, and closing the picker
    // at 0 puts back 0.503 rather than 0.5.
    const float openingPan = song.tracks[(size_t) track].pan;
    const int opening = panPercent (openingPan);

    if (requestValuePicker)
    {
        ValuePickerSpec spec;
        spec.setKind (PickerKind::pan);
        spec.title = "Pan";
        spec.subtitle = "Where this track sits, left to right.";
        spec.value = opening;
        spec.minimum = -50;
        spec.maximum = 50;
        spec.defaultValue = 0;
        spec.anchor = getTrackHeaderBounds (track);
        spec.offerClear = false;
        spec.onChange = [safe = SafeGrid (this), track] (int v)
        {
            if (safe == nullptr || ! safe->song.isValidTrack (track))
                return;
            // Turns the step back into a pan: 25 gives 0.75 and -50 gives 0.
            safe->door.preview (trackPan (track, juce::jlimit (0.0f, 1.0f, (float) v / 100.0f + 0.5f)));
            safe->repaint();
        };
        spec.onCommit = [safe = SafeGrid (this), track, opening, openingPan] (int v)
        {
            if (safe == nullptr || ! safe->song.isValidTrack (track))
                return;
            const float pan = juce::jlimit (0.0f, 1.0f, (float) v / 100.0f + 0.5f);
            // Compared in whole steps, so a picker closed where it opened makes no undo step.
            if (v != opening)
                safe->door.performBuilt ([&] (core::Song& edited)
                {
                    return std::make_unique<commands::SetTrackPanCommand> (edited, track, openingPan, pan);
                });
            else
                safe->door.preview (trackPan (track, openingPan));   // the previews are put back
            safe->notifySongEdited();
            safe->repaint();
        };
        if (requestValuePicker (spec))
            return;
    }

    // The fallback popup hands over a pan of its own rather than a step. As with volume, its
    // changes stay in the song without an undo step.
    launchCallOut (std::make_unique<patternpopups::PanPopup> (song, track, [safe = SafeGrid (this), track] (float pan)
                   {
                       if (safe != nullptr && safe->song.isValidTrack (track))
                       {
                           safe->door.preview (trackPan (track, pan));
                           safe->door.changedOutsideHistory();
                           safe->notifySongEdited();
                           safe->repaint();
                       }
                   }),
                   getTrackHeaderBounds (track));
}

//============================================================================== Fallback windows and bubbles
void PatternEditor::runPromptWindow (std::unique_ptr<juce::AlertWindow> window, std::function<void (int, juce::AlertWindow&)> onClose)
{
    // Ownership leaves the unique_ptr here and is taken up again in the modal callback, which
    // deletes the window. The false passed to enterModalState stops JUCE from deleting it as well.
    auto* alert = window.release();
    alert->setLookAndFeel (&prepareScaledPopupLnf());
    openAlerts.add (alert);

    juce::Component::SafePointer<juce::AlertWindow> safeAlert (alert);
    // No modal loop: the plug-in's host owns the message loop, so the answer arrives through the callback.
    alert->enterModalState (true, juce::ModalCallbackFunction::create (
        [safe = SafeGrid (this), safeAlert, onClose = std::move (onClose)] (int result)
        {
            // Taken before the grid is checked, so the window is deleted even when the grid is
            // gone. It lives until the callback ends, because onClose may still read its text
            // field. If it was deleted elsewhere, the pointer is null and onClose is not called.
            std::unique_ptr<juce::AlertWindow> owned (safeAlert.getComponent());
            if (safe == nullptr)
                return;
            safe->openAlerts.removeAllInstancesOf (safeAlert);
            if (owned != nullptr)
                onClose (result, *owned);
            // Checked a second time, since onClose runs the caller's code, which could have closed
            // the grid.
            if (safe != nullptr && safe->isShowing())
                safe->grabKeyboardFocus();
        }), false);
}

// Asks for a line of text in the host's dialog or, if that is not available, in an alert window.
// onText runs after the answer, later than this call, and not at all on Cancel, so what it
// captures must still be valid then.
void PatternEditor::promptForText (const juce::String& title, const juce::String& message, const juce::String& fallbackMessage,
                                   const juce::String& fieldName, const juce::String& initialText, const juce::String& confirmText,
                                   std::function<void (const juce::String&)> onText)
{
    if (requestModal)
    {
        QuorModalSpec spec;
        spec.title = title;
        spec.message = message;
        spec.withTextField = true;
        spec.initialText = initialText;
        spec.confirmText = confirmText;
        spec.cancelText = "Cancel";
        spec.destructive = false;
        // Copied rather than moved, because the alert window below still needs it when the request
        // is refused.
        spec.onConfirm = onText;
        if (requestModal (spec))
            return;
    }

    auto window = std::make_unique<juce::AlertWindow> (title, fallbackMessage, juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor (fieldName, initialText);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    runPromptWindow (std::move (window), [onText = std::move (onText), fieldName] (int result, juce::AlertWindow& w)
    {
        // The text is read by the field's name while the window still exists; runPromptWindow
        // deletes it right after.
        if (result == 1)
            onText (w.getTextEditorContents (fieldName));
    });
}

// The box is placed inside the top-level component, so the area is converted from the grid's
// coordinates to that component's. The content passes to the box, which deletes itself when it is
// dismissed.
void PatternEditor::launchCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> areaInGrid)
{
    auto* top = getTopLevelComponent();
    const auto area = top == this ? areaInGrid : top->getLocalArea (this, areaInGrid);
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), area, top);
    // Entries of boxes closed since have turned null and are cleared out, so the list does not
    // grow with each popup.
    openCallOuts.removeAllInstancesOf (nullptr);
    openCallOuts.add (&box);
}
