#include "core/QuorNoteAudioProcessor.h"

#include "edits/PatternCommands.h"
#include "core/Base64Text.h"
#include "core/SessionFileCheck.h"
#include "core/StateKeys.h"
#include "formats/FileProblems.h"
#include "formats/PlainXml.h"
#include "formats/SongFile.h"
#include "formats/SongLimits.h"
#include "platform/Platform.h"

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace keys = core::stateKeys;

namespace
{
constexpr std::uint64_t megabyte = 1024ull * 1024ull;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { keys::sliceSensitivityParameterId, 1 },
                                                             "Slice Sensitivity",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f),
                                                             0.5f));
    return layout;
}

juce::StringArray splitList (const juce::String& text)
{
    juce::StringArray list;
    list.addTokens (text, "\n", {});
    list.removeEmptyStrings (false);
    return list;
}
} // namespace

//==============================================================================
core::Song makeDefaultSong()
{
    core::Song song;
    song.name = "QuorNote";
    song.bpm = 120.0;
    song.lpb = 4;
    song.loopPattern = false;
    song.loopSequence = true;
    song.loopWholeSong = true;
    for (int t = 1; t <= 4; ++t)
        song.addTrack ("Track " + std::to_string (t));
    song.sequence.push_back (song.addPattern (16));
    return song;
}

bool isStandalone()
{
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
}

juce::String getProductName()
{
    return isStandalone() ? "QuorStation" : "QuorNote";
}

//==============================================================================
std::uint64_t QuorNoteAudioProcessor::undoBudgetForMemoryMegabytes (std::uint64_t megabytes)
{
    if (megabytes == 0)
        return 1024 * megabyte;
    return juce::jlimit<std::uint64_t> (256 * megabyte, 2048 * megabyte, (megabytes / 10) * megabyte);
}

QuorNoteAudioProcessor::QuorNoteAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, keys::QUORNOTE_STATE, createParameterLayout())
{
    snapshots.freeOn (&releaser);
    song = makeDefaultSong();
    markSongSaved();   // a new song holds nothing to lose
    undoHistory.setByteBudget (undoBudgetForMemoryMegabytes (platform::getPhysicalMemoryBytes() / megabyte));
    // Every edit, undo and redo of the document passes through the history, whichever panel made it.
    undoHistory.onChange = [this] { tellHostOfChange(); };
    // Nor can any of them make a song that its file could not hold: it would open again as nothing.
    undoHistory.checkSong = [this]
    {
        // A locked sequence keeps every pattern's rows, whichever panel or command would change them.
        if (sequenceLocked && commands::changesPatternLengths (lengthsBeforeEdit, song))
            return commands::lockedRowsRefusal();
        auto needs = formats::measureSongFile (song, "The song would have", {}, &documentMeasures);
        // A song that came in beyond its file (an older build wrote it) can still be edited down
        // to what its file holds: an edit that makes it no larger where it passes a limit goes
        // through; one that takes it further is refused as any other.
        const bool keptWithin = needs.fits() || (! songNeeds.fits() && needs.noMoreThan (songNeeds));
        if (! keptWithin)
            return needs.why.toStdString();
        songNeeds = std::move (needs);
        return std::string();
    };
    publishSong();
    settings.addListener (&stateListener);
    readAllCachedSettings();
}

QuorNoteAudioProcessor::~QuorNoteAudioProcessor()
{
    undoHistory.onChange = nullptr;
    undoHistory.checkSong = nullptr;
    onSampleEdited = nullptr;
    settings.removeListener (&stateListener);
}

//==============================================================================
const juce::String QuorNoteAudioProcessor::getName() const { return "QuorNote"; }

void QuorNoteAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    liveBlock.prepare (newSampleRate, samplesPerBlock);
}

void QuorNoteAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    liveBlock.process (buffer, midi, getPlayHead(), getSampleRate());
}

void QuorNoteAudioProcessor::releaseResources() {}

double QuorNoteAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QuorNoteAudioProcessor::acceptsMidi() const { return true; }
bool QuorNoteAudioProcessor::producesMidi() const { return false; }
bool QuorNoteAudioProcessor::hasEditor() const { return true; }
int QuorNoteAudioProcessor::getNumPrograms() { return 1; }
int QuorNoteAudioProcessor::getCurrentProgram() { return 0; }
void QuorNoteAudioProcessor::setCurrentProgram (int) {}
const juce::String QuorNoteAudioProcessor::getProgramName (int) { return {}; }
void QuorNoteAudioProcessor::changeProgramName (int, const juce::String&) {}

bool QuorNoteAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty() && layouts.getMainInputChannels() > 0)
        return false;

    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

//============================================================================== Document
void QuorNoteAudioProcessor::publishSong()
{
    snapshots.publish (song);
    retiredAudioPoll.startTimer (retiredAudioPollMs);
}

void QuorNoteAudioProcessor::releaseRetiredAudio()
{
    snapshots.releaseRetired();
    if (! snapshots.playersHoldRetired())
        retiredAudioPoll.stopTimer();
}

