/*
 * Turns the effect code and parameter of a pattern cell into text for the user, and builds the
 * records the picker lists. Name, letter, help and fader labels come from effectTable through
 * findEffect, with "Custom" answers for codes beyond the table. describeEffect instead switches on
 * the engine's code constants, splits the parameter into nibbles x and y, and leaves the extended
 * group to describeExtended. The table and the switch therefore have to be kept in step by hand.
 * buildEffectDescriptors joins the table lookups for the codes in pickerEffectOrder, and
 * readPickedEffect turns the picker's answer back into two bytes.
 */
#include "ui/pattern/EffectVocabulary.h"

#include "engine/EffectCodes.h"

namespace
{
// One table row, found by position alone: row 12 is code 12, so inserting or moving a row changes
// what the codes after it mean.
struct EffectInfo
{
    char letter;
    const char* name;
    const char* help;
    const char* highFader;   // nullptr: one fader over the whole byte
    // Set together with highFader or not at all, because effectFaderLabels tests only highFader
    // before it uses both.
    const char* lowFader;
};

constexpr const char* customHelp = "Custom hex param";

// Codes 0..29; 27 and everything above 29 are "Custom".
constexpr std::array<EffectInfo, 30> effectTable { {
    { '0', "Arpeggio", "Arpeggio (xy): x = +semitones step 1, y = +semitones step 2", "Semitone 1", "Semitone 2" },
    { '1', "Porta Up", "Porta Up (xx): pitch up xx/16 semitones per line (110 = +1 semi/line)", nullptr, nullptr },
    { '2', "Porta Down", "Porta Down (xx): pitch down xx/16 semitones per line", nullptr, nullptr },
    { '3', "Tone Portamento", "Tone Porta (xx): glide to target note at xx/16 semis/line, no retrigger", nullptr, nullptr },
    { '4', "Vibrato", "Vibrato (xy): x = speed (1-F), y = depth in 1/16 semitones", "Speed", "Depth" },
    { '5', "Tone Porta + Vol Slide", "Tone Porta + Vol Slide (xy): keeps gliding to your last Tone Porta note; these two faders slide the volume (x=up, y=down)", "Vol Up", "Vol Down" },
    { '6', "Vibrato + Vol Slide", "Vibrato + Vol Slide (xy): keeps your last Vibrato running; these two faders slide the volume (x=up, y=down)", "Vol Up", "Vol Down" },
    { '7', "Tremolo", "Tremolo (xy): x = speed (1-F), y = depth in 1/16 amplitude", "Speed", "Depth" },
    { '8', "Set Panning", "Set Panning (xx): pan 00 (full L) - 80 (center) - FF (full R)", nullptr, nullptr },
    { '9', "Sample Offset", "Sample Offset (xx): start sample at frame xx*256 (note line only)", nullptr, nullptr },
    { 'A', "Volume Slide", "Volume Slide (xy): x = up per line, y = down per line", "Up", "Down" },
    { 'B', "Jump to Slot", "Jump to Slot (xx): target sequence slot, hex", nullptr, nullptr },
    { 'C', "Set Volume", "Set Volume (xx): instant volume 00-7F (clamped)", nullptr, nullptr },
    { 'D', "Pattern Break", "Pattern Break (xx): start line in next slot, hex", nullptr, nullptr },
    { 'E', "Extended (Exx)", "Extended (Exx): high nibble = sub-effect (1/2/3/4/5/6/7/9/A/B/C/D/E)", nullptr, nullptr },
    { 'F', "Set Tempo", "Set Tempo (xx): >= 14 hex sets BPM (20-255), < 14 sets LPB", nullptr, nullptr },
    { 'G', "Set Global Volume", "Set Global Volume (xx): 00=silent, 40=full (affects all tracks)", nullptr, nullptr },
    { 'H', "Global Vol Slide", "Global Vol Slide (xy): x=up per line, y=down per line", "Up", "Down" },
    { 'I', "Note Probability", "Probability (Ixx): I00=never, I80=50% chance, IFF=always trigger", nullptr, nullptr },
    { 'J', "Volume Humanize", "Humanize (Jxx): add random vol offset +-xx units at trigger (J00=off)", nullptr, nullptr },
    { 'K', "Key Off", "Key Off (xx): release voice after xx lines (00 = immediate)", nullptr, nullptr },
    { 'P', "Pan Slide", "Pan Slide (xy): x = right per line, y = left per line (1/127)", "Right", "Left" },
    { 'R', "Multi-Retrigger", "Multi-Retrigger (xy): y=interval in lines; x=volume each hit (0/8 none, 1-5 fade out, 7 halve, 9-D rise, F double)", "Vol Mode", "Interval" },
    { 'T', "Tremor", "Tremor (xy): voice on for x+1 lines, off for y+1 lines, cycling", "On", "Off" },
    { 'X', "Extra-Fine Porta", "Extra-Fine Porta (xy): X1y=up, X2y=down, 1/64 semitone per y", "Direction", "Amount" },
    { 'O', "Sample Offset (percent)", "Sample Offset Percent (Oxx): start at xx/255 of sample length -- works on any sample size", nullptr, nullptr },
    { 'L', "Set Env Position", "Set Env Position (xx): jump volume + pan envelopes to tick xx", nullptr, nullptr },
    { '?', "Custom", customHelp, nullptr, nullptr },
    { 'S', "Sample Cycle", "Sample Cycle (Sxx): round-robin advance (reserved for SFZ, stub)", nullptr, nullptr },
    { 'Z', "Set Speed (ticks/row)", customHelp, nullptr, nullptr },
} };

// Masks the code to a byte first, so 256 finds row 0, while -1 becomes 255, which is past the 30
// rows and gives nullptr. The pointer leads into a constant table and stays valid.
const EffectInfo* findEffect (int code)
{
    const auto c = (size_t) (code & 0xFF);
    return c < effectTable.size() ? &effectTable[c] : nullptr;
}

// Sixteenths as a decimal: 0x18 is 24, and 24 / 16 gives "1.50".
juce::String twoDecimals (int param)
{
    return juce::String ((double) param / 16.0, 2);
}

/** The up nibble wins whenever it is set. */
juce::String slideText (int x, int y, const char* up, const char* down, const char* none, const char* unit)
{
    // A parameter with both nibbles set, such as 0x35, shows only the 3; the 5 does not appear in
    // the text.
    if (x != 0)
        return juce::String (up) + juce::String (x) + unit;
    if (y != 0)
        return juce::String (down) + juce::String (y) + unit;
    return none;
}

juce::String volSlidePart (int x, int y)
{
    if (x != 0)
        return "vol +" + juce::String (x);
    if (y != 0)
        return "vol -" + juce::String (y);
    return "no vol slide";
}

// The four shapes repeat over the nibble, so 1, 5, 9 and 13 are all "ramp". y must not be
// negative, since its remainder indexes the array.
juce::String waveformName (int y)
{
    static const char* const names[] = { "sine", "ramp", "square", "inv-sine" };
    return names[y % 4];
}

// Second stage of describeEffect for the extended code: the high nibble picks the sub-effect and
// the low nibble is its argument. Where zero has a meaning of its own, such as setting the loop
// marker or cutting at once, it gets its own wording.
juce::String describeExtended (int x, int y)
{
    namespace E = engine::ExtendedCode;
    switch (x)
    {
        case E::finePortaUp:     return "Fine Porta Up: +" + juce::String (y) + "/16 semi (one-shot)";
        case E::finePortaDown:   return "Fine Porta Down: -" + juce::String (y) + "/16 semi (one-shot)";
        case E::glissando:       return y != 0 ? "Glissando: ON (snap tone porta to semitones)" : "Glissando: OFF";
        case E::vibratoWaveform: return "Vibrato Waveform: " + waveformName (y);
        case E::tremoloWaveform: return "Tremolo Waveform: " + waveformName (y);
        // The nibble is read as a signed 4-bit number: 0 to 7 stay as they are, 8 becomes -8 and
        // 15 becomes -1.
        case E::setFinetune:     return "Set Finetune: " + juce::String (y >= 8 ? y - 16 : y) + "/16 semi";
        case E::patternLoop:     return y == 0 ? juce::String ("Pattern Loop: SET marker on this line")
                                               : "Pattern Loop: jump back " + juce::String (y) + " times";
        case E::retrigger:       return y == 0 ? juce::String ("Retrigger: (off)") : "Retrigger: every " + juce::String (y) + " lines";
        case E::fineVolumeUp:    return "Fine Vol Slide Up: +" + juce::String (y) + "/127";
        case E::fineVolumeDown:  return "Fine Vol Slide Down: -" + juce::String (y) + "/127";
        case E::noteCut:         return y == 0 ? juce::String ("Note Cut: now") : "Note Cut: in " + juce::String (y) + " lines";
        case E::noteDelay:       return y == 0 ? juce::String ("Note Delay: now") : "Note Delay: by " + juce::String (y) + " lines";
        case E::patternDelay:    return y == 0 ? juce::String ("Pattern Delay: (none)") : "Pattern Delay: +" + juce::String (y) + " line repeats";
        default:                 return "Extended Exx: (unknown sub-effect)";
    }
}
} // namespace

