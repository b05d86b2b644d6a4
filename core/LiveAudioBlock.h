// The processor's live audio block: the state the audio thread renders with and keeps from one
// block to the next (voices, row timing, transport, host following, output gain, the live-note,
// record and capture rings, the playheads). Owned by QuorNoteAudioProcessor; the message thread
// reaches it only through the requests and reports below, which are atomics or lock-free rings.
#pragma once

#include "core/CaptureBuffer.h"
#include "core/LiveNoteRing.h"
#include "core/SettingsTable.h"
#include "engine/AmigaOutputFilter.h"
#include "engine/MetronomeClick.h"
#include "engine/PlaybackState.h"
#include "engine/RenderContext.h"
#include "engine/RenderState.h"
#include "engine/SnapshotExchange.h"
#include "engine/Voice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

struct LiveAudioBlockInternals;

namespace core
{

class LiveAudioBlock
{
public:
    /** The block plays the snapshots the exchange hands over and reports into the playback state. */
    LiveAudioBlock (engine::SnapshotExchange& snapshots, engine::PlaybackState& playbackState);

    //============================================================================== While no block runs
    /** Takes the rate and the longest block, sets the output gain without a ramp and starts the
        song's timing afresh from the current snapshot. */
    void prepare (double sampleRate, int samplesPerBlock);

    /** Silences every voice and puts the sequencer back at slot 0, row 0 (audio thread, or while
        no block runs). Timing, tempo and the random state stay. */
    void resetPlayback();

    //============================================================================== Audio thread
    /** Renders one block of the host: a longer block than prepared plays in prepared pieces.
        `hostSampleRate` is the rate the host runs at now (0 when it has not said). */
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, juce::AudioPlayHead* head,
                  double hostSampleRate);

    //============================================================================== Message thread: settings it reads
    int getActiveInstrument() const noexcept { return activeInstrument.load (std::memory_order_relaxed); }
    /** The instrument MIDI notes play; a MIDI program change may change it from the audio thread. */
    void setActiveInstrument (int index) noexcept { activeInstrument.store (index, std::memory_order_relaxed); }
    bool isMidiProgramChangeEnabled() const noexcept { return midiProgramChangeEnabled.load (std::memory_order_relaxed); }
    void setMidiProgramChangeEnabled (bool on) noexcept { midiProgramChangeEnabled.store (on, std::memory_order_relaxed); }
    bool isCaptureEnabled() const noexcept { return captureEnabled.load (std::memory_order_relaxed); }
    void setCaptureEnabled (bool on) noexcept { captureEnabled.store (on, std::memory_order_relaxed); }
    /** The output level the block ramps to (0..1). */
    void setMonitorGain (float gain) noexcept { monitorGain.store (gain); }
    /** The block's copy of a setting the audio thread reads, as its row holds it (a flag 0 or
        1); not a number for a setting the block is not handed. */
    double getSettingCopy (Setting setting) const noexcept;
    /** The tempo the block plays when no host tempo is known. */
    void setSongTempo (double bpm) noexcept { songTempo.store (bpm); }
    /** The next block resets playback and takes the song's timing afresh (a new song). */
    void retimeAtNextBlock() noexcept { timingDirty.store (true); }