void QuorNoteAudioProcessor::installSong (engine::ReadySong&& newSong, bool lockSequence, SongOrigin origin,
                                          const juce::File& file, bool changed)
{
    newSong.song.loopPattern = false;
    newSong.song.loopSequence = true;
    newSong.song.loopWholeSong = true;
    engine::copySongSettings (newSong.snapshot, newSong.song);

    // The snapshot was built with the song, on the thread that read it when there was one. When
    // memory runs out while it is published, the previous song, its snapshot, its history and its
    // mark are still the ones in place.
    auto previous = std::exchange (song, std::move (newSong.song));
    try
    {
        snapshots.publish (std::move (newSong.snapshot));
        retiredAudioPoll.startTimer (retiredAudioPollMs);
    }
    catch (...)
    {
        song = std::move (previous);
        throw;
    }

    // The song replaced and its history can hold a great deal (thousands of samples and
    // patterns): they are freed on the release thread, not in the window's way.
    releaser.release (std::move (previous));
    releaser.release (undoHistory.clearAndTake());
    releaser.release (std::exchange (keptSong, {}));
    pendingSessionSong.reset();
    awaitedSongBytes.reset();
    liveBlock.setSongTempo (song.bpm);
    ++songIdentity;
    noteWhetherSongFitsItsFile();

    // Only what the user opened or saved counts as saved: an import, and a song of the session
    // that was changed since its file was saved, hold work that is in no file.
    songFile = origin == SongOrigin::opened || origin == SongOrigin::restored ? file : juce::File();
    if (origin == SongOrigin::imported || (origin == SongOrigin::restored && changed))
        savedSongState.reset();
    else
        markSongSaved();
    importedSongState.reset();
    if (origin == SongOrigin::imported)
        importedSongState = undoHistory.getSongState();

    sequenceLocked = lockSequence;
    liveBlock.retimeAtNextBlock();

    // The current instrument must be one the new song has, or a note typed next would name a slot
    // it lacks. A restored session keeps the slot it was saved with when the song still has it.
    // A restored session's settings are stored as they came unless the slot had to change.
    const int lastSlot = juce::jmax (0, (int) song.instruments.size() - 1);
    const int current = liveBlock.getActiveInstrument();
    const int chosen = juce::jlimit (0, lastSlot, origin == SongOrigin::restored ? current : 0);
    if (chosen != current)
        setActiveInstrument (chosen);
    else if (origin != SongOrigin::restored)
    {
        clearSampleSelection();
        selectedSample = 0;
    }
}

void QuorNoteAudioProcessor::setSong (core::Song&& newSong, bool lockSequence)
{
    installSong (engine::makeReadySong (std::move (newSong)), lockSequence, SongOrigin::created);
}

void QuorNoteAudioProcessor::importSong (core::Song&& imported)
{
    importSong (engine::makeReadySong (std::move (imported)));
}

void QuorNoteAudioProcessor::importSong (engine::ReadySong&& imported)
{
    installSong (std::move (imported), true, SongOrigin::imported);
}

bool QuorNoteAudioProcessor::openSongFile (const juce::File& file, juce::String& error)
{
    const auto stamp = core::FileStamp::withContentsOf (file);
    auto loaded = formats::loadSongFile (file, error);
    if (loaded == nullptr)
        return false;

    try
    {
        return installOpenedSong (engine::makeReadySong (std::move (*loaded)), file, error,
                                  core::FileStamp::of (file) == stamp ? stamp : core::FileStamp {});
    }
    catch (const std::bad_alloc&)
    {
        error = "Not enough memory to open this song.";
        return false;
    }
}

bool QuorNoteAudioProcessor::installOpenedSong (core::Song&& opened, const juce::File& file, juce::String& error)
{
    try
    {
        return installOpenedSong (engine::makeReadySong (std::move (opened)), file, error);
    }
    catch (const std::bad_alloc&)
    {
        error = "Not enough memory to open this song.";
        return false;
    }
}

bool QuorNoteAudioProcessor::installOpenedSong (engine::ReadySong&& opened, const juce::File& file, juce::String& error,
                                                const core::FileStamp& stamp)
{
    try
    {
        installSong (std::move (opened), true, SongOrigin::opened, file);
    }
    catch (const std::bad_alloc&)
    {
        error = "Not enough memory to open this song.";
        return false;
    }

    // The file stands for the song's bytes while it stays as it was read.
    if (stamp.isValid())
        keepSong ({ getSongVersion(), nullptr, formats::writeDestinationOf (file), stamp, {} });
    return true;
}

bool QuorNoteAudioProcessor::saveSongFile (const juce::File& file, juce::String& error)
{
    std::shared_ptr<core::SongWrite> write;
    try
    {
        write = prepareSongWrite();
    }
    catch (const std::bad_alloc&)
    {
        error = "Not enough memory to save this song.";
        return false;
    }

    if (! write->writeTo (file, error))
        return false;

    songWritten (*write, file);
    return true;
}

