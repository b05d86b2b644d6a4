// The period arithmetic of the classic trackers that the Authentic style plays by: Scream
// Tracker's period range and slide unit, and FastTracker 2's Amiga frequency table. Free
// functions and constants; shared by the note starts and the tracker effects.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace engine
{

// Scream Tracker's periods: C-4 of a sample at 8363 Hz is 1712, over the whole note range; one
// unit of its E, F and G is 4 of them, as is one of its vibrato's depth.
inline constexpr double s3mMinPeriod = 64.0, s3mMaxPeriod = 32767.0, s3mUnit = 4.0;

// Under the header's "Amiga limits" notes and slides stay within ProTracker's range (113..856)
// in Scream Tracker's units.
inline constexpr double s3mAmigaMinPeriod = 452.0, s3mAmigaMaxPeriod = 3424.0;

/** ProTracker's periods of its lowest octave (C-1 to B-1) for each finetune: rows 0..7 for the
    finetunes 0..7, rows 8..15 for -8..-1 (the nibble as the sample header holds it). */
inline constexpr std::array<std::array<std::int16_t, 12>, 16> protrackerOctavePeriods { {
    { 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453 },
    { 850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450 },
    { 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447 },
    { 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444 },
    { 832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441 },
    { 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437 },
    { 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434 },
    { 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431 },
    { 907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480 },
    { 900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477 },
    { 894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474 },
    { 887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470 },
    { 881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467 },
    { 875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463 },
    { 868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460 },
    { 862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457 } } };

/** ProTracker's periods without finetune, C-1 to B-3: whole numbers in every octave. */
inline constexpr std::array<std::int16_t, 36> protrackerPeriods {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113 };

/** The period a ProTracker note plays at: note 0 is C-1, finetune -8..7 in eighths of a
    semitone. A finetuned note takes its finetune's lowest octave, halved for each octave above
    with the fractions kept; no note plays above the highest period's pitch (113). */
inline double protrackerPeriod (int note, int finetune) noexcept
{
    note = std::clamp (note, 0, 35);
    if ((finetune & 15) == 0)
        return protrackerPeriods[(std::size_t) note];
    const double lowest = protrackerOctavePeriods[(std::size_t) (finetune & 15)][(std::size_t) (note % 12)];
    return std::max (lowest / (double) (1 << (note / 12)), 113.0);
}

/** FastTracker 2's Amiga periods of one octave in eighths of a semitone, from the B below C
    (907) to the B (431), then the next C (428) to close the last step. */
inline constexpr std::array<std::int16_t, 105> xmAmigaPeriodTable {
    907, 900, 894, 887, 881, 875, 868, 862, 856, 850, 844, 838, 832, 826, 820, 814,
    808, 802, 796, 791, 785, 779, 774, 768, 762, 757, 752, 746, 741, 736, 730, 725,
    720, 715, 709, 704, 699, 694, 689, 684, 678, 675, 670, 665, 660, 655, 651, 646,
    640, 636, 632, 628, 623, 619, 614, 610, 604, 601, 597, 592, 588, 584, 580, 575,
    570, 567, 563, 559, 555, 551, 547, 543, 538, 535, 532, 528, 524, 520, 516, 513,
    508, 505, 502, 498, 494, 491, 487, 484, 480, 477, 474, 470, 467, 463, 460, 457,
    453, 450, 447, 443, 440, 437, 434, 431, 428 };

/** The period FastTracker 2 plays a note at in its Amiga frequency mode: note 0 is C-0 of the
    sample's own scale (the cell's note plus the sample's relative note), finetune -128..127 in
    128ths of a semitone. The table's eighths are interpolated in sixteenths of a step, rounded
    down, and the octave is taken by a division that drops the remainder: high notes play at
    coarser periods than the tempered scale. C-4 (note 48) at finetune 0 is 1712, where the
    sample plays at its own rate. */
inline int xmAmigaPeriod (int note, int finetune) noexcept
{
    note = std::clamp (note, 0, 119);
    finetune = std::clamp (finetune, -128, 127);
    const int index = (note % 12) * 8 + 8 + (finetune >> 4);   // >> rounds toward minus infinity
    const int fraction = finetune & 15;
    const int low = xmAmigaPeriodTable[(std::size_t) index], high = xmAmigaPeriodTable[(std::size_t) index + 1];
    const int scaled = low * 16 + (high - low) * fraction;      // sixteenths of a table unit
    const int octave = note / 12;
    return octave == 0 ? scaled * 2 : scaled >> (octave - 1);
}

} // namespace engine
