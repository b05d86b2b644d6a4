// IT modules: fixtures built here byte by byte (header, sample and instrument headers, packed
// patterns, plain and compressed sample data from a known waveform), damaged and truncated files,
// and the real modules of the test-data folder.
#include "ImportedSongChecks.h"
#include "ItFixture.h"
#include "ModuleFixtureBytes.h"
#include "engine/EffectCodes.h"
#include "engine/OfflineRenderer.h"
#include "engine/RenderMath.h"
#include "formats/ItImport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace it_import_test
{
namespace
{

//==============================================================================
// The compressor side of IT sample compression, enough to build fixtures from a known waveform.

struct BitWriter
{
    std::vector<std::uint8_t> bytes;
    // Counts the bits already used in the last byte. It starts at 8, meaning full, so the first
    // write adds a byte before bytes.back() is touched on the still empty vector.
    int bit = 8;

    // Appends the low width bits of value, lowest bit first, and lets a value run on into the next
    // byte. Writing 5 and then 3 at width 9 gives the bytes 5, 6, 0: the 3 starts at bit 1 of the
    // second byte, where it reads as 6.
    void write (std::uint32_t value, int width)
    {
        for (int i = 0; i < width; ++i)
        {
            if (bit == 8)
            {
                bytes.push_back (0);
                bit = 0;
            }
            bytes.back() |= (std::uint8_t) (((value >> i) & 1) << bit);
            ++bit;
        }
    }
};

/** Compresses 8-bit values block by block, switching between widths 4, 8 and the top width 9
    the way the tracker's own encoder may, so every branch of the decoder is exercised. */
std::vector<std::uint8_t> compress8 (const std::vector<std::int8_t>& waveform, bool it215)
{
    std::vector<std::uint8_t> out;

    for (size_t start = 0; start < waveform.size(); start += 0x8000)
    {
        // Each block covers at most 0x8000 values and starts afresh: a new bit stream, width 9 and
        // both running values at 0. The decoder resets at the same places, so 40000 values become
        // blocks of 32768 and 7232 that do not depend on each other.
        const size_t end = std::min (waveform.size(), start + 0x8000);
        BitWriter w;
        int width = 9;
        std::int8_t previous = 0, previousDelta = 0;

        for (size_t k = start; k < end; ++k)
        {
            // The difference is cut to 8 bits on purpose. A step from -22 to 120 is 142, which is
            // stored as -114; the decoder's sum of -136 wraps back to 120.
            const auto delta = (std::int8_t) (waveform[k] - previous);
            // The 2.15 form stores the change of the delta instead of the delta. For the waveform
            // 5, 8 the deltas are 5, 3 and the stored values 5, -2.
            const auto value = it215 ? (std::int8_t) (delta - previousDelta) : delta;
            previous = waveform[k];
            previousDelta = delta;

            // Picks the narrowest of the three widths whose plain values cannot be mistaken for a
            // width change. Width 4 keeps the pattern 8 free, so it holds -7 to 7; width 8 keeps
            // the patterns 124 to 131 free, so it holds -124 to 123.
            const int wanted = (value >= -7 && value <= 7) ? 4 : (value >= -124 && value <= 123) ? 8 : 9;
            if (wanted != width)
            {
                // At the top width, bit 8 set means a width change and the low bits hold the new
                // width less one: 0x103 switches to 4, 0x107 to 8.
                if (width == 9)
                    w.write (0x100u | (std::uint32_t) (wanted - 1), 9);
                else if (width == 4)
                {
                    // At width 4 the change is the marker 8 followed by a 3-bit code. The code
                    // skips the current width, since a change to the same width would be
                    // pointless, hence 2 is taken off: 8 is written as 6 and 9 as 7.
                    w.write (8, 4);
                    w.write ((std::uint32_t) (wanted - 2), 3);  // both 8 and 9 are above 4
                }
                else
                {
                    // Width 8 has no separate marker: the reserved pattern itself names the new
                    // width, again leaving out the current one. Going to 4 writes 127, going to 9
                    // writes 131.
                    const int x = wanted < 8 ? wanted : wanted - 1;
                    w.write ((std::uint32_t) (124 + x - 1), 8);
                }
                width = wanted;
            }

            // The mask cuts off the sign extension, so -1 becomes 15 at width 4. At width 9 it
            // also leaves bit 8 clear, which is what tells a value from a width change.
            w.write ((std::uint32_t) (std::uint8_t) value & (width == 4 ? 15u : 255u), width);
        }

        // Each block is led by its size in bytes, low byte first, not counting these two bytes. It
        // can only be written now because the packed size is known once the last value is in.
        out.push_back ((std::uint8_t) (w.bytes.size() & 255));
        out.push_back ((std::uint8_t) (w.bytes.size() >> 8));
        out.insert (out.end(), w.bytes.begin(), w.bytes.end());
    }

    return out;
}

/** 16-bit values at the top width only: plain deltas of 16 bits with the flag bit clear. */
std::vector<std::uint8_t> compress16 (const std::vector<std::int16_t>& waveform)
{
    std::vector<std::uint8_t> out;

    // A block of 16-bit data holds 0x4000 values, half as many as an 8-bit one, so both stand for
    // 32768 bytes of unpacked sample.
    for (size_t start = 0; start < waveform.size(); start += 0x4000)
    {
        const size_t end = std::min (waveform.size(), start + 0x4000);
        BitWriter w;
        std::int16_t previous = 0;
        for (size_t k = start; k < end; ++k)
        {
            // The cast to 16 unsigned bits keeps bit 16 clear, even for a negative delta: -1 goes
            // out as 0xFFFF. With that bit set, the decoder would take the value for a width
            // change.
            w.write ((std::uint16_t) (std::int16_t) (waveform[k] - previous), 17);
            previous = waveform[k];
        }
        out.push_back ((std::uint8_t) (w.bytes.size() & 255));
        out.push_back ((std::uint8_t) (w.bytes.size() >> 8));
        out.insert (out.end(), w.bytes.begin(), w.bytes.end());
    }

    return out;
}

/** A waveform with steps large enough that the delta sums must wrap at 8 bits. */
std::vector<std::int8_t> knownWaveform8 (size_t n)
{
    std::vector<std::int8_t> v (n);
    for (size_t k = 0; k < n; ++k)
    {
        const double sine = 100.0 * std::sin ((double) k * 0.05);
        // Every 97th frame leaves the sine for a spike, 120 and -127 in turn. At frame 194 the
        // step goes from -22 to 120, which is more than 8 signed bits can hold, while the slow
        // parts of the sine give the small deltas that bring in width 4.
        v[k] = (k % 97 == 0) ? (std::int8_t) ((k / 97) % 2 == 0 ? 120 : -127) : (std::int8_t) std::lround (sine);
    }
    return v;
}

//==============================================================================
std::optional<ModuleImportResult> importIt (const ModuleFixtureBytes& m, juce::String* why = nullptr)
{
    return importItData (m.b.data(), m.b.size(), why);
}

// Hands the packed blocks straight to the decoder with no module around them, so a failure here
// points at the unpacking and not at the reading of headers.
std::vector<std::int32_t> decode (const std::vector<std::uint8_t>& source, std::uint64_t frames, bool sixteen, bool it215)
{
    std::vector<std::int32_t> out;
    decodeItCompressedSample (source.data(), source.size(), frames, sixteen, it215, out);
    return out;
}

// Puts the two-byte length in front of hand-written bits, making a single complete block for tests
// that choose each stored value themselves.
std::vector<std::uint8_t> block (const BitWriter& w)
{
    std::vector<std::uint8_t> b { (std::uint8_t) (w.bytes.size() & 255), (std::uint8_t) (w.bytes.size() >> 8) };
    b.insert (b.end(), w.bytes.begin(), w.bytes.end());
    return b;
}

} // namespace

//==============================================================================
TEST (ItImport, CompressedValuesAccumulate)
{
    BitWriter w;
    w.write (5, 9);
    w.write (3, 9);
    const auto source = block (w);

    // The same two stored values are read both ways. Summed once they give 5 and 5 + 3 = 8; under
    // the 2.15 form the deltas are 5 and 8, and the values 5 and 13.
    EXPECT_EQ (decode (source, 2, false, false), (std::vector<std::int32_t> { 5, 8 }));
    EXPECT_EQ (decode (source, 2, false, true), (std::vector<std::int32_t> { 5, 13 }));

    // Through a whole module: frames 5/128 and 8/128, or 13/128 under the 2.15 flag.
    for (const bool it215 : { false, true })
    {
        ItModuleDesc desc;
        // Flag 1 says that the sample has data and flag 8 that the data is packed. The frame count
        // 2 must be given outright, because it does not follow from the 5 packed bytes.
        desc.samples.push_back ({ "packed", 1 | 8, 64, 1, 32, 2, 0, 0, 8363, source });
        desc.patterns.push_back ({ packItPattern (64, {}) });
        // The packed bytes are the same in both rounds. This header field alone decides whether
        // the importer sums once or twice.
        desc.compatibleWith = it215 ? 0x0215 : 0x0214;
        const auto result = importIt (makeIt (desc));
        ASSERT_TRUE (result.has_value());
        const auto& frames = result->song.instruments[0].samples[0].frames;
        ASSERT_EQ (frames.size(), 2u);
        EXPECT_FLOAT_EQ (frames[0], 5.0f / 128.0f);
        EXPECT_FLOAT_EQ (frames[1], (it215 ? 13.0f : 8.0f) / 128.0f);
    }
}

TEST (ItImport, CompressedSumsWrapAtTheSampleWidth)
{
    // A top-width value of 200 is the 8-bit delta -56: the tracker's 8-bit sum wraps there.
    BitWriter w;
    w.write (200, 9);
    w.write (100, 9);
    EXPECT_EQ (decode (block (w), 2, false, false), (std::vector<std::int32_t> { -56, 44 }));

    // A zero block length is skipped without using up frames.
    auto withEmpty = block (w);
    withEmpty.insert (withEmpty.begin(), { 0, 0 });
    EXPECT_EQ (decode (withEmpty, 2, false, false), (std::vector<std::int32_t> { -56, 44 }));
}

TEST (ItImport, CompressedWaveformRoundTrips)
{
    const auto waveform = knownWaveform8 (40000);     // two blocks, with steps that need the wrap

    for (const bool it215 : { false, true })
    {
        const auto decoded = decode (compress8 (waveform, it215), waveform.size(), false, it215);
        ASSERT_EQ (decoded.size(), waveform.size());
        // Stops at the first frame that differs: values are running sums, so one wrong delta would
        // also spoil the frames after it in the block and bury the cause.
        for (size_t k = 0; k < waveform.size(); ++k)
            ASSERT_EQ (decoded[k], waveform[k]) << "frame " << k << (it215 ? " (2.15)" : "");
    }

    // 20000 frames need two blocks of 16-bit data, 16384 and 3616. The spikes of 32000 and -32000
    // make steps wider than 16 signed bits: from about -15000 up to 32000 is about 47000, so these
    // sums have to wrap as well.
    std::vector<std::int16_t> wide (20000);
    for (size_t k = 0; k < wide.size(); ++k)
        wide[k] = (std::int16_t) ((k % 50 == 0) ? ((k / 50) % 2 == 0 ? 32000 : -32000) : std::lround (20000.0 * std::sin ((double) k * 0.01)));
    const auto decodedWide = decode (compress16 (wide), wide.size(), true, false);
    for (size_t k = 0; k < wide.size(); ++k)
        ASSERT_EQ (decodedWide[k], wide[k]) << "frame " << k;

    // The same waveform through the importer, as an 8-bit compressed sample.
    ItModuleDesc desc;
    desc.samples.push_back ({ "wave", 1 | 8, 64, 1, 32, (std::int64_t) waveform.size(), 0, 0, 8363, compress8 (waveform, true) });
    desc.patterns.push_back ({ packItPattern (64, {}) });
    desc.compatibleWith = 0x0215;
    const auto result = importIt (makeIt (desc));
    ASSERT_TRUE (result.has_value());
    const auto& frames = result->song.instruments[0].samples[0].frames;
    ASSERT_EQ (frames.size(), waveform.size());
    // Every 13th frame is enough, as the decoder was compared frame by frame above. 13 shares no
    // factor with 97, so a few of the spikes are still among the frames looked at.
    for (size_t k = 0; k < waveform.size(); k += 13)
        ASSERT_FLOAT_EQ (frames[k], (float) waveform[k] / 128.0f) << k;
}

TEST (ItImport, BrokenCompressedDataStaysBounded)
{
    const auto source = compress8 (knownWaveform8 (1000), false);

    // A short block decodes what it holds and leaves the rest at 0; nothing is read past the end.
    auto cut = source;
    // The length at the head of the block still states the full size, so the decoder has to go by
    // the bytes it was given and not by that number.
    cut.resize (source.size() / 2);
    const auto decoded = decode (cut, 1000, false, false);
    EXPECT_EQ (decoded.size(), 1000u);
    EXPECT_EQ (decoded.back(), 0);

    // A frame count far beyond what the data can hold is capped before anything is allocated.
    ItModuleDesc desc;
    desc.samples.push_back ({ "huge", 1 | 8, 64, 1, 32, 0xFFFFFFF0, 0, 0, 8363, { 4, 0, 1, 2, 3, 4 } });
    desc.samples.push_back ({ "plain", 1, 64, 1, 32, 0xFFFFFFF0, 0, 0, 8363, { 1, 2, 3 } });
    desc.patterns.push_back ({ packItPattern (64, {}) });
    const auto result = importIt (makeIt (desc));
    ASSERT_TRUE (result.has_value());
    // The 9 bytes are the 6 of this sample and the 3 of the next. Eight frames a byte is the
    // loosest possible bound, one bit for each value, so at most 72 frames may come out of a
    // header that claims over four billion.
    EXPECT_LE (result->song.instruments[0].samples[0].frames.size(), 9u * 8u);   // 9 bytes to the end
    // Plain data that cannot fill its stated length gives no frames at all, not the 3 that are
    // there, and the rest of the module still imports.
    EXPECT_TRUE (result->song.instruments[1].samples[0].frames.empty());

    // Garbage as compressed data, of every length: no crash, every value in range.
    std::vector<std::uint8_t> noise (3000);
    // The noise is computed from the index, not drawn at random, so a failure comes back the same
    // on the next run.
    for (size_t k = 0; k < noise.size(); ++k)
        noise[k] = (std::uint8_t) ((k * 2654435761u) >> 13);
    // Starts at lengths 0 and 1, which are too short even for a block's two length bytes. The 2.15
    // form is on, so both running sums are put to the test by the garbage.
    for (size_t length = 0; length < 300; ++length)
        for (const bool sixteen : { false, true })
        {
            std::vector<std::uint8_t> prefix (noise.begin(), noise.begin() + (std::ptrdiff_t) length);
            for (auto v : decode (prefix, 5000, sixteen, true))
                ASSERT_TRUE (sixteen ? (v >= -32768 && v <= 32767) : (v >= -128 && v <= 127));
        }
}

TEST (ItImport, SampleModeModule)
{
    ItModuleDesc desc;
    // Only 1 and 0 survive: 254 is a marker to skip, 7 is beyond the four patterns, and 255 ends
    // the song, so the last 1 is not reached.
    desc.orders = { 1, 254, 7, 0, 255, 1 };
    // Speed 0 and tempo 31 both lie just below what the song accepts and are raised to 1 and 32,
    // as checked below.
    desc.speed = 0;
    desc.tempo = 31;

    // Volume 32 of 64 becomes 0.5. The top bit of the pan byte switches the sample's own pan on,
    // and the 16 of 64 below it becomes 0.25. A rate of 0 falls back to 8363. Flag 16 turns on the
    // loop from 1 to 3.
    ItSampleDesc plain8 { "signed 8", 1 | 16, 32, 1, 0x80 | 16, -1, 1, 3, 0, { 0, 64, 0x80, 0xFF } };
    // The 0 after the volume marks the data as unsigned, so the middle is 128: the bytes 0, 128,
    // 255 become -1, 0 and 127/128. Pan 0xC0 is the top bit plus 64, fully right.
    ItSampleDesc unsigned8 { "unsigned 8", 1, 64, 0, 0xC0, -1, 0, 0, 44100, { 0, 128, 255 } };
    ItSampleDesc stereo16 { "stereo 16", 1 | 2 | 4, 64, 1, 32, 100, 0, 0, 8363, {} };
    // The two channels lie one after the other, not interleaved: 100 values of 0x4000, which is
    // 0.5, then 100 of 0x8080, which is negative. A reader that mixed the halves or took them in
    // turn would show it in the frames.
    for (int k = 0; k < 200; ++k)
        stereo16.data.push_back (k < 100 ? 0x00 : 0x80), stereo16.data.push_back (k < 100 ? 0x40 : 0x80);
    desc.samples = { plain8, unsigned8, stereo16 };

    // A cell is row, channel, note, instrument, volume column, effect and parameter, with -1 for a
    // part that is absent. Effects are numbered from A = 1, so 13 is M, 19 is S, 20 is T and 22 is
    // V, while 27 lies past Z: it is dropped and not counted in the notes.
    const std::vector<ItCellDesc> cells {
        { 0, 0, 60, 1, 64, 1, 0x06 },
        { 0, 1, 253, 2, 160, -1 },
        { 0, 2, 130, 4, 192, -1 },
        { 0, 3, 119, 3, 160, 8, 0x11 },
        { 1, 0, 0, -1, 100, 20, 0x10 },
        { 1, 1, 254, -1, 32, 20, 0x80 },
        { 1, 2, 255, -1, -1, 22, 0x80 },
        { 1, 3, -1, -1, -1, 27, 0x01 },
        { 2, 0, -1, -1, -1, 13, 0x20 },
        { 2, 1, -1, -1, -1, 19, 0x81 },
        { 2, 2, -1, -1, -1, 19, 0xB2 },
        { 2, 3, -1, -1, -1, 25, 0x01 },
    };
    // The first pattern has no packed data and must still come out as 64 empty rows, since the
    // order list plays it.
    desc.patterns.push_back ({ {}, 64, true });
    desc.patterns.push_back ({ packItPattern (32, cells), 32 });
    // Row counts outside the allowed range are pulled in instead of refusing the file: 0 becomes 1
    // and 300 becomes 256.
    desc.patterns.push_back ({ packItPattern (1, {}), 0 });
    desc.patterns.push_back ({ packItPattern (1, {}), 300 });

    const auto result = importIt (makeIt (desc));
    ASSERT_TRUE (result.has_value());
    const auto& song = result->song;

    EXPECT_EQ (song.name, "IT fixture");
    EXPECT_EQ (song.ticksPerRow, 1);
    EXPECT_DOUBLE_EQ (song.bpm, 32.0);
    EXPECT_EQ ((int) song.compatProfile, 4);
    EXPECT_TRUE (song.effectMemory);
    EXPECT_EQ (song.sequence, (std::vector<std::int32_t> { 1, 0 }));
    ASSERT_EQ (song.tracks.size(), 4u);
    EXPECT_FLOAT_EQ (song.moduleGain, 0.5f * 48.0f / 64.0f);     // 1 / sqrt (4) at mixing volume 48

    ASSERT_EQ (song.patterns.size(), 4u);
    EXPECT_EQ (song.patterns[0].getNumRows(), 64);
    EXPECT_EQ (song.patterns[1].getNumRows(), 32);
    EXPECT_EQ (song.patterns[2].getNumRows(), 1);
    EXPECT_EQ (song.patterns[3].getNumRows(), 256);

    const auto& p = song.patterns[1];
    EXPECT_EQ (p.getCell (0, 0).note, 60);
    EXPECT_EQ (p.getCell (0, 1).note, core::NoteColumn::keyOff);
    EXPECT_EQ (p.getCell (0, 2).note, core::NoteColumn::emptyNote);
    EXPECT_EQ (p.getCell (0, 3).note, 119);
    EXPECT_EQ (p.getCell (1, 0).note, 0);
    EXPECT_EQ (p.getCell (1, 1).note, core::NoteColumn::emptyNote);   // ^^^ cuts: in the second effect pair
    EXPECT_EQ (p.getCell (1, 1).effect2, engine::EffectCode::extended);
    EXPECT_EQ (p.getCell (1, 1).param2, 0xC0);
    EXPECT_EQ (p.getCell (1, 2).note, core::NoteColumn::keyOff);
    EXPECT_EQ (p.getCell (0, 2).instrument, 0);         // 4 is beyond the three instruments
    EXPECT_EQ (p.getCell (0, 3).instrument, 3);
    // Volumes go from 0..64 to 0..127 in whole numbers, cut and not rounded: 64 gives 127, and 32
    // gives 63 from 63.5.
    EXPECT_EQ (p.getCell (0, 0).volume, 127);
    EXPECT_EQ (p.getCell (1, 1).volume, 63);
    EXPECT_EQ (p.getCell (1, 0).volume, core::NoteColumn::noVolume);

    struct Expected { int row, column, code, param; };
    // Volume column values from 128 on are a pan: 160 is 32 of 64 and gives 127, 192 is 64 and
    // gives 255. In row 0, column 3 the cell has a vibrato of its own, which wins over the pan.
    // S81 is a pan as well, 1 of 15, scaled by 17.
    const Expected effects[] = {
        { 0, 0, engine::EffectCode::setSpeed, 6 }, { 0, 1, engine::EffectCode::setPanning, 127 },
        { 0, 2, engine::EffectCode::setPanning, 255 }, { 0, 3, engine::EffectCode::vibrato, 0x11 },
        { 1, 0, 0, 0 }, { 1, 1, engine::EffectCode::setTempo, 0x80 }, { 1, 2, engine::EffectCode::setGlobalVolume, 0x40 },
        { 1, 3, 0, 0 }, { 2, 0, engine::EffectCode::setChannelVolume, 0x20 },
        { 2, 1, engine::EffectCode::setPanning, 17 }, { 2, 2, 0, 0 }, { 2, 3, 0, 0 },
    };
    for (const auto& e : effects)
    {
        EXPECT_EQ (p.getCell (e.row, e.column).effect, e.code) << e.row << "/" << e.column;
        EXPECT_EQ (p.getCell (e.row, e.column).param, e.param) << e.row << "/" << e.column;
    }

    // M20 plays (converted above): no note about channel volume.
    ASSERT_EQ (result->notes.size(), 2u);
    EXPECT_EQ (result->notes[0].title, "Stereo samples");
    EXPECT_EQ (result->notes[0].detail, "Stereo samples import as their left channel only.");
    EXPECT_EQ (result->notes[0].count, 1);
    EXPECT_EQ (result->notes[0].flag, 0);
    EXPECT_EQ (result->notes[1].title, "Some effects");
    EXPECT_EQ (result->notes[1].detail, "A few IT effects (panbrello, MIDI macro, tempo slide, uncommon Sxy) are not reproduced.");
    EXPECT_EQ (result->notes[1].count, 3);              // T10, SB2, Y
    EXPECT_EQ (result->notes[1].flag, 1);
    EXPECT_TRUE (result->messages.isEmpty());

    // Without instrument mode each sample becomes an instrument of its own, holding that one
    // sample, so cells go on naming it by the same number.
    ASSERT_EQ (song.instruments.size(), 3u);
    const auto& a = song.instruments[0];
    EXPECT_EQ (a.name, "signed 8");
    ASSERT_EQ (a.regions.size(), 1u);
    const auto& s = a.samples[0];
    EXPECT_EQ (s.rootNote, 60);
    EXPECT_DOUBLE_EQ (s.sampleRate, 8363.0);
    EXPECT_FLOAT_EQ (s.defaultVolume, 0.5f);
    EXPECT_TRUE (s.defaultPanSet);
    EXPECT_FLOAT_EQ (s.defaultPan, 0.25f);
    EXPECT_EQ (s.frames, (std::vector<float> { 0.0f, 0.5f, -1.0f, -1.0f / 128.0f }));
    EXPECT_EQ (s.fileBitDepth, 8);
    EXPECT_FALSE (s.fileFloat);
    EXPECT_EQ (s.loopType, 1);
    EXPECT_EQ (s.loopStart, 1u);
    EXPECT_EQ (s.loopEnd, 3u);

    const auto& u = song.instruments[1].samples[0];
    EXPECT_DOUBLE_EQ (u.sampleRate, 44100.0);
    EXPECT_FLOAT_EQ (u.defaultPan, 1.0f);
    EXPECT_EQ (u.frames, (std::vector<float> { -1.0f, 0.0f, 127.0f / 128.0f }));

    const auto& st = song.instruments[2].samples[0];
    ASSERT_EQ (st.frames.size(), 100u);                 // the left half of 200 frames of data
    EXPECT_FLOAT_EQ (st.frames[0], 0.5f);
    EXPECT_FLOAT_EQ (st.frames[99], 0.5f);
    EXPECT_EQ (st.fileBitDepth, 16);
    // The pan byte was 32 with the top bit clear, so the sample leaves the channel's pan alone,
    // although a pan value is present.
    EXPECT_FALSE (st.defaultPanSet);
}

TEST (ItImport, PackedPatternsRememberPerChannel)
{
    // Channel 2: full mask once, then the mask is reused and the "last value" bits repeat it.
    ModuleFixtureBytes packed;
    // 0x82 is channel 2 with the top bit saying that a mask follows. Mask 0x0F announces note,
    // instrument, volume and effect, so 48, 1, 40 and the pair 1, 3 come next, in that order, and
    // 0 ends the row. Mask bits 0xF0 stand for the same four parts taken from memory.
    packed.u8 (0x82).u8 (0x0F).u8 (48).u8 (1).u8 (40).u8 (1).u8 (0x03).u8 (0);   // row 0
    packed.u8 (0x82).u8 (0xF0).u8 (0);                                           // row 1: all remembered
    packed.u8 (0x02).u8 (0);                                                     // row 2: same mask (0xF0)
    packed.u8 (0x82).u8 (0x01).u8 (50).u8 (0);                                   // row 3: note only

    ItModuleDesc desc;
    desc.samples.push_back ({ "s", 1, 64, 1, 32, -1, 0, 0, 8363, { 1, 2 } });
    // Eight rows are declared, but the data ends after four. The rows without data must come out
    // empty, which row 4 checks below.
    desc.patterns.push_back ({ packed.b, 8 });
    const auto result = importIt (makeIt (desc));
    ASSERT_TRUE (result.has_value());
    const auto& p = result->song.patterns[0];
    // Only channel 2 holds cells, yet the unused channel before it keeps its track; otherwise the
    // cells would move to another column.
    ASSERT_EQ (result->song.tracks.size(), 2u);

    for (int row : { 0, 1, 2 })
    {
        const auto& cell = p.getCell (row, 1);
        EXPECT_EQ (cell.note, 48) << row;
        EXPECT_EQ (cell.instrument, 1) << row;
        EXPECT_EQ (cell.volume, 40 * 127 / 64) << row;
        EXPECT_EQ (cell.effect, engine::EffectCode::setSpeed) << row;
        EXPECT_EQ (cell.param, 3) << row;
    }
    EXPECT_EQ (p.getCell (3, 1).note, 50);
    EXPECT_EQ (p.getCell (3, 1).instrument, 0);     // as the module has it: the player takes the channel's last
    EXPECT_TRUE (p.getCell (4, 1).isEmpty());
    EXPECT_TRUE (p.getCell (0, 0).isEmpty());
}

TEST (ItImport, InstrumentsKeepTheirKeyboard)
{
    ItModuleDesc desc;
    desc.instrumentMode = true;
    desc.samples.push_back ({ "one", 1, 64, 1, 32, -1, 0, 0, 8363, { 10, 10 } });
    desc.samples.push_back ({ "two", 1, 64, 1, 32, -1, 0, 0, 8363, { 20, 20, 20 } });
    desc.samples.push_back ({ "empty", 0, 64, 1, 32, -1, 0, 0, 8363, {} });

    ItInstrumentDesc alternating;
    alternating.name = "alternating";
    // Even keys play sample 2 and odd keys sample 1, so no two neighbours share a sample and each
    // of the 120 keys needs its own region, the largest number a keyboard can ask for.
    for (int note = 0; note < 120; ++note)
        alternating.keyboard[(size_t) note] = (std::uint8_t) (note % 2 == 0 ? 2 : 1);
    ItInstrumentDesc silent;
    silent.name = "silent";
    ItInstrumentDesc split;
    split.name = "split";
    for (int note = 0; note < 120; ++note)
        split.keyboard[(size_t) note] = (std::uint8_t) (note < 48 ? 1 : note < 72 ? 3 : 2);
    split.keyboard[5] = 9;                              // beyond the samples: plays nothing
    split.keyboard[100] = 0;                            // no sample

    desc.instruments = { alternating, silent, split };
    desc.patterns.push_back ({ packItPattern (64, { { 0, 0, 60, 3 }, { 0, 1, 60, 4 } }) });

    const auto result = importIt (makeIt (desc));
    ASSERT_TRUE (result.has_value());
    const auto& song = result->song;
    ASSERT_EQ (song.instruments.size(), 3u);

    // Each run of keys is a region of its sample; each sample is held once.
    const auto& a = song.instruments[0];
    EXPECT_EQ (a.name, "alternating");
    ASSERT_EQ (a.samples.size(), 2u);
    // Samples are held in the order the keyboard first uses them, not in file order: key 0 plays
    // "two", so that one becomes index 0.
    EXPECT_EQ (a.samples[0].name, "two");
    EXPECT_EQ (a.samples[1].name, "one");
    ASSERT_EQ (a.regions.size(), 120u);
    for (int note = 0; note < 120; ++note)
        EXPECT_EQ (a.regions[(size_t) note], (core::KeyRegion { note % 2 == 0 ? 0 : 1, (std::uint8_t) note, (std::uint8_t) note })) << note;

    EXPECT_TRUE (song.instruments[1].samples.empty());
    EXPECT_TRUE (song.instruments[1].regions.empty());

    // The empty sample's keys, the key beyond the samples and the key without one play nothing.
    const auto& split3 = song.instruments[2];
    ASSERT_EQ (split3.samples.size(), 2u);
    EXPECT_EQ (split3.samples[0].name, "one");
    EXPECT_EQ (split3.samples[1].name, "two");
    // Regions number the samples within the instrument from 0, so 0 is "one" and 1 is "two". The
    // gaps are key 5, the keys 48 to 71 of the empty sample, and key 100; each gap ends a run,
    // which is why both samples have two regions.
    const std::vector<core::KeyRegion> regions { { 0, 0, 4 }, { 0, 6, 47 }, { 1, 72, 99 }, { 1, 101, 119 } };
    EXPECT_EQ (split3.regions, regions);

    EXPECT_EQ (song.patterns[0].getCell (0, 0).instrument, 3);
    // The cell named instrument 4 of three, so its number is dropped, while the 3 next to it
    // stays.
    EXPECT_EQ (song.patterns[0].getCell (0, 1).instrument, 0);
    EXPECT_TRUE (result->notes.empty()) << "an instrument of several samples is no longer a note of the import";

    // Instrument mode is still on. The file then has no instruments, and its samples are not
    // turned into instruments in their place.
    desc.instruments.clear();
    const auto none = importIt (makeIt (desc));
    ASSERT_TRUE (none.has_value());
    EXPECT_TRUE (none->song.instruments.empty());
}

TEST (ItImport, NamesThatAreNotUtf8ReadAsEightBitText)
{
    ItModuleDesc desc;
    desc.instrumentMode = true;
    // A lone 0xE9 at the end of a name is not valid UTF-8, so it is read as 8-bit text and becomes
    // the same letter that the next sample already spells in two bytes. The second name must pass
    // through unchanged, not be converted twice.
    desc.samples.push_back ({ "Caf\xE9", 1, 64, 1, 32, -1, 0, 0, 8363, { 10, 10 } });
    desc.samples.push_back ({ "Caf\xC3\xA9", 1, 64, 1, 32, -1, 0, 0, 8363, { 20, 20 } });
    ItInstrumentDesc latin;
    latin.name = "Sol \xF0";
    latin.keyboard.fill (1);
    ItInstrumentDesc utf8;
    utf8.name = "Sol \xC3\xB0";
    utf8.keyboard.fill (2);
    desc.instruments = { latin, utf8 };
    desc.patterns.push_back ({ packItPattern (64, {}) });

    const auto result = importIt (makeIt (desc));
    ASSERT_TRUE (result.has_value());
    for (const size_t i : { 0u, 1u })
    {
        EXPECT_EQ (result->song.instruments[i].name, "Sol \xC3\xB0") << i;
        ASSERT_EQ (result->song.instruments[i].samples.size(), 1u) << i;
        EXPECT_EQ (result->song.instruments[i].samples[0].name, "Caf\xC3\xA9") << i;
    }
}

TEST (ItImport, DamagedFilesAreRefusedOrCut)
{
    ItModuleDesc desc;
    desc.samples.push_back ({ "s", 1 | 8, 64, 1, 32, 500, 0, 0, 8363, compress8 (knownWaveform8 (500), false) });
    desc.samples.push_back ({ "t", 1, 64, 1, 32, -1, 0, 0, 8363, { 1, 2, 3, 4 } });
    desc.patterns.push_back ({ packItPattern (64, { { 0, 0, 60, 1, 30, 1, 5 }, { 10, 5, 61, 2 } }) });
    const auto good = makeIt (desc);
    ASSERT_TRUE (importIt (good).has_value());

    struct Case { const char* what; size_t at; int value; };
    // 32, 36 and 38 are the places of the 16-bit counts of orders, samples and patterns in the
    // header. A claim of 60000 orders pushes the tables behind the order list past the end of this
    // small file.
    const Case cases[] = {
        { "signature", 0, 'X' }, { "no samples", 36, 0 }, { "no patterns", 38, 0 },
        { "4001 samples", 36, 4001 }, { "4001 patterns", 38, 4001 }, { "tables beyond the end", 32, 60000 },
    };
    for (const auto& c : cases)
    {
        // Each case starts from the good module again, so exactly one field is wrong and the
        // refusal can be put down to it.
        auto bad = good;
        bad.put16 (c.at, c.value);
        if (c.at == 0)
            bad.put8 (0, c.value);
        juce::String why;
        EXPECT_FALSE (importIt (bad, &why).has_value()) << c.what;
        EXPECT_FALSE (why.isEmpty()) << c.what;
    }

    EXPECT_FALSE (importItData (nullptr, 0).has_value());
    // The header takes 192 bytes, so 191 is the longest input that cannot hold one.
    EXPECT_FALSE (importItData (good.b.data(), 191).has_value());

    // Cuts the good module at each possible length. Both refusing and importing are fine here;
    // what a cut file may not do is leave the sequence pointing at a pattern that was lost.
    for (size_t length = 0; length <= good.size(); ++length)
    {
        const auto result = importItData (good.b.data(), length);
        if (result)
        {
            for (auto entry : result->song.sequence)
                EXPECT_TRUE (result->song.isValidPattern (entry));
        }
    }

    // Thousands of long patterns as wide as the format allows would make a song without bound.
    ItModuleDesc wide;
    wide.samples.push_back ({ "s", 1, 64, 1, 32, -1, 0, 0, 8363, { 1, 2 } });
    // One note in the last row of the last channel forces the full 256 rows by 64 channels, 16384
    // cells, from a few packed bytes. Times 4000 patterns that is over 65 million cells. 4000 is
    // one less than the count refused above, so the refusal has to come from the total size.
    const ItPatternDesc longWide { packItPattern (256, { { 255, 63, 60, 1 } }), 256 };
    wide.patterns.assign (4000, longWide);
    const auto many = makeIt (wide);
    juce::String why;
    EXPECT_FALSE (importIt (many, &why).has_value());
    EXPECT_TRUE (why.contains ("too large")) << why;
}

TEST (ItImport, InstrumentsBeyondTheFormatsCountsAreLeftOut)
{
    // A header may claim 65,535 instruments; a song of them would not even save whole.
    ItModuleDesc desc;
    desc.instrumentMode = true;
    desc.samples.push_back ({ "s", 1, 64, 1, 32, -1, 0, 0, 8363, { 10, 20 } });
    ItInstrumentDesc instrument;
    instrument.keyboard.fill (1);
    desc.instruments.assign (65535, instrument);
    desc.patterns.push_back ({ packItPattern (64, { { 0, 0, 60, 1 } }) });

    const auto result = importIt (makeIt (desc));
    ASSERT_TRUE (result.has_value());
    // Surplus instruments are cut and reported, whereas too many samples or patterns refuse the
    // whole file.
    EXPECT_EQ (result->song.instruments.size(), 4000u);
    EXPECT_EQ (result->song.instruments.back().samples.size(), 1u);
    EXPECT_TRUE (result->messages.contains ("IT has 65535 instruments - capped at 4000.")) << result->messages.joinIntoString ("\n");
}

TEST (ItImport, RealModulesImport)
{
    // The macro has to be a string literal, because it is joined to "/modules" at compile time.
    const juce::File folder (QUOR_TEST_DATA_DIR "/modules");
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.it");
    // A checkout without the modules skips the test instead of failing it, or passing it with
    // nothing checked.
    if (files.isEmpty())
        GTEST_SKIP() << "no IT modules in " << folder.getFullPathName();

    for (const auto& file : files)
    {
        juce::String why;
        const auto result = importItFile (file, &why);
        ASSERT_TRUE (result.has_value()) << file.getFileName() << ": " << why;

            expectPlayableImportedSong (result->song, file.getFileName().toStdString());
    }
}

//============================================================================== Volumes
namespace
{
/** A looped 8-bit sample at half scale: the output level tells the note's volume. */
ItSampleDesc halfScaleLoop (int globalVolume = 64)
{
    // 64 bytes of the value 64 are a constant 64/128 = 0.5, looped from end to end. With no
    // waveform to average out, the output level follows the gains alone.
    ItSampleDesc s { "half", 1 | 16, 64, 1, 32, -1, 0, 64, 8363, std::vector<std::uint8_t> (64, 64) };
    s.globalVolume = globalVolume;
    return s;
}

/** Mean absolute level of the left output over [from, to) seconds at 44.1 kHz. */
double levelBetween (const core::Song& song, double from, double to)
{
    // Renders from the start of the song up to the end of the window, so that effects and slides
    // before it have taken place. The caller must give a from below to, or the mean divides by
    // zero.
    const auto snapshot = engine::buildSongSnapshot (song);
    auto renderer = std::make_unique<engine::OfflineRenderer>();
    std::vector<float> left;
    renderer->render (snapshot, 44100.0, (std::int64_t) (to * 44100.0) + 1, 0, 1.0f, [&] (const float* l, const float*, int n)
    {
        left.insert (left.end(), l, l + n);
        return true;
    }, {});
    double sum = 0.0;
    const auto a = (size_t) (from * 44100.0), b = (size_t) (to * 44100.0);
    for (size_t i = a; i < b; ++i)
        sum += std::abs (left[i]);
    return sum / (double) (b - a);
}
} // namespace

TEST (ItImport, SongChannelSampleAndInstrumentVolumesCarryOver)
{
    ItModuleDesc desc;
    desc.instrumentMode = true;
    desc.globalVolume = 64;
    desc.mixingVolume = 32;
    desc.channelVolumes = { 64, 32, 0, 64 };
    desc.channelPans = { 0, 64, 100, 128 | 32 };
    desc.samples = { halfScaleLoop (32) };
    ItInstrumentDesc quiet;
    quiet.name = "quiet";
    quiet.keyboard.fill (1);
    quiet.globalVolume = 64;
    quiet.fadeout = 8;
    // Volume envelope on with sustain: nodes (64 at 0, 32 at 10, 0 at 20), sustain at node 1.
    quiet.volumeEnvelope = { 1 | 4, 3, 0, 0, 1, 1, 64, 0, 0, 32, 10, 0, 0, 20, 0 };
    // The envelope block has a fixed size in the file. The unused nodes are filled with zeros so
    // that the fields behind it stay in place.
    quiet.volumeEnvelope.resize (82, 0);
    desc.instruments = { quiet };
    // The only note is on the fourth channel, which makes the song four tracks wide and so gives
    // the factor 1 / sqrt (4) in the gain below.
    desc.patterns.push_back ({ packItPattern (64, { { 0, 3, 60, 1 } }) });

    const auto result = importIt (makeIt (desc));
    ASSERT_TRUE (result.has_value());
    const auto& song = result->song;
    ASSERT_EQ (song.tracks.size(), 4u);

    EXPECT_FLOAT_EQ (song.moduleGain, 0.5f * 0.5f * 0.5f);     // 1 / sqrt (4), global 64 of 128, mixing 32 of 64
    EXPECT_EQ (song.tracks[0].defaultVolume, 127);
    // 32 of 64 is 63.5 of 127 and is rounded up here, unlike a cell's volume, where the same 32 is
    // cut to 63. The ratio for M40 in the channel volume test rests on this 64.
    EXPECT_EQ (song.tracks[1].defaultVolume, 64);
    EXPECT_EQ (song.tracks[2].defaultVolume, 0);
    EXPECT_FLOAT_EQ (song.tracks[0].pan, 0.0f);
    EXPECT_FLOAT_EQ (song.tracks[1].pan, 1.0f);
    EXPECT_FLOAT_EQ (song.tracks[2].pan, 0.5f);                // surround plays in the middle
    EXPECT_TRUE (song.tracks[3].muted);                        // a channel switched off
    EXPECT_FALSE (song.tracks[0].muted);

    // Sample global volume 32 of 64 and instrument global volume 64 of 128 in the frames.
    ASSERT_EQ (song.instruments[0].samples.size(), 1u);
    EXPECT_FLOAT_EQ (song.instruments[0].samples[0].frames[0], 0.5f * 0.5f * 0.5f);
    EXPECT_EQ (song.instruments[0].fadeout, 8 * 32);
    const auto& envelope = song.instruments[0].volumeEnvelope;
    EXPECT_TRUE (envelope.enabled);
    EXPECT_TRUE (envelope.sustainEnabled);
    EXPECT_EQ (envelope.sustainPoint, 1);
    EXPECT_FALSE (envelope.loopEnabled);
    ASSERT_EQ (envelope.points.size(), 3u);
    EXPECT_EQ (envelope.points[1].tick, 10);
    EXPECT_FLOAT_EQ (envelope.points[1].value, 0.5f);
}

TEST (ItImport, InstrumentsKeepTheirNewNoteAction)
{
    ItModuleDesc desc;
    desc.instrumentMode = true;
    desc.samples = { halfScaleLoop() };
    // One instrument for each action number, so the index below is the number written to the file.
    // 4 is one past the last action the format has.
    for (int action = 0; action <= 4; ++action)
    {
        ItInstrumentDesc instrument;
        instrument.keyboard.fill (1);
        instrument.newNoteAction = action;
        desc.instruments.push_back (instrument);
    }
    desc.patterns.push_back ({ packItPattern (64, { { 0, 0, 60, 1 } }) });

    const auto result = importIt (makeIt (desc));
    ASSERT_TRUE (result.has_value());
    const auto& instruments = result->song.instruments;
    ASSERT_EQ (instruments.size(), 5u);
    EXPECT_EQ (instruments[0].newNoteAction, core::NewNoteAction::Cut);
    EXPECT_EQ (instruments[1].newNoteAction, core::NewNoteAction::Continue);
    EXPECT_EQ (instruments[2].newNoteAction, core::NewNoteAction::NoteOff);
    EXPECT_EQ (instruments[3].newNoteAction, core::NewNoteAction::NoteFade);
    EXPECT_EQ (instruments[4].newNoteAction, core::NewNoteAction::Cut) << "an action IT does not know cuts";
}

TEST (ItImport, ChannelAndGlobalVolumesPlayAsTheTrackerPlaysThem)
{
    ItModuleDesc desc;
    desc.samples = { halfScaleLoop() };
    desc.channelVolumes = { 64, 32 };
    // Both songs use both channels (the other one late), so they get the same song gain.
    desc.patterns.push_back ({ packItPattern (64, { { 0, 0, 60, 1 }, { 63, 1, 60, 1 } }) });
    const auto full = importIt (makeIt (desc));
    desc.patterns[0] = { packItPattern (64, { { 0, 1, 60, 1 }, { 63, 0, 60, 1 } }) };
    const auto half = importIt (makeIt (desc));
    ASSERT_TRUE (full.has_value() && half.has_value());
    const double fullLevel = levelBetween (full->song, 0.05, 0.5);
    // The level is used as a divisor below, so a song that plays nothing has to fail here and not
    // in a meaningless ratio.
    EXPECT_GT (fullLevel, 0.01);
    EXPECT_NEAR (levelBetween (half->song, 0.05, 0.5) / fullLevel, 0.5, 0.01) << "channel volume 32 halves the track";

    // V80 is the tracker's full global volume, V40 half of it.
    desc.patterns[0] = { packItPattern (64, { { 0, 0, 60, 1, -1, 'V' - 64, 0x80 }, { 8, 0, -1, -1, -1, 'V' - 64, 0x40 } }) };
    const auto halved = importIt (makeIt (desc));
    ASSERT_TRUE (halved.has_value());
    // Six ticks a row, each 2.5 / 125 seconds, make 0.12 seconds. The level tests measure in rows
    // and depend on the fixture's speed and tempo staying at these values.
    const double rowSeconds = 6 * 2.5 / 125.0;
    EXPECT_NEAR (levelBetween (halved->song, 8.5 * rowSeconds, 12 * rowSeconds) / levelBetween (halved->song, 0.05, 7 * rowSeconds),
                 0.5, 0.01);

    // Global volume 0 in the header: the reference players render silence.
    desc.globalVolume = 0;
    desc.patterns[0] = { packItPattern (64, { { 0, 0, 60, 1 } }) };
    const auto silent = importIt (makeIt (desc));
    ASSERT_TRUE (silent.has_value());
    EXPECT_EQ (levelBetween (silent->song, 0.0, 0.5), 0.0);
}

TEST (ItImport, ChannelVolumeEffectsScaleTheChannel)
{
    // Level of rows [from, to) against the note's level on rows 1..7 (channel 0, speed 6).
    struct Case { const char* what; std::vector<ItCellDesc> cells; int headerVolume, from, to; double ratio; };
    // Turns the effect letter into its number in the file, counted from A = 1: M is 13 and N is
    // 14.
    const auto M = 'M' - 64, N = 'N' - 64;
    // A slide acts on the five ticks after a row's first: N08 takes 64 down to 24, N20 takes 16 up
    // to 26, N04 takes 64 to 44, and N00 repeats it down to 24. N4F and NF8 are single steps, 32
    // to 36 and 64 to 56. M40 gives 127 / 64 and not 2, because the header's 32 was rounded to 64
    // of 127, and the tolerance of 0.01 tells the two apart.
    const Case cases[] = {
        { "M20 halves", { { 0, 0, 60, 1 }, { 8, 0, -1, -1, -1, M, 0x20 } }, 64, 9, 12, 0.5 },
        { "M40 replaces the header's 32", { { 0, 0, 60, 1 }, { 8, 0, -1, -1, -1, M, 0x40 } }, 32, 9, 12, 127.0 / 64.0 },
        { "above M40 is ignored", { { 0, 0, 60, 1 }, { 8, 0, -1, -1, -1, M, 0x50 } }, 64, 9, 12, 1.0 },
        { "N08 slides 8/64 on five ticks", { { 0, 0, 60, 1 }, { 8, 0, -1, -1, -1, N, 0x08 } }, 64, 9, 12, 24.0 / 64.0 },
        { "N20 slides up on five ticks", { { 0, 0, 60, 1, -1, M, 0x10 }, { 8, 0, -1, -1, -1, N, 0x20 } }, 64, 9, 12, 26.0 / 16.0 },
        { "N4F steps up once", { { 0, 0, 60, 1 }, { 8, 0, -1, -1, -1, M, 0x20 }, { 9, 0, -1, -1, -1, N, 0x4F } },
          64, 10, 12, 36.0 / 64.0 },
        { "NF8 steps down once", { { 0, 0, 60, 1 }, { 8, 0, -1, -1, -1, N, 0xF8 } }, 64, 9, 12, 56.0 / 64.0 },
        { "the slide ends with its row", { { 0, 0, 60, 1 }, { 8, 0, -1, -1, -1, N, 0x04 } }, 64, 10, 14, 44.0 / 64.0 },
        { "N00 repeats the last slide", { { 0, 0, 60, 1 }, { 8, 0, -1, -1, -1, N, 0x04 }, { 9, 0, -1, -1, -1, N, 0x00 } },
          64, 10, 12, 24.0 / 64.0 },
        { "a new note keeps the channel's volume", { { 0, 0, 60, 1 }, { 8, 0, -1, -1, -1, M, 0x20 }, { 10, 0, 60, 1 } },
          64, 11, 14, 0.5 },
    };

    const double rowSeconds = 6 * 2.5 / 125.0;
    for (const auto& c : cases)
    {
        ItModuleDesc desc;
        desc.samples = { halfScaleLoop() };
        desc.channelVolumes = { c.headerVolume };
        desc.patterns.push_back ({ packItPattern (64, c.cells) });
        const auto imported = importIt (makeIt (desc));
        ASSERT_TRUE (imported.has_value()) << c.what;
        // Each case is measured against its own earlier rows, so song gain and sample level cancel
        // out. The window leaves out row 0, where the note starts, and ends before row 8, where
        // the effect comes.
        const double reference = levelBetween (imported->song, 1 * rowSeconds, 7 * rowSeconds);
        ASSERT_GT (reference, 0.001) << c.what;
        EXPECT_NEAR (levelBetween (imported->song, c.from * rowSeconds, c.to * rowSeconds) / reference, c.ratio, 0.01) << c.what;
    }
}

TEST (ItImport, AChannelVolumeSlideRunsOnAChannelThatHasNoNoteYet)
{
    // N08 on the fourth channel, the first cell of the song: its five ticks take the channel to
    // 24/64 before the note on row 2 starts there.
    const auto N = 'N' - 64;
    const double rowSeconds = 6 * 2.5 / 125.0;
    auto levelOfNote = [&] (std::vector<ItCellDesc> cells)
    {
        ItModuleDesc desc;
        desc.samples = { halfScaleLoop() };
        desc.channelVolumes = { 64, 64, 64, 64 };
        desc.patterns.push_back ({ packItPattern (64, cells) });
        const auto imported = importIt (makeIt (desc));
        // An ASSERT would return from the lambda without a value, which does not compile here, so
        // a failed import is recorded and the level 0 is returned instead.
        EXPECT_TRUE (imported.has_value());
        return imported ? levelBetween (imported->song, 3 * rowSeconds, 6 * rowSeconds) : 0.0;
    };

    // The same note without the slide. Both songs reach the fourth channel and so have the same
    // width and gain, which leaves the slide as the only difference in the ratio.
    const double full = levelOfNote ({ { 2, 3, 60, 1 } });
    ASSERT_GT (full, 0.001);
    EXPECT_NEAR (levelOfNote ({ { 0, 3, -1, -1, -1, N, 0x08 }, { 2, 3, 60, 1 } }) / full, 24.0 / 64.0, 0.01);
}
} // namespace it_import_test
