// The fourteen operations of the sampler view's op buttons, Normalize .. Delete. The shell keeps
// its buttons, their labels and their places in arrays in this order; the index of a button
// becomes its kind once, where the shell makes them.
#pragma once

#include <cstddef>

namespace quornote
{
enum class SampleOpKind
{
    normalize, reverse, fadeIn, fadeOut, recenter, invert, silence, snapLoop,   // whole sample
    crop, cut, copy, paste, silenceRange, deleteRange                           // the selection
};

constexpr int numSampleOpKinds = 14;

/** The kind's place in the arrays the shell and its layout keep by kind. */
constexpr std::size_t indexOf (SampleOpKind kind) noexcept { return (std::size_t) kind; }

/** The kind of the op button at an index of those arrays (0..13). */
constexpr SampleOpKind sampleOpKindAt (int index) noexcept { return (SampleOpKind) index; }
} // namespace quornote
