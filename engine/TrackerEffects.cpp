// What a cell means to the renderer: note starts, the volume column and every effect code at the
// start of its row and on the ticks after it, in the smooth style and in the Authentic style.
#include "engine/ClassicPeriods.h"
#include "engine/EffectCodes.h"
#include "engine/RenderContext.h"
#include "engine/RenderMath.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
    // The classic ProTracker vibrato table.
    constexpr std::uint8_t amigaWave[32] = { 0, 24, 49, 74, 97, 120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                                             255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97, 74, 49, 24 };

    // Lowest and highest period that processTick lets a slide, glide or vibrato reach when the S3m
    // profile is not playing. A low period is a high pitch, so 113 is the upper end of the pitch
    // range and 856 the lower.
    constexpr double minPeriod = 113.0, maxPeriod = 856.0;

    // Outside the Authentic style this is false whatever the song's profile, so the smooth style
    // never takes a tracker-specific branch through it. The snapshot is read without a null test:
    // callers must have one.
    bool playsProfile (const RenderContext& c, core::CompatProfile profile) noexcept
    {
        return c.isAuthentic() && (core::CompatProfile) c.snapshot->compatProfile == profile;
    }

    /** The Authentic style with the S3m profile: Scream Tracker's own periods and key off. */
    bool isS3mProfile (const RenderContext& c) noexcept { return playsProfile (c, core::CompatProfile::S3m); }

    /** The Authentic style with the Xm profile. */
    bool isXmProfile (const RenderContext& c) noexcept { return playsProfile (c, core::CompatProfile::Xm); }

    /** Songs from S3M and IT, in either style: a note without instrument plays the channel's last. */
    bool playsLastInstrument (const RenderContext& c) noexcept
    {
        // Read straight from the snapshot, since playsProfile would be false in the smooth style
        // and this rule holds there too.
        const auto profile = (core::CompatProfile) c.snapshot->compatProfile;
        return profile == core::CompatProfile::S3m || profile == core::CompatProfile::It;
    }

    /** Scream Tracker and Impulse Tracker end a cut note: no later volume brings it back. */
    bool cutsEndNotes (const RenderContext& c) noexcept
    {
        return isS3mProfile (c) || playsProfile (c, core::CompatProfile::It);
    }

    /** A note cut on channel k: silent at once, and ended where the tracker ends it. Impulse
        Tracker stops the note alone: the channel keeps its volume for a note without instrument. */
    void cutNote (RenderContext& c, int k) noexcept
    {
        // The channel's own state is cleared even when it has no voice, so a cut on a quiet
        // channel still leaves nothing pending.
        auto* v = c.voiceOf (k);
        if (v != nullptr)
        {
            // Where no release follows, the voice stays active at volume zero. That is what lets a
            // later volume column or volume effect make the same note audible again.
            v->targetVolume = 0.0f;
            if (cutsEndNotes (c))
                v->release();
        }
        if (! playsProfile (c, core::CompatProfile::It))
            c.channels[k].volume = 0.0f;
        // -1 means that no cut is pending. Ticks are compared from 1 upwards, so it can never
        // match one.
        c.channels[k].noteCutCountdown = -1;
    }

    /** Moves channel k's note by a number of S3M period units (upwards when negative). Slides
        stay within the tracker's range, or the Amiga's under its limits; without those a slide
        up runs on below the lowest period, the note holding there, and ends the note where the
        period reaches zero. */
    void slideS3mPeriod (RenderContext& c, int k, Voice& v, double units) noexcept
    {
        // Step and period are inverse: step = periodConstant / period. The slide is added in
        // periods and turned back into a step, so both values must be above zero before either
        // division.
        auto& ch = c.channels[k];
        if (v.step <= 0.0 || ch.periodConstant <= 0.0)
            return;

        const bool amigaLimits = c.snapshot->amigaLimits != 0;
        const double lowest = amigaLimits ? s3mAmigaMinPeriod : s3mMinPeriod;
        const double highest = amigaLimits ? s3mAmigaMaxPeriod : s3mMaxPeriod;
        // While the note is held at the lowest period, the step no longer tells how far the slide
        // has run, so periodBelowRange keeps the true value. It counts only if the step is still
        // exactly the held one; once anything else has changed the pitch, the remembered period is
        // dropped. The exact comparison works because the last line makes the held step by the
        // same division.
        const double heldAtLowest = ch.periodConstant / lowest;
        // Example: 2 units above the lowest, a slide of -4 stores a period 2 below it and the
        // pitch holds at the limit. A following +4 starts from the stored value and ends 2 above
        // the limit, not 4.
        const double period = (ch.periodBelowRange != 0.0 && v.step == heldAtLowest ? ch.periodBelowRange : ch.periodConstant / v.step) + units;
        ch.periodBelowRange = 0.0;

        // Anything under 0.5 would round to zero. Under the Amiga limits the note is not ended
        // here: the clamp below holds it at the lowest period.
        if (! amigaLimits && period < 0.5)   // the tracker's periods are whole numbers: zero or less
        {
            cutNote (c, k);
            return;
        }
        // Only the fast end is remembered. A slide down past the highest period is simply clamped,
        // and the next slide starts from that limit.
        if (! amigaLimits && period < lowest)
            ch.periodBelowRange = period;
        v.step = ch.periodConstant / std::clamp (period, lowest, highest);
    }

    /** The running note takes its instrument's volume, pan, envelopes and fadeout afresh, without
        starting its sample again. */
    void restrikeInstrument (RenderContext& c, int k)
    {
        // Shared by an instrument number on its own and by an XM instrument under tone portamento.
        // The sample position and the step are left alone, so the sound goes on where it was.
        auto& ch = c.channels[k];
        auto* v = c.voiceOf (k);
        if (v == nullptr || ! v->active)
            return;

        // noteGain is the volume the restrike returns to. A caller that wants another one must
        // write it before the call, as the XM branch of applyCell does.
        v->targetVolume = ch.volume = ch.noteGain;
        v->pan = c.snapshot->defaultPanFor (v);
        panGains (v->pan, v->panLeft, v->panRight);
        // A voice whose instrument index is outside the list gets its volume and pan back, but
        // keeps its envelopes and its release state.
        if (v->instrument >= 0 && v->instrument < (int) c.snapshot->instruments.size())
        {
            // Clearing the release state along with the fresh envelopes lets a note that was
            // already fading out sound on.
            c.prepareVoice (*v, c.snapshot->instruments[(std::size_t) v->instrument], v->pan);
            v->releasing = 0;
            v->releaseRemaining = 0;
        }
    }

    /** Signed value of the Amiga waveform at a position 0..255. */
    int amigaWaveValue (std::uint8_t position, std::uint8_t waveform) noexcept
    {
        // The 256 positions make 64 steps, and the table holds the 32 of one half wave; the second
        // half reuses them with the sign turned. Position 64 reads entry 16 and gives 255,
        // position 192 reads the same entry and gives -255.
        const int i = (position >> 2) & 31;
        int value;
        switch (waveform & 3)
        {
            case 0:  value = amigaWave[i]; break;
            // A rising ramp in two halves: position 4 gives 8 and 124 gives 248, then 128 drops to
            // -255 and 252 has climbed back to -7.
            case 1:  value = position >= 128 ? 255 - i * 8 : i * 8; break;
            // Waveforms 2 and 3 are both the square: 255 in the first half, -255 in the second.
            default: value = 255; break;
        }
        return position >= 128 ? -value : value;
    }

    /** Where tone portamento keeps its speed: its own memory, or in an IT without "compatible
        Gxx" the one memory of the slides up and down. */
    std::uint8_t& glideMemory (const RenderContext& c, ChannelState& ch) noexcept
    {
        // Returned by reference because recall also writes to it: with the shared memory, a
        // glide's parameter becomes the speed that a later slide up or down without one repeats,
        // and the other way round.
        return playsProfile (c, core::CompatProfile::It) && c.snapshot->sharedPortaMemory != 0 ? ch.portaMemory : ch.tonePortaMemory;
    }

    // A nonzero parameter is stored even when memory is switched off. A zero one gives the stored
    // value or, without memory, stays zero, which many effects take as a stop. With memory, 5 then
    // 0 gives 5 both times; before anything is stored the result is zero as well.
    std::uint8_t recall (std::uint8_t parameter, std::uint8_t& memory, bool useMemory) noexcept
    {
        if (parameter != 0)
            memory = parameter;
        else if (useMemory)
            return memory;
        return parameter;
    }
}

