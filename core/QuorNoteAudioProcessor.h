// The audio processor that both deliverables instantiate: QuorStation wraps it in its
// standalone holder, hosts load it as the QuorNote VST3 instrument. Owns the song and all it plays.
#pragma once

#include "model/BackgroundRelease.h"
#include "edits/EditDoor.h"
#include "edits/PatternCommands.h"
#include "core/LiveAudioBlock.h"
#include "core/LiveNoteInput.h"
#include "core/LiveNoteRing.h"
#include "core/ProductName.h"
#include "core/SamplerFocus.h"
#include "core/TypedSettings.h"
#include "model/RhythmState.h"
#include "edits/SampleEditActions.h"
#include "model/Song.h"
#include "edits/UndoHistory.h"
#include "core/ProcessorSampleEdits.h"
#include "core/SettingsStore.h"
#include "core/SongWrite.h"
#include "core/StateChunkWrite.h"
#include "engine/PlaybackState.h"
#include "engine/ReadySong.h"
#include "engine/SnapshotExchange.h"
#include "formats/SongLimits.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

/** The default song: four tracks, one 16-row pattern in the sequence, 120 BPM, whole-song loop. */
core::Song makeDefaultSong();

/** Where an installed song came from, which decides whether it counts as saved: a created song
    holds nothing to lose and an opened one is its file, while an import holds work no file of this
    program keeps. A song restored from the session brings its own mark. */
enum class SongOrigin { created, opened, imported, restored };

