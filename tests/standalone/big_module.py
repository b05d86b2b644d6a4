#!/usr/bin/env python3
"""Writes a big XM module as FastTracker 2 saves one: its name in the header and the title padded
with spaces, each sample name's length in the byte before it, instrument headers of 263 bytes
(their reserved words zero), 16-bit samples stored as deltas. A stand-in for a musician's big module, whose import runs for
seconds beside the window.
  big_module.py FILE MEGABYTES     about MEGABYTES of sample audio in 12 instruments ("big 01" ..)
"""
import struct
import sys

INSTRUMENTS = 12


def text(value, width):
    data = value.encode("ascii")[:width]
    return data + b"\0" * (width - len(data))


def pattern(rows, channels, notes):
    """A packed pattern: NOTES maps (row, channel) to (note, instrument)."""
    data = bytearray()
    for row in range(rows):
        for channel in range(channels):
            if (row, channel) in notes:
                note, instrument = notes[(row, channel)]
                data += bytes([note, instrument, 0, 0, 0])
            else:
                data.append(0x80)
    return struct.pack("<IBHH", 9, 0, rows, len(data)) + bytes(data)


def instrument(name, sample_bytes, body):
    """An instrument of one 16-bit sample whose stored deltas are BODY, mapped across the keys."""
    keymap = bytes(96)
    envelopes = struct.pack("<HH", 0, 64) + bytes(44) + bytes(48)
    counts = bytes([1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]) + struct.pack("<H", 256) + bytes(22)
    header = struct.pack("<I", 263) + text(name, 22) + b"\0" + struct.pack("<HI", 1, 40) + keymap + envelopes + counts
    sample_name = name + " wave"
    sample = (struct.pack("<IIIBbBBbB", sample_bytes, 0, 0, 64, 0, 0x10, 128, 0, len(sample_name))
              + text(sample_name, 22))
    return header + sample, body


def main():
    path, megabytes = sys.argv[1], int(sys.argv[2])
    sample_bytes = (megabytes * 1024 * 1024 // INSTRUMENTS) & ~1
    channels = 4
    notes = {(row, row // 16 % channels): (49, row // 16 % INSTRUMENTS + 1) for row in range(0, 64, 16)}
    title = "big"
    with open(path, "wb") as out:
        out.write(b"Extended Module: " + text(title + " " * 20, 20) + b"\x1a" + text("FastTracker v2.00   ", 20)
                  + struct.pack("<H", 0x0104))
        out.write(struct.pack("<IHHHHHHHH", 276, 1, 0, channels, 1, INSTRUMENTS, 1, 6, 125) + bytes(256))
        out.write(pattern(64, channels, notes))
        for number in range(1, INSTRUMENTS + 1):
            # A soft high tone: the value steps up and down by 64 in turn (stored as deltas).
            steps = struct.pack("<hh", 64, -64) * (sample_bytes // 4) + bytes(sample_bytes % 4)
            header, body = instrument("big %02d" % number, sample_bytes, steps)
            out.write(header)
            out.write(body)


if __name__ == "__main__":
    main()