bool QuorNoteAudioProcessor::isSavedSongGoneFromItsFile() const
{
    if (songFile == juce::File() || isSongChangedSinceSaved())
        return false;
    const auto destination = formats::writeDestinationOf (songFile);
    if (! destination.existsAsFile())
        return true;
    // What the last write or read left says which bytes the file held then; where it kept the
    // song's bytes instead (a session that carried the song saved in that file), those bytes.
    if (keptSong.holds (getSongVersion()))
    {
        if (keptSong.hasFile() && keptSong.file == destination && keptSong.stamp.contents.isNotEmpty())
            return ! keptSong.fileUnchanged();
        if (keptSong.bytes != nullptr && keptSong.fingerprint.isNotEmpty())
            return core::fileFingerprint (destination) != keptSong.fingerprint;
    }
    return false;
}

//============================================================================== Writes beside the window
core::SongVersion QuorNoteAudioProcessor::getSongVersion() const noexcept
{
    return { songIdentity, undoHistory.getSongState(), outsideEdits, previews };
}

std::shared_ptr<core::SongWrite> QuorNoteAudioProcessor::prepareSongWrite() const
{
    return std::make_shared<core::SongWrite> (song, getSongVersion(), keptSong);
}

void QuorNoteAudioProcessor::songWritten (const core::SongWrite& write, const juce::File& file)
{
    // Another song came in while it was written: the file holds the song that went.
    const auto& written = write.getVersion();
    if (written.identity != songIdentity)
        return;

    songFile = file;
    // The file holds the song as it stood in the history when the write began: undoing back to
    // there makes the song saved again, unless it changed meanwhile in a way the history keeps no
    // state of.
    if (written.outsideEdits == outsideEdits)
        savedSongState = written.historyState;
    else
        savedSongState.reset();
    keepSong (write.getResult());
}

void QuorNoteAudioProcessor::keepSong (core::KeptSong kept)
{
    const auto now = getSongVersion();
    if (kept.version.identity != songIdentity || (kept.version != now && keptSong.holds (now)))
        return;
    if (kept.version == keptSong.version && kept.fingerprint.isEmpty())
        kept.fingerprint = keptSong.fingerprint;
    // A song's bytes can be hundreds of megabytes: they are freed off this thread.
    releaser.release (std::exchange (keptSong, std::move (kept)));
}

std::shared_ptr<core::StateChunkWrite> QuorNoteAudioProcessor::prepareStateChunk()
{
    const auto now = getSongVersion();
    const bool saved = ! isSongChangedSinceSaved();

    // QuorStation's own session names the song's file while that file holds the song as it
    // stands, and the file a restored session named while its song has not come in: until then
    // that song is the session's, whatever stands in for it (QuorStation keeps work done on the
    // stand-in apart). Quitting and starting again cost what changed, not the size of the song.
    juce::File inFile;
    if (isStandalone())
    {
        if (pendingSessionSong.has_value() && pendingSessionSong->version.identity == now.identity)
            inFile = pendingSessionSong->file;
        else if (saved && songFile != juce::File() && keptSong.holds (now) && keptSong.hasFile()
                 && keptSong.file == formats::writeDestinationOf (songFile) && keptSong.fileUnchanged())
            inFile = songFile;
    }

    // Work that is in no file stays unsaved after a restart: the mark goes with the song.
    const auto file = inFile != juce::File() ? inFile : songFile;
    auto state = settings.copyForSession ({}, file != juce::File() ? file.getFullPathName() : juce::String(), {},
                                          inFile != juce::File());
    // A MIDI program change moves the instrument that plays at once; the settings learn of it only
    // when a window follows it. The session keeps the one that plays.
    if (const int playing = liveBlock.getActiveInstrument(); playing != whole (core::Setting::activeInstrument))
        state.setProperty (core::stateKeys::keyOf (core::Setting::activeInstrument), playing, nullptr);
    return std::make_shared<core::StateChunkWrite> (std::move (state), inFile != juce::File() ? nullptr : prepareSongWrite(),
                                                    file, saved);
}

void QuorNoteAudioProcessor::stateChunkWritten (const core::StateChunkWrite& write)
{
    stateSaveProblem = write.getProblem();
    if (const auto* songWrite = write.getSongWrite(); songWrite != nullptr && songWrite->getResult().bytes != nullptr)
    {
        auto kept = songWrite->getResult();
        if (kept.fingerprint.isEmpty())
            kept.fingerprint = write.getFingerprint();
        keepSong (std::move (kept));
    }
}

juce::File QuorNoteAudioProcessor::getSessionSongFile() const
{
    return pendingSessionSong.has_value() && pendingSessionSong->version == getSongVersion() ? pendingSessionSong->file : juce::File();
}

bool QuorNoteAudioProcessor::isSessionSongAwaited (const juce::File& file) const
{
    return pendingSessionSong.has_value() && pendingSessionSong->file == file && pendingSessionSong->version.identity == songIdentity;
}

bool QuorNoteAudioProcessor::installSessionSong (engine::ReadySong&& read, const juce::File& file, const core::FileStamp& stamp,
                                                 juce::String& error)
{
    // A restored session keeps the instrument it was saved with, as a session that carried its song does.
    const int active = getActiveInstrument();
    if (! installOpenedSong (std::move (read), file, error, stamp))
        return false;
    if (active > 0 && active < (int) song.instruments.size())
        setActiveInstrument (active);
    return true;
}

