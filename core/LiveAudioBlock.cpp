// The live audio block, with the live-note, record and capture rings it serves: everything the
// audio thread does, kept apart from the document side of the processor.
#include "core/LiveAudioBlock.h"

#include "engine/SoftLimit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
int patternRowsAt (const engine::SongSnapshot& snapshot, int slot) noexcept
{
    if (snapshot.patterns.empty())
        return 16;

    const int index = core::patternIndexAtSlot (snapshot.sequence, (int) snapshot.patterns.size(), slot);
    const int rows = snapshot.patterns[(size_t) index].rows;
    return rows < 1 ? 16 : rows;
}

int positiveModulo (std::int64_t value, std::int64_t divisor) noexcept
{
    auto m = value % divisor;
    return (int) (m < 0 ? m + divisor : m);
}
} // namespace

namespace core
{

LiveAudioBlock::LiveAudioBlock (engine::SnapshotExchange& exchange, engine::PlaybackState& state)
    : snapshots (exchange), playbackState (state)
{
    // Work buffers for a block of a usual size, so that a block before prepare needs none.
    leftBuffer.assign (512, 0.0f);
    rightBuffer.assign (512, 0.0f);
}

//============================================================================== While no block runs
void LiveAudioBlock::prepare (double newSampleRate, int samplesPerBlock)
{
    // Hosts call this from a thread of their own while no block runs: it may act as the audio
    // thread, but must not read what the message thread edits (the song, the state tree).
    sampleRate = newSampleRate;

    const int n = juce::jmax (1, samplesPerBlock);
    leftBuffer.assign ((size_t) n, 0.0f);
    rightBuffer.assign ((size_t) n, 0.0f);
    loadMeasurer.reset (newSampleRate, n);

    const float gain = monitorGain.load();
    monitorGainRamp.current = gain;
    monitorGainRamp.target = gain;
    monitorGainRamp.samplesRemaining = 0;
    monitorGainRamp.length = (std::int32_t) std::floor (newSampleRate * 0.02);

    snapshots.acquire();
    const auto& snapshot = snapshots.current();
    render.linesPerBeat = snapshot.linesPerBeat > 0 ? snapshot.linesPerBeat : 4;
    render.ticksPerRow = adoptedTicksPerRow = snapshot.ticksPerRow;
    render.timing.classicTicks = snapshot.isModuleSong() ? 1 : 0;

    resetPlayback();

    render.timing.update (sampleRate, render.bpm, render.linesPerBeat, render.ticksPerRow);
    timingTempo = render.bpm;
    timingLinesPerBeat = render.linesPerBeat;
    render.timing.tickPhase = 0.0;
    render.timing.tickCounter = 0;
    wasPlaying = false;
    timingDirty = false;
}

void LiveAudioBlock::resetPlayback()
{
    engine::stopAllVoices (render.voices.data());
    render.channelVoice.fill (nullptr);
    for (auto& channel : render.channels)
        channel.reset();
    clearPreviewVoices();
    previewRing.discardPending();

    render.sequencePosition = 0;
    render.row = 0;
    render.loopBackRow = 0;
    render.loopCount = 0;
    render.patternDelay = 0;
    render.delayRow = -1;
    render.ledFilter = 0;
    render.sequenceFinished = 0;
    render.globalVolume = 1.0f;
    render.globalVolumeSlide = 0.0f;

    // What the transport shows starts again with the song: its first slot and row, no time played.
    playbackState.sequenceSlot.store (0, std::memory_order_relaxed);
    playbackState.row.store (0, std::memory_order_relaxed);
    elapsedSeconds.store (0.0, std::memory_order_relaxed);
}

//============================================================================== Live notes
void LiveAudioBlock::queuePreviewEvent (std::int16_t instrument, int note, float velocity, bool on,
                                                std::uint32_t offsetFrames, bool oneShot, PreviewLane lane)
{
    if (note < 0 || note > 127)
        return;

    PreviewEvent event;
    event.instrument = instrument;
    event.note = (std::uint8_t) note;
    event.on = on ? 1 : 0;
    event.velocity = std::isfinite (velocity) ? std::clamp (velocity, 0.0f, 1.0f) : 0.0f;
    event.offsetFrames = offsetFrames;
    event.oneShot = oneShot ? 1 : 0;
    event.lane = lane < numPreviewLanes ? lane : playedLane;
    previewRing.push (event);
}

engine::Voice* LiveAudioBlock::previewVoiceOf (int note, int lane) noexcept
{
    auto& slot = previewVoices[(size_t) lane][(size_t) note];
    // A live voice that ended may since have been taken for another note or by a channel; it is
    // no longer this note's to release.
    if (slot.voice != nullptr && (slot.voice->generation != slot.generation || slot.voice->active == 0))
        slot.voice = nullptr;
    return slot.voice;
}

void LiveAudioBlock::releasePreviewVoice (int note, int lane) noexcept
{
    if (auto* v = previewVoiceOf (note, lane))
        v->release();
    previewVoices[(size_t) lane][(size_t) note].voice = nullptr;
}

void LiveAudioBlock::startPreviewVoice (engine::RenderContext& context, int instrument, int note,
                                                float velocity, std::uint32_t offsetFrames, bool oneShot, int lane)
{
    releasePreviewVoice (note, lane);
    const int offset = (int) std::min<std::uint32_t> (offsetFrames, (std::uint32_t) std::numeric_limits<int>::max());
    auto* voice = context.startNote (instrument, note, velocity, offset, oneShot ? 1 : 0);
    previewVoices[(size_t) lane][(size_t) note] = { voice, voice != nullptr ? voice->generation : 0u };
}

void LiveAudioBlock::clearPreviewVoices() noexcept
{
    for (auto& lane : previewVoices)
        for (auto& slot : lane)
            slot = {};
}

void LiveAudioBlock::drainPreviewEvents (engine::RenderContext& context)
{
    previewRing.popAll ([&] (const PreviewEvent& event)
    {
        if (event.note > 127)
            return;
        const int lane = event.lane < numPreviewLanes ? (int) event.lane : (int) playedLane;
        if (event.on != 0)
            startPreviewVoice (context, event.instrument, event.note, event.velocity, event.offsetFrames, event.oneShot != 0, lane);
        else
            releasePreviewVoice (event.note, lane);
    });
}

double LiveAudioBlock::getSettingCopy (Setting setting) const noexcept
{
    if (setting == Setting::activeInstrument)         return activeInstrument.load (std::memory_order_relaxed);
    if (setting == Setting::midiProgramChangeEnabled) return midiProgramChangeEnabled.load (std::memory_order_relaxed) ? 1.0 : 0.0;
    if (setting == Setting::captureEnabled)           return captureEnabled.load (std::memory_order_relaxed) ? 1.0 : 0.0;
    if (setting == Setting::monitorGain)              return monitorGain.load (std::memory_order_relaxed);
    return std::numeric_limits<double>::quiet_NaN();
}

void LiveAudioBlock::requestLoopRefresh (int instrument, int sample) noexcept
{
    loopRefreshRequest = instrument < 0 || sample < 0 || sample >= 1024 ? -1 : instrument * 1024 + sample;
}

engine::RenderContext LiveAudioBlock::makeLiveContext() noexcept
{
    auto c = render.makeContext (&snapshots.current(), sampleRate);
    c.playback = &playbackState;
    c.queuedSlot = &queuedSlot;
    c.metronome = &metronome;
    return c;
}

//============================================================================== Requests
void LiveAudioBlock::takeRequests (const engine::SongSnapshot& snapshot)
{
    if (panicRequest.exchange (false))
    {
        engine::releaseAllVoices (render.voices.data());
        render.channelVoice.fill (nullptr);
        clearPreviewVoices();
        previewRing.discardPending();
        stopInstrumentRequest = -1;
        loopRefreshRequest = -1;
    }

    const int stopInstrument = stopInstrumentRequest.exchange (-1);
    if (stopInstrument >= 0)
        for (auto& v : render.voices)
            if (v.active != 0 && v.instrument == stopInstrument)
                v.keyOff();

    const int refresh = loopRefreshRequest.exchange (-1);
    if (refresh < 0)
        return;

    const int instrument = refresh / 1024;
    const int sampleIndex = refresh % 1024;
    if (instrument >= (int) snapshot.instruments.size())
        return;
    const auto& samples = snapshot.instruments[(size_t) instrument].samples;
    if (sampleIndex >= (int) samples.size() || samples[(size_t) sampleIndex] == nullptr)
        return;

    const auto& sample = *samples[(size_t) sampleIndex];
    for (auto& v : render.voices)
    {
        if (v.active == 0 || v.instrument != instrument)
            continue;

        const std::uint32_t frames = (v.sample != nullptr && v.sample->channels >= 1)
                                         ? (std::uint32_t) std::min<std::size_t> (v.sample->getNumFrames(), std::numeric_limits<std::uint32_t>::max())
                                         : 0u;
        const auto start = std::min (sample.loopStart, frames);
        const auto end = std::min (sample.loopEnd, frames);
        const bool on = sample.loopType != 0 && end > start;
        v.loopOverride = on ? sample.loopType : 0;
        v.loopStartOverride = start;
        v.loopEndOverride = end;
        if (on && (v.position >= (double) end || v.position < (double) start))
            v.position = (double) start;
    }
}

//============================================================================== MIDI input
void LiveAudioBlock::takeMidiMessage (const juce::MidiMessageMetadata& metadata, int position,
                                              engine::RenderContext& context, const engine::SongSnapshot& snapshot,
                                              const LiveRecordEvent& stamp)
{
    const auto* data = metadata.data;
    const int size = metadata.numBytes;
    if (data == nullptr || size < 1)
        return;

    // System messages (clock, active sensing, SysEx, ...) carry nothing we play, and a
    // channel message is read only as far as its real length goes.
    const int status = data[0];
    if (status < 0x80 || status >= 0xF0)
        return;

    const int kind = status & 0xF0;
    const int needed = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    if (size < needed)
        return;

    const int d1 = data[1];
    const int d2 = needed == 3 ? data[2] : 0;
    if (d1 >= 128)
        return;

    const bool noteOn = kind == 0x90 && d2 > 0;
    const bool noteOff = kind == 0x80 || (kind == 0x90 && d2 == 0);

    if (noteOn || noteOff)
    {
        const int instrument = noteOn ? activeInstrument.load (std::memory_order_relaxed) : -1;
        const float velocity = noteOn ? std::clamp ((float) d2 / 127.0f, 0.0f, 1.0f) : 0.0f;

        if (noteOn)
            startPreviewVoice (context, instrument, d1, (float) d2 / 127.0f, 0, false);
        else
            releasePreviewVoice (d1);

        if (midiRecordArmed.load (std::memory_order_relaxed))
        {
            auto event = stamp;
            event.instrument = (std::int16_t) instrument;
            event.note = (std::uint8_t) d1;
            event.on = noteOn ? 1 : 0;
            event.velocity = velocity;
            liveRecordRing.push (event);
        }

        if (captureEnabled.load (std::memory_order_relaxed))
            captureRing.add ({ (std::int64_t) (blockStartSample + (std::uint64_t) position),
                               (std::int16_t) instrument, (std::uint8_t) d1, (std::uint8_t) (noteOn ? 1 : 0), velocity });
    }
    else if (kind == 0xB0 && (d1 == 123 || d1 == 120))
    {
        for (int note = 0; note < 128; ++note)
            releasePreviewVoice (note);
    }
    else if (kind == 0xC0 && midiProgramChangeEnabled.load (std::memory_order_relaxed))
    {
        if (d1 < (int) snapshot.instruments.size())
        {
            activeInstrument = d1;
            programChangeNotice = d1;
        }
    }
}

//============================================================================== The block
void LiveAudioBlock::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, juce::AudioPlayHead* head,
                              double hostSampleRate)
{
    // A block longer than prepared is played in pieces of the prepared size, so that the work
    // buffers never grow on this thread. Each piece takes the MIDI that falls within it.
    const int total = buffer.getNumSamples();
    const int prepared = (int) leftBuffer.size();
    if (total > prepared && prepared > 0)
    {
        for (int start = 0; start < total; start += prepared)
        {
            const int length = std::min (prepared, total - start);
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            playBlock (piece, { start == 0 ? midi.cbegin() : midi.findNextSamplePosition (start),
                                start + length >= total ? midi.cend() : midi.findNextSamplePosition (start + length),
                                start }, head, hostSampleRate);
        }
        return;
    }

    playBlock (buffer, { midi.cbegin(), midi.cend(), 0 }, head, hostSampleRate);
}

