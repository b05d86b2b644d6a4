// What a test sees inside the processor that the program does not: the audio thread's state, the
// history and snapshots behind the edit door, and a song to set up without making an edit of it.
#pragma once

#include "core/QuorNoteAudioProcessor.h"

struct ProcessorInternals
{
    explicit ProcessorInternals (QuorNoteAudioProcessor& p)
        : releaser (p.releaser), song (p.song), snapshots (p.snapshots), playbackState (p.playbackState), undoHistory (p.undoHistory),
          sampleSelection (p.sampleSelection), sampleClipboard (p.sampleClipboard), render (p.render),
          outputFilter (p.outputFilter), sampleRate (p.sampleRate), monitorGain (p.monitorGain),
          monitorGainRamp (p.monitorGainRamp), patternRows (p.patternRows), timingDirty (p.timingDirty),
          parameters (p.parameters), activeInstrument (p.activeInstrument), midiProgramChangeEnabled (p.midiProgramChangeEnabled),
          captureEnabled (p.captureEnabled), userZoomPercent (p.userZoomPercent),
          editStep (p.editStep), captureSplitBars (p.captureSplitBars), selectedSample (p.selectedSample),
          sequenceLocked (p.sequenceLocked), wasPlaying (p.wasPlaying), lastHostPlaying (p.lastHostPlaying),
          timingTempo (p.timingTempo), timingLinesPerBeat (p.timingLinesPerBeat), lastPpqPosition (p.lastPpqPosition),
          transportPlaying (p.transportPlaying), playFromSlot (p.playFromSlot), playFromRow (p.playFromRow),
          songTempo (p.songTempo), currentTempo (p.currentTempo), elapsedSeconds (p.elapsedSeconds),
          leftBuffer (p.leftBuffer), rightBuffer (p.rightBuffer), midiRecordArmed (p.midiRecordArmed),
          programChangeNotice (p.programChangeNotice), stopInstrumentRequest (p.stopInstrumentRequest),
          loopRefreshRequest (p.loopRefreshRequest), panicRequest (p.panicRequest), queuedSlot (p.queuedSlot),
          previewRing (p.previewRing), liveRecordRing (p.liveRecordRing), captureRing (p.captureRing),
          samplesProcessed (p.samplesProcessed), playheads (p.playheads), playheadCount (p.playheadCount),
          processor (p)
    {
    }

    /** The live render context, as the live block builds it. */
    engine::RenderContext makeLiveContext() noexcept { return processor.makeLiveContext(); }
    void markSongSaved() noexcept { processor.markSongSaved(); }

    core::BackgroundRelease& releaser;
    core::Song& song;
    engine::SnapshotExchange& snapshots;
    engine::PlaybackState& playbackState;
    commands::UndoHistory& undoHistory;
    commands::SampleSelection& sampleSelection;
    commands::SampleClipboard& sampleClipboard;
    engine::RenderState& render;
    engine::AmigaOutputFilter& outputFilter;
    double& sampleRate;
    std::atomic<float>& monitorGain;
    QuorNoteAudioProcessor::GainRamp& monitorGainRamp;
    std::int32_t& patternRows;
    std::atomic<bool>& timingDirty;
    juce::AudioProcessorValueTreeState& parameters;
    std::atomic<std::int32_t>& activeInstrument;
    std::atomic<bool>& midiProgramChangeEnabled;
    std::atomic<bool>& captureEnabled;
    std::int32_t& userZoomPercent;
    std::int32_t& editStep;
    std::int32_t& captureSplitBars;
    std::int32_t& selectedSample;
    bool& sequenceLocked;
    bool& wasPlaying;
    bool& lastHostPlaying;
    double& timingTempo;
    std::int32_t& timingLinesPerBeat;
    double& lastPpqPosition;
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
    std::atomic<std::uint64_t>& samplesProcessed;
    std::array<QuorNoteAudioProcessor::Playhead, QuorNoteAudioProcessor::maxPlayheads>& playheads;
    std::atomic<std::int32_t>& playheadCount;

private:
    QuorNoteAudioProcessor& processor;
};

/** The processor's inside, for a test to set up or look at. */
inline ProcessorInternals inside (QuorNoteAudioProcessor& p) { return ProcessorInternals (p); }
