// The list of song files the user last opened or saved, newest first, kept in one small
// text file shared by both deliverables. Free functions, message thread only.
#pragma once

#include <juce_core/juce_core.h>

namespace core
{
/** "recent_songs.txt" in the QuorNote application-data folder (the folder is created). */
juce::File getRecentSongsFile();

/** The stored entries (at most 10), whether or not they still exist. */
juce::StringArray readRecentSongsList();

/** The entries of a recent-songs text in a stream: lines split at "\r\n", "\n" or "\r", empty
    lines dropped, the first 10 kept. At most 64 KB are read, room for ten of the longest paths;
    a line cut off there is dropped. */
juce::StringArray readRecentSongsList (juce::InputStream& input);

/** The stored entries that name existing files, in stored order. */
juce::StringArray loadRecentSongs();

/** Puts an existing file at the front of the list; anything else changes nothing. */
void addRecentSong (const juce::File& file);

/** Leaves the file in place, empty. */
void clearRecentSongs();
} // namespace core
