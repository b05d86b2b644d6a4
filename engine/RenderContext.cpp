#include "engine/RenderContext.h"

#include "engine/ClassicPeriods.h"
#include "engine/RenderMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine
{

std::uint32_t activityClockMs() noexcept
{
    return juce::Time::getMillisecondCounter();
}

//==============================================================================
namespace
{
    /** The instrument's pan envelope (when enabled) and auto-vibrato (when rate and depth are set). */
    void setUpPanEnvelopeAndAutoVibrato (Voice& voice, const SnapshotInstrument& instrument, double ticksPerSample)
    {
        if (instrument.panEnvelope.enabled)
        {
            voice.panEnvelope = instrument.panEnvelope;
            voice.panEnvelope.sanitise();
            voice.panEnvelopeOn = 1;
            voice.panKeyHeld = 1;
            voice.panEnvelopePosition = 0.0;
            voice.panEnvelopeValue = 0.5f;
        }

        if (instrument.vibratoRate != 0 && instrument.vibratoDepth != 0)
        {
            voice.autoVibratoDepth = (float) instrument.vibratoDepth / 64.0f;
            voice.autoVibratoRate = (float) (instrument.vibratoRate * ticksPerSample / 16384.0);
            voice.autoVibratoWaveform = instrument.vibratoWaveform;
            voice.autoVibratoSweep = instrument.vibratoSweep != 0 ? (int) (instrument.vibratoSweep / ticksPerSample) : 0;
            voice.autoVibratoAge = 0;
            voice.autoVibratoPhase = 0.0f;
        }
    }
}

//==============================================================================
Voice* RenderContext::voiceOf (int channel) const noexcept
{
    if (channelVoice == nullptr || channels == nullptr || channel < 0 || channel >= numChannels)
        return nullptr;

    auto* v = channelVoice[channel];
    if (v != nullptr && (v->owner != channel || v->generation != channels[channel].voiceGeneration))
    {
        channelVoice[channel] = nullptr;
        return nullptr;
    }
    return v;
}

void RenderContext::attachVoice (int channel, Voice& voice) noexcept
{
    if (channelVoice == nullptr || channels == nullptr || channel < 0 || channel >= numChannels)
        return;

    reachChannel (channel);
    voice.owner = channel;
    channels[channel].voiceGeneration = voice.generation;
    channelVoice[channel] = &voice;
    if (playsChannelVolume())
        voice.channelVolume = channelVolumeOf (channel);
}

double RenderContext::currentTempo() const noexcept
{
    return usableTempo (bpm != nullptr ? *bpm : 120.0);
}

bool RenderContext::isAmiga() const noexcept
{
    if (! isAuthentic())
        return false;
    const auto profile = (core::CompatProfile) snapshot->compatProfile;
    return profile == core::CompatProfile::Mod || profile == core::CompatProfile::S3m;
}

bool RenderContext::isModProfile() const noexcept
{
    return isAuthentic() && (core::CompatProfile) snapshot->compatProfile == core::CompatProfile::Mod;
}

float RenderContext::trackVolumeOf (int channel) const noexcept
{
    if (snapshot == nullptr)
        return 1.0f;
    const int track = snapshot->trackOfColumn (channel);
    return track >= 0 && track < (int) snapshot->tracks.size() ? snapshot->tracks[(std::size_t) track].volume : 1.0f;
}

float RenderContext::noteTrackVolume (int channel) const noexcept
{
    // Where the channel has a volume of its own, the track's volume starts that one instead.
    return playsChannelVolume() ? 1.0f : trackVolumeOf (channel);
}

float RenderContext::channelVolumeOf (int channel) const noexcept
{
    if (! playsChannelVolume() || channels == nullptr || channel < 0 || channel >= numChannels)
        return 1.0f;
    const float own = channels[channel].channelVolume;
    return own >= 0.0f ? own : trackVolumeOf (channel);
}

void RenderContext::setChannelVolume (int channel, float value) noexcept
{
    auto& ch = channels[channel];
    ch.channelVolume = std::clamp (value, 0.0f, 1.0f);
    if (auto* v = voiceOf (channel))
        v->channelVolume = ch.channelVolume;
}

double RenderContext::periodConstantFor (const SnapshotSample& sample, int note) const noexcept
{
    if (! isAmiga())
        return 0.0;
    // Scream Tracker's periods count from its own clock, whatever the sample's rate: C-4 of an
    // 8363 Hz sample is 1712.
    if ((core::CompatProfile) snapshot->compatProfile == core::CompatProfile::S3m)
        return 1712.0 * 8363.0 / sampleRate;
    // Note 48 is Amiga period 856; period x step stays the same whatever the note.
    return 856.0 * std::exp2 ((48.0 - note) / 12.0) * pitchRatio (sample, (std::uint8_t) note, sampleRate, 0.0, 0.0);
}

double RenderContext::sequencedNoteStep (const SnapshotSample& sample, int note, double finetune) const noexcept
{
    const auto profile = isAuthentic() ? (core::CompatProfile) snapshot->compatProfile : core::CompatProfile::Native;
    double sampleFine = sample.fineTune;
    if (profile == core::CompatProfile::Xm)
    {
        // An XM sample's finetune counts in 128ths of a semitone. FastTracker 2 plays it in 16ths,
        // rounded down, on either table; the older ModPlug Tracker's modules keep finer steps.
        int sampleFinetune = (int) std::lround (sample.fineTune * 128.0);
        if (snapshot->modPlugFinetunes == 0)
            sampleFinetune = (sampleFinetune >> 3) * 8;

        if (snapshot->amigaFrequencies != 0)
        {
            // The Amiga table plays the whole period it gives: the tempered step of the
            // sample's own note, moved to that period.
            const int sampleNote = note - (int) sample.rootNote + 48;
            const double tempered = 1712.0 * std::exp2 ((48 - sampleNote) / 12.0);
            return pitchRatio (sample, (std::uint8_t) note, sampleRate, 0.0, finetune) * tempered
                 / (double) xmAmigaPeriod (sampleNote, sampleFinetune);
        }

        // ModPlug's linear table tunes in 64ths: the finetune drops its last step toward zero.
        if (snapshot->modPlugFinetunes != 0)
            sampleFinetune = sampleFinetune / 2 * 2;
        sampleFine = sampleFinetune / 128.0;
    }
    const double step = pitchRatio (sample, (std::uint8_t) note, sampleRate, sampleFine, finetune);

    // Scream Tracker's "Amiga limits" hold every note within the Amiga's periods.
    if (profile == core::CompatProfile::S3m && snapshot->amigaLimits != 0 && step > 0.0)
    {
        const double periods = periodConstantFor (sample, note);
        return periods / std::clamp (periods / step, s3mAmigaMinPeriod, s3mAmigaMaxPeriod);
    }

    // ProTracker plays a note at the period its table gives for the sample's finetune (C-1 856
    // .. B-3 113 without one), not at the exact tempered pitch; voices a few cents apart beat as
    // they beat there.
    if (! isModProfile() || note < 48 || note >= 48 + 36 || finetune != 0.0)
        return step;
    return periodConstantFor (sample, note) / protrackerPeriod (note - 48, (int) std::lround (sample.fineTune * 8.0));
}

//==============================================================================
void RenderContext::TakenVoice::fadeOutPrevious() const noexcept
{
    if (voice == nullptr || (lastLeft == 0.0f && lastRight == 0.0f))
        return;
    voice->fadeLeft = lastLeft;
    voice->fadeRight = lastRight;
    voice->crossfadeRemaining = declickSamples;
}

RenderContext::TakenVoice RenderContext::takeVoice() noexcept
{
    if (voices == nullptr)
        return {};
    if (auto* free = findFreeVoice (voices))
    {
        if (reachedVoices != nullptr)
            *reachedVoices = std::max (*reachedVoices, (std::int32_t) (free - voices) + 1);
        return { free };
    }

    // Notes left sounding by their channels give way first, so that they never drop a new note;
    // the quietest goes.
    Voice* quietest = nullptr;
    float lowest = 0.0f;
    for (int i = 0, inPlay = voicesInPlay(); i < inPlay; ++i)
    {
        const auto& v = voices[i];
        if (! v.active || v.releasing || v.owner != Voice::leftByChannel)
            continue;
        const float level = std::abs (v.volume * v.channelVolume * v.volumeEnvelopeValue * v.fadeoutLevel);
        if (quietest == nullptr || level < lowest)
        {
            quietest = &voices[i];
            lowest = level;
        }
    }
    if (quietest == nullptr)
        return {};
    return { quietest, quietest->lastLeft, quietest->lastRight };
}

void RenderContext::letPreviousNoteGo (Voice& previous) noexcept
{
    auto action = core::NewNoteAction::Cut;
    if (snapshot != nullptr && previous.instrument >= 0 && previous.instrument < (int) snapshot->instruments.size())
        action = snapshot->instruments[(std::size_t) previous.instrument].newNoteAction;

    // A new note never cuts the old one dead: at the least it fades while the new one fades in.
    if (action == core::NewNoteAction::Cut || ! previous.active || previous.releasing)
    {
        previous.release();
        return;
    }

    // From here on the note is no channel's: the channel's effects go to its new note.
    previous.owner = Voice::leftByChannel;
    // The fadeout runs once the key is let go (with or without envelope), so a note fade is a
    // key off here.
    if (action == core::NewNoteAction::NoteOff || action == core::NewNoteAction::NoteFade)
        previous.keyOff();
}

namespace
{
    /** Whether a voice's volume envelope stays at 0 from its position on while its key state
        stays: held on a sustain point at 0, or past its last point at 0 without a loop. */
    bool envelopeStaysSilent (const Voice& v) noexcept
    {
        const auto& env = v.volumeEnvelope;
        const auto& pts = env.points;
        if (! v.volumeEnvelopeOn || pts.empty())
            return false;
        if (env.heldAtSustain (v.volumeEnvelopePosition, v.keyHeld != 0))
            return pts[env.sustainPoint].second <= 0.0f;
        const bool loops = env.runningLoopEnd() < std::numeric_limits<double>::infinity();
        return ! loops && v.volumeEnvelopePosition >= pts.back().first && pts.back().second <= 0.0f;
    }
}

void RenderContext::freeSilencedLeftNotes() noexcept
{
    if (voices == nullptr)
        return;
    for (int i = 0, inPlay = voicesInPlay(); i < inPlay; ++i)
    {
        auto& v = voices[i];
        if (v.active && v.owner == Voice::leftByChannel
            && ((v.volume <= 0.0f && v.targetVolume <= 0.0f) || v.channelVolume <= 0.0f || envelopeStaysSilent (v)))
            v.active = 0;
    }
}

//==============================================================================
RenderContext::NoteStart RenderContext::triggerNote (int k, int n, int instrumentNumber, std::uint8_t cellVolume)
{
    if (snapshot == nullptr || channels == nullptr || voices == nullptr || k < 0 || k >= numChannels)
        return NoteStart::noSample;

    const int instrumentIndex = instrumentNumber - 1;
    if (instrumentIndex < 0 || instrumentIndex >= (int) snapshot->instruments.size() || n < 0 || n >= 120)
        return NoteStart::noSample;

    const auto& instrument = snapshot->instruments[(std::size_t) instrumentIndex];
    const auto* shared = instrument.sampleForNote (n);
    if (shared == nullptr || (*shared)->getNumFrames() == 0)
        return NoteStart::noSample;

    const auto& sample = **shared;
    auto& ch = channels[k];

    const double step = sequencedNoteStep (sample, n, ch.finetune * 0.0625);

    const float noteVolume = cellVolume == 255 ? sample.volume : (float) std::min<int> (cellVolume, 127) / 127.0f;
    const int track = snapshot->trackOfColumn (k);
    const bool hasTrack = track >= 0 && track < (int) snapshot->tracks.size();
    const float gain = noteTrackVolume (k) * noteVolume;

    const float pan = ch.panSet ? ch.pan
                    : sample.panSet ? sample.pan
                    : hasTrack ? snapshot->tracks[(std::size_t) track].pan
                    : 0.5f;
    float panL, panR;
    panGains (pan, panL, panR);

    if (auto* previous = voiceOf (k))
        letPreviousNoteGo (*previous);
    if (channelVoice != nullptr)
        channelVoice[k] = nullptr;

    const auto taken = takeVoice();
    auto* voice = taken.voice;
    if (voice == nullptr)
        return NoteStart::dropped;

    ch.sample = *shared;
    voice->start (*shared, step, gain, panL, panR);
    taken.fadeOutPrevious();
    voice->instrument = instrumentIndex;
    voice->note = (std::uint8_t) n;
    voice->nearestFrame = snapshot->amigaResampling != 0 ? 1 : 0;

    ch.noteStep = step;
    ch.noteGain = gain;
    ch.notePanLeft = panL;
    ch.notePanRight = panR;
    ch.notePan = pan;
    ch.instrument = instrumentIndex;
    ch.note = (std::uint8_t) n;

    const auto frames = sample.getNumFrames();
    if (sample.loopStart > 0 && sample.loopStart < frames && ! sample.moduleSample)
        voice->position = (double) sample.loopStart;   // a native sample plays its marked region

    attachVoice (k, *voice);
    if (playback != nullptr)
    {
        const auto now = activityClockMs();
        playback->noteTrackActivity (track, now);
        playback->noteInstrumentActivity (instrumentIndex, now);
    }

    prepareVoice (*voice, instrument, pan);

    ch.baseStep = step;
    ch.periodConstant = periodConstantFor (sample, n);
    ch.arpeggioTick = 0;
    ch.volume = gain;
    return NoteStart::started;
}

void RenderContext::prepareVoice (Voice& voice, const SnapshotInstrument& instrument, float pan) const
{
    const double ticksPerSample = currentTempo() / (sampleRate * 2.5);

    if (instrument.volumeEnvelope.enabled)
    {
        voice.volumeEnvelope = instrument.volumeEnvelope;
        voice.volumeEnvelope.sanitise();
    }
    else
    {
        voice.volumeEnvelope.points.clear();
        voice.volumeEnvelope.enabled = voice.volumeEnvelope.sustainEnabled = voice.volumeEnvelope.loopEnabled = 0;
    }
    voice.volumeEnvelopeOn = instrument.volumeEnvelope.enabled;
    voice.keyHeld = 1;
    voice.volumeEnvelopePosition = 0.0;
    voice.volumeEnvelopeValue = 1.0f;
    voice.fadeoutLevel = 1.0f;
    voice.fadeoutStep = instrument.fadeout != 0 ? (float) (instrument.fadeout / 32768.0 * ticksPerSample) : 0.0f;
    voice.envelopeTicksPerSample = ticksPerSample;

    setUpPanEnvelopeAndAutoVibrato (voice, instrument, ticksPerSample);
    voice.pan = pan;

    voice.fadeOnRelease = isAuthentic() ? 1 : 0;
}

Voice* RenderContext::startNote (int instrumentIndex, int note, float velocity, int offsetFrames, std::uint8_t oneShot)
{
    if (snapshot == nullptr || voices == nullptr || instrumentIndex < 0 || instrumentIndex >= (int) snapshot->instruments.size())
        return nullptr;

    const auto& instrument = snapshot->instruments[(std::size_t) instrumentIndex];
    const auto* shared = instrument.sampleForNote (note);
    if (shared == nullptr || (*shared)->getNumFrames() == 0)
        return nullptr;

    const auto& sample = **shared;
    const double step = pitchRatio (sample, (std::uint8_t) note, sampleRate, sample.fineTune, 0.0);
    const float pan = sample.panSet ? sample.pan : 0.5f;
    const float gain = std::clamp (velocity, 0.0f, 1.0f) * sample.volume;

    const auto taken = takeVoice();
    auto* voice = taken.voice;
    if (voice == nullptr)
        return nullptr;

    float panL, panR;
    panGains (pan, panL, panR);
    voice->start (*shared, step, gain, panL, panR);
    taken.fadeOutPrevious();
    voice->instrument = instrumentIndex;
    voice->note = (std::uint8_t) note;
    voice->ignoreLoop = oneShot ? 1 : 0;

    if (playback != nullptr)
        playback->noteInstrumentActivity (instrumentIndex, activityClockMs());

    const auto frames = sample.getNumFrames();
    if (offsetFrames != 0)
    {
        if (frames >= 2 && offsetFrames > 0 && (std::size_t) offsetFrames < frames)
            voice->position = (double) offsetFrames;
    }
    else if (! oneShot && ! sample.moduleSample && sample.loopStart > 0 && sample.loopStart < frames)
    {
        voice->position = (double) sample.loopStart;
    }

    const double ticksPerSample = currentTempo() / (sampleRate * 2.5);
    // Live notes fade out at half the speed of sequenced ones.
    voice->setVolumeEnvelope (instrument.volumeEnvelope.enabled ? &instrument.volumeEnvelope : nullptr,
                              instrument.fadeout != 0 ? (float) (instrument.fadeout / 65536.0 * ticksPerSample) : 0.0f);
    voice->envelopeTicksPerSample = ticksPerSample;

    // The pan envelope and auto-vibrato as for a sequenced note; fadeOnRelease and nearestFrame
    // stay clear: live notes always interpolate and never take the Authentic fadeout.
    setUpPanEnvelopeAndAutoVibrato (*voice, instrument, ticksPerSample);
    voice->pan = pan;
    return voice;
}

void RenderContext::retrigger (int k)
{
    if (channels == nullptr || voices == nullptr || k < 0 || k >= numChannels)
        return;

    auto& ch = channels[k];
    if (auto* voice = voiceOf (k); voice != nullptr && voice->active)
    {
        voice->restartInPlace();
        return;
    }

    if (ch.sample == nullptr)
        return;

    const auto taken = takeVoice();
    auto* voice = taken.voice;
    if (voice == nullptr)
        return;

    voice->start (ch.sample, ch.noteStep, ch.noteGain, ch.notePanLeft, ch.notePanRight);
    taken.fadeOutPrevious();
    voice->instrument = ch.instrument;
    voice->note = ch.note;
    if (snapshot != nullptr && ch.instrument >= 0 && ch.instrument < (int) snapshot->instruments.size())
        prepareVoice (*voice, snapshot->instruments[(std::size_t) ch.instrument], ch.notePan);

    const auto frames = ch.sample->getNumFrames();
    if (ch.sample->loopStart > 0 && ch.sample->loopStart < frames)
        voice->position = (double) ch.sample->loopStart;

    attachVoice (k, *voice);
}

} // namespace engine