//==============================================================================
void RenderContext::applyCell (const core::NoteColumn& cell, int k)
{
    // The order of the numbered steps matters: the note is started before its effects run, so that
    // they act on the new voice and not on the one it replaces. processTick comes back here for a
    // delayed note.
    if (snapshot == nullptr || channels == nullptr || k < 0 || k >= numChannels)
        return;

    auto& ch = channels[k];
    const bool authentic = isAuthentic();
    const bool modProfile = isModProfile();
    const int track = snapshot->trackOfColumn (k);
    const bool hasTrack = track >= 0 && track < (int) snapshot->tracks.size();

    // 1. Key off.
    if (cell.note == core::NoteColumn::keyOff)
    {
        if (auto* v = voiceOf (k))
        {
            // The key off comes first and the branches below add to it. The test of v->active in
            // the second one therefore sees the voice as the key off left it.
            v->keyOff();
            if (isS3mProfile (*this))
            {
                // Scream Tracker's ^^ is a note cut: its samples have no fadeout to run.
                cutNote (*this, k);
            }
            else if (authentic && cell.instrument != 0 && v->active)
            {
                // Volume and pan come back, but the envelopes are not restarted as
                // restrikeInstrument would do: the note has just been let go and must stay so.
                v->targetVolume = ch.volume = ch.noteGain;
                v->pan = snapshot->defaultPanFor (v);
                panGains (v->pan, v->panLeft, v->panRight);
            }

            // FastTracker 2 silences a note without volume envelope at its key off (an instrument
            // beside it gives the volume back). Where the instrument has no fadeout either, the
            // note would sound on for ever here: it ends.
            else if (isXmProfile (*this) && ! v->volumeEnvelopeOn && ! (v->fadeoutStep > 0.0f))
            {
                v->release();
            }
        }
        // A retrigger left running would strike the released note again on a later tick.
        ch.retriggerInterval = ch.retriggerCounter = ch.multiRetrigInterval = 0;
    }

    // 2-5.
    const bool hasNote = cell.note <= 253;
    // S3M and IT: a note without instrument plays the channel's last one, at the channel's volume
    // unless the cell gives one.
    const bool onLastInstrument = hasNote && cell.instrument == 0 && playsLastInstrument (*this) && ch.instrument >= 0;
    // The channel counts instruments from 0 and a cell from 1, where 0 means none. Channel
    // instrument 4 is thus passed on as 5.
    const int instrumentNumber = onLastInstrument ? ch.instrument + 1 : cell.instrument;
    const bool noteWithInstrument = hasNote && instrumentNumber != 0;

    // Finetune has to be known before the note starts, since playNoteOnLastSample and the tone
    // target work out their steps from it.
    if (cell.effect == EffectCode::extended && (cell.param >> 4) == ExtendedCode::setFinetune)
    {
        const int y = cell.param & 15;
        // The nibble is a signed number: 0 to 7 stay as they are, 8 becomes -8 and 15 becomes -1.
        ch.finetune = (std::int8_t) (y >= 8 ? y - 16 : y);
    }

    // In a MOD the sample offset adds up from note to note on one instrument. Naming an instrument
    // starts the sum again, and this must happen before the cell's own offset effect adds to it.
    if (modProfile && cell.instrument != 0)
    {
        ch.offsetAccumulated = 0.0;
        ch.offsetPastEnd = 0;
    }

    // An XM cell's second effect is its volume column, whose portamento holds the note as well.
    const bool glides = cell.effect == EffectCode::tonePorta || cell.effect == EffectCode::tonePortaVolSlide
                     || (isXmProfile (*this) && cell.effect2 == EffectCode::tonePorta);
    // A held back note does not start in this call. A glide only takes it as a target, and a delay
    // hands it to processTick. A delay of 0 holds nothing back, so the note starts at once.
    const bool heldBack = glides || (cell.effect == EffectCode::extended && (cell.param >> 4) == ExtendedCode::noteDelay && (cell.param & 15) != 0);

    // 6. Does the note start?
    bool triggers = noteWithInstrument && ! heldBack && ! (hasTrack && snapshot->tracks[(std::size_t) track].muted);
    // Chance is drawn only for a note that would otherwise start, and a random number is used up
    // only if the cell carries a probability. Cells without one leave the random sequence where it
    // was.
    if (triggers && random != nullptr)
    {
        const int chance = cell.effect == EffectCode::probability ? cell.param
                         : cell.effect2 == EffectCode::probability ? cell.param2 : -1;
        // The note is dropped when the draw is greater than the parameter, so a draw equal to it
        // still plays. The first effect is preferred if both are probabilities.
        if (chance >= 0 && chance < nextRandom (*random))
            triggers = false;
    }

    // 7. Start it.
    if (triggers)
    {
        // Kept from before triggerNote, because a note on the channel's last instrument is given
        // this volume back afterwards.
        const float channelVolume = ch.volume;
        const auto result = triggerNote (k, cell.note, instrumentNumber, cell.volume);
        // Without a sample the rest of the cell is dropped too: neither its volume column nor its
        // effects are carried out.
        if (result == NoteStart::noSample)
            return;

        if (result == NoteStart::started)
        {
            auto* v = voiceOf (k);
            // The current and the target volume are set together, so the note begins at the
            // channel's volume and does not move there from another one.
            if (onLastInstrument && cell.volume == core::NoteColumn::noVolume && v != nullptr)
                v->volume = v->targetVolume = ch.volume = channelVolume;
            const int humanize = cell.effect == EffectCode::humanize ? cell.param
                                 : cell.effect2 == EffectCode::humanize ? cell.param2 : 0;
            if (humanize != 0 && random != nullptr && v != nullptr)
            {
                // The parameter is the greatest distance either way, in 127ths. With 64, a draw of
                // 0 gives -64/127, a draw of 128 gives 0 and a draw of 255 gives 63/127. The clamp
                // then keeps the sum within 0 to 1.
                const int r = nextRandom (*random);
                const float offset = (float) ((r * humanize) / 128 - humanize) / 127.0f;
                v->targetVolume = ch.volume = std::clamp (v->targetVolume + offset, 0.0f, 1.0f);
            }

            // What the previous note had running is stopped before step 12, so an effect in this
            // same cell can switch its part on again. Moving this below the effects would wipe
            // them out.
            ch.pitchSlide = 0;
            ch.tonePortaOn = ch.vibratoOn = ch.vibratoPosition = ch.tremoloOn = ch.tremoloPosition = 0;
            ch.keyOffCountdown = ch.noteCutCountdown = ch.delayTick = -1;
            ch.retriggerInterval = ch.retriggerCounter = 0;
            ch.panSet = ch.panSlideOn = ch.tremorOn = ch.tremorMuted = ch.multiRetrigInterval = 0;
        }
    }

    // 8. ProTracker: a note without instrument plays on the channel's last sample.
    if (modProfile && hasNote && cell.instrument == 0 && ! heldBack)
        playNoteOnLastSample (k, cell.note);

    // XM: an instrument under tone portamento, with its note or alone, starts the instrument
    // again on the running sample as a re-strike does; the volume column then counts. The note
    // goes on, so the volume it started with may be one a slide has long since left (a note
    // started silent and faded in): FastTracker 2 takes the sample's own volume instead.
    if (isXmProfile (*this) && glides && cell.instrument != 0 && (noteWithInstrument || cell.note == core::NoteColumn::emptyNote))
    {
        // noteGain is replaced before the call because restrikeInstrument copies it to the channel
        // and the voice. A voice without a sample keeps its old value.
        if (const auto* v = voiceOf (k); v != nullptr && v->active && v->sample != nullptr)
            ch.noteGain = v->sample->volume * noteTrackVolume (k);
        restrikeInstrument (*this, k);
    }

    // 9. The volume column of a cell that starts nothing sets the running note's volume.
    if (! triggers && cell.volume != core::NoteColumn::noVolume)
    {
        // Values above 127 count as full. The track's volume is multiplied in, so 64 on a track at
        // 1.0 gives 64/127, about 0.504.
        if (auto* v = voiceOf (k); v != nullptr && v->active)
            v->targetVolume = ch.volume = (float) std::min<int> (cell.volume, 127) / 127.0f * noteTrackVolume (k);
    }

    // 10. Authentic re-strike: an instrument alone restores the note's volume, pan and envelopes.
    if (authentic && cell.instrument != 0 && cell.note == core::NoteColumn::emptyNote && cell.volume == core::NoteColumn::noVolume
        && ! noteWithInstrument && ! heldBack)
        restrikeInstrument (*this, k);

    // 11. Amiga vibrato and tremolo last only while each row restates them.
    if (isAmiga() && (ch.vibratoOn || ch.tremoloOn))
    {
        // Vibrato and tremolo leave the voice off its centre. Pitch goes back to baseStep only if
        // no slide, glide or arpeggio is moving it, as that would undo their work. Volume goes
        // back to the channel's, which tremolo never writes.
        if (auto* v = voiceOf (k))
        {
            if (ch.vibratoOn && ch.baseStep > 0.0 && ch.pitchSlide == 0 && ! ch.tonePortaOn && ! ch.arpeggioOn)
                v->step = ch.baseStep;
            if (ch.tremoloOn && ! ch.volumeSlideOn)
                v->targetVolume = ch.volume;
        }
        // Step 12 sets the flags again if the row repeats the effect. The wave positions are kept,
        // so a vibrato continued over several rows runs on without a jump.
        ch.vibratoOn = ch.tremoloOn = 0;
    }

    // 12. Effects.
    if (noteWithInstrument || cell.effect != 0 || cell.param != 0 || cell.effect2 != 0 || cell.param2 != 0
        || cell.volume != core::NoteColumn::noVolume)
        applyEffect (k, cell.effect, cell.param, cell, noteWithInstrument);
    // The second effect runs after the first, so where both set the same state the second one
    // wins.
    if (cell.effect2 != 0 || cell.param2 != 0)
        applyEffect (k, cell.effect2, cell.param2, cell, noteWithInstrument);
}

