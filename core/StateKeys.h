// Identifiers of the processor's state tree: the tree type and every property it may hold.
// Created once at start-up and compared by identity; owned by nobody (static data).
#pragma once

#include <juce_core/juce_core.h>

namespace core::stateKeys
{
// The tree type, also the XML tag of the session state chunk.
inline const juce::Identifier QUORNOTE_STATE { "QUORNOTE_STATE" };

// The whole song file in base64; present only in the copy written into a state chunk.
inline const juce::Identifier quorBlob { "quorBlob" };
// Beside it, where the song came from and whether that file holds it: the full path of the file it
// was opened from or saved to (absent when none), and, only while the song is as that file holds
// it, a fingerprint of the song's bytes in quorBlob. A fingerprint that does not match the blob (a
// build that knows neither key kept them in its tree and wrote another song) marks nothing.
inline const juce::Identifier songFile { "songFile" };
inline const juce::Identifier songSaved { "songSaved" };
// QuorStation's own session names the file instead of carrying the song while the song is as that
// file holds it: the song is then read from the file beside the window at the next start.
inline const juce::Identifier songInFile { "songInFile" };

inline const juce::Identifier activeInstrument { "activeInstrument" };
inline const juce::Identifier midiProgramChangeEnabled { "midiProgramChangeEnabled" };
inline const juce::Identifier offsetPreferOxx { "offsetPreferOxx" };
inline const juce::Identifier hudEnabled { "hudEnabled" };
inline const juce::Identifier autoZc { "autoZc" };
inline const juce::Identifier clickAuditionEnabled { "clickAuditionEnabled" };
inline const juce::Identifier autoPreviewOnClick { "autoPreviewOnClick" };
inline const juce::Identifier inspectorFolded { "inspectorFolded" };
inline const juce::Identifier userZoomPercent { "userZoomPercent" };
inline const juce::Identifier editStep { "editStep" };
inline const juce::Identifier samplesFolded { "samplesFolded" };
inline const juce::Identifier trackerFolded { "trackerFolded" };
inline const juce::Identifier transportFolded { "transportFolded" };
inline const juce::Identifier rhythmFolded { "rhythmFolded" };
inline const juce::Identifier splitRatio { "splitRatio" };
inline const juce::Identifier monitorGain { "monitorGain" };
inline const juce::Identifier monitorPreMute { "monitorPreMute" };
inline const juce::Identifier rhythmState { "rhythmState" };
inline const juce::Identifier stepCollapsed { "stepCollapsed" };
inline const juce::Identifier dockCollapsed { "dockCollapsed" };
inline const juce::Identifier dockWidth { "dockWidth" };
inline const juce::Identifier keymapSplit { "keymapSplit" };
inline const juce::Identifier sampleFolder { "sampleFolder" };
inline const juce::Identifier samplerMode { "samplerMode" };
inline const juce::Identifier rhythmMode { "rhythmMode" };
inline const juce::Identifier autoNoteOff { "autoNoteOff" };
inline const juce::Identifier midiNoteOff { "midiNoteOff" };
inline const juce::Identifier captureEnabled { "captureEnabled" };
inline const juce::Identifier captureSplitBars { "captureSplitBars" };
inline const juce::Identifier chordFriendly { "chordFriendly" };
inline const juce::Identifier recordPoly { "recordPoly" };
inline const juce::Identifier showTooltips { "showTooltips" };
inline const juce::Identifier theme { "theme" };
inline const juce::Identifier paletteRecents { "paletteRecents" };
inline const juce::Identifier paletteFavourites { "paletteFavourites" };
inline const juce::Identifier pageMode { "pageMode" };
inline const juce::Identifier insertScope { "insertScope" };
inline const juce::Identifier quantizeGrid { "quantizeGrid" };
inline const juce::Identifier viewMode { "viewMode" };
inline const juce::Identifier spaceMode { "spaceMode" };
inline const juce::Identifier docFontScale { "docFontScale" };
inline const juce::Identifier welcomeShown { "welcomeShown" };
inline const juce::Identifier dragOutVelocity { "dragOutVelocity" };
inline const juce::Identifier lastSeenVersion { "lastSeenVersion" };

// The automatable parameter, stored by the framework as a child of the same tree.
inline const juce::String sliceSensitivityParameterId { "sliceSensitivity" };
} // namespace core::stateKeys
