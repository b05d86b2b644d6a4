// Byte-by-byte builder of module fixtures for the importer tests: little- and big-endian fields,
// fixed-width text and patching at absolute offsets. Owned by the test that builds the fixture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModuleFixtureBytes
{
    std::vector<std::uint8_t> b;

    ModuleFixtureBytes& u8 (int v)                  { b.push_back ((std::uint8_t) v); return *this; }
    ModuleFixtureBytes& u16 (int v)                 { u8 (v & 255); return u8 ((v >> 8) & 255); }
    ModuleFixtureBytes& u32 (std::uint32_t v)       { u16 ((int) (v & 0xFFFF)); return u16 ((int) (v >> 16)); }
    ModuleFixtureBytes& u16be (int v)               { u8 ((v >> 8) & 255); return u8 (v & 255); }
    ModuleFixtureBytes& zeros (size_t n)            { b.insert (b.end(), n, 0); return *this; }
    ModuleFixtureBytes& add (const std::vector<std::uint8_t>& more) { b.insert (b.end(), more.begin(), more.end()); return *this; }

    ModuleFixtureBytes& text (const std::string& s, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            u8 (i < s.size() ? (std::uint8_t) s[i] : 0);
        return *this;
    }

    /** Pads with zeros up to an absolute size. */
    ModuleFixtureBytes& padTo (size_t size)         { if (b.size() < size) b.resize (size, 0); return *this; }

    void put8 (size_t at, int v)                    { padTo (at + 1); b[at] = (std::uint8_t) v; }
    void put16 (size_t at, int v)                   { put8 (at, v & 255); put8 (at + 1, (v >> 8) & 255); }
    void put32 (size_t at, std::uint32_t v)         { put16 (at, (int) (v & 0xFFFF)); put16 (at + 2, (int) (v >> 16)); }
    void putText (size_t at, const std::string& s)  { for (size_t i = 0; i < s.size(); ++i) put8 (at + i, (std::uint8_t) s[i]); }

    size_t size() const noexcept                    { return b.size(); }
};
