// The output colouring of songs that ask for an Amiga model: the high-pass, the A500's fixed
// low-pass and the switchable LED filter. One per renderer (the processor live, each export offline).
#pragma once

#include <cstdint>

namespace engine
{

struct OnePole
{
    float gain = 0.0f;
    float pole = 0.0f;
};

/** One-pole smoother coefficients; a cutoff at or above Nyquist is pulled just below it. */
OnePole onePoleCoefficients (double sampleRate, double cutoff) noexcept;

class AmigaOutputFilter
{
public:
    /** Computes the coefficients for a rate and model (1 A500, 2 A1200) and clears all states.
        The LED switch and the choice of arithmetic are kept. */
    void prepare (double sampleRate, std::uint8_t model) noexcept;

    /** Filters both buffers in place. */
    void process (float* left, float* right, int count) noexcept;

    void setLedOn (bool on) noexcept { ledOn = on ? 1 : 0; }
    double getSampleRate() const noexcept { return sampleRate; }
    std::uint8_t getModel() const noexcept { return model; }

    /** Filters sample by sample, the reference arithmetic, instead of in blocks of samples that
        round a little differently (the usual form, several times faster where the processor
        has wide vectors). */
    void setExact (bool exact) noexcept { exactArithmetic = exact; }

    /** The samples a block of the usual form holds: 16 or 8 by the processor's vectors, 0
        where it has none wide enough (the usual form is then the exact one). */
    static int widestBlock() noexcept;

    /** Runs the usual form in blocks of this many samples (8 or 16, at most widestBlock()), or
        0 for sample by sample; for comparing the forms. */
    void setBlockLanes (int lanes) noexcept;
    int getBlockLanes() const noexcept { return blockLanes; }

    // Coefficients, readable for tests.
    float lowPassGain = 0.0f, lowPassPole = 0.0f;
    float highPassGain = 0.0f, highPassPole = 0.0f;
    float ledB0 = 0.0f, ledB1 = 0.0f, ledA1 = 0.0f, ledA2 = 0.0f;
    std::uint8_t a500LowPass = 0;

    /** The filter over a block of samples as sums: each output sample is the sum of the block's
        inputs, each times what the stages make of it that many samples later, and of the state
        the previous block left, each state value times what the stages make of it. The state
        a block leaves is found in the same way. */
    static constexpr int blockWidth = 16;

    struct BlockForm
    {
        // inputs[j][k]: output k of the block for input j alone; states[s][k]: for state value s
        // alone (high-pass, low-pass, LED's last two inputs, its last two outputs).
        alignas (64) float inputs[blockWidth][blockWidth] {};
        alignas (64) float states[6][blockWidth] {};
        // The same for the high-pass, the low-pass and the LED's last two inputs at the block's
        // end, in the first four lanes (only the first two state values reach them).
        alignas (64) float endInputs[blockWidth][blockWidth] {};
        alignas (64) float endStates[2][blockWidth] {};
    };

    /** Without the LED filter the stages are one-poles, each run over a block in a few steps
        instead: the gain, the pole to the powers 1, 2, 4, 8, and what the previous block's
        last value makes of each sample of the block. */
    struct OnePoleBlock
    {
        float steps[5] {};
        alignas (64) float state[blockWidth] {};
    };

    struct Blocks
    {
        BlockForm led;
        OnePoleBlock highPass, lowPass;
    };

    struct Side
    {
        float lowPass = 0.0f, highPass = 0.0f;
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

private:
    /** Runs one side's buffer through the stages that are on, its state kept in registers. */
    template <bool lowPass, bool led>
    void processSide (Side& side, float* samples, int count) const noexcept;

    /** Both sides' buffers in one pass. */
    template <bool lowPass, bool led>
    void processBoth (float* left, float* right, int count) noexcept;

    void processSerial (float* left, float* right, int count) noexcept;
    void computeBlockForms() noexcept;

    Blocks blocks;
    int blockLanes = widestBlock();
    Side sides[2];
    std::uint8_t ledOn = 0;
    bool exactArithmetic = false;
    double sampleRate = 0.0;
    std::uint8_t model = 0;
};

} // namespace engine
