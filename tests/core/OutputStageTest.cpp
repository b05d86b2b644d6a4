/*
 * Checks the last steps before the output: the soft limiter, the Amiga output filter and the
 * metronome click. The limiter's block function is compared with its one-sample function, and the
 * filter with SerialSide, which spells out the same arithmetic one sample at a time. Run in float,
 * SerialSide must match the exact form bit for bit; run in double, it is the reference from which
 * the error of the faster block form is measured. Filter state lasts from call to call, so the
 * tests feed long signals in uneven pieces and switch the LED between calls.
 */
#include "engine/AmigaOutputFilter.h"
#include "engine/MetronomeClick.h"
#include "engine/SoftLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <limits>
#include <vector>

namespace output_stage_test
{
TEST (SoftLimit, TransparentBelowTheKneeAndBelowFullScaleAbove)
{
    // The knee itself still passes unchanged. Above it the curve flattens towards 0.95, with 1.0
    // giving about 0.93 and 10.0 just under the ceiling.
    EXPECT_EQ (engine::softLimitSample (0.8f), 0.8f);
    EXPECT_EQ (engine::softLimitSample (-0.8f), -0.8f);
    EXPECT_EQ (engine::softLimitSample (0.3f), 0.3f);
    EXPECT_NEAR (engine::softLimitSample (1.0f), 0.9305f, 0.0005f);
    EXPECT_NEAR (engine::softLimitSample (-1.0f), -0.9305f, 0.0005f);
    EXPECT_LT (engine::softLimitSample (10.0f), 0.95f);
    EXPECT_GT (engine::softLimitSample (10.0f), 0.949f);

    float l[] = { 0.5f, 1.0f }, r[] = { -2.0f, 0.0f };
    // Works in place on both sides, and each sample is judged by itself: l[0] stays as it is
    // although r[0] in the same position is limited.
    engine::softLimit (l, r, 2);
    EXPECT_EQ (l[0], 0.5f);
    EXPECT_LT (l[1], 0.94f);
    EXPECT_GT (r[0], -0.95f);
}

// Infinity becomes silence too, rather than the ceiling value that a very large finite sample
// gets.
TEST (SoftLimit, NothingNonFiniteGetsThrough)
{
    for (float x : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                     -std::numeric_limits<float>::infinity() })
        EXPECT_EQ (engine::softLimitSample (x), 0.0f);
}

namespace
{
    /** Loud, long input: noise near full scale, louder stretches beyond full scale as a mix can
        reach before the limiter, a DC offset that comes and goes and, with a swell, half of
        full scale below the high-pass corner. */
    std::vector<float> loudInput (size_t length, unsigned seed, float offset = 0.05f, float swell = 0.0f)
    {
        std::vector<float> x (length);
        // Unsigned arithmetic wraps at 32 bits, so a seed gives the same sequence on each
        // platform, and different seeds keep the two sides distinct.
        std::uint32_t state = seed * 2654435761u + 1u;
        for (size_t i = 0; i < length; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits, which a float holds exactly, divided by 2^23 give 0 to just under
            // 2, shifted to -1 up to just under 1.
            const float noise = (float) (state >> 8) / 8388608.0f - 1.0f;
            const float t = (float) i;
            // The swell moves 0.0007 radians a sample, about 4.9 Hz at 44100 Hz. The offset
            // changes sign and size every 20000 samples, and one stretch of 7000 in five doubles
            // the noise to 1.2, beyond full scale.
            x[i] = 0.6f * noise + 0.3f * std::sin (0.05f * t) + swell * std::sin (0.0007f * t)
                 + ((i / 20000) % 2 == 0 ? offset : -offset / 3.0f) + ((i / 7000) % 5 == 0 ? 0.6f * noise : 0.0f);
        }
        return x;
    }

