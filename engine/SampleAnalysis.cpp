/*
 * Guesses the root note and the tempo of a sample, taking the most reliable source first.
 * analyseSample runs both searches: the root comes from metadata, else from pitch detection on the
 * audio; the tempo from metadata, else the file name, else the length. detectPitch runs
 * detectPitchYin on up to six windows and lets them vote. Each stage reports failure by value, a
 * negative note or a tempo of 0, and that is what sends the search to the next source.
 */
#include "engine/SampleAnalysis.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace engine
{

namespace
{
    // The leading integer of a metadata value: spaces, an optional sign, digits; 0 without one.
    // Values come from files, so the digits saturate instead of overflowing.
    std::int64_t leadingInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (p.isWhitespace())
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = (*p == '-');
            ++p;
        }

        std::int64_t value = 0;
        while (p.isDigit())
        {
            // The value is capped at 2147483647 after each digit, so the next multiplication by 10
            // stays far inside 64 bits.
            value = std::min<std::int64_t> (value * 10 + (p.getAndAdvance() - '0'), std::numeric_limits<std::int32_t>::max());
        }
        return negative ? -value : value;
    }

    std::int64_t readInteger (const juce::StringPairArray& metadata, const char* key, const char* defaultValue)
    {
        return leadingInteger (metadata.getValue (key, defaultValue));
    }

    bool isTempoInRange (double tempo) { return tempo >= 20.0 && tempo <= 400.0; }

    // Callers recognise a failure by testing note >= 0, so the default note of PitchEstimate has
    // to be negative.
    PitchEstimate nothingFound() { return {}; }
}

std::int32_t metadataRootNote (const juce::StringPairArray& metadata)
{
    const auto inNoteRange = [] (std::int64_t n) { return n >= 0 && n <= 127; };

    // A set ACID flag settles the matter: a loop or a note outside 0..127 returns -1 without a
    // look at the Apple keys.
    if (readInteger (metadata, "acid root set", "0") != 0)
    {
        // A looped ACID file names the key it was played in, not a pitch to map: only one-shots count.
        const auto oneShot = readInteger (metadata, "acid one shot", "0");
        const auto note = readInteger (metadata, "acid root note", "-1");
        return (oneShot != 0 && inNoteRange (note)) ? (std::int32_t) note : -1;
    }

    if (readInteger (metadata, "apple root set", "0") != 0)
    {
        const auto note = readInteger (metadata, "apple root note", "-1");
        return inNoteRange (note) ? (std::int32_t) note : -1;
    }

    return -1;
}

float metadataTempo (const juce::StringPairArray& metadata, double durationSeconds)
{
    const double tempo = metadata.getValue ("acid tempo", "0").getDoubleValue();
    if (isTempoInRange (tempo))
        return (float) tempo;

    // Reached when the stored tempo is absent or outside 20..400. 8 beats in 4 seconds give 8 * 60
    // / 4 = 120.
    const auto beats = readInteger (metadata, "acid beats", "0");
    if (beats > 0 && durationSeconds > 0.0)
    {
        const double fromBeats = (double) beats * 60.0 / durationSeconds;
        if (isTempoInRange (fromBeats))
            return (float) fromBeats;
    }

    return 0.0f;
}

float tempoFromFileName (const juce::String& fileName)
{
    // Only ASCII is looked at, so the UTF-8 bytes of other characters never match.
    const std::string name = fileName.toLowerCase().toStdString();
    // Only the first "bpm" counts, and its number has to stand before it: "loop_120-bpm.wav" gives
    // 120, "bpm120.wav" gives 0.
    const auto found = name.find ("bpm");
    if (found == std::string::npos || found == 0)
        return 0.0f;

    auto pos = found;
    while (pos > 0 && (name[pos - 1] == ' ' || name[pos - 1] == '-' || name[pos - 1] == '_'))
        --pos;

    const auto digitsEnd = pos;
    while (pos > 0 && name[pos - 1] >= '0' && name[pos - 1] <= '9')
        --pos;

    if (pos == digitsEnd)
        return 0.0f;

    // A file name is outside input: a long run of digits saturates rather than overflows.
    int value = 0;
    for (auto i = pos; i < digitsEnd; ++i)
        value = std::min (value * 10 + (name[i] - '0'), 100000);

    return (value >= 40 && value <= 300) ? (float) value : 0.0f;
}

// Assumes the sample is a loop of 1, 2, 4 or 8 bars of four beats and picks the tempo nearest 120.
// 4 seconds would be 60, 120, 240 or 480 BPM, so 120 wins. Within the 70..180 limits, lengths
// below about 1.33 or above about 27.4 seconds find nothing.
float estimateTempoFromLength (std::int64_t frameCount, double sampleRate)
{
    if (frameCount <= 0 || ! (sampleRate > 0.0))
        return 0.0f;

    const double duration = (double) frameCount / sampleRate;
    if (duration < 0.25 || duration > 30.0)
        return 0.0f;

    double best = 0.0;
    for (int bars : { 1, 2, 4, 8 })
    {
        const double tempo = bars * 240.0 / duration;
        if (tempo < 70.0 || tempo > 180.0)
            continue;
        // The strict comparison leaves a tie to the fewer bars: 3 seconds fit 80 and 160 equally
        // well and give 80.
        if (best == 0.0 || std::abs (tempo - 120.0) < std::abs (best - 120.0))
            best = tempo;
    }
    return (float) best;
}