class QuorNoteAudioProcessor : public juce::AudioProcessor,
                               public commands::EditDoor,
                               public core::SamplerFocus,
                               public core::TypedSettings,
                               public core::LiveNoteInput
{
public:
    QuorNoteAudioProcessor();
    ~QuorNoteAudioProcessor() override;

    /** The undo byte budget for a machine with this much memory: a tenth of it in whole
        megabytes, kept within 256 MB .. 2 GB; 1 GB when the size is unknown (0). */
    static std::uint64_t undoBudgetForMemoryMegabytes (std::uint64_t megabytes);

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //============================================================================== Document
    /** Hands the current song to the audio thread. Edits reach it through the door below;
        installing a song calls it by itself. */
    void publishSong();

    /** Frees sample audio and envelopes that the audio thread has stopped playing since the
        last publish (message thread). The processor calls it by itself now and then after each
        publish, until no channel or voice holds audio that an edit retired. */
    void releaseRetiredAudio();

    //============================================================================== The edit door
    bool perform (std::unique_ptr<commands::Command> command) override;
    bool performInRun (std::unique_ptr<commands::Command> command, const std::string& runName) override;
    void endRun() override { undoHistory.endRun(); }
    void changedOutsideHistory() override;
    void publishPreview() override { publishSong(); }
    void preview (const std::function<void (core::Song&)>& change) override;
    commands::HistoryStep undo() override;
    commands::HistoryStep redo() override;
    bool canUndo() const override { return undoHistory.canUndo(); }
    bool canRedo() const override { return undoHistory.canRedo(); }
    std::string getUndoName() const override { return undoHistory.getUndoName(); }
    std::string getRedoName() const override { return undoHistory.getRedoName(); }
    std::string getRefusal() const override { return undoHistory.getRefusal(); }
    const core::Song& getSong() const noexcept override { return song; }

    /** The undo and redo steps the history holds. */
    std::size_t getNumUndoEntries() const noexcept { return undoHistory.getNumUndoEntries(); }
    std::size_t getNumRedoEntries() const noexcept { return undoHistory.getNumRedoEntries(); }
    /** Names the song as it stands in the history: equal values mean the same song. */
    std::uint64_t getSongState() const noexcept { return undoHistory.getSongState(); }

    /** A gesture shows a value it has not committed yet in the song itself: no undo step, not
        published, not counted as a change. The gesture ends through perform(), which must find
        the value from before it, or puts that value back through here. */
    /** The thread that frees what a load read and nobody installed, off the message thread. */
    core::BackgroundRelease& getReleaser() noexcept { return releaser; }

    void previewChange (const std::function<void (core::Song&)>& change)
    {
        ++previews;
        change (song);
    }

    //============================================================================== The saved mark
    /** Whether the song holds work that no file keeps: it changed since it was opened or saved
        (undoing back to that point makes it unchanged again; an edit outside the history keeps it
        changed until the next save), or it came in holding such work (an import; a song of the
        session that was changed, or never had a file and holds anything). */
    bool isSongChangedSinceSaved() const noexcept { return ! savedSongState || *savedSongState != undoHistory.getSongState(); }
    /** Whether the song is an imported module as it came in: changed in no way since the import
        (undoing back to it counts as unchanged) and saved to no song file. Its work is in no song
        file, but none of it was done here. */
    bool isSongAnUntouchedImport() const noexcept
    {
        return importedSongState && *importedSongState == undoHistory.getSongState() && songFile == juce::File();
    }

    /** The file the song was opened from or last saved to; none for a created or imported song
        until it is saved. "Save" writes here. */
    const juce::File& getSongFile() const noexcept { return songFile; }

    /** Whether the song counts as saved in its file (isSongChangedSinceSaved is false) while that
        file no longer holds it: it is gone, or holds other bytes than this program wrote there or
        read from it (another program wrote it, whatever size and time it was left with). Decided
        from the file, read whole; false for a song that has no file. */
    bool isSavedSongGoneFromItsFile() const;

    /** Names the installed song: it changes with every install (new, opened, imported, restored),
        so that work started for one song can tell it is no longer there when it ends. */
    std::uint64_t getSongIdentity() const noexcept { return songIdentity; }

    /** Installs a song: song-loop mode, fresh snapshot, empty undo history, timing reset. It
        counts as a created song: no file, nothing unsaved. When memory runs out while the snapshot
        is built it throws std::bad_alloc and the previous song, snapshot, history and mark stay. */
    void setSong (core::Song&& newSong, bool lockSequence);
    void newSong();
    /** Reads the file and installs its song as opened from it, or changes nothing and says why. */
    bool openSongFile (const juce::File& file, juce::String& error);
    /** Installs a song already read from the file as opened from it; when memory runs out it
        changes nothing and says so. */
    bool installOpenedSong (core::Song&& opened, const juce::File& file, juce::String& error);
    /** The same with the song's snapshot built already, on the thread that read it. `stamp` is the
        file as it was read (size and time, taken before the read and found again after it): while
        the file stays so, it stands for the song's encoded form. */
    bool installOpenedSong (engine::ReadySong&& opened, const juce::File& file, juce::String& error,
                            const core::FileStamp& stamp = {});
    /** Installs an imported module's song: it holds work that no song file keeps until saved.
        Throws std::bad_alloc as setSong(). */
    void importSong (core::Song&& imported);
    void importSong (engine::ReadySong&& imported);
    /** Writes the song to the file; on success the song counts as saved there. */
    bool saveSongFile (const juce::File& file, juce::String& error);

    //============================================================================== Writes beside the window
    /** The song as it stands: equal versions are the same song. */
    core::SongVersion getSongVersion() const noexcept;

    /** A write of the song as it stands, to run on any thread: it holds a copy of the song (its
        audio shared, not copied) and what was kept of the song's last write or read, which it
        hands on instead of encoding the song again. Message thread; throws std::bad_alloc when not
        even the copy can be made. */
    std::shared_ptr<core::SongWrite> prepareSongWrite() const;

    /** `write` put the song into `file`: while the song is the one that was written, it counts as
        saved there (edits made meanwhile leave it changed), and what was written is kept for the
        next write. Message thread. */
    void songWritten (const core::SongWrite& write, const juce::File& file);

    /** The state chunk as things stand, to put together on any thread (QuorStation's session at
        quit): the settings copied now, the song as prepareSongWrite takes it. QuorStation's own
        session names the song's file instead of carrying the song while the song is saved there
        and the file unchanged. Message thread. */
    std::shared_ptr<core::StateChunkWrite> prepareStateChunk();

    /** Keeps what a chunk put together by prepareStateChunk() wrote of the song, for the next
        write; notes a song it could not carry (getStateSaveProblem). Message thread. */
    void stateChunkWritten (const core::StateChunkWrite& write);

    /** Why the last state chunk handed out holds no song although there was one (memory running
        out, say), in words for the user; empty when it held everything. */
    const juce::String& getStateSaveProblem() const noexcept { return stateSaveProblem; }

    /** The song file a restored session of QuorStation named instead of carrying its song, to be
        read beside the window; none when the session carried its song, or once another song came
        in or the song was changed. */
    juce::File getSessionSongFile() const;
    /** Whether the song of a restored session that named `file` is still to come in: no other song
        was put in place since, although the song shown may have been changed. */
    bool isSessionSongAwaited (const juce::File& file) const;
    /** Installs the song read from the session's file, as opened from it. */
    bool installSessionSong (engine::ReadySong&& read, const juce::File& file, const core::FileStamp& stamp, juce::String& error);

    /** QuorStation's session whose song comes in beside the window: `chunk` is the session's state
        chunk with an empty song in place of its song's text. Its settings are restored at once, as
        setStateInformation restores them, and its song is awaited: installSessionSongBytes puts it
        in place once it has been read. */
    void restoreSessionAwaitingSong (const void* chunk, int size);
    /** Whether the song of the session restored by restoreSessionAwaitingSong is still to come in:
        no other song was put in place since, although the song shown may have been changed. */
    bool isSessionSongAwaited() const;
    /** Whether it is still to come in and the song shown in its place is untouched: the session
        as it is kept still holds everything there is. */
    bool isSessionSongAwaitedUntouched() const;
    /** Whether QuorStation's session song has not come in yet, by either way (its bytes read from
        the settings file, or the file it names): no other song was put in place since, whether its
        read still runs, was cancelled or was declined. Until it comes in, that song is the one the
        session keeps: the song shown in its place stands in for it, and a quit leaves the session
        as the settings file holds it. */
    bool isSessionSongToCome() const;
    /** Whether the session's song still to come is kept in no song file (the session carries its
        bytes): replacing it loses it. */
    bool isSessionSongToComeInNoFile() const;
    /** Installs the awaited session's song, read from `bytes` (kept for the next write, with their
        `fingerprint`), as the session marked it: saved in its file or holding unsaved work. False
        when it is no longer awaited or memory ran out (saying so in `error`). */
    bool installSessionSongBytes (engine::ReadySong&& read, std::shared_ptr<const juce::MemoryBlock> bytes,
                                  const juce::String& fingerprint, juce::String& error);

    /** Whether a song holds anything a new song does not: work that would be lost with it. */
    static bool holdsWork (const core::Song& song);

    /** The song a session brought in, as it stood when it came in; none until one came. */
    std::optional<core::SongVersion> getSongVersionAsRestored() const noexcept { return songAsRestored; }
    /** The state chunk without any song: the settings as they stand. Two of them tell whether a
        setting changed between them. */
    juce::MemoryBlock getSessionSettingsChunk();

    /** Why the last setStateInformation kept the current song or state (an unreadable song, a
        chunk of an unknown form, memory running out), in words for the user; empty when it
        restored everything the chunk held. The host is never told; the editor may show it. */
    const juce::String& getStateRestoreProblem() const noexcept { return stateRestoreProblem; }
    /** What the song the last setStateInformation restored was missing (its documents or sample
        entries), in the words a song opened from its file is told with; empty when it was whole
        or none was restored. The editor shows it. */
    const juce::String& getStateRestoreNote() const noexcept { return stateRestoreNote; }

    void setTempo (double bpm);
    void setLoopMode (int mode);
    int getLoopMode() const;
    void cycleLoopMode();

    /** Appends a pattern as long as the current one to the sequence, as one undo step. */
    int appendNewPattern();

    engine::PlaybackState& getPlaybackState() noexcept { return playbackState; }

    int getActiveSampleIndex() const override;
    int clampNoteToSelectedSampleRegion (int note) const;
    /** Drops the selection's start, which leaves it invalid. */
    void clearSampleSelection() noexcept override { sampleSelection.start = -1; }
    /** Selects the frames start..end of the active sample; anything unusable selects nothing. */
    void setSampleSelection (std::int32_t start, std::int32_t end) noexcept { sampleSelection = commands::SampleSelection::make (start, end); }
    const commands::SampleSelection& getSampleSelection() const noexcept override { return sampleSelection; }
    const commands::SampleClipboard& getSampleClipboard() const noexcept override { return sampleClipboard; }
    /** The active sample, or null when the active instrument does not exist or has no samples. */
    const core::Sample* getActiveSample() const noexcept;
    /** The active instrument, or null when the active number names no slot of the song. */
    const core::Instrument* findActiveInstrument() const noexcept;
    /** The context of the active sample, edited through the door (which publishes the song); an
        edit that changed the sample then calls onSampleEdited. */
    commands::SampleEditContext makeSampleEditContext() override;

    //============================================================================== Settings
    // Every setting is a row of core/SettingsTable.h, read and written by its type below; the
    // named calls after them are the same reads and writes under the names the panels use.
    bool flag (core::Setting setting) const noexcept override { return mirrors[rowOf (setting)] != 0.0; }
    int whole (core::Setting setting) const noexcept override { return (int) mirrors[rowOf (setting)]; }
    float real (core::Setting setting) const noexcept override { return (float) mirrors[rowOf (setting)]; }
    juce::String text (core::Setting setting) const override { return settings.text (setting); }
    void setFlag (core::Setting setting, bool on) override { settings.write (setting, on ? 1.0 : 0.0); }
    void setWhole (core::Setting setting, int value) override { settings.write (setting, (double) value); }
    void setReal (core::Setting setting, float value) override { settings.write (setting, (double) value); }
    void setText (core::Setting setting, const juce::String& value) override { settings.write (setting, value); }

    /** Also moves the live block's copy when the tree already held the index (a MIDI program
        change moved only that copy), and drops the sample selection. */
    void setActiveInstrument (int index) override;
    void setMidiProgramChangeEnabled (bool on)  { setFlag (core::Setting::midiProgramChangeEnabled, on); }
    void setOffsetPreferOxx (bool on)           { setFlag (core::Setting::offsetPreferOxx, on); }
    void setHudEnabled (bool on)                { setFlag (core::Setting::hudEnabled, on); }
    void setAutoZc (bool on) override           { setFlag (core::Setting::autoZc, on); }
    void setClickAuditionEnabled (bool on)      { setFlag (core::Setting::clickAuditionEnabled, on); }
    void setAutoPreviewOnClick (bool on)        { setFlag (core::Setting::autoPreviewOnClick, on); }
    void setSamplesFolded (bool on)             { setFlag (core::Setting::samplesFolded, on); }
    void setTrackerFolded (bool on)             { setFlag (core::Setting::trackerFolded, on); }
    void setTransportFolded (bool on)           { setFlag (core::Setting::transportFolded, on); }
    void setRhythmFolded (bool on)              { setFlag (core::Setting::rhythmFolded, on); }
    void setAutoNoteOff (bool on)               { setFlag (core::Setting::autoNoteOff, on); }
    void setMidiNoteOff (bool on)               { setFlag (core::Setting::midiNoteOff, on); }
    void setCaptureEnabled (bool on)            { setFlag (core::Setting::captureEnabled, on); }
    void setChordFriendly (bool on)             { setFlag (core::Setting::chordFriendly, on); }
    void setRecordPoly (bool on)                { setFlag (core::Setting::recordPoly, on); }
    void setShowTooltips (bool on)              { setFlag (core::Setting::showTooltips, on); }
    void setWelcomeShown (bool on)              { setFlag (core::Setting::welcomeShown, on); }
    /** Stores one of the fold settings (samples, tracker, transport, rhythm, dock, inspector). */
    void setFold (const juce::Identifier& key, bool folded);

    void setUserZoomPercent (int percent)       { setWhole (core::Setting::userZoomPercent, percent); }
    void setEditStep (int step)                 { setWhole (core::Setting::editStep, step); }
    void setSamplerMode (int mode)              { setWhole (core::Setting::samplerMode, mode); }
    void setRhythmMode (int mode)               { setWhole (core::Setting::rhythmMode, mode); }
    void setCaptureSplitBars (int bars)         { setWhole (core::Setting::captureSplitBars, bars); }
    void setTheme (int index)                   { setWhole (core::Setting::theme, index); }
    void setPageMode (int mode)                 { setWhole (core::Setting::pageMode, mode); }
    void setInsertScope (int scope)             { setWhole (core::Setting::insertScope, scope); }
    void setQuantizeGrid (int grid)             { setWhole (core::Setting::quantizeGrid, grid); }
    void setViewMode (int mode)                 { setWhole (core::Setting::viewMode, mode); }
    void setSpaceMode (int mode)                { setWhole (core::Setting::spaceMode, mode); }
    void setKeymapSplit (int split) override    { setWhole (core::Setting::keymapSplit, split); }
    void setDragOutVelocity (int velocity)      { setWhole (core::Setting::dragOutVelocity, velocity); }
    void setDockWidth (int width)               { setWhole (core::Setting::dockWidth, width); }

    void setSplitRatio (float ratio)            { setReal (core::Setting::splitRatio, ratio); }
    void setDocFontScale (float scale)          { setReal (core::Setting::docFontScale, scale); }
    /** The output's level, 0..1; anything that is not a number mutes it. */
    void setMonitorGain (float);
    /** The master level kept while the output is muted (0..1; 1 when none was kept). */
    void setMonitorPreMute (float level)        { setReal (core::Setting::monitorPreMute, level); }

    void setStepCollapsed (const juce::String& tracks)   { setText (core::Setting::stepCollapsed, tracks); }
    void setLastSeenVersion (const juce::String& version) { setText (core::Setting::lastSeenVersion, version); }
    /** Where the sample choosers open: the folder of the last sample chosen in one, kept with
        the session. An empty or relative path is no folder. */
    void setSampleFolder (const juce::File& folder)      { setText (core::Setting::sampleFolder, folder.getFullPathName()); }

    // The audio thread's copies: a MIDI program change moves the active instrument there.
    /** The live block's copy of a setting the audio thread reads (see LiveAudioBlock::getSettingCopy). */
    double getAudioThreadCopy (core::Setting setting) const noexcept { return liveBlock.getSettingCopy (setting); }
    int getActiveInstrument() const noexcept override { return liveBlock.getActiveInstrument(); }
    bool isMidiProgramChangeEnabled() const noexcept { return liveBlock.isMidiProgramChangeEnabled(); }
    bool isCaptureEnabled() const noexcept { return liveBlock.isCaptureEnabled(); }

    bool getOffsetPreferOxx() const noexcept    { return flag (core::Setting::offsetPreferOxx); }
    bool isHudEnabled() const noexcept          { return flag (core::Setting::hudEnabled); }
    bool isAutoZc() const noexcept override     { return flag (core::Setting::autoZc); }
    bool isClickAuditionEnabled() const noexcept { return flag (core::Setting::clickAuditionEnabled); }
    bool isAutoPreviewOnClick() const noexcept  { return flag (core::Setting::autoPreviewOnClick); }
    bool isSamplesFolded() const noexcept       { return flag (core::Setting::samplesFolded); }
    bool isTrackerFolded() const noexcept       { return flag (core::Setting::trackerFolded); }
    bool isTransportFolded() const noexcept     { return flag (core::Setting::transportFolded); }
    bool isRhythmFolded() const noexcept        { return flag (core::Setting::rhythmFolded); }
    bool isInspectorFolded() const noexcept     { return flag (core::Setting::inspectorFolded); }
    bool isDockCollapsed() const noexcept       { return flag (core::Setting::dockCollapsed); }
    bool isAutoNoteOff() const noexcept         { return flag (core::Setting::autoNoteOff); }
    bool isMidiNoteOff() const noexcept         { return flag (core::Setting::midiNoteOff); }
    bool isChordFriendly() const noexcept       { return flag (core::Setting::chordFriendly); }
    bool isRecordPoly() const noexcept          { return flag (core::Setting::recordPoly); }
    bool getShowTooltips() const noexcept       { return flag (core::Setting::showTooltips); }
    bool isWelcomeShown() const noexcept        { return flag (core::Setting::welcomeShown); }

    int getUserZoomPercent() const noexcept     { return whole (core::Setting::userZoomPercent); }
    int getEditStep() const noexcept            { return whole (core::Setting::editStep); }
    int getSamplerMode() const noexcept         { return whole (core::Setting::samplerMode); }
    int getRhythmMode() const noexcept          { return whole (core::Setting::rhythmMode); }
    int getCaptureSplitBars() const noexcept    { return whole (core::Setting::captureSplitBars); }
    int getTheme() const noexcept               { return whole (core::Setting::theme); }
    int getPageMode() const noexcept            { return whole (core::Setting::pageMode); }
    int getInsertScope() const noexcept         { return whole (core::Setting::insertScope); }
    int getQuantizeGrid() const noexcept        { return whole (core::Setting::quantizeGrid); }
    int getViewMode() const noexcept            { return whole (core::Setting::viewMode); }
    int getSpaceMode() const noexcept           { return whole (core::Setting::spaceMode); }
    int getKeymapSplit() const noexcept override { return whole (core::Setting::keymapSplit); }
    int getDragOutVelocity() const noexcept     { return whole (core::Setting::dragOutVelocity); }
    int getDockWidth() const noexcept           { return whole (core::Setting::dockWidth); }

    float getSplitRatio() const noexcept        { return real (core::Setting::splitRatio); }
    float getDocFontScale() const noexcept      { return real (core::Setting::docFontScale); }
    float getMonitorGain() const noexcept       { return real (core::Setting::monitorGain); }
    float getMonitorPreMute() const noexcept    { return real (core::Setting::monitorPreMute); }

    juce::String getStepCollapsed() const       { return text (core::Setting::stepCollapsed); }
    juce::String getLastSeenVersion() const     { return text (core::Setting::lastSeenVersion); }
    juce::File getSampleFolder() const;

    /** The sample chosen within the active instrument, as the user left it (not clamped). */
    int getSelectedSample() const noexcept override { return selectedSample; }
    void setSelectedSample (int index) noexcept override { selectedSample = index; }

    /** The sequence strip refuses slot changes, resizing, reordering, adding and deleting. */
    bool isSequenceLocked() const noexcept { return sequenceLocked; }
    void setSequenceLocked (bool locked) noexcept { sequenceLocked = locked; }

    void setRhythmState (const quornote::RhythmState&);
    quornote::RhythmState getRhythmState() const;

    juce::StringArray getPaletteFavourites() const;
    juce::StringArray getPaletteRecents() const;
    void togglePaletteFavourite (const juce::String& name);
    void movePaletteFavourite (const juce::String& name, int offset);
    void clearPaletteFavourites();
    void addPaletteRecent (const juce::String& name);
    void clearPaletteRecents();

    float getSliceSensitivity() const;
    void setSliceSensitivity (float);

    void setAmigaResampling (core::AmigaResampling) override;
    void setModuleStyle (core::ModuleStyle) override;
    core::AmigaResampling getAmigaResampling() const noexcept override { return song.amigaResampling; }
    core::ModuleStyle getModuleStyle() const noexcept override { return song.moduleStyle; }
    void setLinesPerBeat (int);

    int getCurrentSequenceSlot() const noexcept { return playbackState.sequenceSlot.load (std::memory_order_relaxed); }
    int getCurrentPatternIndex() const;
    bool isMidiRecordArmed() const noexcept { return liveBlock.isMidiRecordArmed(); }

    //============================================================================== Live notes, record and capture
    /** Message thread: queues a live note for the next block; dropped when the note is above 127
        or 64 notes are already pending. */
    void queuePreviewEvent (std::int16_t instrument, int note, float velocity, bool on,
                            std::uint32_t offsetFrames = 0, bool oneShot = false,
                            core::PreviewLane lane = core::playedLane) override;

    /** Message thread: the sounding voices of the instrument take the loop of its selected sample. */
    void requestLoopRefresh (int instrument) override;
    /** Message thread: the sounding voices of the instrument take the loop of the given sample. */
    void requestLoopRefresh (int instrument, int sample) { liveBlock.requestLoopRefresh (instrument, sample); }

    /** Message thread: the captured notes since the last clear, oldest first; returns their count. */
    std::uint32_t getCapturedEvents (std::vector<core::CapturedEvent>& out) const { return liveBlock.getCapturedEvents (out); }
    /** Message thread: the capture starts again from now. */
    void clearCapture() noexcept { liveBlock.clearCapture(); }
    std::int32_t getCapturedNoteOns() const noexcept { return liveBlock.getCapturedNoteOns(); }
    float getLastCapturedVelocity() const noexcept { return liveBlock.getLastCapturedVelocity(); }

    /** Message thread: hands every recorded MIDI note pending since the last call to fn, oldest first. */
    template <typename Fn>
    std::uint32_t takeLiveRecordEvents (Fn&& fn) { return liveBlock.takeLiveRecordEvents (std::forward<Fn> (fn)); }
    std::uint32_t getNumPendingLiveRecordEvents() const noexcept { return liveBlock.getNumPendingLiveRecordEvents(); }
    void discardPendingLiveRecordEvents() noexcept { liveBlock.discardPendingLiveRecordEvents(); }

    /** Where the voices of the active instrument are, for the waveform's play heads. */
    using Playhead = core::LiveAudioBlock::Playhead;
    static constexpr int maxPlayheads = core::LiveAudioBlock::maxPlayheads;
    int getPlayheadCount() const noexcept { return liveBlock.getPlayheadCount(); }
    const Playhead& getPlayhead (int index) const noexcept { return liveBlock.getPlayhead (index); }
    int getSoundingNotes (std::array<int, 4>& notes) const noexcept override;

    //============================================================================== Transport requests
    bool isTransportPlaying() const noexcept { return liveBlock.isTransportPlaying(); }
    /** The internal transport starts at the slot (and at the row, unless it is negative) at the
        next block. */
    void startTransport (int slot, int row = -1) noexcept { liveBlock.startTransport (slot, row); }
    /** The internal transport stops at the next block and forgets where it was asked to start. */
    void stopTransport() noexcept { liveBlock.stopTransport(); }
    /** The sound output went away and no block runs until another opens: the transport stops
        now, as it shows (message thread, once the device has stopped). */
    void stopWithoutOutput() noexcept { liveBlock.stopWithoutOutput(); }
    /** Every voice falls silent at the next block. */
    void requestPanic() noexcept { liveBlock.requestPanic(); }
    /** The sequence goes on at the slot when the one playing ends (-1: no slot queued). */
    void queueSlot (int slot) noexcept { liveBlock.queueSlot (slot); }
    /** The instrument's sounding voices stop at the next block (-1: none). */
    void requestStopInstrument (int instrument) noexcept override { liveBlock.requestStopInstrument (instrument); }
    /** The program a MIDI program change asked for since the last call; -1 when none. */
    int takeProgramChangeNotice() noexcept { return liveBlock.takeProgramChangeNotice(); }
    void setMidiRecordArmed (bool armed) noexcept { liveBlock.setMidiRecordArmed (armed); }

    double getCurrentTempo() const noexcept { return liveBlock.getCurrentTempo(); }
    double getElapsedSeconds() const noexcept { return liveBlock.getElapsedSeconds(); }
    std::uint64_t getSamplesProcessed() const noexcept { return liveBlock.getSamplesProcessed(); }

    //============================================================================== Slices
    /** The mono frames of the sample being sliced and their rate (empty, 0: none). */
    void setSliceAnalysis (std::vector<float> mono, double rate) { analysisBuffer = std::move (mono); analysisSampleRate = rate; }
    const std::vector<float>& getAnalysisBuffer() const noexcept { return analysisBuffer; }
    double getAnalysisSampleRate() const noexcept { return analysisSampleRate; }
    void setSlicePoints (std::vector<std::int64_t> points) { slicePoints = std::move (points); }
    const std::vector<std::int64_t>& getSlicePoints() const noexcept { return slicePoints; }

    /** Installed by the editor; called after a sample edit that changed the sample. */
    std::function<void()> onSampleEdited;

    /** Installed by the editor; told why an edit through the door was refused (the song would
        hold more than its file can, say), for the user to read. */
    std::function<void (const juce::String&)> onEditRefused;

protected:
    core::Song& editableSong() noexcept override { return song; }

private:
    // Tests look inside: at the history and snapshots, at a song they set up without an edit,
    // and through the live block at the audio thread's state.
    friend struct ProcessorInternals;

    //============================================================================== Document members
    // Frees a replaced song, its history and its snapshots away from the message thread; it
    // outlives every member that hands it something.
    core::BackgroundRelease releaser;
    core::Song song;
    engine::SnapshotExchange snapshots;
    // A voice can play on with audio an edit took away, and no further edit may come to free it:
    // after each publish this looks again until no channel or voice holds any.
    struct RetiredAudioPoll : juce::Timer
    {
        explicit RetiredAudioPoll (QuorNoteAudioProcessor& p) : processor (p) {}
        void timerCallback() override { processor.releaseRetiredAudio(); }
        QuorNoteAudioProcessor& processor;
    };
    static constexpr int retiredAudioPollMs = 500;
    RetiredAudioPoll retiredAudioPoll { *this };
    engine::PlaybackState playbackState;
    commands::UndoHistory undoHistory { 1073741824ull };

    commands::SampleSelection sampleSelection;
    commands::SampleClipboard sampleClipboard;

    //============================================================================== Slices, parameters, settings
    std::vector<std::int64_t> slicePoints;
    juce::AudioProcessorValueTreeState parameters;
    core::SettingsStore settings { parameters };   // the one writer of the parameters' state tree

    // Mirrors of the settings, read without touching the tree: every row of the settings table
    // as its row limits it (a flag 0 or 1; text rows hold nothing here). The live block keeps its
    // own copies of the rows the audio thread reads.
    std::array<double, core::numSettings> mirrors {};
    static constexpr std::size_t rowOf (core::Setting setting) noexcept { return static_cast<std::size_t> (setting); }
    std::int32_t selectedSample = 0;
    bool sequenceLocked = false;

    std::vector<float> analysisBuffer;
    double analysisSampleRate = 0.0;

    // The audio thread's state, behind its own interface; it reads the snapshots and reports
    // into the playback state above.
    core::LiveAudioBlock liveBlock { snapshots, playbackState };

    /** Tells the host that its project changed (the song is state, not a parameter). */
    void tellHostOfChange();
    /** An edit outside the history: the song counts as changed until saved, and the host is told. */
    void noteChangeOutsideHistory();

    class StateListener : public juce::ValueTree::Listener
    {
    public:
        explicit StateListener (QuorNoteAudioProcessor& p) : processor (p) {}
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    private:
        QuorNoteAudioProcessor& processor;
    };

    StateListener stateListener { *this };

    /** Takes the setting's value from the store into its mirror, and into the live block when the
        audio thread reads it. */
    void mirror (core::Setting setting);
    void readAllCachedSettings();
    /** Installs a song from `origin`; `file` is where an opened song came from and `changed` says
        whether a restored one holds work no file keeps. */
    void installSong (engine::ReadySong&& newSong, bool lockSequence, SongOrigin origin, const juce::File& file = {},
                      bool changed = false);
    void restoreState (const char* bytes, int numBytes);
    /** Hands the history's reason for a refused edit to onEditRefused; false. */
    bool tellRefusal();
    /** Notes each pattern's rows before an edit performs, while the sequence is locked: the door
        then refuses an edit that changes them. */
    void noteLengthsBeforeEdit();
    commands::PatternLengths lengthsBeforeEdit;
    /** What the song as it stands needs of its file: the door refuses an edit that would take a
        song beyond its file, or a song already beyond it further. Measured when a song is
        installed and after every edit, undo and redo. */
    formats::SongFileNeeds songNeeds;
    /** The song's instrument documents as last measured, so that an edit near the limit measures
        only the instruments it changed. */
    formats::SongDocumentMeasures documentMeasures;
    void noteWhetherSongFitsItsFile();
    /** What a session chunk says of its song: the file it came from, and the fingerprint of the
        song's bytes when the file held them (both empty when the chunk says nothing). */
    struct SessionMark
    {
        juce::String file;
        juce::String savedFingerprint;
    };
    /** Installs a song read from a session's bytes with the session's mark. Throws std::bad_alloc
        as setSong(). */
    void installRestoredSong (engine::ReadySong&& restored, std::shared_ptr<const juce::MemoryBlock> keep,
                              const juce::String& fingerprint, const SessionMark& mark);
    /** The song of a session restored without its song's bytes, and the song shown in its place then. */
    struct AwaitedSongBytes
    {
        SessionMark mark;
        core::SongVersion version;
    };
    std::optional<AwaitedSongBytes> awaitedSongBytes;
    std::optional<core::SongVersion> songAsRestored;
    bool songBytesComeLater = false;
    /** `keep`, when given, holds the bytes, which stand for the song until it changes. */
    bool installSongFromBytes (const void* data, std::size_t size, std::shared_ptr<const juce::MemoryBlock> keep,
                               juce::String& error, const SessionMark& mark);
    juce::String stateRestoreProblem, stateRestoreNote;

    // The one saved mark: the song's file and the history state that file holds (none when no
    // state of the history matches a file: an import, an edit outside the history).
    juce::File songFile;
    std::optional<std::uint64_t> savedSongState;
    // The history state an imported module came in at, until it changes outside the history or
    // another song comes.
    std::optional<std::uint64_t> importedSongState;
    // Changes of the song that the history's state does not show: edits kept outside it, and
    // previews of a gesture. The first clears the saved mark; both make the song another version.
    std::uint64_t outsideEdits = 0, previews = 0;
    /** What the last write or read of the song left, handed to the next write while it is the song. */
    core::KeptSong keptSong;
    void keepSong (core::KeptSong kept);
    /** The file a restored session of QuorStation named for its song, while the song it left in
        place (the one before) is untouched. */
    struct SessionSongFile
    {
        juce::File file;
        core::SongVersion version;
    };
    std::optional<SessionSongFile> pendingSessionSong;
    juce::String stateSaveProblem;
    /** Records that the song as it stands is the one its file holds: only saving, opening and
        installing a song say so. */
    void markSongSaved() noexcept { savedSongState = undoHistory.getSongState(); }
    std::uint64_t songIdentity = 0;
    /** Installs the song that a session's song bytes hold, as both forms of the session chunk
        carry it; bytes that hold no readable song change nothing and leave a restore problem. */
    void loadSongFromBytes (const void* data, std::size_t size, std::shared_ptr<const juce::MemoryBlock> keep, const SessionMark& mark);
    /** Restores the song of a session that names its file instead of carrying it. */
    void restoreSongFromFile (const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorNoteAudioProcessor)
};
