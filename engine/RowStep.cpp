// The sequencer's row step: plays the row at the current position, then moves the position.
#include "engine/EffectCodes.h"
#include "engine/MetronomeClick.h"
#include "engine/RenderContext.h"
#include "engine/RenderMath.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace engine
{

void RenderContext::processRow()
{
    if (snapshot == nullptr || sequencePosition == nullptr || row == nullptr)
        return;
    if (sequenceFinished != nullptr && *sequenceFinished != songPlaying)
    {
        *sequenceFinished = songEnded;   // the last row has played its length: the rows stop
        return;
    }

    // Without channels only the position and the timing move (the song-length stepper).
    const bool playsCells = channels != nullptr;

    // 1. Drop references to voices that have finished.
    if (playsCells && channelVoice != nullptr)
        for (int k = 0, inPlay = channelsInPlay(); k < inPlay; ++k)
            if (channelVoice[k] != nullptr && ! channelVoice[k]->active)
                channelVoice[k] = nullptr;
    if (playsCells)
        freeSilencedLeftNotes();

    // 2. Where we are; a position that names nothing waits for a new snapshot.
    const auto& sequence = snapshot->sequence;
    const int sequenceLength = (int) sequence.size();
    if (sequenceLength == 0)
        return;
    if (*sequencePosition >= sequenceLength || *sequencePosition < 0)
        *sequencePosition = 0;

    const int patternIndex = sequence[(std::size_t) *sequencePosition];
    if (patternIndex < 0 || patternIndex >= (int) snapshot->patterns.size())
        return;
    const auto& pattern = snapshot->patterns[(std::size_t) patternIndex];
    if (pattern.rows < 1)
        return;
    *row = std::clamp (*row, 0, pattern.rows - 1);
    const int currentRow = *row;
    const int currentSlot = *sequencePosition;
    if (rowVisits != nullptr)
        rowVisits->mark (currentSlot, currentRow);

    // 3, 4. Report the position and sound the metronome on beats.
    if (playback != nullptr)
    {
        playback->sequenceSlot.store (*sequencePosition, std::memory_order_relaxed);
        playback->row.store (currentRow, std::memory_order_relaxed);

        const int lines = linesPerBeat != nullptr ? *linesPerBeat : 4;
        if (metronome != nullptr && playback->metronomeOn.load (std::memory_order_relaxed) && lines > 0 && currentRow % lines == 0)
        {
            const double frequency = (currentRow / lines) % 4 == 0 ? 2000.0 : 1000.0;
            metronome->start (frequency, playback->metronomeLevel.load (std::memory_order_relaxed) * 0.5f, sampleRate, 0.03);
        }
    }

    // A classic global volume slide runs on the ticks of its own row only.
    if (isClassicModule() && globalVolumeSlide != nullptr)
        *globalVolumeSlide = 0.0f;

    // 5. Row start of the channels.
    const int columns = std::min (pattern.columns, numChannels);
    for (int k = 0; k < columns && playsCells; ++k)
        channels[k].delayTick = -1;
    for (int k = 0; k < columns && playsCells; ++k)
    {
        auto& ch = channels[k];
        if (ch.arpeggioOn)
        {
            ch.arpeggioOn = 0;
            if (auto* v = voiceOf (k); v != nullptr && v->active && ch.baseStep > 0.0)
                v->step = ch.baseStep;
        }
    }

    // In a module song every continuous effect lasts only for the row that carries it, as the
    // classic trackers run them: a row without the effect does not slide, glide or shake.
    if (isClassicModule())
        for (int k = 0; k < columns && playsCells; ++k)
            endRowEffects (k);

    // 6. Cells, and the flow effects of the first effect pair (the leftmost of each kind counts).
    int jumpTarget = -1, breakRow = -1, delayRows = -1, tempoParameter = -1, ticksValue = 0;
    bool loopEndOnThisRow = false;
    for (int k = 0; k < columns; ++k)
    {
        if (! snapshot->isColumnVisible (k))
        {
            // A hidden column's note is let go even though its cells are not read.
            if (auto* v = voiceOf (k))
                v->keyOff();
            continue;
        }

        const auto& cell = pattern.cell (currentRow, k);
        if (playsCells)
            applyCell (cell, k);

        // Pattern loops (E6y, either effect pair) steer the position, so they count whether or
        // not the cell's note sounds.
        for (const auto& [effect, param] : { std::pair<int, int> { cell.effect, cell.param }, { cell.effect2, cell.param2 } })
        {
            if (effect != EffectCode::extended || (param >> 4) != ExtendedCode::patternLoop)
                continue;
            patternLoop (param & 15);
            loopEndOnThisRow = loopEndOnThisRow || (param & 15) != 0;
        }

        const int p = cell.param;
        switch (cell.effect)
        {
            case EffectCode::jumpToSlot: if (jumpTarget < 0) jumpTarget = p; break;
            case EffectCode::patternBreak: if (breakRow < 0) breakRow = p; break;
            case EffectCode::extended:
                if ((p >> 4) == ExtendedCode::patternDelay && (p & 15) != 0 && delayRows < 0 && (delayRow == nullptr || currentRow != *delayRow))
                    delayRows = p & 15;
                break;
            case EffectCode::setTempo: if (tempoParameter < 0) tempoParameter = p; break;
            case EffectCode::setSpeed: if (ticksValue == 0 && p != 0) ticksValue = p; break;
            default: break;
        }
    }

    // 7. Per-row update of the running effects.
    for (int k = 0; k < columns && playsCells; ++k)
        if (snapshot->isColumnVisible (k))
            advanceRowEffects (k);

    // 8. End of the row.
    if (! isClassicModule() && globalVolume != nullptr && globalVolumeSlide != nullptr && *globalVolumeSlide != 0.0f)
    {
        *globalVolume = std::clamp (*globalVolume + *globalVolumeSlide, 0.0f, 1.0f);
        *globalVolumeSlide = 0.0f;
    }

    if (ticksValue != 0 && ticksPerRow != nullptr)
        *ticksPerRow = ticksValue;

    bool retime = ticksValue != 0;
    if (tempoParameter >= 0 && bpm != nullptr && linesPerBeat != nullptr)
    {
        double newBpm = *bpm;
        int newLines = *linesPerBeat;
        if (tempoParameter >= 0x01 && tempoParameter <= 0x13)
            newLines = tempoParameter;
        else if (tempoParameter >= 0x14)
            newBpm = tempoParameter;
        if (newBpm != *bpm || newLines != *linesPerBeat)
        {
            *bpm = newBpm;
            *linesPerBeat = newLines;
            retime = true;
        }
    }
    if (retime && timing != nullptr)
        timing->update (sampleRate, bpm != nullptr ? *bpm : 120.0, linesPerBeat != nullptr ? *linesPerBeat : 4,
                        ticksPerRow != nullptr ? *ticksPerRow : 0);

    auto resetFlow = [this]
    {
        if (patternDelay != nullptr) *patternDelay = 0;
        if (delayRow != nullptr) *delayRow = -1;
        if (loopCount != nullptr) *loopCount = 0;
    };

    // A render of the song once ends where the song comes back to a row it already played.
    auto arrive = [this]
    {
        if (rowVisits != nullptr && sequenceFinished != nullptr && rowVisits->visited (*sequencePosition, *row))
            *sequenceFinished = songLastRow;
    };

    // The sequence has run out: back to its start, and unless it loops, the song has ended.
    auto runOut = [this]
    {
        *sequencePosition = 0;
        if (snapshot->loopSequence)
            return;
        if (playback != nullptr)
            playback->ended.store (true, std::memory_order_relaxed);
        if (sequenceFinished != nullptr)
            *sequenceFinished = songLastRow;
    };

    if (jumpTarget >= 0)
    {
        // A module's jump beyond its order list ends the song, as its players take it; a native
        // song's goes to its last slot.
        if (jumpTarget >= sequenceLength && snapshot->isModuleSong())
            runOut();
        else
            *sequencePosition = std::min (jumpTarget, sequenceLength - 1);
        *row = 0;
        resetFlow();
        arrive();
        return;
    }

    if (breakRow >= 0)
    {
        if (*sequencePosition + 1 >= sequenceLength)
            runOut();
        else
            ++*sequencePosition;
        const int next = sequence[(std::size_t) *sequencePosition];
        const bool valid = next >= 0 && next < (int) snapshot->patterns.size();
        *row = valid ? std::max (0, std::min (breakRow, snapshot->patterns[(std::size_t) next].rows - 1)) : 0;
        resetFlow();
        arrive();
        return;
    }

    if (delayRows > 0 && patternDelay != nullptr && delayRow != nullptr)
    {
        *patternDelay = delayRows;
        *delayRow = currentRow;
    }

    if (patternDelay != nullptr && *patternDelay > 0)
    {
        --*patternDelay;
        return;   // the same row plays again
    }

    if (delayRow != nullptr && *delayRow == currentRow)
        *delayRow = -1;

    // Only the row that carries the loop's end jumps back; the rows inside the loop play on.
    if (loopEndOnThisRow && loopCount != nullptr && *loopCount > 0)
    {
        *row = loopBackRow != nullptr ? *loopBackRow : 0;
        if (rowVisits != nullptr)
            rowVisits->clear (currentSlot, *row, currentRow);   // a running loop plays them again
        return;
    }

    if (++*row < pattern.rows)
    {
        arrive();
        return;
    }

    // End of the pattern.
    *row = 0;
    if (! snapshot->loopPattern)
    {
        const int queued = queuedSlot != nullptr ? queuedSlot->exchange (-1) : -1;
        if (queued >= 0 && queued < sequenceLength)
        {
            *sequencePosition = queued;
        }
        else
        {
            const int next = *sequencePosition + 1;
            if (snapshot->loopSequence && ! snapshot->loopWholeSong && snapshot->seqLoopStart >= 0
                && snapshot->seqLoopEnd >= 0 && next > snapshot->seqLoopEnd)
            {
                *sequencePosition = snapshot->seqLoopStart;
            }
            else if (next >= sequenceLength)
            {
                runOut();
            }
            else
            {
                *sequencePosition = next;
            }
        }
    }

    if (loopCount != nullptr) *loopCount = 0;
    if (delayRow != nullptr) *delayRow = -1;
    if (loopBackRow != nullptr) *loopBackRow = 0;
    arrive();
}

void RenderContext::endRowEffects (int k)
{
    auto& ch = channels[k];
    if (auto* v = voiceOf (k))
    {
        if (ch.pitchSlide != 0 || ch.tonePortaOn)
        {
            v->slideIncrement = 0.0;
            v->slideToTarget = 0;
        }
        if (ch.tremorMuted)
            v->targetVolume = ch.volume;
        if (! isAmiga())
        {
            if (ch.vibratoOn)
                v->vibratoDepth = 0.0f;
            if (ch.tremoloOn)
                v->tremoloDepth = 0.0f;
        }
    }

    ch.volumeSlideOn = 0;
    ch.channelVolumeSlide = 0;
    ch.pitchSlide = 0;
    ch.tonePortaOn = 0;
    ch.panSlideOn = 0;
    ch.retriggerInterval = ch.retriggerCounter = 0;
    ch.multiRetrigInterval = 0;
    ch.tremorOn = ch.tremorMuted = 0;
    ch.keyOffCountdown = ch.noteCutCountdown = -1;
    if (! isAmiga())
        ch.vibratoOn = ch.tremoloOn = 0;   // Amiga play ends them at the row's first cell
}

void RenderContext::patternLoop (int count)
{
    if (loopBackRow == nullptr || loopCount == nullptr || row == nullptr)
        return;
    if (count == 0)
        *loopBackRow = *row;
    else if (*loopCount == 0)
        *loopCount = count;
    else
        --*loopCount;
}

void RenderContext::advanceRowEffects (int k)
{
    if (channels == nullptr || k < 0 || k >= numChannels)
        return;

    auto& ch = channels[k];
    auto* v = voiceOf (k);
    if (v == nullptr || ! v->active)
    {
        ch.pitchSlide = 0;
        ch.tonePortaOn = ch.vibratoOn = ch.tremoloOn = ch.panSlideOn = ch.tremorOn = ch.tremorMuted = 0;
        ch.keyOffCountdown = ch.noteCutCountdown = -1;
        return;
    }

    const bool smooth = ! isAuthentic();

    // Smooth pitch slides spread over the row's samples (Amiga play slides on periods per tick).
    // The classic trackers slide by the speed on every tick after the row's first.
    if (! isAmiga() && (ch.pitchSlide != 0 || ch.tonePortaOn))
    {
        const int lines = std::max (linesPerBeat != nullptr ? *linesPerBeat : 4, 1);
        const bool classic = timing != nullptr && timing->classicTicks;
        const double rowLength = classic ? timing->samplesPerRow : sampleRate * 60.0 / ((double) lines * currentTempo());
        const double slidingTicks = classic && ! smooth ? std::max (timing->ticksPerRow - 1, 0) : 1;
        if (ch.tonePortaOn && ch.tonePortaTarget > 0.0)
        {
            if (std::abs (ch.tonePortaTarget - v->step) < 1e-9)
            {
                v->step = ch.tonePortaTarget;
                v->slideIncrement = 0.0;
                v->slideToTarget = 0;
                ch.tonePortaOn = 0;
            }
            else
            {
                const double amount = (ch.tonePortaTarget > v->step ? ch.tonePortaSpeed : -(double) ch.tonePortaSpeed) * slidingTicks;
                v->slideIncrement = slideIncrementPerSample (v->step, amount, rowLength);
                v->slideTarget = ch.tonePortaTarget;
                v->slideToTarget = 1;
            }
        }
        else
        {
            v->slideIncrement = slideIncrementPerSample (v->step, ch.pitchSlide * slidingTicks, rowLength);
            v->slideToTarget = 0;
        }
    }

    if (smooth && ch.volumeSlideOn)
    {
        ch.volume = std::clamp (ch.volume + (float) ch.volumeSlide / 127.0f, 0.0f, 1.0f);
        v->targetVolume = ch.volume;
    }

    if (ch.panSlideOn)
    {
        ch.pan = std::clamp (ch.pan + (float) ch.panSlide / 127.0f, 0.0f, 1.0f);
        ch.panSet = 1;
        panGains (ch.pan, v->panLeft, v->panRight);
    }

    if (smooth)
    {
        if (ch.keyOffCountdown >= 0)
        {
            if (ch.keyOffCountdown == 0)
            {
                v->release();
                ch.keyOffCountdown = -1;
            }
            else
            {
                --ch.keyOffCountdown;
            }
        }

        if (ch.retriggerInterval != 0)
        {
            if (ch.retriggerCounter == 0)
            {
                retrigger (k);
                ch.retriggerCounter = ch.retriggerInterval;
            }
            --ch.retriggerCounter;
        }

        if (ch.multiRetrigInterval != 0)
        {
            if (ch.multiRetrigCounter == 0)
            {
                ch.applyMultiRetrigVolume();
                retrigger (k);
                if (auto* nv = voiceOf (k))
                    nv->targetVolume = ch.volume;
                ch.multiRetrigCounter = ch.multiRetrigInterval;
            }
            --ch.multiRetrigCounter;
        }

        v = voiceOf (k);
        if (v == nullptr)
            return;

        if (ch.tremorOn)
        {
            const int period = ch.tremorOnRows + ch.tremorOffRows + 2;
            const std::uint8_t muted = (ch.tremorCount % period) >= ch.tremorOnRows + 1 ? 1 : 0;
            if (muted != ch.tremorMuted)
            {
                ch.tremorMuted = muted;
                v->targetVolume = muted ? 0.0f : ch.volume;
            }
            if (++ch.tremorCount >= period)
                ch.tremorCount = 0;
        }
    }

    if (ch.glissando && ch.tonePortaOn && v->sample != nullptr)
    {
        const auto& s = *v->sample;
        const double base = std::exp2 ((s.fineTune + s.tune) / 12.0) * (s.sampleRate / sampleRate);
        if (base > 0.0 && v->step > 0.0)
            v->step = base * std::exp2 (std::round (12.0 * std::log2 (v->step / base)) / 12.0);
    }

    if (smooth && ch.noteCutCountdown >= 0)
    {
        if (ch.noteCutCountdown == 0)
        {
            v->targetVolume = 0.0f;
            ch.volume = 0.0f;
            ch.noteCutCountdown = -1;
        }
        else
        {
            --ch.noteCutCountdown;
        }
    }

    if (ch.arpeggioOn)
    {
        ch.arpeggioTick = 0;
        if (v->active)
        {
            v->step = ch.baseStep;
            ch.arpeggioTick = 1;
        }
    }
}

} // namespace engine