// Finds the period as the lag at which the signal differs least from a shifted copy of itself (the
// YIN method). The frequency is the sample rate divided by that lag, so the frequency limits
// become lag limits in reverse: at 44100 Hz, 40..2000 Hz means lags 1102 down to 22.
PitchEstimate detectPitchYin (const float* samples, std::int32_t count, double sampleRate,
                              double lowestFrequency, double highestFrequency, double threshold)
{
    if (samples == nullptr || count < 256 || ! (sampleRate > 0.0) || ! (lowestFrequency > 0.0)
        || ! (lowestFrequency < highestFrequency))
        return nothingFound();

    const int largestLag = (int) std::min<double> (count / 2, std::floor (sampleRate / lowestFrequency));
    const int smallestLag = (int) std::max<double> (2.0, std::floor (sampleRate / highestFrequency));
    if (largestLag <= smallestLag + 2)
        return nothingFound();

    // Leaves room for the largest shift: samples[j + tau] reaches at most index n - 1 +
    // largestLag, which is below count. The cap of 4096 bounds the work, which grows with n times
    // largestLag.
    const int n = std::min (count - largestLag, 4096);
    if (n < 256)
        return nothingFound();

    std::vector<double> diff ((size_t) largestLag + 1, 0.0);
    for (int tau = 1; tau <= largestLag; ++tau)
    {
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const double delta = (double) samples[j] - (double) samples[j + tau];
            sum += delta * delta;
        }
        diff[(size_t) tau] = sum;
    }

    // Cumulative mean normalised difference, in place.
    std::vector<double>& cmnd = diff;
    double running = 0.0;
    cmnd[0] = 1.0;
    for (int tau = 1; tau <= largestLag; ++tau)
    {
        // cmnd is the same array as diff, so the raw difference has to be added before the next
        // line overwrites it. In pure silence running stays 0 and the values stay 1, which ends as
        // a confidence of 0.
        running += diff[(size_t) tau];
        cmnd[(size_t) tau] = running != 0.0 ? (double) tau * diff[(size_t) tau] / running : 1.0;
    }

    int tau = -1;
    // Takes the first dip below the threshold, not the deepest, because multiples of the period
    // dip as well and would give a note too low. The inner loop then walks down to the bottom of
    // that dip.
    for (int t = smallestLag; t <= largestLag; ++t)
    {
        if (cmnd[(size_t) t] < threshold)
        {
            tau = t;
            while (tau + 1 <= largestLag && cmnd[(size_t) tau + 1] < cmnd[(size_t) tau])
                ++tau;
            break;
        }
    }

    // No lag passed the threshold: the lowest value is used, and its confidence is at most 1 -
    // threshold.
    if (tau < 0)
    {
        tau = smallestLag;
        for (int t = smallestLag + 1; t <= largestLag; ++t)
            if (cmnd[(size_t) t] < cmnd[(size_t) tau])
                tau = t;
    }

    // Fits a parabola through the dip and its neighbours to get a lag between whole samples. With
    // a = 0.3, c = 0.1 and b = 0.2 the lag moves by -0.1 / -0.6, about 0.17, towards the lower
    // neighbour. A nearly flat curve keeps the whole lag.
    double refined = tau;
    if (tau > smallestLag && tau < largestLag)
    {
        const double a = cmnd[(size_t) tau - 1], c = cmnd[(size_t) tau], b = cmnd[(size_t) tau + 1];
        const double den = 2.0 * (2.0 * c - a - b);
        if (std::abs (den) > 1.0e-12)
            refined = tau + (b - a) / den;
    }

    if (! (refined > 0.0))
        return nothingFound();

    const double frequency = sampleRate / refined;
    if (! (frequency >= lowestFrequency && frequency <= highestFrequency))
        return nothingFound();

    // 440 Hz is note 69; 445 Hz gives about 69.196, so note 69 and 19.6 cents.
    const double midi = 12.0 * std::log2 (frequency / 440.0) + 69.0;
    const double note = std::round (midi);
    if (note < 0.0 || note > 127.0)
        return nothingFound();

    PitchEstimate estimate;
    estimate.frequency = (float) frequency;
    estimate.note = (std::int32_t) note;
    estimate.cents = (float) ((midi - note) * 100.0);
    estimate.confidence = (float) std::clamp (1.0 - cmnd[(size_t) tau], 0.0, 1.0);
    return estimate;
}