void QuorNoteAudioProcessor::newSong()
{
    setSong (makeDefaultSong(), false);
}

//============================================================================== The edit door
void QuorNoteAudioProcessor::noteLengthsBeforeEdit()
{
    lengthsBeforeEdit = sequenceLocked ? commands::patternLengthsOf (song) : commands::PatternLengths();
}

bool QuorNoteAudioProcessor::perform (std::unique_ptr<commands::Command> command)
{
    // The history tells the host of every step it records, undoes or redoes.
    noteLengthsBeforeEdit();
    if (! undoHistory.perform (std::move (command)))
        return tellRefusal();

    publishSong();
    return true;
}

bool QuorNoteAudioProcessor::performInRun (std::unique_ptr<commands::Command> command, const std::string& runName)
{
    noteLengthsBeforeEdit();
    if (! undoHistory.performInRun (std::move (command), runName))
        return tellRefusal();

    publishSong();
    return true;
}

void QuorNoteAudioProcessor::noteWhetherSongFitsItsFile()
{
    songNeeds = formats::measureSongFile (song, "The song has", {}, &documentMeasures);
}

bool QuorNoteAudioProcessor::tellRefusal()
{
    if (const auto& why = undoHistory.getRefusal(); ! why.empty() && onEditRefused)
        onEditRefused (juce::String::fromUTF8 (why.c_str()));
    return false;
}

void QuorNoteAudioProcessor::preview (const std::function<void (core::Song&)>& change)
{
    ++previews;
    change (song);
    publishSong();
}

void QuorNoteAudioProcessor::changedOutsideHistory()
{
    publishSong();
    noteChangeOutsideHistory();
}

void QuorNoteAudioProcessor::noteChangeOutsideHistory()
{
    // No state of the history holds this change, so none of them is the saved song any more.
    ++outsideEdits;
    savedSongState.reset();
    importedSongState.reset();
    tellHostOfChange();
}

commands::HistoryStep QuorNoteAudioProcessor::undo()
{
    if (! undoHistory.canUndo())
        return {};

    commands::HistoryStep step { true, undoHistory.getUndoName(), undoHistory.getUndoLocus() };
    undoHistory.undo();
    publishSong();
    noteWhetherSongFitsItsFile();
    return step;
}

commands::HistoryStep QuorNoteAudioProcessor::redo()
{
    if (! undoHistory.canRedo())
        return {};

    commands::HistoryStep step { true, undoHistory.getRedoName(), undoHistory.getRedoLocus() };
    undoHistory.redo();
    publishSong();
    noteWhetherSongFitsItsFile();
    return step;
}