    /** The filter's serial arithmetic, written out: one side, one sample after another. In
        double precision, the filter its rounding approximates. */
    template <typename Number>
    struct SerialSide
    {
        // State of one side, starting from silence. The sides share no state, so a stereo test
        // needs two of these.
        Number lowPass = 0, highPass = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        // Takes its coefficients from the filter under test, so it checks the arithmetic and not
        // the design; CoefficientsPerModel does that. In float the order of the operations
        // matters, since regrouping a sum can change its rounding and break the exact comparison.
        Number step (const engine::AmigaOutputFilter& f, bool led, Number x)
        {
            // The high-pass is made by tracking the slow part of the signal and subtracting it.
            highPass = f.highPassPole * highPass + f.highPassGain * x;
            x -= highPass;
            if (f.a500LowPass != 0)
            {
                lowPass = f.lowPassGain * x + f.lowPassPole * lowPass;
                x = lowPass;
            }
            if (led)
            {
                // ledB0 serves for both x and x2, as the outer two input coefficients are equal.
                const Number y = f.ledB1 * x1 + f.ledB0 * x + f.ledB0 * x2 - f.ledA1 * y1 - f.ledA2 * y2;
                // The history moves on only while the LED is on. After a spell with it off, the
                // section resumes from the samples it last saw, and the filter under test must do
                // the same.
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
                x = y;
            }
            return x;
        }
    };

    // Calls of sizes that are not multiples of a block, some shorter than one.
    constexpr int callSizes[] = { 1000, 37, 4096, 5, 333, 16, 8, 1023, 2048, 15, 700 };
}

TEST (AmigaOutputFilter, BlocksFollowTheSerialFormClosely)
{
    if (engine::AmigaOutputFilter::widestBlock() == 0)
        GTEST_SKIP() << "this processor has no vectors for the block form";

    // Both forms round; the blocks must stay within 1e-6 of the input's peak of the filter
    // computed in double precision, and of the serial form by no more than that plus the serial
    // form's own rounding (which, with much signal below the high-pass corner, wanders by some
    // 1e-6).
    enum class Led { off, on, switching };   // switched between calls
    for (int lanes : { 8, 16 })
    {
        // Widths that the processor lacks are passed over, so a machine with 8 lanes still tests
        // those.
        if (lanes > engine::AmigaOutputFilter::widestBlock())
            continue;
        for (double rate : { 44100.0, 48000.0, 96000.0 })
            for (std::uint8_t model : { (std::uint8_t) 1, (std::uint8_t) 2 })
                for (Led led : { Led::off, Led::on, Led::switching })
                    for (float swell : { 0.0f, 0.5f })
                    {
                        engine::AmigaOutputFilter fast, exact;
                        fast.setBlockLanes (lanes);
                        exact.setExact (true);
                        fast.prepare (rate, model);
                        exact.prepare (rate, model);
                        // Confirms that the requested width is in use after prepare; otherwise the
                        // test could measure another form under this name.
                        ASSERT_EQ (fast.getBlockLanes(), lanes);

                        // The left side carries the slow swell and the larger offset, the right
                        // side does not, so mixed-up sides would show.
                        const auto inLeft = loudInput (300000, 1, swell > 0.0f ? 0.3f : 0.05f, swell);
                        const auto inRight = loudInput (300000, 2);
                        auto left = inLeft, right = inRight, exactLeft = inLeft, exactRight = inRight;
                        double peak = 0.0;
                        for (size_t i = 0; i < inLeft.size(); ++i)
                            peak = std::max ({ peak, (double) std::abs (inLeft[i]), (double) std::abs (inRight[i]) });
                        // The allowance scales with the input's peak, because rounding error grows
                        // with the size of the numbers.
                        const double bound = 1.0e-6 * peak;
                        SerialSide<double> precise[2];
                        double fromPrecise = 0.0, serialFromPrecise = 0.0, fromSerial = 0.0;
                        size_t at = 0;
                        for (int call = 0; at < left.size(); ++call)
                        {
                            // When switching, the LED is on for one call in three: off, on, off
                            // and so on.
                            const bool on = led == Led::on || (led == Led::switching && call % 3 == 1);
                            fast.setLedOn (on);
                            exact.setLedOn (on);
                            // The last call is shortened to the samples left.
                            const int n = (int) std::min (left.size() - at, (size_t) callSizes[(size_t) call % std::size (callSizes)]);
                            fast.process (left.data() + at, right.data() + at, n);
                            exact.process (exactLeft.data() + at, exactRight.data() + at, n);
                            // at moves on here, inside the comparison, so both process calls above
                            // must use it first.
                            for (int i = 0; i < n; ++i, ++at)
                            {
                                // Fed from the untouched input, since left and right have already
                                // been overwritten with the output.
                                const double l = precise[0].step (fast, on, inLeft[at]), r = precise[1].step (fast, on, inRight[at]);
                                fromPrecise = std::max ({ fromPrecise, std::abs (left[at] - l), std::abs (right[at] - r) });
                                serialFromPrecise = std::max ({ serialFromPrecise, std::abs (exactLeft[at] - l), std::abs (exactRight[at] - r) });
                                fromSerial = std::max ({ fromSerial, (double) std::abs (left[at] - exactLeft[at]),
                                                         (double) std::abs (right[at] - exactRight[at]) });
                            }
                        }

                        const auto name = std::to_string (lanes) + " lanes, " + std::to_string ((int) rate) + " Hz, model "
                                        + std::to_string ((int) model) + ", LED " + std::to_string ((int) led) + ", swell "
                                        + std::to_string (swell);
                        EXPECT_LE (fromPrecise, bound) << name;
                        // The distance between the two forms cannot exceed the sum of their
                        // distances from the precise result, which is where this bound comes from.
                        EXPECT_LE (fromSerial, bound + serialFromPrecise) << name;
                    }
    }
}