PitchEstimate detectPitch (const float* samples, std::int32_t frameCount, double sampleRate)
{
    if (samples == nullptr || frameCount <= 0 || ! (sampleRate > 0.0))
        return nothingFound();

    // Skip the attack: its noise says little about the pitch that follows.
    const auto skip = (std::int32_t) std::min<double> (frameCount / 8, std::floor (sampleRate * 0.02));
    const std::int32_t first = (frameCount - skip >= 512) ? skip : 0;
    const std::int32_t length = frameCount - first;

    // Room for the longest lag at 40 Hz plus the 4096 compared samples: 5198 frames at 44100 Hz.
    const auto window = (std::int32_t) std::min<double> (std::floor (sampleRate / 40.0) + 4096.0, length);

    std::vector<std::int32_t> starts;
    // Six windows spread evenly, the last ending at the final frame. The product is taken in 64
    // bits because five times a long length can exceed 32.
    if (length > window)
        for (int e = 0; e <= 5; ++e)
            starts.push_back (first + (std::int32_t) (((std::int64_t) (length - window) * e) / 5));
    else
        starts.push_back (first);

    std::vector<PitchEstimate> kept;
    for (auto start : starts)
    {
        const std::int32_t remaining = frameCount - start;
        if (remaining < 256)
            break;

        const auto estimate = detectPitchYin (samples + start, std::min (window, remaining), sampleRate, 40.0, 2000.0, 0.15);
        if (estimate.note >= 0 && estimate.confidence >= 0.5f)
            kept.push_back (estimate);
    }

    if (kept.empty())
        return nothingFound();
    // A lone estimate has nothing to be compared with and is returned without a vote.
    if (kept.size() == 1)
        return kept.front();

    // The first note to reach the highest count wins ties.
    std::map<std::int32_t, int> counts;
    std::int32_t winner = -1;
    int winnerCount = 0;
    for (const auto& e : kept)
    {
        const int c = ++counts[e.note];
        if (c > winnerCount)
        {
            winner = e.note;
            winnerCount = c;
        }
    }

    // The winner needs 60 percent of the estimates and at least three: 4 of 6, or 3 of 5. Two
    // estimates alone cannot reach that, even when they agree.
    const int quorum = (int) std::round (0.6 * (double) kept.size());
    if (winnerCount < std::max (3, quorum))
        return nothingFound();

    double frequency = 0.0, cents = 0.0, confidence = 0.0;
    // Only windows that voted for the winner are averaged, so an octave error elsewhere does not
    // shift the frequency or the cents.
    for (const auto& e : kept)
    {
        if (e.note != winner)
            continue;
        frequency += e.frequency;
        cents += e.cents;
        confidence += e.confidence;
    }

    PitchEstimate result;
    result.frequency = (float) (frequency / winnerCount);
    result.note = winner;
    result.cents = (float) (cents / winnerCount);
    result.confidence = (float) (confidence / winnerCount);
    return result;
}

SampleAnalysis analyseSample (const juce::StringPairArray& metadata, const juce::String& fileName,
                              const float* samples, std::int32_t frameCount, double sampleRate)
{
    SampleAnalysis result;

    if (const auto root = metadataRootNote (metadata); root >= 0)
    {
        result.rootNote = root;
        result.rootSource = 1;
        result.fineTuning = 0.0f;
        result.rootConfidence = 1.0f;
    }
    else
    {
        const auto pitch = detectPitch (samples, frameCount, sampleRate);
        // Stricter than the 0.5 that lets a window vote. A weaker result leaves the root note
        // unset and passes on only its confidence.
        if (pitch.note >= 0 && pitch.confidence >= 0.8f)
        {
            result.rootNote = pitch.note;
            result.rootSource = 3;
            // The correction is opposite to the deviation, in semitones: a sample 20 cents sharp
            // gets -0.2.
            result.fineTuning = -(pitch.cents / 100.0f);
            result.rootConfidence = pitch.confidence;
        }
        else
        {
            result.rootConfidence = pitch.confidence;
        }
    }

    // A duration of 0 for an unusable rate keeps metadataTempo from dividing by it.
    const double duration = sampleRate > 0.0 ? (double) frameCount / sampleRate : 0.0;

    if (const auto tempo = metadataTempo (metadata, duration); tempo > 0.0f)
    {
        result.tempo = tempo;
        result.tempoSource = 1;
        result.tempoConfidence = 1.0f;
    }
    else if (const auto fromName = tempoFromFileName (fileName); fromName > 0.0f)
    {
        result.tempo = fromName;
        result.tempoSource = 2;
        result.tempoConfidence = 0.9f;
    }
    else if (const auto fromLength = estimateTempoFromLength (frameCount, sampleRate); fromLength > 0.0f)
    {
        result.tempo = fromLength;
        result.tempoSource = 3;
        // The fixed confidences rank the sources: 1 for metadata, 0.9 for the name, 0.4 for a
        // guess from the length.
        result.tempoConfidence = 0.4f;
    }

    return result;
}

} // namespace engine