juce::String effectName (int code)
{
    if (const auto* e = findEffect (code))
        return e->name;
    return "Custom";
}

juce::String effectHelpText (int code)
{
    if (const auto* e = findEffect (code))
        return e->help;
    return customHelp;
}

// Codes past the table share '?' with row 27, so a letter cannot always be mapped back to one
// code.
char effectLetter (int code)
{
    if (const auto* e = findEffect (code))
        return e->letter;
    return '?';
}

// Reports a split only for rows with fader labels; the rest, and codes past the table, get the
// default of one fader and empty labels.
EffectFaderLabels effectFaderLabels (int code)
{
    if (const auto* e = findEffect (code); e != nullptr && e->highFader != nullptr)
        return { true, e->highFader, e->lowFader };
    return {};
}

// The mask keeps the index within the 16 words, whatever the caller passes. 0 and 8 both mean no
// change.
juce::String retriggerVolumeLabel (int x)
{
    static const char* const words[16] = {
        "no change", "fade out -1", "fade out -2", "fade out -4", "fade out -8", "fade out -16", "x 2/3", "halve",
        "no change", "rise +1", "rise +2", "rise +4", "rise +8", "rise +16", "x 1.5", "double"
    };
    return words[x & 0x0F];
}

// Gives one line of text for a code and parameter. For several effects a zero parameter means
// carrying on with the last value, so it is worded that way instead of as a rate of 0.00.
juce::String describeEffect (int codeIn, int paramIn)
{
    namespace C = engine::EffectCode;
    const int code = codeIn & 0xFF;
    const int param = paramIn & 0xFF;
    const int x = param >> 4;
    const int y = param & 0x0F;

    // Code 0 is also the Arpeggio row, so only the zero parameter marks an empty cell; code 0 with
    // 0x37 is a real arpeggio of +3 and +7. This has to be settled before the switch.
    if (code == 0 && param == 0)
        return "(no effect)";

    switch (code)
    {
        case C::arpeggio:
            return "Arpeggio: base / +" + juce::String (x) + " semi / +" + juce::String (y) + " semi";
        case C::portaUp:
            return param == 0 ? juce::String ("Porta Up: (continue last)") : "Porta Up: +" + twoDecimals (param) + " semi/line";
        case C::portaDown:
            return param == 0 ? juce::String ("Porta Down: (continue last)") : "Porta Down: -" + twoDecimals (param) + " semi/line";
        case C::tonePorta:
            return param == 0 ? juce::String ("Tone Porta: (continue glide)") : "Tone Porta: glide " + twoDecimals (param) + " semi/line to note";
        case C::vibrato:
            return param == 0 ? juce::String ("Vibrato: (continue last)")
                              : "Vibrato: speed " + juce::String (x) + ", depth " + juce::String (y) + "/16 semi";
        case C::tonePortaVolSlide:
            return "Tone Porta + " + volSlidePart (x, y) + " (uses last 3xx target/rate)";
        case C::vibratoVolSlide:
            return "Vibrato + " + volSlidePart (x, y) + " (uses last 4xy speed/depth)";
        case C::tremolo:
            return param == 0 ? juce::String ("Tremolo: (continue last)")
                              : "Tremolo: speed " + juce::String (x) + ", depth " + juce::String (y) + "/16 amplitude";
        case C::setPanning:
            // 96 to 160 inclusive counts as the centre: 95 shows L, 128 shows C and 161 shows R.
            return "Set Pan: " + juce::String (param) + " (" + (param < 96 ? "L" : param > 160 ? "R" : "C") + ")";
        case C::sampleOffset:
            return param == 0 ? juce::String ("Sample Offset: (continue last)") : "Sample Offset: start at frame " + juce::String (param * 256);
        case C::volumeSlide:
            return slideText (x, y, "Volume Slide: +", "Volume Slide: -", "Volume Slide: (no slide)", " per line");
        case C::jumpToSlot:
            // Slots are shown as two hex digits, so 10 reads "0A", whereas the line of a pattern
            // break is shown in decimal.
            return "Jump to slot " + juce::String::toHexString (param).toUpperCase().paddedLeft ('0', 2);
        case C::setVolume:
            // Values from 0x80 up are shown as the top volume, so 0x7F and 0xFF both read 127/127.
            return "Set Volume: " + juce::String ((param & 0x80) != 0 ? 127 : param) + "/127";
        case C::patternBreak:
            return "Pattern Break: next slot at line " + juce::String (param);
        case C::extended:
            return describeExtended (x, y);
        case C::setTempo:
            // 20 (0x14) divides the two meanings: 19 reads as LPB and 20 as BPM.
            if (param < 0x14)
                return param == 0 ? juce::String ("Set Tempo: (ignored)") : "Set Tempo: " + juce::String (param) + " LPB";
            return "Set Tempo: " + juce::String (param) + " BPM";
        case C::setGlobalVolume:
        {
            // 64 is full volume, so larger values are held there. The percentage is cut off, not
            // rounded: 33 gives 3300 / 64, shown as 51%.
            const int v = juce::jmin (param, 64);
            return "Set Global Volume: " + juce::String (v) + "/64 (" + juce::String (v * 100 / 64) + "%)";
        }
        case C::globalVolumeSlide:
            return slideText (x, y, "Global Vol Slide: +", "Global Vol Slide: -", "Global Vol Slide: (no slide)", " per line");
        case C::keyOff:
            return param == 0 ? juce::String ("Key Off: immediate") : "Key Off: release in " + juce::String (param) + " lines";
        case C::panSlide:
            return slideText (x, y, "Pan Slide: right by ", "Pan Slide: left by ", "Pan Slide: (no slide)", "/127 per line");
        case C::multiRetrigger:
            // The low nibble is the interval, so zero means off whatever the volume nibble says.
            // 0x73 reads "re-hit every 3 lines, vol: halve".
            if (y == 0)
                return "Multi-Retrigger: (off)";
            return "Multi-Retrigger: re-hit every " + juce::String (y) + (y == 1 ? " line" : " lines")
                 + ", vol: " + retriggerVolumeLabel (x);
        case C::tremor:
            // Each nibble holds one less than its length in lines: 0x21 is on 3 / off 2, and 0x00
            // is on 1 / off 1.
            return "Tremor: on " + juce::String (x + 1) + " / off " + juce::String (y + 1) + " lines";
        case C::extraFinePorta:
            // Only directions 1 and 2 with a non-zero amount count: 0x14 is up 4/64, while 0x10
            // and 0x34 read as inactive.
            if (x == 1 && y != 0)
                return "Extra-Fine Porta: up " + juce::String (y) + "/64 semi";
            if (x == 2 && y != 0)
                return "Extra-Fine Porta: down " + juce::String (y) + "/64 semi";
            return "Extra-Fine Porta: (inactive)";
        case C::sampleOffsetPercent:
        {
            if (param == 0)
                return "Sample Offset Percent: (continue last)";
            // Tenths of a percent, kept in whole numbers: 128 gives 128000 / 255 = 501, shown as
            // "50.1", and 255 gives 1000, shown as "100.0".
            const int t = param * 1000 / 255;
            return "Sample Offset Percent: start at " + juce::String (t / 10) + "." + juce::String (t % 10) + "% of sample";
        }
        case C::setEnvelopePosition:
            return "Set Env Position: jump to tick " + juce::String (param);
        case C::setSpeed:
            return "Set Speed: " + juce::String (param) + " ticks per row";
        default:
            return "(custom effect)";
    }
}