TEST (AmigaOutputFilter, ExactFormIsTheSerialArithmetic)
{
    for (std::uint8_t model : { (std::uint8_t) 1, (std::uint8_t) 2 })
    {
        engine::AmigaOutputFilter filter;
        filter.setExact (true);
        filter.prepare (48000.0, model);
        auto left = loudInput (60000, 3), right = loudInput (60000, 4);
        const auto inLeft = left, inRight = right;

        // Float here, not double: the exact form must give the very same rounded values. The state
        // lives across calls, so a filter that lost some at a call boundary would fail.
        SerialSide<float> serialLeft, serialRight;
        size_t at = 0;
        for (int call = 0; at < left.size(); ++call)
        {
            // Two calls off, then two on, so the LED history is both paused and resumed.
            const bool on = call % 4 >= 2;
            filter.setLedOn (on);
            const int n = (int) std::min (left.size() - at, (size_t) callSizes[(size_t) call % std::size (callSizes)]);
            filter.process (left.data() + at, right.data() + at, n);
            for (int i = 0; i < n; ++i, ++at)
            {
                ASSERT_EQ (left[at], serialLeft.step (filter, on, inLeft[at])) << "model " << (int) model << " at " << at;
                ASSERT_EQ (right[at], serialRight.step (filter, on, inRight[at])) << "model " << (int) model << " at " << at;
            }
        }
    }
}

TEST (AmigaOutputFilter, RecoversFromANonFiniteInput)
{
    // Both forms, with and without the LED filter: the state a non-finite value reached is
    // cleared, and the next call filters as a filter fresh from prepare() does.
    for (bool exactForm : { true, false })
        for (bool led : { false, true })
        {
            engine::AmigaOutputFilter filter, fresh;
            for (auto* f : { &filter, &fresh })
            {
                f->setExact (exactForm);
                f->setLedOn (led);
                f->prepare (44100.0, 1);
            }

            std::vector<float> l (64, 0.25f), r (64, 0.25f);
            // One bad value on each side, early in the left and late in the right. In a filter
            // that feeds back its own output such a value would otherwise stay in the state for
            // good.
            l[3] = std::numeric_limits<float>::quiet_NaN();
            r[50] = std::numeric_limits<float>::infinity();
            filter.process (l.data(), r.data(), 64);

            auto input = loudInput (100, 5);
            auto l2 = input, r2 = input, freshLeft = input, freshRight = input;
            filter.process (l2.data(), r2.data(), 100);
            // fresh has processed nothing before this, so equality shows that no trace of the
            // first call remains, not even of its ordinary samples.
            fresh.process (freshLeft.data(), freshRight.data(), 100);
            for (size_t i = 0; i < l2.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (l2[i]) && std::isfinite (r2[i])) << i;
                ASSERT_EQ (l2[i], freshLeft[i]) << "exact " << exactForm << " led " << led << " at " << i;
                ASSERT_EQ (r2[i], freshRight[i]) << "exact " << exactForm << " led " << led << " at " << i;
            }
        }
}