    //============================================================================== Message thread: requests
    bool isTransportPlaying() const noexcept { return transportPlaying.load(); }
    /** The internal transport starts at the slot (and at the row, unless it is negative) at the
        next block. The requests go out before the start, so the audio thread never starts without them. */
    void startTransport (int slot, int row = -1) noexcept
    {
        if (row >= 0)
            playFromRow.store (row);
        playFromSlot.store (slot);
        transportPlaying.store (true);
    }
    /** The internal transport stops at the next block and forgets where it was asked to start. */
    void stopTransport() noexcept
    {
        transportPlaying.store (false);
        playFromSlot.store (-1);
        playFromRow.store (-1);
    }
    /** The output closed for good, and no block runs until one opens (call it once the device
        has stopped): the transport stops, and the figures the blocks wrote say so at once. The
        next output prepares the block afresh, its voices silent. */
    void stopWithoutOutput() noexcept
    {
        stopTransport();
        playbackState.playing.store (false, std::memory_order_relaxed);
        playbackState.peakLeft.store (0.0f, std::memory_order_relaxed);
        playbackState.peakRight.store (0.0f, std::memory_order_relaxed);
        playbackState.cpuLoad.store (0.0f, std::memory_order_relaxed);
    }
    void requestPanic() noexcept { panicRequest.store (true); }
    void queueSlot (int slot) noexcept { queuedSlot.store (slot); }
    void requestStopInstrument (int instrument) noexcept { stopInstrumentRequest.store (instrument); }
    /** The sounding voices of the instrument take the loop of the given sample. */
    void requestLoopRefresh (int instrument, int sample) noexcept;
    int takeProgramChangeNotice() noexcept { return programChangeNotice.exchange (-1); }
    void setMidiRecordArmed (bool armed) noexcept { midiRecordArmed.store (armed); }
    bool isMidiRecordArmed() const noexcept { return midiRecordArmed.load (std::memory_order_relaxed); }

    /** Queues a live note for the next block; dropped when the note is above 127 or 64 notes are
        already pending. */
    void queuePreviewEvent (std::int16_t instrument, int note, float velocity, bool on,
                            std::uint32_t offsetFrames, bool oneShot, PreviewLane lane);

    //============================================================================== Message thread: reports
    double getCurrentTempo() const noexcept { return currentTempo.load (std::memory_order_relaxed); }
    double getElapsedSeconds() const noexcept { return elapsedSeconds.load (std::memory_order_relaxed); }
    std::uint64_t getSamplesProcessed() const noexcept { return samplesProcessed.load (std::memory_order_relaxed); }

    std::uint32_t getCapturedEvents (std::vector<CapturedEvent>& out) const { return captureRing.getCapturedEvents (out); }
    void clearCapture() noexcept { captureRing.clear(); }
    std::int32_t getCapturedNoteOns() const noexcept { return captureRing.getCapturedNoteOns(); }
    float getLastCapturedVelocity() const noexcept { return captureRing.getLastCapturedVelocity(); }

    template <typename Fn>
    std::uint32_t takeLiveRecordEvents (Fn&& fn) { return liveRecordRing.popAll (std::forward<Fn> (fn)); }
    std::uint32_t getNumPendingLiveRecordEvents() const noexcept { return liveRecordRing.getNumPending(); }
    void discardPendingLiveRecordEvents() noexcept { liveRecordRing.discardPending(); }

    /** Where the voices of the active instrument are, for the waveform's play heads. */
    struct Playhead
    {
        std::atomic<std::int64_t> position { 0 };
        std::atomic<std::uint32_t> timeMs { 0 };
        std::atomic<std::uint8_t> note { 0 };
    };
    static constexpr int maxPlayheads = 4;
    int getPlayheadCount() const noexcept { return playheadCount.load (std::memory_order_relaxed); }
    const Playhead& getPlayhead (int index) const noexcept { return playheads[(size_t) index]; }

private:
    // Tests look at and set up the audio thread's state through their accessor.
    friend struct ::LiveAudioBlockInternals;

    engine::SnapshotExchange& snapshots;
    engine::PlaybackState& playbackState;

    //============================================================================== Render state
    // Written by the audio thread (and by prepare while no block runs). The render state's
    // sequenceFinished tells how far a song that does not loop has come to its end.
    engine::RenderState render;
    engine::AmigaOutputFilter outputFilter;
    engine::MetronomeClick metronome;
    juce::AudioProcessLoadMeasurer loadMeasurer;
    double sampleRate = 44100.0;
    std::atomic<float> monitorGain { 1.0f }; // the gain target the audio thread ramps its output to

    struct GainRamp
    {
        float current = 0.0f;
        float target = 0.0f;
        std::int32_t samplesRemaining = 0;
        float step = 0.0f;
        std::int32_t length = 0;
    };
    GainRamp monitorGainRamp;

    std::int32_t patternRows = 16;
    std::atomic<bool> timingDirty { true };

