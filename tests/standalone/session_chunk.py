#!/usr/bin/env python3
"""Reads or edits the session chunk that QuorStation keeps under "filterState" in its settings
file (JUCE's memory-block text encoding of the binary XML chunk).
  session_chunk.py SETTINGS show           prints the chunk's XML
  session_chunk.py SETTINGS set KEY VALUE  sets one attribute of the state tree
  session_chunk.py SETTINGS put CHUNK      replaces the whole chunk with the bytes of the file CHUNK
  session_chunk.py SETTINGS cells P ROWS   prints the first ROWS rows of pattern P of the saved song,
                                           one line per row: the seven bytes of each cell
  session_chunk.py SETTINGS song FILE BPM  writes the saved song as a song file, at that tempo
  session_chunk.py SETTINGS name FILE      makes the session name FILE as the file that keeps its
                                           song, as QuorStation leaves a saved, unchanged song"""
import base64
import io
import json
import re
import struct
import sys
import zipfile

TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode(text):
    # Six bits a digit, the lowest first: bytes are taken off as soon as eight bits are in, so
    # the time grows with the chunk's size, not with its square.
    size, _, chars = text.partition(".")
    size = int(size)
    digit = {c: i for i, c in enumerate(TABLE)}
    data = bytearray()
    value = bits = 0
    for c in chars:
        value |= digit[c] << bits
        bits += 6
        if bits >= 8:
            data.append(value & 0xFF)
            value >>= 8
            bits -= 8
    if bits > 0:
        data.append(value & 0xFF)
    return bytes(data[:size]).ljust(size, b"\0")


def encode(data):
    # Three bytes are four digits, the lowest bits first: linear in the chunk's size.
    count = (len(data) * 8 + 5) // 6
    padded = data + bytes(-len(data) % 3)
    digits = []
    for i in range(0, len(padded), 3):
        value = padded[i] | (padded[i + 1] << 8) | (padded[i + 2] << 16)
        digits.extend(TABLE[(value >> shift) & 63] for shift in (0, 6, 12, 18))
    return str(len(data)) + "." + "".join(digits[:count])


def chunk_xml(chunk):
    assert chunk[:4] == b"VC2!", "not a VC2! chunk"
    (length,) = struct.unpack("<I", chunk[4:8])
    assert length == len(chunk) - 9, "length field is not size - 9"
    return chunk[8:8 + length].decode("utf-8")


def settings_chunk_xml(settings):
    """The chunk's XML from the text of a settings file."""
    match = re.search(r'name="filterState" val="([^"]*)"', settings)
    return chunk_xml(decode(match.group(1)))


def pattern_rows(xml, pattern, count):
    """The first `count` rows of a pattern of the song in the chunk: per row, each cell's seven bytes."""
    blob = re.search(r'quorBlob="([^"]*)"', xml).group(1)
    song = zipfile.ZipFile(io.BytesIO(base64.b64decode(blob)))
    block = song.read("patterns/%04d.bin" % pattern)
    rows, columns = struct.unpack("<II", block[:8])
    return [[block[12 + (r * columns + c) * 7:12 + (r * columns + c + 1) * 7] for c in range(columns)]
            for r in range(min(rows, count))]


def write_song(xml, path, bpm):
    """The song of the chunk as a song file of its own, its tempo set to bpm."""
    blob = re.search(r'quorBlob="([^"]*)"', xml).group(1)
    source = zipfile.ZipFile(io.BytesIO(base64.b64decode(blob)))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for name in source.namelist():
            data = source.read(name)
            if name == "song.json":
                song = json.loads(data)
                song["transport"]["bpm"] = bpm
                data = json.dumps(song).encode("utf-8")
            target.writestr(name, data)


def main():
    path, command = sys.argv[1], sys.argv[2]
    settings = open(path, encoding="utf-8").read()
    match = re.search(r'name="filterState" val="([^"]*)"', settings)
    xml = settings_chunk_xml(settings)
    if command == "show":
        print(xml)
        return
    if command == "put":
        chunk = open(sys.argv[3], "rb").read()
        chunk_xml(chunk)
        settings = settings[:match.start(1)] + encode(chunk) + settings[match.end(1):]
        open(path, "w", encoding="utf-8").write(settings)
        return
    if command == "cells":
        for row in pattern_rows(xml, int(sys.argv[3]), int(sys.argv[4])):
            print(" ".join(",".join(str(b) for b in cell) for cell in row))
        return
    if command == "song":
        write_song(xml, sys.argv[3], float(sys.argv[4]))
        return
    if command == "name":
        for key in ("quorBlob", "songSaved", "songFile", "songInFile"):
            xml = re.sub(r'(<QUORNOTE_STATE[^>]*) %s="[^"]*"' % key, r"\g<1>", xml, count=1)
        xml = re.sub(r"<QUORNOTE_STATE", '<QUORNOTE_STATE songFile="%s" songInFile="1"' % sys.argv[3], xml, count=1)
        set_chunk(path, settings, match, xml)
        return
    key, value = sys.argv[3], sys.argv[4]
    if re.search(r'<QUORNOTE_STATE[^>]* %s="' % key, xml):
        xml = re.sub(r'(<QUORNOTE_STATE[^>]* %s=")[^"]*"' % key, r'\g<1>%s"' % value, xml, count=1)
    else:
        xml = re.sub(r"<QUORNOTE_STATE", '<QUORNOTE_STATE %s="%s"' % (key, value), xml, count=1)
    set_chunk(path, settings, match, xml)


def set_chunk(path, settings, match, xml):
    """Writes the settings file with the chunk of that XML in place of the one matched."""
    body = xml.encode("utf-8")
    chunk = b"VC2!" + struct.pack("<I", len(body)) + body + b"\0"
    settings = settings[:match.start(1)] + encode(chunk) + settings[match.end(1):]
    open(path, "w", encoding="utf-8").write(settings)


if __name__ == "__main__":
    main()
