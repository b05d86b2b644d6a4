// What a test sees inside the processor that the program does not: the history and snapshots
// behind the edit door, a song to set up without making an edit of it, and (through liveInside)
// the audio thread's state in the live block.
#pragma once

#include "core/QuorNoteAudioProcessor.h"

/** The live block's inside, for a test to set up or look at. */
struct LiveAudioBlockInternals
{
    explicit LiveAudioBlockInternals (core::LiveAudioBlock& b)
        : render (b.render), monitorGain (b.monitorGain), monitorGainRamp (b.monitorGainRamp), timingDirty (b.timingDirty),
          activeInstrument (b.activeInstrument), midiProgramChangeEnabled (b.midiProgramChangeEnabled),
          captureEnabled (b.captureEnabled), transportPlaying (b.transportPlaying), playFromSlot (b.playFromSlot),
          playFromRow (b.playFromRow), songTempo (b.songTempo), currentTempo (b.currentTempo),
          elapsedSeconds (b.elapsedSeconds), leftBuffer (b.leftBuffer), rightBuffer (b.rightBuffer),
          midiRecordArmed (b.midiRecordArmed), programChangeNotice (b.programChangeNotice),
          stopInstrumentRequest (b.stopInstrumentRequest), loopRefreshRequest (b.loopRefreshRequest),
          panicRequest (b.panicRequest), queuedSlot (b.queuedSlot), previewRing (b.previewRing),
          liveRecordRing (b.liveRecordRing), captureRing (b.captureRing), playheads (b.playheads),
          playheadCount (b.playheadCount), block (b)
    {
    }

    /** The live render context, as the live block builds it. */
    engine::RenderContext makeLiveContext() noexcept { return block.makeLiveContext(); }

    engine::RenderState& render;
    std::atomic<float>& monitorGain;
    core::LiveAudioBlock::GainRamp& monitorGainRamp;
    std::atomic<bool>& timingDirty;
    std::atomic<std::int32_t>& activeInstrument;
    std::atomic<bool>& midiProgramChangeEnabled;
    std::atomic<bool>& captureEnabled;
    std::atomic<bool>& transportPlaying;
    std::atomic<std::int32_t>& playFromSlot;
    std::atomic<std::int32_t>& playFromRow;
    std::atomic<double>& songTempo;
    std::atomic<double>& currentTempo;
    std::atomic<double>& elapsedSeconds;
    std::vector<float>& leftBuffer;
    std::vector<float>& rightBuffer;
    std::atomic<bool>& midiRecordArmed;
    std::atomic<std::int32_t>& programChangeNotice;
    std::atomic<std::int32_t>& stopInstrumentRequest;
    std::atomic<std::int32_t>& loopRefreshRequest;
    std::atomic<bool>& panicRequest;
    std::atomic<std::int32_t>& queuedSlot;
    core::LiveNoteRing& previewRing;
    core::LiveRecordRing& liveRecordRing;
    core::CaptureBuffer& captureRing;
    std::array<core::LiveAudioBlock::Playhead, core::LiveAudioBlock::maxPlayheads>& playheads;
    std::atomic<std::int32_t>& playheadCount;

private:
    core::LiveAudioBlock& block;
};

struct ProcessorInternals
{
    explicit ProcessorInternals (QuorNoteAudioProcessor& p)
        : releaser (p.releaser), song (p.song), snapshots (p.snapshots), playbackState (p.playbackState), undoHistory (p.undoHistory),
          sampleSelection (p.sampleSelection), sampleClipboard (p.sampleClipboard), parameters (p.parameters),
          selectedSample (p.selectedSample), sequenceLocked (p.sequenceLocked), processor (p)
    {
    }

    void markSongSaved() noexcept { processor.markSongSaved(); }
    core::LiveAudioBlock& liveBlock() noexcept { return processor.liveBlock; }

    core::BackgroundRelease& releaser;
    core::Song& song;
    engine::SnapshotExchange& snapshots;
    engine::PlaybackState& playbackState;
    commands::UndoHistory& undoHistory;
    commands::SampleSelection& sampleSelection;
    commands::SampleClipboard& sampleClipboard;
    juce::AudioProcessorValueTreeState& parameters;
    std::int32_t& selectedSample;
    bool& sequenceLocked;

private:
    QuorNoteAudioProcessor& processor;
};

/** The processor's inside, for a test to set up or look at. */
inline ProcessorInternals inside (QuorNoteAudioProcessor& p) { return ProcessorInternals (p); }

/** The audio thread's state in the processor's live block. */
inline LiveAudioBlockInternals liveInside (QuorNoteAudioProcessor& p) { return LiveAudioBlockInternals (inside (p).liveBlock()); }