    // Settings the message thread mirrors from the state tree for the audio thread.
    std::atomic<std::int32_t> activeInstrument { 0 };
    std::atomic<bool> midiProgramChangeEnabled { true };
    std::atomic<bool> captureEnabled { true };

    //============================================================================== Transport
    bool wasPlaying = false;
    bool lastHostPlaying = false;
    double timingTempo = 0.0;                  // the transport's tempo as last taken
    std::int32_t timingLinesPerBeat = -1;      // the song's lines per beat as last taken
    std::int32_t adoptedTicksPerRow = 0;       // the song's ticks per row as last taken
    double lastPpqPosition = 0.0;
    std::atomic<bool> transportPlaying { false };
    std::atomic<std::int32_t> playFromSlot { -1 };
    std::atomic<std::int32_t> playFromRow { -1 };
    std::atomic<double> songTempo { 120.0 };   // tempo handed to the audio thread when no host tempo is known
    std::atomic<double> currentTempo { 120.0 };
    std::atomic<double> elapsedSeconds { 0.0 };
    std::vector<float> leftBuffer;    // sized by prepare; longer blocks play in pieces
    std::vector<float> rightBuffer;
    std::atomic<bool> midiRecordArmed { false };   // the editor arms it; the audio thread reads it

    //============================================================================== Requests
    std::atomic<std::int32_t> programChangeNotice { -1 };
    std::atomic<std::int32_t> stopInstrumentRequest { -1 };
    std::atomic<std::int32_t> loopRefreshRequest { -1 };
    std::atomic<bool> panicRequest { false };
    std::atomic<std::int32_t> queuedSlot { -1 };

    LiveNoteRing previewRing;

    /** The voice each note plays live (ring or MIDI) in each lane, with the voice's generation
        when it was started, so that a voice that has since been reused is never released for
        this note. */
    struct PreviewVoice
    {
        engine::Voice* voice = nullptr;
        std::uint32_t generation = 0;
    };
    std::array<std::array<PreviewVoice, 128>, numPreviewLanes> previewVoices {};

    LiveRecordRing liveRecordRing;
    CaptureBuffer captureRing;
    std::atomic<std::uint64_t> samplesProcessed { 0 };
    std::uint64_t blockStartSample = 0;   // audio thread

    std::array<Playhead, maxPlayheads> playheads;
    std::atomic<std::int32_t> playheadCount { 0 };

    /** The live render context over the render state and the current snapshot. */
    engine::RenderContext makeLiveContext() noexcept;
    /** Plays the pending live notes. */
    void drainPreviewEvents (engine::RenderContext& context);

    engine::Voice* previewVoiceOf (int note, int lane = playedLane) noexcept;
    void releasePreviewVoice (int note, int lane = playedLane) noexcept;
    void startPreviewVoice (engine::RenderContext&, int instrument, int note, float velocity,
                            std::uint32_t offsetFrames, bool oneShot, int lane = playedLane);
    void clearPreviewVoices() noexcept;
    void takeRequests (const engine::SongSnapshot&);

    /** The MIDI of one block, or of the piece of a longer block that falls in it, taken in time
        order while the block renders. */
    struct BlockMidi
    {
        juce::MidiBufferIterator next, end;
        int firstSample = 0;   // the block's first sample within the host's buffer
    };

    /** One block of at most the prepared length. */
    void playBlock (juce::AudioBuffer<float>&, BlockMidi, juce::AudioPlayHead*, double hostSampleRate);

    /** One MIDI message at its position in the block. Record entries carry the row, slot and
        playing flag of the block's start (stamp). */
    void takeMidiMessage (const juce::MidiMessageMetadata&, int position, engine::RenderContext&,
                          const engine::SongSnapshot&, const LiveRecordEvent& stamp);
    void followHost (const engine::SongSnapshot&, double ppq, double tempo, int numSamples);
    void startInternalTransport (const engine::SongSnapshot&);
    void restartSequencer() noexcept;
    void endSong() noexcept;
    void applyOutputGain (float* left, float* right, int numSamples) noexcept;
    void publishPlayheads (const engine::SongSnapshot&) noexcept;

    JUCE_DECLARE_NON_COPYABLE (LiveAudioBlock)
};

} // namespace core