std::vector<EffectDescriptor> buildEffectDescriptors()
{
    std::vector<EffectDescriptor> descriptors;
    descriptors.reserve (pickerEffectOrder.size());
    for (const auto code : pickerEffectOrder)
    {
        EffectDescriptor d;
        d.code = code;
        // The letter is made a String first, because adding a plain char to a literal would only
        // offset a pointer.
        d.label = juce::String::charToString ((juce::juce_wchar) effectLetter (code)) + " - " + effectName (code);
        d.helpText = effectHelpText (code);
        d.minValue = 0;
        // These limits agree with describeEffect, which shows volumes above 127 as 127 and global
        // volumes above 64 as 64.
        d.maxValue = code == engine::EffectCode::setVolume ? 127 : code == engine::EffectCode::setGlobalVolume ? 64 : 255;
        d.markValue = 0;
        const auto faders = effectFaderLabels (code);
        d.splitNibbles = faders.split;
        d.highNibbleLabel = faders.highLabel;
        d.lowNibbleLabel = faders.lowLabel;
        descriptors.push_back (std::move (d));
    }
    return descriptors;
}

PickedEffect readPickedEffect (int code, int parameter)
{
    // Has to come before the clamp below, which sets no lower bound on the code: -1 would be
    // stored as 255.
    if (code < 0)
        return {};
    // Clamping comes before the narrowing casts, so a parameter of 300 is stored as 255, where a
    // bare cast would give 44. A code of 40 is stored as 28.
    return { (std::uint8_t) juce::jmin (code, 28), (std::uint8_t) juce::jlimit (0, 255, parameter) };
}