//==============================================================================
void RenderContext::playNoteOnLastSample (int k, int note)
{
    // The channel's stored sample is used, not that of the current voice, so the note can play
    // even after the earlier voice has ended.
    auto& ch = channels[k];
    if (ch.sample == nullptr || ch.sample->getNumFrames() == 0 || voices == nullptr)
        return;

    const double step = sequencedNoteStep (*ch.sample, note, ch.finetune * 0.0625);

    auto* v = voiceOf (k);
    // A sounding voice is restarted and keeps its place on the channel. Otherwise a voice has to
    // be taken, which can fail; the note is then dropped before any of the channel's pitch state
    // has changed.
    if (v != nullptr && v->active)
    {
        v->restartInPlace();
    }
    else
    {
        const auto taken = takeVoice();
        v = taken.voice;
        if (v == nullptr)
            return;
        v->start (ch.sample, step, ch.volume, ch.notePanLeft, ch.notePanRight);
        taken.fadeOutPrevious();
        v->nearestFrame = snapshot->amigaResampling != 0 ? 1 : 0;
        // Recorded on the voice so that a later restrike can find the instrument's envelopes.
        v->instrument = ch.instrument;
        attachVoice (k, *v);
    }

    // From here on both paths share the setup: a restarted voice still has the step and volume of
    // its previous note.
    v->step = step;
    v->targetVolume = ch.volume;
    v->note = (std::uint8_t) note;
    // The accumulated offset applies even if this cell has no offset effect of its own.
    placeVoiceAtOffset (k, *v);
    // baseStep is the pitch that arpeggio and Amiga vibrato swing around. It has to follow each
    // new note, or they would pull it back to the old one.
    ch.baseStep = ch.noteStep = step;
    ch.note = (std::uint8_t) note;
    ch.pitchSlide = 0;
    ch.tonePortaOn = ch.arpeggioOn = 0;
    ch.arpeggioTick = 0;
    ch.vibratoOn = ch.vibratoPosition = ch.tremoloPosition = ch.tremoloOn = 0;
    // All the period arithmetic of the later ticks divides by or into this constant, which depends
    // on both the sample and the note.
    ch.periodConstant = periodConstantFor (*ch.sample, note);
}