void LiveAudioBlock::playBlock (juce::AudioBuffer<float>& buffer, BlockMidi midi, juce::AudioPlayHead* head,
                                double hostSampleRate)
{
    juce::ScopedNoDenormals noDenormals;

    snapshots.acquire();
    const auto& snapshot = snapshots.current();

    if (! buffer.hasBeenCleared())
        buffer.clear();

    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    blockStartSample = samplesProcessed.fetch_add ((std::uint64_t) n);
    const double startMs = juce::Time::getMillisecondCounterHiRes();

    // The song's own speed, lines per beat and tick style. An edit of one of them replaces what
    // the song's effects set while playing; any other edit leaves the running values alone.
    bool retime = false;
    if (snapshot.ticksPerRow != adoptedTicksPerRow)
    {
        render.ticksPerRow = adoptedTicksPerRow = snapshot.ticksPerRow;
        retime = true;
    }
    const int songLinesPerBeat = snapshot.linesPerBeat < 1 ? 4 : snapshot.linesPerBeat;
    if (songLinesPerBeat != timingLinesPerBeat)
    {
        render.linesPerBeat = timingLinesPerBeat = songLinesPerBeat;
        retime = true;
    }
    if (snapshot.isModuleSong() != (render.timing.classicTicks != 0))
    {
        render.timing.classicTicks = snapshot.isModuleSong() ? 1 : 0;
        retime = true;
    }

    patternRows = patternRowsAt (snapshot, render.sequencePosition);

    if (timingDirty.exchange (false))
    {
        resetPlayback();
        render.timing.update (sampleRate, render.bpm, render.linesPerBeat, render.ticksPerRow);
        render.timing.tickPhase = 0.0;
        render.timing.tickCounter = 0;
        timingTempo = render.bpm;
        timingLinesPerBeat = render.linesPerBeat;
        wasPlaying = false;
    }

    // Host transport and tempo; without a play head or a position the internal transport leads.
    double tempo = songTempo.load (std::memory_order_relaxed);
    bool hostPosition = false, hostPlaying = false;
    double ppq = 0.0;
    if (head != nullptr)
    {
        if (const auto position = head->getPosition())
        {
            hostPosition = true;
            if (const auto hostBpm = position->getBpm())
                tempo = *hostBpm;
            ppq = position->getPpqPosition().orFallback (0.0);
            hostPlaying = position->getIsPlaying();
        }
    }
    if (hostPosition && hostPlaying != lastHostPlaying)
    {
        transportPlaying = false;
        if (hostPlaying)
            wasPlaying = false;
    }
    lastHostPlaying = hostPlaying;

    // Read once: a start request that lands during the block is taken by the next one whole,
    // never half in a block that does not play.
    const bool transportOn = transportPlaying.load();
    const bool followingHost = hostPosition && hostPlaying;
    const bool playing = followingHost || transportOn;
    playbackState.playing.store (playing, std::memory_order_relaxed);

    if (! playing)
    {
        if (wasPlaying)
        {
            engine::stopAllVoices (render.voices.data());
            render.channelVoice.fill (nullptr);
            clearPreviewVoices();
            previewRing.discardPending();
        }
        wasPlaying = false;
    }

    if (! (tempo > 0.0) || ! std::isfinite (tempo))
        tempo = 120.0;

    // A tempo the song set by its own effect holds until the transport's tempo changes (a host
    // tempo change, the user's tempo edit) or playback starts again; then the transport leads.
    if (tempo != timingTempo)
    {
        render.bpm = timingTempo = tempo;
        retime = true;
    }
    if (playing && ! wasPlaying)
    {
        render.bpm = tempo;
        render.linesPerBeat = songLinesPerBeat;
        render.ticksPerRow = adoptedTicksPerRow = snapshot.ticksPerRow;
        retime = true;
    }
    if (retime)
        render.timing.update (sampleRate, render.bpm, render.linesPerBeat, render.ticksPerRow);

    currentTempo.store (render.bpm, std::memory_order_relaxed);

    if (followingHost && patternRows > 0)
        followHost (snapshot, ppq, tempo, n);

    if (! followingHost && transportOn && ! wasPlaying)
        startInternalTransport (snapshot);

    if (playing)
        wasPlaying = true;

    float* left = leftBuffer.data();
    float* right = rightBuffer.data();
    std::fill (left, left + n, 0.0f);
    std::fill (right, right + n, 0.0f);

    takeRequests (snapshot);

    auto context = makeLiveContext();
    // Under the internal transport the song ends: rows stop after the last one. Under a host
    // the host's position leads, and the sequence wraps.
    if (! followingHost)
        context.sequenceFinished = &render.sequenceFinished;
    drainPreviewEvents (context);

    // A record entry tells where the song stood when the block began, whenever in it the note came.
    LiveRecordEvent recordStamp;
    recordStamp.row = render.row;
    recordStamp.slot = (std::int16_t) playbackState.sequenceSlot.load (std::memory_order_relaxed);
    recordStamp.playing = playing ? 1 : 0;

    // The voices render in pieces between the MIDI messages and the song's row events, in time
    // order, so that a note starts and stops at its own sample. A message at the sample of a row
    // event follows the row.
    int renderedTo = 0;
    const auto renderUpTo = [&] (int offset)
    {
        const int at = std::clamp (offset, renderedTo, n);
        for (; midi.next != midi.end; ++midi.next)
        {
            const auto message = *midi.next;
            const int position = std::max (0, message.samplePosition - midi.firstSample);
            const int from = std::max (renderedTo, std::min (position, n - 1));
            if (from >= at)
                break;
            engine::renderVoices (render.voices.data(), left + renderedTo, right + renderedTo, from - renderedTo);
            renderedTo = from;
            takeMidiMessage (message, position, context, snapshot, recordStamp);
        }
        engine::renderVoices (render.voices.data(), left + renderedTo, right + renderedTo, at - renderedTo);
        renderedTo = at;
    };

    if (! playing)
    {
        renderUpTo (n);
    }
    else
    {
        if (sampleRate > 0.0)
            elapsedSeconds.store (elapsedSeconds.load (std::memory_order_relaxed) + (double) n / sampleRate,
                                  std::memory_order_relaxed);

        context.playBlockEvents (n, [&] (int offset)
        {
            // The row after the last one was due at the event just processed: the last row has
            // played its full length, and the song ends there.
            if (render.sequenceFinished == engine::RenderContext::songEnded && wasPlaying)
                endSong();

            renderUpTo (offset);
        });
    }

    metronome.render (left, right, n);

    // The end of a song under a host changes nothing: the host's transport leads.
    playbackState.ended.exchange (false, std::memory_order_relaxed);

    const float songGain = render.globalVolume * snapshot.moduleGain;
    if (songGain != 1.0f)
        for (int i = 0; i < n; ++i) { left[i] *= songGain; right[i] *= songGain; }

    if (snapshot.amigaResampling != 0)
    {
        const double rate = hostSampleRate > 0.0 ? hostSampleRate : sampleRate;
        if (outputFilter.getSampleRate() != rate || outputFilter.getModel() != snapshot.amigaResampling)
            outputFilter.prepare (rate, snapshot.amigaResampling);
        outputFilter.setLedOn (render.ledFilter != 0);
        outputFilter.process (left, right, n);
    }

    engine::softLimit (left, right, n);
    applyOutputGain (left, right, n);
    publishPlayheads (snapshot);

    float peakLeft = 0.0f, peakRight = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        peakLeft = std::max (peakLeft, std::abs (left[i]));
        peakRight = std::max (peakRight, std::abs (right[i]));
    }
    playbackState.peakLeft.store (peakLeft, std::memory_order_relaxed);
    playbackState.peakRight.store (peakRight, std::memory_order_relaxed);
    playbackState.cpuLoad.store ((float) std::clamp (loadMeasurer.getLoadAsProportion(), 0.0, 1.0), std::memory_order_relaxed);

    if (buffer.getNumChannels() >= 2)
    {
        buffer.copyFrom (0, 0, left, n);
        buffer.copyFrom (1, 0, right, n);
    }
    else if (buffer.getNumChannels() == 1)
    {
        auto* out = buffer.getWritePointer (0);
        for (int i = 0; i < n; ++i)
            out[i] = (left[i] + right[i]) * 0.5f;
    }

    const double elapsedMs = juce::Time::getMillisecondCounterHiRes() - startMs;
    loadMeasurer.registerRenderTime (elapsedMs, n);
}