TEST (AmigaOutputFilter, CoefficientsPerModel)
{
    const double sr = 44100.0;
    const double twoPi = 6.283185307179586;

    engine::AmigaOutputFilter a500;
    a500.prepare (sr, 1);
    EXPECT_EQ (a500.a500LowPass, 1);
    // A one-pole section has the pole exp(-2 pi f / rate), here about 0.533. The gain is 1 minus
    // the pole, which makes a constant input come out at its own level.
    EXPECT_FLOAT_EQ (a500.lowPassPole, (float) std::exp (-twoPi * 4420.971 / sr));
    EXPECT_FLOAT_EQ (a500.lowPassGain, (float) (1.0 - std::exp (-twoPi * 4420.971 / sr)));
    EXPECT_FLOAT_EQ (a500.highPassPole, (float) std::exp (-twoPi * 5.128 / sr));

    engine::AmigaOutputFilter a1200;
    a1200.prepare (sr, 2);
    // Model 2 has no such low-pass, and its high-pass corner is slightly different.
    EXPECT_EQ (a1200.a500LowPass, 0);
    EXPECT_FLOAT_EQ (a1200.highPassPole, (float) std::exp (-twoPi * 5.319 / sr));

    // The LED filter: a bilinear low-pass at 3090.533 Hz with unity gain at DC.
    const double k = 1.0 / std::tan (3.141592653589793 * 3090.533 / sr);
    const double c = k * 1.5146351622552918;
    const double n = 1.0 / (c + 1.0 + k * k);
    EXPECT_FLOAT_EQ (a500.ledB0, (float) n);
    EXPECT_FLOAT_EQ (a500.ledB1, (float) (2 * n));
    EXPECT_FLOAT_EQ (a500.ledA1, (float) (2 * (1 - k * k) * n));
    EXPECT_FLOAT_EQ (a500.ledA2, (float) ((1 - c + k * k) * n));
    // Gain at DC is the sum of the input coefficients over the sum of the feedback ones, including
    // the leading 1. Both come to 4n with the formulas above. The loose tolerance allows for float
    // rounding, as the lower sum is a small remainder of larger terms.
    EXPECT_NEAR ((2 * a500.ledB0 + a500.ledB1) / (1 + a500.ledA1 + a500.ledA2), 1.0f, 1e-4f);
}

TEST (AmigaOutputFilter, CutoffsAreLimitedBelowNyquist)
{
    // Half of 6000 Hz is 3000, below the wanted 4420.971 Hz, so the corner is taken as 2999 Hz, 1
    // Hz under the limit.
    const auto coeffs = engine::onePoleCoefficients (6000.0, 4420.971);
    EXPECT_FLOAT_EQ (coeffs.pole, (float) std::exp (-6.283185307179586 * 2999.0 / 6000.0));

    engine::AmigaOutputFilter f;
    f.prepare (6000.0, 1);
    // The LED corner of 3090.533 Hz is limited in the same way. Past half the rate the tangent
    // turns negative, and k with it.
    const double k = 1.0 / std::tan (3.141592653589793 * 2999.0 / 6000.0);
    const double n = 1.0 / (k * 1.5146351622552918 + 1.0 + k * k);
    EXPECT_FLOAT_EQ (f.ledB0, (float) n);
}