void QuorNoteAudioProcessor::tellHostOfChange()
{
    // The song is state the host stores with its project but is no parameter: only this flag
    // makes a host mark the project as changed.
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void QuorNoteAudioProcessor::setTempo (double newTempo)
{
    if (! std::isfinite (newTempo))
        return;

    newTempo = juce::jlimit (20.0, 999.0, newTempo);
    const bool changed = newTempo != song.bpm;
    liveBlock.setSongTempo (newTempo);
    song.bpm = newTempo;
    // The audio thread takes the tempo from the live block at its next block: the song is not published.
    // A tempo typed as it stands leaves a saved song saved.
    if (changed)
        noteChangeOutsideHistory();
    else
        tellHostOfChange();
}

void QuorNoteAudioProcessor::setLoopMode (int mode)
{
    const bool pattern = mode == 1;
    const bool sequence = mode == 2 || mode == 3;
    const bool wholeSong = mode == 3;

    if (song.loopPattern == pattern && song.loopSequence == sequence && song.loopWholeSong == wholeSong)
        return;

    song.loopPattern = pattern;
    song.loopSequence = sequence;
    song.loopWholeSong = wholeSong;
    publishSong();
    // The loop mode is kept with the session, not in the song file: the song itself is unchanged.
    tellHostOfChange();
}

int QuorNoteAudioProcessor::getLoopMode() const
{
    if (song.loopPattern)
        return 1;
    if (! song.loopSequence)
        return 0;
    if (song.loopWholeSong)
        return 3;
    return (song.seqLoopStart >= 0 && song.seqLoopEnd >= 0) ? 2 : 3;
}

void QuorNoteAudioProcessor::cycleLoopMode()
{
    const bool rangeValid = song.seqLoopStart >= 0 && song.seqLoopEnd >= 0;

    if (song.loopPattern)
        setLoopMode (rangeValid ? 2 : 3);
    else if (! song.loopSequence)
        setLoopMode (1);
    else if (! song.loopWholeSong && rangeValid)
        setLoopMode (3);
    else
        // In a host the transport decides when the song ends, so the plug-in never cycles to "off".
        setLoopMode (isStandalone() ? 0 : 1);
}

int QuorNoteAudioProcessor::appendNewPattern()
{
    int rows = 16;
    if (! song.patterns.empty())
    {
        const auto& current = song.patterns[(size_t) getCurrentPatternIndex()];
        rows = juce::jmax (1, current.playLength >= 1 ? current.playLength : current.getNumRows());
    }

    auto beforePatterns = song.patterns;
    auto beforeSequence = song.sequence;
    const int beforeLoopStart = song.seqLoopStart;
    const int beforeLoopEnd = song.seqLoopEnd;

    const int index = song.addPattern (rows);
    song.sequence.push_back (index);

    perform (commands::makeSetSongStructureCommand (song, std::move (beforePatterns), std::move (beforeSequence),
                                                    beforeLoopStart, beforeLoopEnd, song.patterns, song.sequence,
                                                    song.seqLoopStart, song.seqLoopEnd));
    return index;
}

int QuorNoteAudioProcessor::getCurrentPatternIndex() const
{
    return core::patternIndexAtSlot (song.sequence, (int) song.patterns.size(), getCurrentSequenceSlot());
}

int QuorNoteAudioProcessor::getActiveSampleIndex() const
{
    return commands::getActiveSampleIndex (song, liveBlock.getActiveInstrument(), selectedSample);
}

const core::Instrument* QuorNoteAudioProcessor::findActiveInstrument() const noexcept
{
    const int instrument = liveBlock.getActiveInstrument();
    return instrument >= 0 && instrument < (int) song.instruments.size() ? &song.instruments[(size_t) instrument] : nullptr;
}

const core::Sample* QuorNoteAudioProcessor::getActiveSample() const noexcept
{
    const int instrument = liveBlock.getActiveInstrument();
    if (instrument < 0 || instrument >= (int) song.instruments.size())
        return nullptr;

    const auto& samples = song.instruments[(size_t) instrument].samples;
    return samples.empty() ? nullptr : &samples[(size_t) getActiveSampleIndex()];
}

commands::SampleEditContext QuorNoteAudioProcessor::makeSampleEditContext()
{
    return { *this,
             liveBlock.getActiveInstrument(),
             selectedSample,
             commands::SampleSelection::make (sampleSelection.start, sampleSelection.end),
             sampleClipboard.values,
             sampleClipboard.channels,
             [this]
             {
                 if (onSampleEdited)
                     onSampleEdited();
             } };
}

int QuorNoteAudioProcessor::clampNoteToSelectedSampleRegion (int note) const
{
    const int instrument = liveBlock.getActiveInstrument();
    if (instrument < 0 || instrument >= (int) song.instruments.size())
        return note;

    const int sampleIndex = getActiveSampleIndex();
    for (const auto& region : song.instruments[(size_t) instrument].regions)
        if (region.sampleIndex == sampleIndex)
            return note < region.lowNote ? (int) region.lowNote : juce::jmin (note, (int) region.highNote);

    return note;
}

//============================================================================== Settings
void QuorNoteAudioProcessor::StateListener::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    core::Setting setting {};
    if (keys::findSetting (property, setting))
        processor.mirror (setting);
}

namespace
{
/** The rows whose value the live block is handed: the audio thread reads its own copies. */
constexpr std::size_t countAudioRows()
{
    std::size_t count = 0;
    for (const auto& spec : core::settingSpecs)
        if (spec.reader == core::SettingReader::audio)
            ++count;
    return count;
}
static_assert (countAudioRows() == 4, "a setting the audio thread reads is handed to the live block in mirror()");
} // namespace

void QuorNoteAudioProcessor::mirror (core::Setting setting)
{
    const double value = settings.number (setting);
    mirrors[rowOf (setting)] = value;
    if (core::specOf (setting).reader != core::SettingReader::audio)
        return;

    if (setting == core::Setting::activeInstrument)              liveBlock.setActiveInstrument ((int) value);
    else if (setting == core::Setting::midiProgramChangeEnabled) liveBlock.setMidiProgramChangeEnabled (value != 0.0);
    else if (setting == core::Setting::captureEnabled)           liveBlock.setCaptureEnabled (value != 0.0);
    else if (setting == core::Setting::monitorGain)              liveBlock.setMonitorGain ((float) value);
}

void QuorNoteAudioProcessor::readAllCachedSettings()
{
    for (const auto setting : core::allSettings())
        mirror (setting);
}

void QuorNoteAudioProcessor::setActiveInstrument (int index)
{
    setWhole (core::Setting::activeInstrument, index);
    // A MIDI program change moves only the live block's copy; when the tree already held this
    // value the listener stays silent, so that copy is brought into line here.
    liveBlock.setActiveInstrument (whole (core::Setting::activeInstrument));
    clearSampleSelection();
    selectedSample = 0;
}

void QuorNoteAudioProcessor::setMonitorGain (float gain)
{
    gain = std::isfinite (gain) ? juce::jlimit (0.0f, 1.0f, gain) : 0.0f;
    setReal (core::Setting::monitorGain, gain);
    liveBlock.setMonitorGain (gain);
}

void QuorNoteAudioProcessor::setFold (const juce::Identifier& key, bool folded)
{
    for (const auto fold : { core::Setting::samplesFolded, core::Setting::trackerFolded, core::Setting::transportFolded,
                             core::Setting::rhythmFolded, core::Setting::dockCollapsed, core::Setting::inspectorFolded })
        if (keys::keyOf (fold) == key)
            setFlag (fold, folded);
}