void LiveAudioBlock::followHost (const engine::SongSnapshot& snapshot, double ppq, double tempo, int n)
{
    const bool justStarted = ! wasPlaying;
    if (! justStarted)
    {
        const double d = ppq - lastPpqPosition;
        const double expected = sampleRate > 0.0 ? 2.0 * ((double) n / sampleRate) * (tempo / 60.0) : 0.0;
        if (! (d < -0.01 || d > expected + 0.5))
        {
            lastPpqPosition = ppq;
            return;
        }
    }

    const double rowPosition = (double) render.linesPerBeat * ppq;
    const double floored = std::floor (rowPosition);
    const auto whole = (std::int64_t) floored;
    const double fraction = rowPosition - floored;
    const double samplesPerRow = sampleRate * 60.0 / ((double) render.linesPerBeat * tempo);

    if (justStarted)
        restartSequencer();

    int slot = 0;
    std::int64_t rowInSlot = whole;
    if (snapshot.loopPattern == 0 && ! snapshot.sequence.empty() && ! snapshot.patterns.empty())
    {
        const int patternCount = (int) snapshot.patterns.size();
        std::int64_t total = 0;
        for (const int p : snapshot.sequence)
            if (p >= 0 && p < patternCount)
                total += snapshot.patterns[(size_t) p].rows;

        if (total > 0)
        {
            const std::int64_t m = positiveModulo (whole, total);
            std::int64_t before = 0;
            for (int s = 0; s < (int) snapshot.sequence.size(); ++s)
            {
                const int p = snapshot.sequence[(size_t) s];
                if (p < 0 || p >= patternCount || snapshot.patterns[(size_t) p].rows <= 0)
                    continue;
                const int rows = snapshot.patterns[(size_t) p].rows;
                if (m < before + rows)
                {
                    slot = s;
                    rowInSlot = m - before;
                    patternRows = std::max (1, rows);
                    break;
                }
                before += rows;
            }
        }
    }

    render.sequencePosition = slot;
    if (fraction < 0.000001)
    {
        render.row = positiveModulo (rowInSlot, patternRows);
        render.timing.tickPhase = 0.0;
    }
    else
    {
        render.row = positiveModulo (rowInSlot + 1, patternRows);
        render.timing.tickPhase = std::max (0.0, (1.0 - fraction) * samplesPerRow);
    }
    render.timing.tickCounter = 0;
    lastPpqPosition = ppq;
}