void RenderContext::placeVoiceAtOffset (int k, Voice& v)
{
    // Used by a note on the last sample and by the offset effect itself, so both follow the same
    // rule for an offset beyond the sample.
    const auto& ch = channels[k];
    if (v.sample == nullptr)
        return;
    const auto frames = (double) v.sample->getNumFrames();
    if (frames <= 0.0)
        return;

    // The position goes to the very end and the loop is ignored, so that a looped sample is not
    // drawn back into its loop and the note has nothing left to play.
    if (ch.offsetPastEnd)
    {
        v.position = frames;
        v.ignoreLoop = 1;
    }
    else
    {
        // Never later than the last frame, in case the sample is now shorter than the one the
        // offset was summed on.
        v.position = std::min (ch.offsetAccumulated, frames - 1.0);
    }
}

void RenderContext::applyCumulativeOffset (int k, int amount, bool hasNote)
{
    // With a note, the offset is added once before the voice is placed and once more after it. On
    // a 1000 frame sample, parameter 1 from a zero sum starts the note at frame 256 and leaves 512
    // stored; a following note without instrument or effect starts at 512.
    auto& ch = channels[k];
    if (ch.sample == nullptr)
        return;
    const double f = (double) ch.sample->getNumFrames();
    if (f <= 0.0)
        return;
    const double a = amount * 256.0;

    // Reaching the end exactly already counts as past it. The sum then stays put and only the flag
    // is set, until an instrument number clears both.
    auto advance = [&]
    {
        if (ch.offsetPastEnd)
            return;
        if (a < f - ch.offsetAccumulated)
            ch.offsetAccumulated += a;
        else
            ch.offsetPastEnd = 1;
    };

    if (hasNote)
    {
        if (! ch.offsetPastEnd)
        {
            if (f - ch.offsetAccumulated <= a)
                ch.offsetPastEnd = 1;
            else
                ch.offsetAccumulated += a;
        }
        if (auto* v = voiceOf (k); v != nullptr && v->sample != nullptr && v->sample->getNumFrames() > 0)
            placeVoiceAtOffset (k, *v);
    }
    // Without a note this is the only addition: the running voice is not moved and just the start
    // of the next note changes.
    advance();
}

void RenderContext::setVolumeSlide (ChannelState& ch, std::uint8_t parameter)
{
    // The upper nibble wins if both are set: 0x42 gives +4, 0x05 gives -5 and 0x00 stops the
    // slide. processTick takes the result in 64ths per tick.
    const int x = parameter >> 4, y = parameter & 15;
    if (x == 0 && y == 0)
    {
        ch.volumeSlideOn = 0;
        return;
    }
    ch.volumeSlideOn = 1;
    ch.volumeSlide = (std::int8_t) (x != 0 ? x : -y);
}

void RenderContext::setChannelVolumeFromVoice (int k, bool noteWithInstrument)
{
    // Call this after setVolumeSlide, whose flag it reads. The slide works on the channel's
    // volume, so a running note passes its present volume over first; a note just started has
    // already set both.
    auto& ch = channels[k];
    if (! noteWithInstrument && ch.volumeSlideOn)
        if (auto* v = voiceOf (k))
            ch.volume = v->targetVolume;
}

void RenderContext::setToneTarget (int k, const core::NoteColumn& cell, bool noteWithInstrument)
{
    auto& ch = channels[k];
    // The Authentic style accepts a note without an instrument as a target, the smooth style does
    // not. A cell without an accepted note keeps the old target, so a glide can go on over several
    // rows.
    const bool targetAllowed = isAuthentic() ? cell.note <= 253 : noteWithInstrument;
    if (! targetAllowed)
        return;
    // The target is worked out with the sample now sounding, as the glide bends that one and does
    // not change to another.
    if (auto* v = voiceOf (k); v != nullptr && v->sample != nullptr)
        ch.tonePortaTarget = sequencedNoteStep (*v->sample, cell.note, ch.finetune * 0.0625);
}