juce::File QuorNoteAudioProcessor::getSampleFolder() const
{
    const auto path = text (core::Setting::sampleFolder);
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void QuorNoteAudioProcessor::setRhythmState (const quornote::RhythmState& state)
{
    setText (core::Setting::rhythmState, state.toText());
}

quornote::RhythmState QuorNoteAudioProcessor::getRhythmState() const
{
    return quornote::RhythmState::fromText (text (core::Setting::rhythmState));
}

juce::StringArray QuorNoteAudioProcessor::getPaletteFavourites() const
{
    return splitList (text (core::Setting::paletteFavourites));
}

juce::StringArray QuorNoteAudioProcessor::getPaletteRecents() const
{
    return splitList (text (core::Setting::paletteRecents));
}

void QuorNoteAudioProcessor::togglePaletteFavourite (const juce::String& name)
{
    if (name.isEmpty())
        return;

    auto list = getPaletteFavourites();
    const int index = list.indexOf (name, false);
    if (index < 0)
        list.add (name);
    else
        list.remove (index);
    setText (core::Setting::paletteFavourites, list.joinIntoString ("\n"));
}

void QuorNoteAudioProcessor::movePaletteFavourite (const juce::String& name, int offset)
{
    if (name.isEmpty() || offset == 0)
        return;

    auto list = getPaletteFavourites();
    const int from = list.indexOf (name, false);
    if (from < 0)
        return;

    const int to = (int) juce::jlimit<juce::int64> (0, list.size() - 1, (juce::int64) from + offset);
    if (to == from)
        return;

    list.move (from, to);
    setText (core::Setting::paletteFavourites, list.joinIntoString ("\n"));
}

void QuorNoteAudioProcessor::clearPaletteFavourites() { setText (core::Setting::paletteFavourites, {}); }

void QuorNoteAudioProcessor::addPaletteRecent (const juce::String& name)
{
    if (name.isEmpty())
        return;

    auto list = getPaletteRecents();
    list.removeString (name, false);
    list.insert (0, name);
    list.removeRange (8, list.size());
    setText (core::Setting::paletteRecents, list.joinIntoString ("\n"));
}

void QuorNoteAudioProcessor::clearPaletteRecents() { setText (core::Setting::paletteRecents, {}); }

float QuorNoteAudioProcessor::getSliceSensitivity() const
{
    if (auto* value = parameters.getRawParameterValue (keys::sliceSensitivityParameterId))
        return value->load();
    return 0.5f;
}

void QuorNoteAudioProcessor::setSliceSensitivity (float value)
{
    if (! std::isfinite (value))
        return;

    if (auto* parameter = parameters.getParameter (keys::sliceSensitivityParameterId))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::jlimit (0.0f, 1.0f, value)));
}

void QuorNoteAudioProcessor::setAmigaResampling (core::AmigaResampling mode)
{
    if (song.amigaResampling == mode)
        return;
    song.amigaResampling = mode;
    changedOutsideHistory();
}

void QuorNoteAudioProcessor::setModuleStyle (core::ModuleStyle style)
{
    if (song.moduleStyle == style)
        return;
    song.moduleStyle = style;
    changedOutsideHistory();
}

void QuorNoteAudioProcessor::setLinesPerBeat (int lines)
{
    song.lpb = juce::jlimit (1, 256, lines);
    changedOutsideHistory();
}

//============================================================================== Session state
namespace
{
/** Runs `work` while no message-thread callback (and so no edit of the song) can run.
    Hosts may ask for or hand back the state from a thread of their own. */
template <typename Work>
void withEditsHeld (Work&& work)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        work();
        return;
    }

    const juce::MessageManagerLock editsHeld;
    work();
}
} // namespace

void QuorNoteAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();

    withEditsHeld ([this, &destData]
    {
        // An unchanged song hands back the bytes its last write or read left; running out of
        // memory hands back the settings without the song rather than taking the host down.
        try
        {
            const auto write = prepareStateChunk();
            write->make (destData);
            stateChunkWritten (*write);
        }
        catch (const std::bad_alloc&)
        {
            destData.reset();
            stateSaveProblem = "Not enough memory to keep the session for the host; save the song as a song file.";
        }
    });
}

void QuorNoteAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return;

    withEditsHeld ([this, data, sizeInBytes]
    {
        stateRestoreProblem = {};
        stateRestoreNote = {};

        // A host hands back whatever its project holds. Running out of memory on a damaged or
        // enormous chunk keeps what is loaded instead of taking the host down.
        try
        {
            restoreState (static_cast<const char*> (data), sizeInBytes);
        }
        catch (const std::bad_alloc&)
        {
            stateRestoreProblem = "Not enough memory to restore the session; the current song was kept.";
        }
        catch (const std::length_error&)
        {
            stateRestoreProblem = "Not enough memory to restore the session; the current song was kept.";
        }
    });
}