void LiveAudioBlock::startInternalTransport (const engine::SongSnapshot& snapshot)
{
    const int length = (int) snapshot.sequence.size();
    int slot = playFromSlot.exchange (-1);
    if (slot < 0 || slot >= length)
        slot = 0;
    render.sequencePosition = slot;

    const int requestedRow = playFromRow.exchange (-1);
    int startRow = 0;
    if (requestedRow > 0 && ! snapshot.patterns.empty() && slot < length)
    {
        const int p = core::patternIndexAtSlot (snapshot.sequence, (int) snapshot.patterns.size(), slot);
        const int rows = snapshot.patterns[(size_t) p].rows;
        startRow = rows <= 0 ? 0 : std::min (requestedRow, rows - 1);
    }
    render.row = startRow;

    render.timing.tickPhase = 0.0;
    render.timing.tickCounter = 0;
    restartSequencer();
}

void LiveAudioBlock::endSong() noexcept
{
    // The notes still sounding fade by their release instead of being cut: the transport stops
    // as if it had never played, so the next block renders them out while stopped.
    engine::releaseAllVoices (render.voices.data());
    render.channelVoice.fill (nullptr);
    clearPreviewVoices();
    transportPlaying = false;
    wasPlaying = false;   // rows stay stopped until the transport starts again
}