//==============================================================================
void RenderContext::applyEffect (int k, std::uint8_t effect, std::uint8_t parameter, const core::NoteColumn& cell, bool noteWithInstrument)
{
    if (snapshot == nullptr || channels == nullptr || k < 0 || k >= numChannels)
        return;
    reachChannel (k);

    // If the song has no channel volume, these two codes reach the default case below and are
    // treated as unknown ones.
    if (playsChannelVolume() && (effect == EffectCode::setChannelVolume || effect == EffectCode::channelVolumeSlide))
    {
        applyChannelVolumeEffect (k, effect, parameter);
        return;
    }

    auto& ch = channels[k];
    // Can be null on a channel that has no voice. Cases that only store channel state go on
    // regardless, and those that touch the voice test it.
    auto* v = voiceOf (k);
    const bool authentic = isAuthentic();
    const bool amiga = isAmiga();
    const int x = parameter >> 4, y = parameter & 15;

    switch (effect)
    {
        case EffectCode::arpeggio:
            if (parameter == 0)
            {
                ch.arpeggioOn = 0;
                break;
            }
            ch.arpeggioOn = 1;
            ch.arpeggioX = (std::uint8_t) x;
            ch.arpeggioY = (std::uint8_t) y;
            // Arpeggio sets the step from baseStep on each tick, so a slide, glide or vibrato
            // running beside it would be overwritten.
            ch.pitchSlide = 0;
            ch.tonePortaOn = ch.vibratoOn = 0;
            break;

        case EffectCode::portaUp:
        case EffectCode::portaDown:
        {
            // Without effect memory a zero parameter gives speed 0, which stops the slide. A
            // positive pitchSlide means higher pitch, so processTick subtracts it from the period.
            const int speed = recall (parameter, ch.portaMemory, effectMemoryOn());
            ch.arpeggioOn = ch.tonePortaOn = 0;
            ch.pitchSlide = effect == EffectCode::portaUp ? speed : -speed;
            break;
        }

        case EffectCode::tonePorta:
        {
            // Tone portamento recalls its speed in both styles, whatever the effect memory
            // setting. If nothing was ever stored, the last tonePortaSpeed stays.
            const auto speed = recall (parameter, glideMemory (*this, ch), true);
            if (speed != 0)
                ch.tonePortaSpeed = speed;
            setToneTarget (k, cell, noteWithInstrument);
            // The target above is stored even if the glide cannot start for lack of a speed or a
            // voice.
            if (ch.tonePortaSpeed != 0 && v != nullptr)
            {
                ch.tonePortaOn = 1;
                ch.pitchSlide = 0;
                ch.arpeggioOn = 0;
            }
            break;
        }

        case EffectCode::vibrato:
        case EffectCode::fineVibrato:
        case EffectCode::vibratoVolSlide:
            // Here the parameter belongs to the volume slide alone, and the vibrato goes on with
            // the speed, depth and fineness it had.
            if (effect == EffectCode::vibratoVolSlide)
            {
                setVolumeSlide (ch, parameter);
                setChannelVolumeFromVoice (k, noteWithInstrument);
            }
            else
            {
                // Each nibble is remembered by itself: 0x40 changes the speed and keeps the depth,
                // 0x04 the reverse.
                if (x != 0) ch.vibratoSpeed = (std::uint8_t) x;
                if (y != 0) ch.vibratoDepth = (std::uint8_t) y;
                ch.vibratoFine = effect == EffectCode::fineVibrato ? 1 : 0;
            }
            ch.arpeggioOn = 0;
            if (ch.vibratoSpeed != 0 && ch.vibratoDepth != 0 && v != nullptr)
            {
                // On the Amiga path processTick works the wave out tick by tick from the channel's
                // state. Otherwise the voice is given a rate and depth and swings by itself.
                if (! amiga)
                {
                    // The rate is worked out per output sample: speed 4 gives 3 / sampleRate.
                    // Depth 8 gives 0.5, or 0.125 as a fine vibrato, the same quarter that
                    // processTick uses.
                    v->vibratoRate = (float) (ch.vibratoSpeed * 0.125 * 6.0 / sampleRate);
                    v->vibratoDepth = (float) ch.vibratoDepth / (ch.vibratoFine ? 64.0f : 16.0f);
                    v->vibratoWaveform = ch.vibratoWaveform;
                }
                ch.vibratoOn = 1;
            }
            break;

        case EffectCode::tonePortaVolSlide:
            setVolumeSlide (ch, parameter);
            setChannelVolumeFromVoice (k, noteWithInstrument);
            setToneTarget (k, cell, noteWithInstrument);
            ch.arpeggioOn = 0;
            // The parameter is the volume slide, so the glide's speed can come only from memory.
            // If that is empty no glide starts, but the volume still slides.
            if (const auto memory = glideMemory (*this, ch); memory != 0 && v != nullptr)
            {
                ch.tonePortaSpeed = memory;
                ch.pitchSlide = 0;
                ch.tonePortaOn = 1;
            }
            break;

        case EffectCode::tremolo:
            if (x != 0) ch.tremoloSpeed = (std::uint8_t) x;
            if (y != 0) ch.tremoloDepth = (std::uint8_t) y;
            // Shared between voice and ticks as vibrato is. The factor 0.75 equals vibrato's 0.125
            // * 6, so equal speeds give equal rates.
            if (ch.tremoloSpeed != 0 && ch.tremoloDepth != 0 && v != nullptr)
            {
                if (! amiga)
                {
                    v->tremoloRate = (float) (ch.tremoloSpeed * 0.75 / sampleRate);
                    v->tremoloDepth = (float) ch.tremoloDepth / 16.0f;
                    v->tremoloWaveform = ch.tremoloWaveform;
                }
                ch.tremoloOn = 1;
            }
            break;

        case EffectCode::setPanning:
            // 0 is fully left, 255 fully right, and 128 lands at about 0.502. The channel keeps
            // the value even without a voice, and a running pan slide ends here.
            ch.pan = (float) parameter / 255.0f;
            ch.panSet = 1;
            ch.panSlideOn = 0;
            if (v != nullptr)
            {
                v->pan = ch.pan;
                panGains (ch.pan, v->panLeft, v->panRight);
            }
            break;

        case EffectCode::sampleOffset:
        {
            const int amount = recall (parameter, ch.offsetMemory, true);
            if (isModProfile())
            {
                applyCumulativeOffset (k, amount, cell.note <= 253);
                break;
            }
            // Outside MOD only a cell with a note and an instrument moves the position; a note
            // that is already sounding is not made to jump.
            if (noteWithInstrument && v != nullptr && v->sample != nullptr && amount != 0)
            {
                const auto frames = (double) v->sample->getNumFrames();
                // An offset beyond the sample starts on its last frame. The inner max keeps the
                // position at zero for an empty sample.
                v->position = std::min (amount * 256.0, std::max (frames - 1.0, 0.0));
                const auto& s = *v->sample;
                // A start behind the loop's end plays the rest of the sample once, without being
                // taken back into the loop.
                if (s.loopType == 0 && s.loopStart < s.loopEnd && v->position > (double) s.loopEnd)
                    v->ignoreLoop = 1;
            }
            break;
        }

        case EffectCode::volumeSlide:
        {
            // In the smooth style, or with effect memory off, a zero parameter stops the slide.
            const auto p = recall (parameter, ch.volumeSlideMemory, authentic && effectMemoryOn());
            // Scream Tracker's D00 repeats the last D of any kind: a fine one (kept here in its D
            // form, xF or Fy) steps once again now.
            const bool fineDown = (p >> 4) == 15 && (p & 15) != 0, fineUp = ! fineDown && (p & 15) == 15 && (p >> 4) != 0;
            // Example: a stored 0xF3 becomes a fine slide down by 3 and a stored 0x4F a fine slide
            // up by 4.
            if (isS3mProfile (*this) && parameter == 0 && (fineDown || fineUp))
            {
                // A fine slide is a single step, so a slide still running from an earlier row must
                // not go on over the ticks.
                ch.volumeSlideOn = 0;
                applyEffect (k, EffectCode::extended, fineUp ? ExtendedCode::parameter (ExtendedCode::fineVolumeUp, p >> 4)
                                                             : ExtendedCode::parameter (ExtendedCode::fineVolumeDown, p & 15),
                             cell, noteWithInstrument);
                break;
            }
            setVolumeSlide (ch, p);
            setChannelVolumeFromVoice (k, noteWithInstrument);
            break;
        }

        case EffectCode::setVolume:
            if (v != nullptr)
            {
                // A slide left running would move the new volume away again on the next tick.
                v->targetVolume = ch.volume = (float) std::min<int> (parameter, 127) / 127.0f;
                ch.volumeSlideOn = 0;
            }
            break;

        case EffectCode::extended:
            switch (x)
            {
                case ExtendedCode::filter:
                    // The numbering is reversed: an even value such as 0 switches the filter on,
                    // an odd one off.
                    if (ledFilter != nullptr)
                        *ledFilter = (y % 2 == 0) ? 1 : 0;
                    break;
                case ExtendedCode::finePortaUp:
                case ExtendedCode::finePortaDown:
                {
                    // Up and down have a memory each, so a slide up without a parameter does not
                    // repeat the last slide down.
                    const bool memory = authentic && effectMemoryOn();
                    const int amount = recall ((std::uint8_t) y, x == ExtendedCode::finePortaUp ? ch.finePortaUpMemory : ch.finePortaDownMemory, memory);
                    // Up means a smaller period, hence the minus sign. The S3m profile moves by
                    // equal periods, s3mUnit for each count.
                    if (v != nullptr && amount != 0 && isS3mProfile (*this) && ch.periodConstant > 0.0)
                        slideS3mPeriod (*this, k, *v, (x == ExtendedCode::finePortaUp ? -amount : amount) * s3mUnit);
                    else if (v != nullptr && amount != 0)
                        v->step *= std::exp2 ((x == ExtendedCode::finePortaUp ? amount : -amount) / 16.0 / 12.0);
                    break;
                }
                case ExtendedCode::glissando: ch.glissando = y != 0 ? 1 : 0; break;
                case ExtendedCode::vibratoWaveform:
                    // Only the lower two bits choose the shape, so 4 to 7 select the same waves as
                    // 0 to 3.
                    ch.vibratoWaveform = (std::uint8_t) (y & 3);
                    if (v != nullptr) v->vibratoWaveform = ch.vibratoWaveform;
                    break;
                case ExtendedCode::tremoloWaveform:
                    ch.tremoloWaveform = (std::uint8_t) (y & 3);
                    if (v != nullptr) v->tremoloWaveform = ch.tremoloWaveform;
                    break;
                case ExtendedCode::retrigger:
                    ch.retriggerInterval = (std::uint8_t) y;
                    ch.retriggerCounter = noteWithInstrument ? (std::uint8_t) y : 0;
                    // processTick starts at tick 1, so the strike on the row's first tick has to
                    // come from here. A cell with its own note and instrument needs none.
                    if (isModProfile() && y != 0 && ! noteWithInstrument)
                        retrigger (k);
                    break;
                case ExtendedCode::fineVolumeUp:
                case ExtendedCode::fineVolumeDown:
                {
                    const bool memory = authentic && effectMemoryOn();
                    const int amount = recall ((std::uint8_t) y, x == ExtendedCode::fineVolumeUp ? ch.fineVolumeUpMemory : ch.fineVolumeDownMemory, memory);
                    // Kept in the form that the volumeSlide case recognises: up by 3 is stored as
                    // 0x3F, down by 3 as 0xF3.
                    if (isS3mProfile (*this) && amount != 0)   // one D memory for the slides of every kind
                        ch.volumeSlideMemory = (std::uint8_t) (x == ExtendedCode::fineVolumeUp ? (amount << 4) | 15 : 0xF0 | amount);
                    // The classic trackers step fine slides in 64ths, as their regular slides.
                    const float unit = isClassicModule() ? 64.0f : 127.0f;
                    // The step is taken from the voice's target volume and the result goes to the
                    // channel as well. An amount of 4 is 0.0625 in a classic module and about
                    // 0.031 otherwise.
                    if (v != nullptr && amount != 0)
                        v->targetVolume = ch.volume = std::clamp (v->targetVolume + (x == ExtendedCode::fineVolumeUp ? amount : -amount) / unit, 0.0f, 1.0f);
                    break;
                }
                case ExtendedCode::noteCut:
                    if (y == 0)
                    {
                        cutNote (*this, k);
                    }
                    else
                    {
                        // Despite its name this is not counted down: it holds the number of the
                        // tick on which processTick makes the cut.
                        ch.noteCutCountdown = y;
                    }
                    break;
                case ExtendedCode::noteDelay:
                    if (y != 0)
                    {
                        // applyCell has held the note back, so it is stored here until its tick.
                        // Only note, instrument and volume are kept; the cell's effects run now
                        // and are not repeated with the note.
                        ch.delayTick = y;
                        ch.delayedNote = cell.note;
                        ch.delayedInstrument = cell.instrument;
                        ch.delayedVolume = cell.volume;
                    }
                    break;
                default: break;   // E5y in applyCell, E6y and EEy in the row step, E8y, EFy
            }
            break;

        case EffectCode::setGlobalVolume:
            // Full volume is 64, and larger parameters are clamped to it.
            if (globalVolume != nullptr)
                *globalVolume = std::clamp ((float) parameter / 64.0f, 0.0f, 1.0f);
            break;

        case EffectCode::globalVolumeSlide:
        {
            // Recalled even if the renderer has no global slide to fill, so the memory stays right
            // for later rows.
            const int p = recall (parameter, ch.globalSlideMemory, authentic);
            if (globalVolumeSlide == nullptr)
                break;
            // The slide is in 127ths here, and processTick does not apply it, as it steps the
            // global volume only for classic modules.
            if (! isClassicModule())
            {
                *globalVolumeSlide = (p >> 4) != 0 ? (float) (p >> 4) / 127.0f : -(float) (p & 15) / 127.0f;
                break;
            }

            // The classic trackers slide on every tick after the first, in the steps of their own
            // global volume: 0..128 for IT (whose WFy and WxF slide once, at once), 0..64 else.
            const bool it = (core::CompatProfile) snapshot->compatProfile == core::CompatProfile::It;
            const float unit = it ? 128.0f : 64.0f;
            // In an IT song 0xF2 lowers the volume by 2/128 at once and 0x2F raises it by 2/128 at
            // once, both leaving the per-tick slide at zero. 0x20 adds 2/128 on each later tick.
            const int up = p >> 4, down = p & 15;
            *globalVolumeSlide = 0.0f;
            if (it && up == 15 && down != 0)
                nudgeGlobalVolume (-(float) down / unit);
            else if (it && down == 15 && up != 0)
                nudgeGlobalVolume ((float) up / unit);
            else
                *globalVolumeSlide = up != 0 ? (float) up / unit : -(float) down / unit;
            break;
        }

        case EffectCode::keyOff:
            // 0 releases the note now. Any other value is the number of the tick on which
            // processTick does it.
            if (parameter == 0)
            {
                if (v != nullptr)
                    v->release();
                ch.keyOffCountdown = -1;
            }
            else
            {
                ch.keyOffCountdown = parameter;
            }
            break;

        case EffectCode::panSlide:
        {
            const int p = recall (parameter, ch.panSlideMemory, authentic);
            // In the Authentic style zero first recalls the last slide, so this stop is reached
            // only when none is stored.
            if (p == 0)
            {
                ch.panSlideOn = 0;
                break;
            }
            ch.panSlideOn = 1;
            ch.panSlide = (std::int8_t) ((p >> 4) != 0 ? (p >> 4) : -(p & 15));
            // A channel whose panning was never set has to start its slide where the voice really
            // is. The position is found back from the left gain as the inverse of a cosine: gain 1
            // gives 0, 0.7071 gives 0.5 and 0 gives 1. The clamp keeps acos within its range.
            if (! ch.panSet && v != nullptr)
            {
                ch.pan = std::acos (std::clamp (v->panLeft, 0.0f, 1.0f)) / 1.5707964f;
                ch.panSet = 1;
            }
            break;
        }

        case EffectCode::multiRetrigger:
        {
            // Interval and volume mode are remembered separately in both styles, but only the
            // Authentic one uses them for a zero nibble. In the smooth style a zero interval stops
            // the retrigger.
            int interval = y, mode = x;
            if (interval != 0) ch.multiRetrigIntervalMemory = (std::uint8_t) interval;
            if (mode != 0) ch.multiRetrigVolumeMemory = (std::uint8_t) mode;
            if (authentic)
            {
                if (interval == 0) interval = ch.multiRetrigIntervalMemory;
                if (mode == 0) mode = ch.multiRetrigVolumeMemory;
            }
            if (interval == 0)
            {
                ch.multiRetrigInterval = 0;
                break;
            }
            ch.multiRetrigInterval = (std::uint8_t) interval;
            ch.multiRetrigVolumeMode = (std::uint8_t) mode;
            ch.multiRetrigCounter = noteWithInstrument ? (std::uint8_t) interval : 0;
            break;
        }

        case EffectCode::tremor:
        {
            // Each tremor effect starts the cycle from its sounding part. processTick adds one to
            // both lengths, so even a parameter of zero gives one tick on and one tick off.
            const int p = recall (parameter, ch.tremorMemory, authentic);
            ch.tremorCount = 0;
            ch.tremorOn = 1;
            ch.tremorOnRows = (std::uint8_t) (p >> 4);
            ch.tremorOffRows = (std::uint8_t) (p & 15);
            ch.tremorMuted = 0;
            break;
        }

        case EffectCode::extraFinePorta:
            // Single period units, without the s3mUnit factor of the fine slide. Sub-codes other
            // than 1 (up) and 2 (down) do nothing.
            if (v != nullptr && y != 0 && (x == 1 || x == 2) && isS3mProfile (*this) && ch.periodConstant > 0.0)
                slideS3mPeriod (*this, k, *v, x == 1 ? -y : y);
            else if (v != nullptr && y != 0 && (x == 1 || x == 2))
                v->step *= std::exp2 ((x == 1 ? y : -y) / 768.0);
            break;

        case EffectCode::sampleOffsetPercent:
        {
            const int amount = recall (parameter, ch.percentOffsetMemory, true);
            if (noteWithInstrument && v != nullptr && v->sample != nullptr && amount != 0)
            {
                // The parameter spreads over the whole sample, with 255 as its last frame. In 1001
                // frames, 128 starts at about frame 502.
                const double last = std::max ((double) v->sample->getNumFrames() - 1.0, 0.0);
                v->position = std::min (last * amount / 255.0, last);
                const auto& s = *v->sample;
                if (s.loopType == 0 && s.loopStart < s.loopEnd && v->position > (double) s.loopEnd)
                    v->ignoreLoop = 1;
            }
            break;
        }

        case EffectCode::setEnvelopePosition:
            if (v != nullptr)
            {
                // Only an envelope that is switched on is moved; the parameter is taken as the
                // position without scaling.
                if (v->volumeEnvelopeOn) v->volumeEnvelopePosition = parameter;
                if (v->panEnvelopeOn) v->panEnvelopePosition = parameter;
            }
            break;

        case EffectCode::probability:
        case EffectCode::humanize:
        case EffectCode::sampleCycle:
        case EffectCode::setSpeed:
            break;   // applyCell and the row step read these

        default:     // flow codes and unknown codes: a new note stops the running effects
            // Without a new note, a code from this group leaves the running effects as they are.
            if (noteWithInstrument)
            {
                ch.arpeggioOn = 0;
                ch.pitchSlide = 0;
                ch.tonePortaOn = ch.vibratoOn = ch.tremoloOn = ch.panSet = ch.panSlideOn = ch.volumeSlideOn = 0;
                ch.keyOffCountdown = ch.noteCutCountdown = ch.delayTick = -1;
                ch.retriggerInterval = ch.retriggerCounter = 0;
            }
            break;
    }
}