TEST (AmigaOutputFilter, HighPassRemovesDcAndLedSwitchMatters)
{
    engine::AmigaOutputFilter f;
    f.prepare (44100.0, 2);
    std::vector<float> l (44100 * 2, 0.5f), r (l);
    f.process (l.data(), r.data(), (int) l.size());
    // Two seconds are far longer than the settling time of a corner near 5 Hz, so the constant 0.5
    // has died away.
    EXPECT_LT (std::abs (l.back()), 0.01f);

    // A Nyquist-rate tone passes the A1200 without LED, and is damped with it.
    engine::AmigaOutputFilter open, led;
    open.prepare (44100.0, 2);
    led.prepare (44100.0, 2);
    led.setLedOn (true);
    std::vector<float> a (2048), b (2048);
    // Alternating signs are the highest frequency the rate can hold. There the LED section's input
    // terms cancel: n - 2n + n = 0.
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] = (i % 2) ? 0.5f : -0.5f;
    // A null side is allowed; the other is filtered alone.
    open.process (a.data(), nullptr, 2048);
    led.process (b.data(), nullptr, 2048);
    // Read near the end, when the start-up transient has passed.
    EXPECT_GT (std::abs (a[2000]), 0.4f);
    EXPECT_LT (std::abs (b[2000]), 0.01f);
}

TEST (AmigaOutputFilter, BothSidesTogetherMatchEachSideAlone)
{
    // The two sides run side by side in one pass: in the exact form each must come out as if
    // filtered on its own.
    for (std::uint8_t model : { (std::uint8_t) 1, (std::uint8_t) 2 })
    {
        for (bool ledOn : { false, true })
        {
            engine::AmigaOutputFilter together, alone;
            together.setExact (true);
            alone.setExact (true);
            together.prepare (48000.0, model);
            alone.prepare (48000.0, model);
            together.setLedOn (ledOn);
            alone.setLedOn (ledOn);

            std::vector<float> l (1500), r (1500);
            for (size_t i = 0; i < l.size(); ++i)
            {
                // 7919 and 13 share no factor, so the added step falls on every 13th sample and
                // gives the left side sharp edges.
                l[i] = 0.7f * std::sin (0.013f * (float) i) + ((i * 7919) % 13 == 0 ? 0.3f : 0.0f);
                r[i] = 0.5f * std::sin (0.41f * (float) i + 1.0f);
            }
            auto soloLeft = l, soloRight = r;
            for (int block : { 512, 700, 288 })   // blocks of several sizes, the state carried over
            {
                // Start of each piece: 0, 512 and 512 + 700 = 1212; the last 288 bring it to 1500.
                const auto at = (size_t) (block == 512 ? 0 : block == 700 ? 512 : 1212);
                together.process (l.data() + at, r.data() + at, block);
                // One filter handles both solo sides in turn. This works only if a call with a
                // null side leaves that side's state untouched.
                alone.process (soloLeft.data() + at, nullptr, block);
                alone.process (nullptr, soloRight.data() + at, block);
            }
            for (size_t i = 0; i < l.size(); ++i)
            {
                ASSERT_EQ (l[i], soloLeft[i]) << "model " << (int) model << " led " << ledOn << " at " << i;
                ASSERT_EQ (r[i], soloRight[i]) << "model " << (int) model << " led " << ledOn << " at " << i;
            }
        }
    }
}

TEST (SoftLimit, BlocksLimitEachSampleAsTheCurveDoes)
{
    // Loud stretches, quiet ones and single peaks, in blocks that do not divide evenly.
    std::vector<float> l (1000), r (1000);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = (i / 100) % 2 == 0 ? 1.3f * std::sin (0.05f * (float) i) : 0.2f * std::sin (0.05f * (float) i);
        // 0.79 lies just under the knee, so the lone peaks must be limited without changing their
        // neighbours.
        r[i] = i % 37 == 0 ? -1.1f : 0.79f;
    }
    // The expected value is 0 and not NaN, so the plain equality check below still works for this
    // sample.
    r[500] = std::numeric_limits<float>::quiet_NaN();
    auto limitedLeft = l, limitedRight = r;
    engine::softLimit (limitedLeft.data(), limitedRight.data(), 333);
    engine::softLimit (limitedLeft.data() + 333, limitedRight.data() + 333, 667);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ (limitedLeft[i], engine::softLimitSample (l[i])) << i;
        ASSERT_EQ (limitedRight[i], engine::softLimitSample (r[i])) << i;
    }
}

