// The set of pointers to one renderer's state (snapshot, channels, voices, timing, tempo, position,
// random generator) that the live block and the offline renderer hand to the shared render routines.
#pragma once

#include "engine/ChannelState.h"
#include "engine/PlaybackState.h"
#include "engine/RowTiming.h"
#include "engine/RowVisits.h"
#include "engine/SongSnapshot.h"
#include "engine/Voice.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace engine
{

class MetronomeClick;

/** Owns nothing; absent entries are null and every routine checks them. */
struct RenderContext
{
    const SongSnapshot* snapshot = nullptr;
    ChannelState* channels = nullptr;           // [numChannels]
    Voice** channelVoice = nullptr;             // [numChannels]
    Voice* voices = nullptr;                    // [numVoices]
    RowTiming* timing = nullptr;
    double* bpm = nullptr;
    std::int32_t* linesPerBeat = nullptr;
    double sampleRate = 44100.0;
    std::int32_t* ticksPerRow = nullptr;
    std::int32_t* sequencePosition = nullptr;
    std::int32_t* row = nullptr;
    std::int32_t* loopBackRow = nullptr;
    std::int32_t* loopCount = nullptr;
    std::int32_t* patternDelay = nullptr;
    std::int32_t* delayRow = nullptr;
    float* globalVolume = nullptr;
    float* globalVolumeSlide = nullptr;
    std::uint32_t* random = nullptr;
    std::uint8_t* ledFilter = nullptr;
    PlaybackState* playback = nullptr;          // live only
    std::atomic<std::int32_t>* queuedSlot = nullptr;   // live only
    MetronomeClick* metronome = nullptr;        // live only
    std::uint8_t* sequenceFinished = nullptr;   // offline only: songPlaying, songLastRow (the
                                                // sequence has run out while its last row plays)
                                                // or songEnded (rows and ticks stop, the voices ring out)
    RowVisits* rowVisits = nullptr;             // offline only: rows played, when the song plays once
    std::int32_t* reachedChannels = nullptr;    // channels below this count are the only ones an
                                                // effect or a note has reached (null: any may have)
    std::int32_t* reachedVoices = nullptr;      // voices below this count are the only ones a note
                                                // has taken (null: any may sound)

    static constexpr std::uint8_t songPlaying = 0, songLastRow = 1, songEnded = 2;

    //==============================================================================
    /** The row step: plays the row at the current position and moves to the row that plays next. */
    void processRow();

    /** E6y: count 0 marks the row the loop returns to; a count above 0 starts the loop or counts
        it down. */
    void patternLoop (int count);

    /** The end of a module song's row for one channel: its slides, glides, vibrato, tremolo,
        retriggers, tremor and pending cuts stop unless the next row restates them. */
    void endRowEffects (int channel);

    /** The per-row update of one channel's running effects. */
    void advanceRowEffects (int channel);

    /** Applies one cell to channel k at the start of its row (or when a delayed note fires). */
    void applyCell (const core::NoteColumn& cell, int channel);

    /** The row-start meaning of one effect pair. */
    void applyEffect (int channel, std::uint8_t effect, std::uint8_t parameter, const core::NoteColumn& cell, bool noteWithInstrument);

    /** Ticks after the first of a row (tick >= 1). */
    void processTick (int tick);

    /** Moves the global volume by an amount, within 0..1. */
    void nudgeGlobalVolume (float amount) noexcept;

    /** The row and tick events of one block of blockLength samples, in order: renderUpTo (offset)
        renders the voices up to each event, which is then processed; renderUpTo (blockLength)
        finishes the block. Shared by the live block and the offline renderer. */
    template <typename RenderUpTo>
    void playBlockEvents (int blockLength, RenderUpTo&& renderUpTo)
    {
        if (timing != nullptr && timing->classicTicks)
        {
            int offset = 0, tick = 0;
            for (int taken = 0; timing->nextEvent (blockLength, taken, offset, tick); ++taken)
            {
                renderUpTo (offset);
                processEvent (tick);
                timing->passEvent();
            }
            timing->tickPhase -= (double) blockLength;
        }
        else if (timing != nullptr)
        {
            int offsets[RowTiming::maxEventsPerBlock], ticks[RowTiming::maxEventsPerBlock];
            const int events = timing->collectEvents (blockLength, offsets, ticks);
            for (int e = 0; e < events; ++e)
            {
                renderUpTo (offsets[e]);
                processEvent (ticks[e]);
            }
        }
        renderUpTo (blockLength);
    }

    void processEvent (int tick)
    {
        if (tick == 0)
            processRow();
        else
            processTick (tick);
    }

    //==============================================================================
    /** How many channels, from the first, can have a voice, a running effect or a delayed note:
        the ticks leave the channels beyond them alone. */
    int channelsInPlay() const noexcept
    {
        return reachedChannels != nullptr ? std::min (*reachedChannels, numChannels) : numChannels;
    }

    /** Counts channel k among the channels in play. */
    void reachChannel (int channel) noexcept
    {
        if (reachedChannels != nullptr && *reachedChannels <= channel)
            *reachedChannels = channel + 1;
    }

    /** How many voices, from the first, can be sounding: only takeVoice hands voices out. */
    int voicesInPlay() const noexcept
    {
        return reachedVoices != nullptr ? std::min (*reachedVoices, numVoices) : numVoices;
    }

    /** The voice channel k plays, or null. A reference to a voice that has since been started for
        another note (or by another channel) is dropped here rather than followed. */
    Voice* voiceOf (int channel) const noexcept;

    /** Makes the voice channel k's own. */
    void attachVoice (int channel, Voice& voice) noexcept;

    /** A voice for a new note and what the note it takes over last played (0 for a free voice). */
    struct TakenVoice
    {
        Voice* voice = nullptr;
        float lastLeft = 0.0f, lastRight = 0.0f;

        /** Call after Voice::start: the taken-over note's last output fades out under the new one. */
        void fadeOutPrevious() const noexcept;
    };

    /** A free voice, else (the pool full) the quietest of the notes that new notes left sounding;
        no voice when there is neither. */
    TakenVoice takeVoice() noexcept;

    /** What a new note on the channel does to the note it was playing, by that note's
        instrument: released as usual, or left sounding on its own (untouched, keyed off, faded). */
    void letPreviousNoteGo (Voice& previous) noexcept;

    /** Frees the notes left sounding by their channels that can never be heard again (no
        channel's effect reaches them any more): at volume 0, or with a volume envelope that
        stays at 0. */
    void freeSilencedLeftNotes() noexcept;

    /** Result of starting a note from a cell. */
    enum class NoteStart { noSample, dropped, started };

    /** The note start of a cell: note n of instrument number i (1-based) with cell volume v
        (255 = the sample's volume) on channel k. The channel's previous voice goes by its
        instrument's new-note action (letPreviousNoteGo). */
    NoteStart triggerNote (int channel, int note, int instrumentNumber, std::uint8_t cellVolume);

    /** Step of a note of the song on a sample with the channel's finetune (in semitones). */
    double sequencedNoteStep (const SnapshotSample& sample, int note, double finetune) const noexcept;

    /** Envelopes, fadeout, auto-vibrato and pan of a sequenced note. */
    void prepareVoice (Voice& voice, const SnapshotInstrument& instrument, float pan) const;

    /** Starts a live note (instrument index 0-based); returns its voice or null. */
    Voice* startNote (int instrument, int note, float velocity, int offsetFrames, std::uint8_t oneShot);

    /** Starts channel k's note again: in place when its voice still sounds, else on a fresh voice. */
    void retrigger (int channel);

    /** Tempo as the envelope clock uses it (120 when there is no usable one). */
    double currentTempo() const noexcept;

    /** Step of the Amiga period clock for the channel's note, 0 outside the Authentic Mod/S3m play. */
    double periodConstantFor (const SnapshotSample& sample, int note) const noexcept;

    bool isAuthentic() const noexcept { return snapshot != nullptr && snapshot->isAuthentic(); }
    /** A module song played in the Authentic style: fine and global volume slides in the
        module's own steps and timing (native songs keep theirs). */
    bool isClassicModule() const noexcept { return isAuthentic() && snapshot->isModuleSong(); }
    bool isAmiga() const noexcept;
    bool isModProfile() const noexcept;
    bool effectMemoryOn() const noexcept { return snapshot == nullptr || snapshot->effectMemory != 0; }
    /** Songs imported from IT: each channel has its own volume (Mxx, Nxy), started by its track's
        volume and applied to the channel's voice apart from the note's volume. */
    bool playsChannelVolume() const noexcept
    {
        return snapshot != nullptr && (core::CompatProfile) snapshot->compatProfile == core::CompatProfile::It;
    }
    /** Channel k's own volume 0..1 (1 in songs without channel volumes). */
    float channelVolumeOf (int channel) const noexcept;

private:
    void playNoteOnLastSample (int channel, int note);
    void applyCumulativeOffset (int channel, int amount, bool hasNote);
    void placeVoiceAtOffset (int channel, Voice& voice);
    void setVolumeSlide (ChannelState&, std::uint8_t parameter);
    void setChannelVolumeFromVoice (int channel, bool noteWithInstrument);
    void setToneTarget (int channel, const core::NoteColumn& cell, bool noteWithInstrument);
    float trackVolumeOf (int channel) const noexcept;
    /** The part of the track's volume that a note's own volume takes in. */
    float noteTrackVolume (int channel) const noexcept;
    void setChannelVolume (int channel, float value) noexcept;
    void applyChannelVolumeEffect (int channel, std::uint8_t effect, std::uint8_t parameter);
};

/** Millisecond clock of the activity times. */
std::uint32_t activityClockMs() noexcept;

} // namespace engine
