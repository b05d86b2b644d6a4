// The effect vocabulary of a pattern cell: the codes of the effect bytes and of the Extended
// sub-commands. Shared by the renderer, the pattern editor and the module importers; owns nothing.
#pragma once

#include <cstdint>

namespace engine
{

/** Codes of a cell's `effect` / `effect2` byte. x and y are the high and low nibble of the
    parameter. Codes not listed here (0x1B, 0x21..0xFF) have no effect of their own. */
namespace EffectCode
{
    inline constexpr std::uint8_t arpeggio            = 0x00; // x, y semitones above the note
    inline constexpr std::uint8_t portaUp             = 0x01; // speed: sixteenths of a semitone per row (Amiga: period units per tick)
    inline constexpr std::uint8_t portaDown           = 0x02; // as portaUp
    inline constexpr std::uint8_t tonePorta           = 0x03; // glide speed towards the cell's note, as portaUp
    inline constexpr std::uint8_t vibrato             = 0x04; // x speed, y depth
    inline constexpr std::uint8_t tonePortaVolSlide   = 0x05; // tone portamento continues; x up, y down
    inline constexpr std::uint8_t vibratoVolSlide     = 0x06; // vibrato continues; x up, y down
    inline constexpr std::uint8_t tremolo             = 0x07; // x speed, y depth
    inline constexpr std::uint8_t setPanning          = 0x08; // 0x00 left, 0x80 centre, 0xFF right
    inline constexpr std::uint8_t sampleOffset        = 0x09; // start position in frames / 256
    inline constexpr std::uint8_t volumeSlide         = 0x0A; // x up, y down
    inline constexpr std::uint8_t jumpToSlot          = 0x0B; // sequence slot
    inline constexpr std::uint8_t setVolume           = 0x0C; // 0x00..0x7F, higher counts as 0x7F
    inline constexpr std::uint8_t patternBreak        = 0x0D; // row in the next slot
    inline constexpr std::uint8_t extended            = 0x0E; // x sub-command (ExtendedCode), y value
    inline constexpr std::uint8_t setTempo            = 0x0F; // 0x01..0x13 lines per beat, 0x14..0xFF bpm
    inline constexpr std::uint8_t setGlobalVolume     = 0x10; // 0x40 = full
    inline constexpr std::uint8_t globalVolumeSlide   = 0x11; // x up, y down, 1/127 per row
    inline constexpr std::uint8_t probability         = 0x12; // the note plays with chance (p + 1) / 256
    inline constexpr std::uint8_t humanize            = 0x13; // random volume offset range
    inline constexpr std::uint8_t keyOff              = 0x14; // rows (smooth style) or tick (Authentic) before the release
    inline constexpr std::uint8_t panSlide            = 0x15; // x right, y left, 1/127 per row
    inline constexpr std::uint8_t multiRetrigger      = 0x16; // x volume mode, y interval
    inline constexpr std::uint8_t tremor              = 0x17; // x on, y off
    inline constexpr std::uint8_t extraFinePorta      = 0x18; // x 1 up or 2 down, y sixty-fourths of a semitone
    inline constexpr std::uint8_t sampleOffsetPercent = 0x19; // 0x00..0xFF of the sample length
    inline constexpr std::uint8_t setEnvelopePosition = 0x1A; // envelope tick
    inline constexpr std::uint8_t sampleCycle         = 0x1C; // no effect
    inline constexpr std::uint8_t setSpeed            = 0x1D; // ticks per row, 0 = no change (written by module import)
    // IT's channel volume (Mxx, Nxy): only songs imported from IT play them; elsewhere they do nothing.
    inline constexpr std::uint8_t setChannelVolume    = 0x1E; // 0x00..0x40 = silent..full, higher is ignored
    inline constexpr std::uint8_t channelVolumeSlide  = 0x1F; // x0 up, 0y down per tick; xF fine up, Fy fine down; 00 repeats the last
    // S3M's and IT's fine vibrato (Uxy): the vibrato at a quarter of its depth, written by their import.
    inline constexpr std::uint8_t fineVibrato         = 0x20; // x speed, y depth in quarters of the vibrato's
}

/** Sub-commands of EffectCode::extended, found in the high nibble of the parameter. */
namespace ExtendedCode
{
    inline constexpr std::uint8_t filter           = 0x0; // LED filter: even y on, odd y off
    inline constexpr std::uint8_t finePortaUp      = 0x1; // once at the row start, y sixteenths of a semitone
    inline constexpr std::uint8_t finePortaDown    = 0x2; // as finePortaUp, downwards
    inline constexpr std::uint8_t glissando        = 0x3; // y != 0 switches it on
    inline constexpr std::uint8_t vibratoWaveform  = 0x4; // y & 3
    inline constexpr std::uint8_t setFinetune      = 0x5; // y as a signed nibble, for this cell's note
    inline constexpr std::uint8_t patternLoop      = 0x6; // y = 0 marks the loop row, y > 0 loops y times
    inline constexpr std::uint8_t tremoloWaveform  = 0x7; // y & 3
    inline constexpr std::uint8_t panning          = 0x8; // coarse panning; read by nothing
    inline constexpr std::uint8_t retrigger        = 0x9; // every y ticks (rows in the smooth style)
    inline constexpr std::uint8_t fineVolumeUp     = 0xA; // once at the row start, + y / 127
    inline constexpr std::uint8_t fineVolumeDown   = 0xB; // once at the row start, - y / 127
    inline constexpr std::uint8_t noteCut          = 0xC; // y = 0 silences now, else at tick y
    inline constexpr std::uint8_t noteDelay        = 0xD; // the cell's note starts at tick y
    inline constexpr std::uint8_t patternDelay     = 0xE; // the row plays y more times (row step)
    inline constexpr std::uint8_t invertLoop       = 0xF; // read by nothing

    /** The parameter of an Extended effect with sub-command `sub` and value `y`. */
    constexpr std::uint8_t parameter (std::uint8_t sub, std::uint8_t y) noexcept
    {
        return (std::uint8_t) (((sub & 0x0F) << 4) | (y & 0x0F));
    }
}

/** Whether an effect reaches past the note of its cell: the song's course, speed and overall
    volume, or what the channel keeps for the notes after it. A cell whose note goes (its
    instrument deleted) keeps these and loses the rest. */
constexpr bool reachesPastTheNote (std::uint8_t effect, std::uint8_t param) noexcept
{
    switch (effect)
    {
        case EffectCode::jumpToSlot: case EffectCode::patternBreak: case EffectCode::setTempo: case EffectCode::setSpeed:
        case EffectCode::setGlobalVolume: case EffectCode::globalVolumeSlide:
        case EffectCode::setPanning: case EffectCode::setChannelVolume: case EffectCode::channelVolumeSlide:
            return true;
        case EffectCode::extended:
        {
            const auto sub = (std::uint8_t) (param >> 4);
            return sub == ExtendedCode::filter || sub == ExtendedCode::patternLoop || sub == ExtendedCode::patternDelay;
        }
        default:
            return false;
    }
}

} // namespace engine
