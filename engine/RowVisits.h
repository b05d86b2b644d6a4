// Which rows of a song's sequence have played, so that a render of the song once can end where
// the song comes back to a row it already played. Owned by the offline renderer and by the
// song-length stepper, one per pass.
#pragma once

#include "engine/SongSnapshot.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine
{

class RowVisits
{
public:
    /** One flag per row of every slot of the snapshot's sequence, all clear. */
    void reset (const SongSnapshot& snapshot)
    {
        firstOfSlot.assign (snapshot.sequence.size() + 1, 0);
        std::size_t total = 0;
        for (std::size_t s = 0; s < snapshot.sequence.size(); ++s)
        {
            firstOfSlot[s] = total;
            const int p = snapshot.sequence[s];
            if (p >= 0 && p < (int) snapshot.patterns.size())
                total += (std::size_t) std::max (0, snapshot.patterns[(std::size_t) p].rows);
        }
        firstOfSlot.back() = total;
        flags.assign (total, 0);
    }

    bool visited (int slot, int row) const noexcept
    {
        const auto i = indexOf (slot, row);
        return i < flags.size() && flags[i] != 0;
    }

    void mark (int slot, int row) noexcept
    {
        if (const auto i = indexOf (slot, row); i < flags.size())
            flags[i] = 1;
    }

    /** Clears the rows first..last of a slot: a pattern loop plays them again. */
    void clear (int slot, int first, int last) noexcept
    {
        for (int r = std::min (first, last); r <= std::max (first, last); ++r)
            if (const auto i = indexOf (slot, r); i < flags.size())
                flags[i] = 0;
    }

private:
    std::size_t indexOf (int slot, int row) const noexcept
    {
        if (slot < 0 || row < 0 || (std::size_t) slot + 1 >= firstOfSlot.size())
            return flags.size();
        const auto i = firstOfSlot[(std::size_t) slot] + (std::size_t) row;
        return i < firstOfSlot[(std::size_t) slot + 1] ? i : flags.size();
    }

    std::vector<std::size_t> firstOfSlot;
    std::vector<std::uint8_t> flags;
};

} // namespace engine