void QuorNoteAudioProcessor::restoreState (const char* bytes, int numBytes)
{
    if (numBytes >= 12 && std::memcmp (bytes, "QRNO", 4) == 0)
    {
        // Only version 1 of this old form was ever written; what another version would hold
        // after its header is unknown, and handing the header to the song reader never worked.
        const auto version = (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
        if (version != 1)
        {
            stateRestoreProblem = "The session was saved in an old form of version " + juce::String (version)
                                + ", which this build cannot read; nothing was restored.";
            return;
        }

        const auto bits = juce::ByteOrder::littleEndianInt (bytes + 8);
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        setSliceSensitivity (std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.5f);

        if (numBytes > 12)
            loadSongFromBytes (bytes + 12, (size_t) (numBytes - 12), nullptr, {});
        return;
    }

    // The chunk's text goes to the framework's parser only through the door that refuses what it
    // cannot survive (formats/PlainXml.h): a host's project or preset is outside input.
    std::unique_ptr<juce::XmlElement> xml;
    if (const auto text = core::stateChunkXml (bytes, (std::size_t) numBytes); ! text.empty())
    {
        // The song is the one value a chunk of ours holds that is not small.
        const auto songKey = core::stateKeys::quorBlob.toString().toStdString();
        bool refused = false;
        xml = formats::parsePlainXml (text.data(), text.size(), songKey, &refused);
        if (refused)
        {
            stateRestoreProblem = "The session state is damaged; nothing was restored.";
            return;
        }
    }

    if (xml == nullptr || ! xml->hasTagName (core::stateKeys::QUORNOTE_STATE.toString()))
    {
        stateRestoreProblem = "The session state is damaged or of another program; nothing was restored.";
        return;
    }

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
    {
        stateRestoreProblem = "The session state is damaged; nothing was restored.";
        return;
    }

    settings.replaceWith (tree);
    readAllCachedSettings();

    // The song goes into the processor with its mark; copies left in the tree would only hold
    // memory and could stand in for the current song in a later save.
    auto blob = settings.read (core::stateKeys::quorBlob).toString();
    const SessionMark mark { settings.read (core::stateKeys::songFile).toString(),
                             settings.read (core::stateKeys::songSaved).toString() };
    const bool songInFile = (bool) settings.read (core::stateKeys::songInFile, false);
    for (const auto* key : { &core::stateKeys::quorBlob, &core::stateKeys::songFile, &core::stateKeys::songSaved,
                             &core::stateKeys::songInFile })
        settings.remove (*key);
    xml.reset();

    if (blob.isEmpty())
    {
        if (songInFile && juce::File::isAbsolutePath (mark.file))
            restoreSongFromFile (juce::File (mark.file));
        else if (songBytesComeLater)
            awaitedSongBytes = AwaitedSongBytes { mark, getSongVersion() };
        return;
    }

    // The song's bytes are kept for the next hand-back; the text they came in goes before they are read.
    auto decoded = std::make_shared<juce::MemoryBlock>();
    const bool decodedWhole = core::readBase64 (blob.toRawUTF8(), blob.getNumBytesAsUTF8(), *decoded);
    blob = {};
    if (decodedWhole && decoded->getSize() > 0)
        loadSongFromBytes (decoded->getData(), decoded->getSize(), decoded, mark);
    else
        stateRestoreProblem = "The session's song is damaged; the current song was kept.";
}

void QuorNoteAudioProcessor::restoreSongFromFile (const juce::File& file)
{
    // QuorStation reads the song beside its window once the window shows; the song the session
    // found stays until then, and the session goes on naming the file while it is untouched.
    if (isStandalone())
    {
        pendingSessionSong = SessionSongFile { file, getSongVersion() };
        return;
    }

    // Elsewhere the state is whole when the host's call returns.
    const auto stamp = core::FileStamp::withContentsOf (file);
    juce::String error, whatWasMissing;
    auto read = formats::loadSongFile (file, error, &whatWasMissing);
    if (read == nullptr || ! installOpenedSong (engine::makeReadySong (std::move (*read)), file, error,
                                               core::FileStamp::of (file) == stamp ? stamp : core::FileStamp {}))
        stateRestoreProblem = "The session's song could not be read (" + error + "); the current song was kept.";
    else
        stateRestoreNote = whatWasMissing;
}

void QuorNoteAudioProcessor::loadSongFromBytes (const void* data, std::size_t size, std::shared_ptr<const juce::MemoryBlock> keep,
                                                const SessionMark& mark)
{
    juce::String error;
    if (! installSongFromBytes (data, size, std::move (keep), error, mark))
        stateRestoreProblem = "The session's song could not be read (" + error + "); the current song was kept.";
}

namespace
{
/** The song file a session names, when it may stand for "Save" again: a full path to an existing
    file of the song files' extension. A session is outside input (a host's project), so it can
    never point "Save" at some other kind of file. */
juce::File sessionSongFile (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return {};
    const juce::File file (path);
    return file.hasFileExtension ("quor") && file.existsAsFile() ? file : juce::File();
}
} // namespace

/** Whether a song holds anything a new song does not: work that would be lost with it. The new
    song is taken as a song file gives it back, so that what the file does not keep of it is no
    work; the loop flags are the player's, set on every song put in place. */
bool QuorNoteAudioProcessor::holdsWork (const core::Song& song)
{
    static const auto readBack = []
    {
        auto made = makeDefaultSong();
        juce::MemoryBlock bytes;
        juce::String error;
        if (formats::writeSongToMemory (made, bytes, error))
            if (auto read = formats::readSongFromMemory (bytes.getData(), bytes.getSize(), error))
                return std::move (*read);
        return made;
    }();
    auto blank = readBack;
    blank.loopPattern = song.loopPattern;
    blank.loopSequence = song.loopSequence;
    blank.loopWholeSong = song.loopWholeSong;
    return ! (song == blank);
}

bool QuorNoteAudioProcessor::installSongFromBytes (const void* data, std::size_t size, std::shared_ptr<const juce::MemoryBlock> keep,
                                                   juce::String& error, const SessionMark& mark)
{
    if (data == nullptr || size == 0)
    {
        error = "no song data";
        return false;
    }

    juce::String whatWasMissing;
    auto restored = formats::readSongFromMemory (data, size, error, &whatWasMissing);
    if (restored == nullptr)
        return false;
    stateRestoreNote = whatWasMissing;

    // A song with a file counts as saved only when the session marked these very bytes as what
    // the file holds; a song without one (it never had a file, the file is gone, or the chunk is
    // older than the mark) counts as changed when it holds anything.
    restored->loopPattern = false;
    restored->loopSequence = true;
    restored->loopWholeSong = true;
    installRestoredSong (engine::makeReadySong (std::move (*restored)), std::move (keep), core::songFingerprint (data, size), mark);
    return true;
}

void QuorNoteAudioProcessor::installRestoredSong (engine::ReadySong&& restored, std::shared_ptr<const juce::MemoryBlock> keep,
                                                  const juce::String& fingerprint, const SessionMark& mark)
{
    const auto file = sessionSongFile (mark.file);
    const bool changed = file == juce::File() ? holdsWork (restored.song) : mark.savedFingerprint != fingerprint;
    installSong (std::move (restored), true, SongOrigin::restored, file, changed);
    songAsRestored = getSongVersion();

    // The bytes are the song until it changes: handing the state back again needs no encoding.
    if (keep != nullptr)
        keepSong ({ getSongVersion(), std::move (keep), {}, {}, fingerprint });
}

juce::MemoryBlock QuorNoteAudioProcessor::getSessionSettingsChunk()
{
    juce::MemoryBlock chunk;
    core::StateChunkWrite (settings.copyForSession ({}, {}, {}), nullptr, {}, false).make (chunk);
    return chunk;
}

void QuorNoteAudioProcessor::restoreSessionAwaitingSong (const void* chunk, int size)
{
    awaitedSongBytes.reset();
    songBytesComeLater = true;
    setStateInformation (chunk, size);
    songBytesComeLater = false;
}

bool QuorNoteAudioProcessor::isSessionSongAwaited() const
{
    return awaitedSongBytes.has_value() && awaitedSongBytes->version.identity == songIdentity;
}

bool QuorNoteAudioProcessor::isSessionSongAwaitedUntouched() const
{
    return awaitedSongBytes.has_value() && awaitedSongBytes->version == getSongVersion();
}

bool QuorNoteAudioProcessor::isSessionSongToCome() const
{
    return isSessionSongAwaited()
           || (pendingSessionSong.has_value() && pendingSessionSong->version.identity == songIdentity);
}

bool QuorNoteAudioProcessor::isSessionSongToComeInNoFile() const
{
    return isSessionSongAwaited();
}

bool QuorNoteAudioProcessor::installSessionSongBytes (engine::ReadySong&& read, std::shared_ptr<const juce::MemoryBlock> bytes,
                                                      const juce::String& fingerprint, juce::String& error)
{
    if (! isSessionSongAwaited())
        return false;
    // A restored song keeps the instrument the session's settings, restored with the window, chose.
    const auto mark = awaitedSongBytes->mark;
    try
    {
        installRestoredSong (std::move (read), std::move (bytes), fingerprint, mark);
    }
    catch (const std::bad_alloc&)
    {
        error = "not enough memory";
        return false;
    }
    return true;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorNoteAudioProcessor();
}

//============================================================================== The live block's messages
void QuorNoteAudioProcessor::queuePreviewEvent (std::int16_t instrument, int note, float velocity, bool on,
                                                std::uint32_t offsetFrames, bool oneShot, core::PreviewLane lane)
{
    liveBlock.queuePreviewEvent (instrument, note, velocity, on, offsetFrames, oneShot, lane);
}

void QuorNoteAudioProcessor::requestLoopRefresh (int instrument)
{
    liveBlock.requestLoopRefresh (instrument, getActiveSampleIndex());
}

int QuorNoteAudioProcessor::getSoundingNotes (std::array<int, 4>& notes) const noexcept
{
    const int count = std::min (liveBlock.getPlayheadCount(), (int) notes.size());
    for (int i = 0; i < count; ++i)
        notes[(size_t) i] = liveBlock.getPlayhead (i).note.load (std::memory_order_relaxed);
    return count;
}
