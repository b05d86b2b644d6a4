/*
 * Checks the text that effects, notes, rows and volumes turn into, and the mapping from computer
 * keys to semitones. Most cases are tables of input and expected output run through free
 * functions, so no window or song is needed. The descriptor test ties the parts together: the list
 * offered by the picker must agree with the order table, the help text and the rule for which
 * effects split their parameter into two nibbles. A changed wording or limit therefore shows up
 * here as one failing row.
 */
#include <gtest/gtest.h>

#include "ui/pattern/EffectVocabulary.h"
#include "ui/pattern/GridText.h"
#include "ui/pattern/PatternEditor.h"

#include <set>

namespace effect_vocabulary_test
{
TEST (EffectVocabulary, DescribesCodesAndParametersAsTheStatusLineShowsThem)
{
    // One effect code and its parameter byte, with the exact text expected for them.
    struct Case { int code, param; const char* text; };
    // Rows sit on both sides of each limit. Pan is centred from 0x60 to 0xA0; tempo means LPB up
    // to 0x13 and BPM from 0x14; volume 0x90 is 144 and is shown as 127. When a slide has both
    // nibbles set the high one wins: 0x23 is +2. Portamento counts sixteenths of a semitone, so
    // 0x08 is 0.50, and the percent offset divides by 255, so 0x80 is 50.1%.
    const Case cases[] = {
        { 0x00, 0x00, "(no effect)" },
        { 0x00, 0x37, "Arpeggio: base / +3 semi / +7 semi" },
        { 0x01, 0x00, "Porta Up: (continue last)" },
        { 0x01, 0x10, "Porta Up: +1.00 semi/line" },
        { 0x02, 0x08, "Porta Down: -0.50 semi/line" },
        { 0x03, 0x00, "Tone Porta: (continue glide)" },
        { 0x03, 0x20, "Tone Porta: glide 2.00 semi/line to note" },
        { 0x04, 0x00, "Vibrato: (continue last)" },
        { 0x04, 0x48, "Vibrato: speed 4, depth 8/16 semi" },
        { 0x05, 0x00, "Tone Porta + no vol slide (uses last 3xx target/rate)" },
        { 0x05, 0x23, "Tone Porta + vol +2 (uses last 3xx target/rate)" },
        { 0x06, 0x03, "Vibrato + vol -3 (uses last 4xy speed/depth)" },
        { 0x07, 0x00, "Tremolo: (continue last)" },
        { 0x07, 0x21, "Tremolo: speed 2, depth 1/16 amplitude" },
        { 0x08, 0x5F, "Set Pan: 95 (L)" },
        { 0x08, 0x60, "Set Pan: 96 (C)" },
        { 0x08, 0xA0, "Set Pan: 160 (C)" },
        { 0x08, 0xA1, "Set Pan: 161 (R)" },
        { 0x09, 0x00, "Sample Offset: (continue last)" },
        { 0x09, 0x02, "Sample Offset: start at frame 512" },
        { 0x0A, 0x23, "Volume Slide: +2 per line" },
        { 0x0A, 0x04, "Volume Slide: -4 per line" },
        { 0x0A, 0x00, "Volume Slide: (no slide)" },
        { 0x0B, 0x05, "Jump to slot 05" },
        { 0x0B, 0x10, "Jump to slot 10" },
        { 0x0C, 0x40, "Set Volume: 64/127" },
        { 0x0C, 0x90, "Set Volume: 127/127" },
        { 0x0D, 0x10, "Pattern Break: next slot at line 16" },
        { 0x0E, 0x13, "Fine Porta Up: +3/16 semi (one-shot)" },
        { 0x0E, 0x22, "Fine Porta Down: -2/16 semi (one-shot)" },
        { 0x0E, 0x31, "Glissando: ON (snap tone porta to semitones)" },
        { 0x0E, 0x30, "Glissando: OFF" },
        { 0x0E, 0x46, "Vibrato Waveform: square" },
        { 0x0E, 0x73, "Tremolo Waveform: inv-sine" },
        { 0x0E, 0x5F, "Set Finetune: -1/16 semi" },
        { 0x0E, 0x57, "Set Finetune: 7/16 semi" },
        { 0x0E, 0x60, "Pattern Loop: SET marker on this line" },
        { 0x0E, 0x63, "Pattern Loop: jump back 3 times" },
        { 0x0E, 0x90, "Retrigger: (off)" },
        { 0x0E, 0x92, "Retrigger: every 2 lines" },
        { 0x0E, 0xA4, "Fine Vol Slide Up: +4/127" },
        { 0x0E, 0xB4, "Fine Vol Slide Down: -4/127" },
        { 0x0E, 0xC0, "Note Cut: now" },
        { 0x0E, 0xC3, "Note Cut: in 3 lines" },
        { 0x0E, 0xD0, "Note Delay: now" },
        { 0x0E, 0xD2, "Note Delay: by 2 lines" },
        { 0x0E, 0xE0, "Pattern Delay: (none)" },
        { 0x0E, 0xE2, "Pattern Delay: +2 line repeats" },
        { 0x0E, 0x05, "Extended Exx: (unknown sub-effect)" },
        { 0x0E, 0x85, "Extended Exx: (unknown sub-effect)" },
        { 0x0E, 0xF5, "Extended Exx: (unknown sub-effect)" },
        { 0x0F, 0x00, "Set Tempo: (ignored)" },
        { 0x0F, 0x13, "Set Tempo: 19 LPB" },
        { 0x0F, 0x14, "Set Tempo: 20 BPM" },
        { 0x10, 0x20, "Set Global Volume: 32/64 (50%)" },
        { 0x10, 0xFF, "Set Global Volume: 64/64 (100%)" },
        { 0x11, 0x31, "Global Vol Slide: +3 per line" },
        { 0x11, 0x01, "Global Vol Slide: -1 per line" },
        { 0x11, 0x00, "Global Vol Slide: (no slide)" },
        { 0x12, 0x80, "(custom effect)" },
        { 0x13, 0x10, "(custom effect)" },
        { 0x14, 0x00, "Key Off: immediate" },
        { 0x14, 0x03, "Key Off: release in 3 lines" },
        { 0x15, 0x21, "Pan Slide: right by 2/127 per line" },
        { 0x15, 0x05, "Pan Slide: left by 5/127 per line" },
        { 0x15, 0x00, "Pan Slide: (no slide)" },
        { 0x16, 0x00, "Multi-Retrigger: (off)" },
        { 0x16, 0x81, "Multi-Retrigger: re-hit every 1 line, vol: no change" },
        { 0x16, 0x73, "Multi-Retrigger: re-hit every 3 lines, vol: halve" },
        { 0x17, 0x12, "Tremor: on 2 / off 3 lines" },
        { 0x18, 0x13, "Extra-Fine Porta: up 3/64 semi" },
        { 0x18, 0x24, "Extra-Fine Porta: down 4/64 semi" },
        { 0x18, 0x30, "Extra-Fine Porta: (inactive)" },
        { 0x19, 0x00, "Sample Offset Percent: (continue last)" },
        { 0x19, 0x80, "Sample Offset Percent: start at 50.1% of sample" },
        { 0x19, 0xFF, "Sample Offset Percent: start at 100.0% of sample" },
        { 0x1A, 0x07, "Set Env Position: jump to tick 7" },
        { 0x1B, 0x07, "(custom effect)" },
        { 0x1C, 0x07, "(custom effect)" },
        { 0x1D, 0x06, "Set Speed: 6 ticks per row" },
        { 0x40, 0x01, "(custom effect)" },
        { 0x10C, 0x140, "Set Volume: 64/127" },   // only the low bytes count
    };

    // The code and parameter are printed in decimal on failure, while the table writes them in
    // hex.
    for (const auto& c : cases)
        EXPECT_EQ (describeEffect (c.code, c.param), juce::String (c.text)) << c.code << " " << c.param;
}

TEST (EffectVocabulary, LettersNamesAndHelpFollowTheCodeTable)
{
    // Codes run on from the digits through the letters up to 20, which is K, but 25 is O where
    // counting on would give P. The letter therefore cannot be computed from the code, and codes
    // without one give '?'.
    EXPECT_EQ (effectLetter (0), '0');
    EXPECT_EQ (effectLetter (10), 'A');
    EXPECT_EQ (effectLetter (15), 'F');
    EXPECT_EQ (effectLetter (16), 'G');
    EXPECT_EQ (effectLetter (20), 'K');
    EXPECT_EQ (effectLetter (25), 'O');
    EXPECT_EQ (effectLetter (27), '?');
    EXPECT_EQ (effectLetter (29), 'Z');
    EXPECT_EQ (effectLetter (30), '?');
    EXPECT_EQ (effectLetter (255), '?');

    // Code 18 has a name although the picker does not offer it; codes without a name of their own
    // share "Custom".
    EXPECT_EQ (effectName (18), "Note Probability");
    EXPECT_EQ (effectName (27), "Custom");
    EXPECT_EQ (effectName (200), "Custom");
    // Code 29 has the letter Z but no help of its own, so it gets the same general text as 31.
    EXPECT_EQ (effectHelpText (29), "Custom hex param");
    EXPECT_EQ (effectHelpText (19), "Humanize (Jxx): add random vol offset +-xx units at trigger (J00=off)");
    EXPECT_EQ (effectHelpText (31), "Custom hex param");

    const auto arpeggio = effectFaderLabels (0);
    EXPECT_TRUE (arpeggio.split);
    EXPECT_EQ (arpeggio.highLabel, "Semitone 1");
    EXPECT_EQ (arpeggio.lowLabel, "Semitone 2");
    EXPECT_FALSE (effectFaderLabels (12).split);
    // An unsplit effect leaves its nibble label empty, which the descriptor test relies on too.
    EXPECT_TRUE (effectFaderLabels (12).highLabel.isEmpty());

    // Indexed by the high nibble of the retrigger parameter. From 1 to 5 the fall doubles (4 gives
    // 8), and from 9 to 13 the rise does the same (12 gives 8); 0 and 8 both leave the volume
    // alone.
    const char* const volumeWords[16] = { "no change", "fade out -1", "fade out -2", "fade out -4", "fade out -8", "fade out -16",
                                          "x 2/3", "halve", "no change", "rise +1", "rise +2", "rise +4", "rise +8",
                                          "rise +16", "x 1.5", "double" };
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ (retriggerVolumeLabel (x), volumeWords[x]);
}

TEST (EffectVocabulary, ThePickerOffersTwentyFiveDescriptorsInItsOrder)
{
    const auto descriptors = buildEffectDescriptors();
    ASSERT_EQ (descriptors.size(), 25u);
    EXPECT_EQ (descriptors.front().label, "0 - Arpeggio");
    EXPECT_EQ (descriptors[10].code, 25);
    EXPECT_EQ (descriptors[10].label, "O - Sample Offset (percent)");
    EXPECT_EQ (descriptors.back().label, "X - Extra-Fine Porta");

    // Codes whose parameter is set as two nibbles. Code 14 is absent although its description
    // reads a sub-effect from the high nibble: the picker gives it one fader over the whole byte.
    const std::set<int> split { 0, 4, 5, 6, 7, 10, 17, 21, 22, 23, 24 };
    for (size_t i = 0; i < descriptors.size(); ++i)
    {
        const auto& d = descriptors[i];
        // Position matters as well as content, so each descriptor is compared with the order table
        // at the same index.
        EXPECT_EQ (d.code, pickerEffectOrder[i]);
        EXPECT_EQ (d.minValue, 0);
        EXPECT_EQ (d.markValue, 0);
        // Volume (12) stops at 127 and global volume (16) at 64; the rest take the full byte.
        EXPECT_EQ (d.maxValue, d.code == 12 ? 127 : d.code == 16 ? 64 : 255) << d.code;
        EXPECT_EQ (d.splitNibbles, split.count (d.code) != 0) << d.code;
        EXPECT_EQ (d.highNibbleLabel.isEmpty(), ! d.splitNibbles);
        EXPECT_EQ (d.helpText, effectHelpText (d.code));
        // These codes can be described but not picked, so a cell holding 18 or 19 opens the picker
        // with nothing selected.
        EXPECT_NE (d.code, 18);
        EXPECT_NE (d.code, 19);
        EXPECT_NE (d.code, 29);
    }
    // Right after code 25 at index 10 comes code 10, so the list does not follow the numeric
    // order.
    EXPECT_EQ (descriptors[11].label, "A - Volume Slide");
}

TEST (GridText, NoteNamesRowNumbersAndHexBytes)
{
    // The octave is the note divided by 12 and the remainder the semitone: 61 is 5 * 12 + 1, C#5,
    // and 254 is 21 * 12 + 2, D-21. A dash fills the place of the sharp.
    struct NoteCase { int note; const char* text; };
    for (const auto& c : { NoteCase { 0, "C-0" }, NoteCase { 48, "C-4" }, NoteCase { 60, "C-5" }, NoteCase { 61, "C#5" },
                           NoteCase { 119, "B-9" }, NoteCase { 254, "D-21" } })
        EXPECT_EQ (formatNoteName (c.note), c.text) << c.note;

    // Rows are three hex digits, padded with zeros: 31 is 01F.
    struct RowCase { int row; const char* text; };
    for (const auto& c : { RowCase { 0, "000" }, RowCase { 31, "01F" }, RowCase { 255, "0FF" }, RowCase { 1023, "3FF" } })
        EXPECT_EQ (formatRowNumber (c.row), c.text) << c.row;

    EXPECT_EQ (formatHexByte (12), "0C");
    EXPECT_EQ (formatHexByte (127), "7F");
}

TEST (ComputerKeyboard, TwoRowsOfAPianoMapToSemitones)
{
    // The comma ends the lower row on 12, the same semitone that q starts the upper row with.
    const juce::String lower = "zsxdcvgbhnjm,";
    for (int i = 0; i < lower.length(); ++i)
        EXPECT_EQ (semitoneForComputerKey ((unsigned) lower[i]), i) << i;

    // Seventeen keys from 12, so p is 12 + 16 = 28.
    const juce::String upper = "q2w3er5t6y7ui9o0p";
    for (int i = 0; i < upper.length(); ++i)
        EXPECT_EQ (semitoneForComputerKey ((unsigned) upper[i]), 12 + i) << i;

    // Capitals give the same semitones, so Shift or Caps Lock does not silence the keys.
    EXPECT_EQ (semitoneForComputerKey ('Z'), 0);
    EXPECT_EQ (semitoneForComputerKey ('P'), 28);
    // Some of these lie where a piano has no black key, such as 4 between e and r or f between c
    // and v; -1 means no note.
    for (auto c : { '1', '4', '8', 'a', 'f', 'k', 'l', '.', ' ', '@' })
        EXPECT_EQ (semitoneForComputerKey ((unsigned) c), -1) << c;
}

TEST (ComputerKeyboard, VelocityBecomesAVolumeByte)
{
    // 255 lies outside the volume range 0 to 127, so no velocity is not confused with a very quiet
    // one: 0.001 gives 0.
    EXPECT_EQ (velocityToVolume (0.0f), 255);
    EXPECT_EQ (velocityToVolume (-1.0f), 255);
    EXPECT_EQ (velocityToVolume (1.0f), 127);
    EXPECT_EQ (velocityToVolume (2.0f), 127);
    EXPECT_EQ (velocityToVolume (0.5f), 64);    // 63.5 rounds up
    EXPECT_EQ (velocityToVolume (0.001f), 0);
}
} // namespace effect_vocabulary_test