TEST (SoftLimit, FindsEachSampleOutsideTheKneeWhereverItLies)
{
    // One sample beyond the knee (or not a number) in a block at the knee: wherever it lies in
    // the block and whatever its sign, it alone takes the curve, in calls of every length about
    // the groups the limiter checks at a time.
    const float inf = std::numeric_limits<float>::infinity();
    // The first two are the nearest floats beyond the knee on either side, so a test for the knee
    // that is off by the smallest step would show.
    const float outside[] = { std::nextafter (0.8f, 1.0f), -std::nextafter (0.8f, 1.0f), 3.0f, -1.0e30f, inf, -inf,
                              std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN() };
    for (int count : { 1, 31, 32, 33, 255, 256, 257, 300, 4096 })
    {
        for (int at : { 0, 1, 31, 32, 200, 255, 256, 299, 4095 })
        {
            if (at >= count)
                continue;
            for (float x : outside)
            {
                std::vector<float> l ((size_t) count), r ((size_t) count);
                for (size_t i = 0; i < l.size(); ++i)
                {
                    // Exactly at the knee, which passes unchanged, so the one outside value is the
                    // only sample to be altered.
                    l[i] = i % 2 == 0 ? 0.8f : -0.8f;
                    r[i] = -l[i];
                }
                l[(size_t) at] = x;
                // Mirrored on the right, so the two sides usually have their outside value in
                // different places. With a count of 33 and at = 0 it lands on index 32, the single
                // sample after a full group of 32.
                r[(size_t) (count - 1 - at)] = x;
                auto limitedLeft = l, limitedRight = r;
                engine::softLimit (limitedLeft.data(), limitedRight.data(), count);
                for (size_t i = 0; i < l.size(); ++i)
                {
                    ASSERT_EQ (limitedLeft[i], engine::softLimitSample (l[i])) << count << " " << at << " " << x << " " << i;
                    ASSERT_EQ (limitedRight[i], engine::softLimitSample (r[i])) << count << " " << at << " " << x << " " << i;
                }
            }
        }
    }
}

TEST (MetronomeClick, LengthAndAttackFollowTheRate)
{
    engine::MetronomeClick click;
    click.start (1000.0, 1.0f, 44100.0, 0.03);
    // 0.03 s at 44100 Hz is 1323 samples, and 240 at 8000 Hz. The attack is 64 samples in the long
    // click but 30, an eighth of the length, in the short one.
    EXPECT_EQ (click.getLength(), 1323);
    EXPECT_EQ (click.getAttack(), 64);
    click.start (1000.0, 1.0f, 8000.0, 0.03);
    EXPECT_EQ (click.getLength(), 240);
    EXPECT_EQ (click.getAttack(), 30);
}

TEST (MetronomeClick, RisesThenDecaysToSilenceAcrossBlocks)
{
    engine::MetronomeClick click;
    click.start (2000.0, 1.0f, 44100.0, 0.03);
    std::vector<float> l (2000, 0.0f), r (2000, 0.0f);
    // The click is 1323 samples long, so it is still sounding after 1000 and ends 323 samples into
    // the second call.
    click.render (l.data(), r.data(), 1000);
    EXPECT_TRUE (click.isSounding());
    click.render (l.data() + 1000, r.data() + 1000, 1000);
    EXPECT_FALSE (click.isSounding());

    float peak = 0.0f;
    for (auto v : l)
        peak = std::max (peak, std::abs (v));
    EXPECT_LT (peak, 1.0f);
    EXPECT_GT (peak, 0.8f);
    // The buffer was zeroed beforehand, so this shows that nothing audible is written after the
    // click's end.
    for (size_t i = 1323; i < l.size(); ++i)
        EXPECT_EQ (l[i], 0.0f);
    EXPECT_EQ (l, r);
}
} // namespace output_stage_test
