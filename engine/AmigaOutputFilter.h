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
        The LED switch is kept. */
    void prepare (double sampleRate, std::uint8_t model) noexcept;

    /** Filters both buffers in place. */
    void process (float* left, float* right, int count) noexcept;

    void setLedOn (bool on) noexcept { ledOn = on ? 1 : 0; }
    bool isLedOn() const noexcept { return ledOn != 0; }
    double getSampleRate() const noexcept { return sampleRate; }
    std::uint8_t getModel() const noexcept { return model; }

    // Coefficients, readable for tests.
    float lowPassGain = 0.0f, lowPassPole = 0.0f;
    float highPassGain = 0.0f, highPassPole = 0.0f;
    float ledB0 = 0.0f, ledB1 = 0.0f, ledA1 = 0.0f, ledA2 = 0.0f;
    std::uint8_t a500LowPass = 0;

private:
    struct Side
    {
        float lowPass = 0.0f, highPass = 0.0f;
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    /** Runs one side's buffer through the stages that are on, its state kept in registers. */
    template <bool lowPass, bool led>
    void processSide (Side& side, float* samples, int count) const noexcept;

    /** Both sides' buffers in one pass. */
    template <bool lowPass, bool led>
    void processBoth (float* left, float* right, int count) noexcept;

    Side sides[2];
    std::uint8_t ledOn = 0;
    double sampleRate = 0.0;
    std::uint8_t model = 0;
};

} // namespace engine