void RenderContext::applyChannelVolumeEffect (int k, std::uint8_t effect, std::uint8_t parameter)
{
    auto& ch = channels[k];
    if (effect == EffectCode::setChannelVolume)
    {
        // 64 is full volume. A larger parameter leaves the channel volume unchanged instead of
        // being clamped.
        if (parameter <= 0x40)   // IT ignores anything above full
            setChannelVolume (k, (float) parameter / 64.0f);
        return;
    }

    // As the volume slide: xF and Fy step once now, x0 and 0y on every tick after the first.
    const int p = recall (parameter, ch.channelVolumeSlideMemory, true);
    // 0x5F adds 5/64 at once, 0xF5 takes 5/64 away at once and 0x50 adds 5/64 on each later tick.
    // Two nonzero nibbles without a 15 match none of the branches and change nothing.
    const int x = p >> 4, y = p & 15;
    if (y == 15 && x != 0)
        setChannelVolume (k, channelVolumeOf (k) + (float) x / 64.0f);
    else if (x == 15 && y != 0)
        setChannelVolume (k, channelVolumeOf (k) - (float) y / 64.0f);
    else if (isClassicModule() && (x == 0 || y == 0))
        ch.channelVolumeSlide = (std::int8_t) (x != 0 ? x : -y);
}

