// The short sine click that the row step arms on every beat during live playback.
// Owned by the processor's live render state; rendered on the audio thread after the voices.
#pragma once

#include <cstdint>

namespace engine
{

class MetronomeClick
{
public:
    /** Arms a click; a new beat restarts it even while the previous click still sounds. */
    void start (double frequency, float level, double sampleRate, double seconds) noexcept;

    /** Adds the click to both buffers; a click longer than the block goes on in the next one. */
    void render (float* left, float* right, int count) noexcept;

    bool isSounding() const noexcept { return remaining > 0; }
    int getLength() const noexcept { return length; }
    int getAttack() const noexcept { return attack; }

private:
    std::int32_t remaining = 0;
    std::int32_t length = 0;
    std::int32_t attack = 0;
    double phase = 0.0;
    double phaseStep = 0.0;
    float level = 0.0f;
};

} // namespace engine
