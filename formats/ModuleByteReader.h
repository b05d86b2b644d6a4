// Bounds-checked little- and big-endian reading over a module file held in memory. The importers
// create one on their stack over the loaded bytes; it never owns or copies them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ModuleFileBytes;

/** A forward cursor over a byte block, plus checked reads at absolute offsets.

    Running past the end never touches memory outside the block: the cursor's position then
    lies beyond `size` (the overrun mark) and every later read yields zeros, so a parser can
    read a whole header and test `hasOverrun()` once. All arithmetic on offsets is done in
    64 bits, so offsets and lengths taken from a file cannot wrap around.
*/
struct ModuleByteReader
{
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    ModuleFileBytes* file = nullptr;    // set when the bytes were read from a file for this import

    ModuleByteReader() = default;
    ModuleByteReader (const void* block, std::uint64_t numBytes, ModuleFileBytes* fromFile = nullptr) noexcept
        : data (static_cast<const std::uint8_t*> (block)), size (block != nullptr ? numBytes : 0), file (fromFile) {}

    //==========================================================================
    // Memory of a file read for the import: sample data is handed back once decoded, so the
    // import does not hold the file beside the audio made of it. Over bytes the caller owns, both
    // do nothing.

    /** The bytes of the range are decoded and need not stay in memory. */
    void release (std::uint64_t offset, std::uint64_t length) const noexcept;

    /** The bytes of the range are about to be read: anything released there is read again. */
    void restore (std::uint64_t offset, std::uint64_t length) const noexcept;

    /** True when a restore could not read the file again, so the import read wrong bytes. */
    bool hasLostBytes() const noexcept;

    //==========================================================================
    // Cursor reads

    std::uint8_t readU8() noexcept
    {
        if (position < size)
            return data[position++];

        position = size + 1;
        return 0;
    }

    std::uint16_t readU16LE() noexcept
    {
        const auto lo = readU8();
        const auto hi = readU8();
        return (std::uint16_t) (lo | (hi << 8));
    }

    std::uint32_t readU32LE() noexcept
    {
        const std::uint32_t lo = readU16LE();
        const std::uint32_t hi = readU16LE();
        return lo | (hi << 16);
    }

    /** A fixed-width text field: empty when it is not all in the block (the cursor still moves
        by n), else the bytes cut after the last non-zero one. Spaces are kept. */
    std::string readFixedString (std::uint64_t n)
    {
        if (! canRead (n))
        {
            position += n;
            return {};
        }

        const auto* first = data + position;
        position += n;

        auto length = (std::size_t) n;
        while (length > 0 && first[length - 1] == 0)
            --length;

        return std::string (reinterpret_cast<const char*> (first), length);
    }

    /** Skips one byte the way the XM layout needs: from the end at most one past it. */
    void skipByte() noexcept        { position = (position < size ? position : size) + 1; }

    /** Moves the cursor; false (and the cursor left alone) when the target is beyond the end. */
    bool seek (std::uint64_t target) noexcept
    {
        if (target > size)
            return false;

        position = target;
        return true;
    }

    bool hasOverrun() const noexcept            { return position > size; }
    bool isWithin() const noexcept              { return position <= size; }
    std::uint64_t remaining() const noexcept    { return position < size ? size - position : 0; }

    /** True when n more bytes lie in the block from the cursor. */
    bool canRead (std::uint64_t n) const noexcept
    {
        return position <= size && n <= size - position;
    }

    /** The bytes at the cursor; only valid after canRead() said they are there. */
    const std::uint8_t* current() const noexcept { return data + (position < size ? position : size); }

    //==========================================================================
    // Absolute reads: each field is checked on its own and reads as 0 when its last byte
    // lies at or beyond the end of the block.

    bool fits (std::uint64_t offset, std::uint64_t length) const noexcept
    {
        return offset <= size && length <= size - offset;
    }

    std::uint8_t u8At (std::uint64_t offset) const noexcept
    {
        return offset < size ? data[offset] : 0;
    }

    std::uint16_t u16LEAt (std::uint64_t offset) const noexcept
    {
        if (! fits (offset, 2))
            return 0;
        return (std::uint16_t) (data[offset] | (data[offset + 1] << 8));
    }

    std::uint32_t u32LEAt (std::uint64_t offset) const noexcept
    {
        if (! fits (offset, 4))
            return 0;
        return (std::uint32_t) data[offset] | ((std::uint32_t) data[offset + 1] << 8)
             | ((std::uint32_t) data[offset + 2] << 16) | ((std::uint32_t) data[offset + 3] << 24);
    }

    std::uint16_t u16BEAt (std::uint64_t offset) const noexcept
    {
        if (! fits (offset, 2))
            return 0;
        return (std::uint16_t) ((data[offset] << 8) | data[offset + 1]);
    }

    std::uint32_t u32BEAt (std::uint64_t offset) const noexcept
    {
        if (! fits (offset, 4))
            return 0;
        return ((std::uint32_t) data[offset] << 24) | ((std::uint32_t) data[offset + 1] << 16)
             | ((std::uint32_t) data[offset + 2] << 8) | (std::uint32_t) data[offset + 3];
    }

    /** Pointer to `length` bytes at `offset`, or nullptr when they are not all in the block. */
    const std::uint8_t* bytesAt (std::uint64_t offset, std::uint64_t length) const noexcept
    {
        return fits (offset, length) ? data + offset : nullptr;
    }

    /** A text field at an absolute offset, cut at its first zero byte (at most `width` bytes,
        fewer when the block ends first), bytes kept as they are. */
    std::string textAt (std::uint64_t offset, std::uint64_t width) const
    {
        std::string text;
        for (std::uint64_t i = 0; i < width && offset + i < size; ++i)
        {
            const auto c = data[offset + i];
            if (c == 0)
                break;
            text.push_back ((char) c);
        }
        return text;
    }
};