void RenderContext::nudgeGlobalVolume (float amount) noexcept
{
    // The clamp makes a slide stop at silence or at full volume, however long it runs.
    if (globalVolume != nullptr && amount != 0.0f)
        *globalVolume = std::clamp (*globalVolume + amount, 0.0f, 1.0f);
}

//==============================================================================
void RenderContext::processTick (int tick)
{
    // Tick 0 is the start of the row and belongs to applyCell, so nothing is done for it here.
    if (snapshot == nullptr || channels == nullptr || tick < 1)
        return;
    // Once the song has ended the notes only ring out: no retrigger or slide runs on.
    if (sequenceFinished != nullptr && *sequenceFinished == songEnded)
        return;

    const int inPlay = channelsInPlay();
    // Delayed notes are started in a loop of their own, before any slide of this tick, so the
    // second loop already finds their voices.
    for (int k = 0; k < inPlay; ++k)
    {
        auto& ch = channels[k];
        if (ch.delayTick == tick)
        {
            core::NoteColumn delayed;
            delayed.note = ch.delayedNote;
            delayed.instrument = ch.delayedInstrument;
            delayed.volume = ch.delayedVolume;
            // Cleared before the call so that the note is started once only. The cell passed on
            // has no delay of its own, so applyCell does not hold it back again.
            ch.delayTick = -1;
            applyCell (delayed, k);
        }
    }

    const bool authentic = isAuthentic();
    const bool amiga = isAmiga();
    const bool s3m = isS3mProfile (*this);
    // Glide, slide and vibrato below all work in periods. These limits and the unit are what sets
    // the S3m profile apart, whose periods are finer, so one count of a parameter is s3mUnit of
    // them.
    const double lowest = s3m ? s3mMinPeriod : minPeriod, highest = s3m ? s3mMaxPeriod : maxPeriod;
    const double unit = s3m ? s3mUnit : 1.0;

    // The global volume belongs to the whole song, so it is stepped once per tick, outside the
    // loop over channels.
    if (isClassicModule() && globalVolumeSlide != nullptr)
        nudgeGlobalVolume (*globalVolumeSlide);

    for (int k = 0; k < inPlay; ++k)
    {
        if (! snapshot->isColumnVisible (k))
            continue;
        auto& ch = channels[k];

        if (ch.channelVolumeSlide != 0)
            setChannelVolume (k, channelVolumeOf (k) + (float) ch.channelVolumeSlide / 64.0f);

        if (authentic)
        {
            // An interval of 3 strikes on ticks 3, 6 and so on. The multi retrigger below comes
            // one tick earlier, on 2, 5 and so on.
            if (ch.retriggerInterval != 0 && tick % ch.retriggerInterval == 0)
                retrigger (k);
            if (ch.multiRetrigInterval != 0 && tick % ch.multiRetrigInterval == ch.multiRetrigInterval - 1)
            {
                // The channel's volume is changed before the strike, and the voice is given it
                // afterwards so that it also holds for the struck note.
                ch.applyMultiRetrigVolume();
                retrigger (k);
                if (auto* v = voiceOf (k))
                    v->targetVolume = ch.volume;
            }
        }

        // Looked up after the retriggers, so that everything below acts on the voice the channel
        // has now.
        auto* v = voiceOf (k);
        if (v == nullptr || ! v->active)
            continue;

        if (ch.arpeggioOn)
        {
            // Each step is taken from baseStep, so nothing adds up. With 0x47 the three phases
            // play the note, 4 semitones above it (factor 1.26) and 7 above it (1.498), then start
            // again.
            const int phase = ch.arpeggioTick % 3;
            const int n = phase == 0 ? 0 : phase == 1 ? ch.arpeggioX : ch.arpeggioY;
            v->step = ch.baseStep * std::exp2 (n / 12.0);
            ++ch.arpeggioTick;
        }

        if (! authentic)
            continue;

        if (amiga && ch.periodConstant > 0.0 && (ch.pitchSlide != 0 || ch.tonePortaOn))
        {
            // Glides and slides start from the pitch the voice has now, so each tick continues
            // where the last one stopped.
            double period = v->step != 0.0 ? ch.periodConstant / v->step : 0.0;
            if (ch.tonePortaOn && ch.tonePortaTarget > 0.0)
            {
                // The period moves towards the target by the speed and never beyond it. From 428
                // to 381 at speed 32 with a unit of 1, the first tick gives 396 and the second
                // stops at 381 instead of 364.
                const double targetPeriod = ch.periodConstant / ch.tonePortaTarget;
                if (period < targetPeriod)
                    period = std::min (period + ch.tonePortaSpeed * unit, targetPeriod);
                else
                    period = std::max (period - ch.tonePortaSpeed * unit, targetPeriod);
                period = std::clamp (period, lowest, highest);
                // On arrival the stored target step is used as it is, free of rounding, and the
                // glide is switched off, which lets vibrato move the pitch again. A target outside
                // the limits is not reached and the glide stays on.
                if (std::abs (period - targetPeriod) < 1e-9)
                {
                    v->step = ch.tonePortaTarget;
                    ch.tonePortaOn = 0;
                }
                else
                {
                    v->step = ch.periodConstant / period;
                }
            }
            else if (s3m)
            {
                // The sign is turned because slideS3mPeriod raises the pitch for negative units.
                // It applies its own limits and can end the note.
                slideS3mPeriod (*this, k, *v, -ch.pitchSlide * unit);
            }
            else
            {
                period = std::clamp (period - ch.pitchSlide * unit, lowest, highest);
                v->step = ch.periodConstant / period;
            }
        }

        if (amiga && ch.vibratoOn && ch.periodConstant > 0.0 && (ch.vibratoDepth & 15) != 0 && ch.pitchSlide == 0 && ! ch.tonePortaOn)
        {
            // The wave is added to the note's base period, not to the current one, so the pitch
            // does not drift from tick to tick.
            const double basePeriod = ch.baseStep > 0.0 ? ch.periodConstant / ch.baseStep : 0.0;
            const double depthUnit = ch.vibratoFine ? unit / 4.0 : unit;
            // At the crest a depth of 4 gives 4 * 255 / 128, about 7.97 periods. A positive value
            // lengthens the period and so lowers the pitch first.
            const double delta = (ch.vibratoDepth & 15) * amigaWaveValue (ch.vibratoPosition, ch.vibratoWaveform) / 128.0 * depthUnit;
            v->step = ch.periodConstant / std::clamp (basePeriod + delta, lowest, highest);
            // The byte wraps by itself after 256 positions. Speed 4 moves 16 of them per tick, so
            // one swing takes 16 ticks.
            ch.vibratoPosition = (std::uint8_t) (ch.vibratoPosition + ch.vibratoSpeed * 4);
        }

        if (ch.volumeSlideOn)
        {
            // The slide has priority over tremolo, whose wave stands still meanwhile. The
            // channel's volume is what moves, so the change lasts after the slide.
            ch.volume = std::clamp (ch.volume + (float) ch.volumeSlide / 64.0f, 0.0f, 1.0f);
            v->targetVolume = ch.volume;
        }
        else if (amiga && ch.tremoloOn && (ch.tremoloDepth & 15) != 0)
        {
            // At the crest a depth of 4 adds 1020 / 4096, about 0.249. Only the voice is changed,
            // so the channel's volume remains the centre of the swing.
            const float delta = (float) ((ch.tremoloDepth & 15) * amigaWaveValue (ch.tremoloPosition, ch.tremoloWaveform)) / 4096.0f;
            v->targetVolume = std::clamp (ch.volume + delta, 0.0f, 1.0f);
            ch.tremoloPosition = (std::uint8_t) (ch.tremoloPosition + ch.tremoloSpeed * 4);
        }

        // The cut comes after slide and tremolo; placed before them, its zero would be overwritten
        // in the same tick.
        if (ch.noteCutCountdown == tick)
            cutNote (*this, k);

        if (ch.keyOffCountdown == tick)
        {
            v->release();
            ch.keyOffCountdown = -1;
        }

        if (ch.tremorOn)
        {
            // One is added to each part. 0x21 gives 3 ticks of sound and 2 of silence in a cycle
            // of 5: counts 0 to 2 sound, 3 and 4 are muted.
            const int period = ch.tremorOnRows + ch.tremorOffRows + 2;
            if (++ch.tremorCount >= period)
                ch.tremorCount = 0;
            const std::uint8_t muted = ch.tremorCount >= ch.tremorOnRows + 1 ? 1 : 0;
            // The voice is touched only when the state changes. The channel's volume is left alone
            // during the silence, so it can be restored when the sound comes back.
            if (muted != ch.tremorMuted)
            {
                ch.tremorMuted = muted;
                v->targetVolume = muted ? 0.0f : ch.volume;
            }
        }
    }
}

} // namespace engine
