#!/usr/bin/env python3
"""Converts the binary PPM pictures that xwindow_tool writes into PNG files:
ppm_to_png.py IN OUT [IN OUT]..."""
import struct
import sys
import zlib


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def convert(source, target):
    data = open(source, "rb").read()
    header = data.split(b"\n", 3)
    width, height = map(int, header[1].split())
    pixels = header[3]
    rows = b"".join(b"\0" + pixels[y * width * 3:(y + 1) * width * 3] for y in range(height))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) \
        + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b"")
    open(target, "wb").write(png)


for i in range(1, len(sys.argv) - 1, 2):
    convert(sys.argv[i], sys.argv[i + 1])