void LiveAudioBlock::restartSequencer() noexcept
{
    // Playback (re)starts: nothing of the previous run may sound on, and a slot queued for the
    // old run would be a surprise in the new one.
    elapsedSeconds.store (0.0, std::memory_order_relaxed);
    engine::stopAllVoices (render.voices.data());
    render.channelVoice.fill (nullptr);
    for (auto& channel : render.channels)
        channel.reset();
    render.sequenceFinished = 0;
    queuedSlot.exchange (-1);

    // Nothing the song's effects set in the previous run carries into the new one.
    render.globalVolume = 1.0f;
    render.globalVolumeSlide = 0.0f;
    render.loopBackRow = render.loopCount = render.patternDelay = 0;
    render.delayRow = -1;
}

void LiveAudioBlock::applyOutputGain (float* left, float* right, int n) noexcept
{
    auto& ramp = monitorGainRamp;
    const float target = monitorGain.load (std::memory_order_relaxed);
    if (std::abs (target - ramp.target) > std::numeric_limits<float>::epsilon())
    {
        ramp.target = target;
        if (ramp.length <= 0)
        {
            ramp.current = target;
            ramp.samplesRemaining = 0;
        }
        else
        {
            ramp.samplesRemaining = ramp.length;
            ramp.step = (target - ramp.current) / (float) ramp.length;
        }
    }

    if (ramp.samplesRemaining <= 0 && ramp.target == 1.0f)
        return;

    for (int i = 0; i < n; ++i)
    {
        if (ramp.samplesRemaining > 0)
        {
            ramp.current = --ramp.samplesRemaining == 0 ? ramp.target : ramp.current + ramp.step;
        }
        else
        {
            ramp.current = ramp.target;
        }
        left[i] *= ramp.current;
        right[i] *= ramp.current;
    }
}

void LiveAudioBlock::publishPlayheads (const engine::SongSnapshot& snapshot) noexcept
{
    const int instrument = activeInstrument.load (std::memory_order_relaxed);
    int count = 0;
    if (instrument >= 0 && instrument < (int) snapshot.instruments.size())
    {
        const auto now = juce::Time::getMillisecondCounter();
        for (const auto& v : render.voices)
        {
            if (count == maxPlayheads)
                break;
            if (v.active == 0 || v.instrument != instrument)
                continue;
            auto& head = playheads[(size_t) count++];
            head.position.store ((std::int64_t) v.position, std::memory_order_relaxed);
            head.timeMs.store (now, std::memory_order_relaxed);
            head.note.store (v.note, std::memory_order_relaxed);
        }
    }
    playheadCount.store (count, std::memory_order_relaxed);
}

} // namespace core
