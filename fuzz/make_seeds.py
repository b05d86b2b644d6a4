#!/usr/bin/env python3
"""Writes small song files into fuzz/seeds/song/ as a starting corpus for the song file fuzzer."""
import base64, io, json, os, struct, wave, zipfile

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "song")
os.makedirs(here, exist_ok=True)

def wav(channels, frames, width=3):
    out = io.BytesIO()
    w = wave.open(out, "wb")
    w.setnchannels(channels); w.setsampwidth(width); w.setframerate(22050)
    w.writeframes(bytes((i * 37) & 0xff for i in range(channels * frames * width)))
    w.close()
    return out.getvalue()

def block(rows, cols, cell=7):
    data = bytearray(struct.pack("<IIB3x", rows, cols, cell))
    for i in range(rows * cols):
        data += bytes([(i % 120), 1, 64, 0x0A, 0x10, 0x0F, 6][:cell]) + bytes(max(0, cell - 7))
    return bytes(data)

def song(name, tracks, patterns, instruments, method=zipfile.ZIP_DEFLATED, separator="/"):
    with zipfile.ZipFile(os.path.join(here, name), "w", method) as z:
        z.writestr("manifest.json", json.dumps({"magic": "QUOR", "minimum_reader_version": 4}))
        z.writestr("song.json", json.dumps({"name": "s", "transport": {"bpm": 125, "lpb": 4},
                                            "sequence": list(range(len(patterns))), "seqLoopStart": -1,
                                            "patterns": [{"num_lines": r, "play_length": r, "bookmarks": [0, 2],
                                                          "bookmark_names": {"0": "a"}} for r, c in patterns]}))
        z.writestr("tracks.json", json.dumps({"tracks": [{"name": "T", "note_columns": n, "visible_columns": n} for n in tracks]}))
        for n, samples in enumerate(instruments, 1):
            z.writestr("instruments%s%04d.json" % (separator, n), json.dumps({
                "name": "i", "samples": [{"index": s, "file": "%d.wav" % s, "loop": {"type": 1, "start": 0, "end": 4}, "has_audio": True}
                                         for s in range(len(samples))],
                "regions": [{"sample_index": 0, "note_range_min": 0, "note_range_max": 119}],
                "volume_envelope": {"enabled": True, "points": [{"tick": 0, "value": 1.0}]}, "auto_vibrato": {"depth": 3}}))
            for s, data in enumerate(samples):
                z.writestr("instruments%s%04d%s%d.wav" % (separator, n, separator, s), data)
        for p, (r, c) in enumerate(patterns):
            z.writestr("patterns%s%04d.bin" % (separator, p), block(r, c))

song("plain.quor", [1, 1], [(4, 2)], [])
song("multi.quor", [2, 1, 3], [(3, 6), (2, 6)], [[wav(2, 8), wav(1, 5, 2)]])
song("narrow.quor", [1, 1, 1], [(2, 1)], [[wav(1, 4)]])
# Stored entries let the fuzzer reach the documents, blocks and WAV headers directly.
song("plain-stored.quor", [1, 1], [(4, 2)], [], zipfile.ZIP_STORED)
song("multi-stored.quor", [2, 1, 3], [(3, 6), (2, 6)], [[wav(2, 8), wav(1, 5, 2)]], zipfile.ZIP_STORED)
# As some zip tools write the names of entries in folders.
song("backslashes-stored.quor", [1, 2], [(2, 3)], [[wav(1, 4)], [wav(2, 3)]], zipfile.ZIP_STORED, "\\")

# Instrument files, state chunks, rhythm texts and recent-songs files for the other fuzz targets.
seeds = os.path.dirname(here)

def seed_dir(name):
    folder = os.path.join(seeds, name)
    os.makedirs(folder, exist_ok=True)
    return folder

def instrument(name, samples, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(seed_dir("instrument"), name), "w", method) as z:
        z.writestr("manifest.json", json.dumps({"magic": "QUORINST", "format_version": 3, "minimum_reader_version": 1}))
        z.writestr("instrument.json", json.dumps({
            "name": "i", "samples": [{"index": s, "name": "s%d" % s, "root_note": 60, "has_audio": True} for s in range(len(samples))],
            "regions": [{"sample_index": 0, "note_range_min": 0, "note_range_max": 119}], "fadeout": 100,
            "volume_envelope": {"enabled": True, "sustain_enabled": True, "points": [{"tick": 0, "value": 1.0}, {"tick": 8, "value": 0.5}]},
            "pan_envelope": {"enabled": False, "points": []}, "auto_vibrato": {"type": 1, "depth": 3, "rate": 4}}))
        for s, data in enumerate(samples):
            z.writestr("samples/%d.wav" % s, data)

instrument("one.quorinst", [wav(1, 6)])
instrument("two-stored.quorinst", [wav(2, 4), wav(1, 3, 2)], zipfile.ZIP_STORED)

song_bytes = open(os.path.join(here, "plain.quor"), "rb").read()
xml = ('<?xml version="1.0" encoding="UTF-8"?> <QUORNOTE_STATE theme="2" rhythmState="3,8" quorBlob="%s">'
       '<PARAM id="sliceSensitivity" value="0.25"/></QUORNOTE_STATE>' % base64.b64encode(song_bytes).decode()).encode()
with open(os.path.join(seed_dir("chunk"), "current.chunk"), "wb") as f:
    f.write(b"VC2!" + struct.pack("<I", len(xml) + 1) + xml + b"\0")
with open(os.path.join(seed_dir("chunk"), "legacy.chunk"), "wb") as f:
    f.write(b"QRNO" + struct.pack("<if", 1, 0.75) + open(os.path.join(here, "multi.quor"), "rb").read())
# What the framework's XML parser never came back from: a self-referring entity and deep nesting.
for name, xml in [("entity.chunk", b'<!DOCTYPE x [<!ENTITY a "&&a;"> ]><QUORNOTE_STATE v="&a;"/>'),
                  ("nested.chunk", b"<QUORNOTE_STATE>" + b"<a>" * 80)]:
    with open(os.path.join(seed_dir("chunk"), name), "wb") as f:
        f.write(b"VC2!" + struct.pack("<I", len(xml)) + xml + b"\0")

for n, text in enumerate(["5,16,0,2,60,0,0,0,2", "3,8", "5,,16", "9,4,-1,99,200,13,1,15,0", " +7, -3 ,x,2147483648"]):
    with open(os.path.join(seed_dir("rhythm"), "%d.txt" % n), "w") as f:
        f.write(text)

for n, text in enumerate(["/home/u/a.quor\r\n/home/u/b.quor", "\n\n/x.quor\r\r\n", "\xef\xbb\xbf/bom.quor"]):
    with open(os.path.join(seed_dir("recent"), "%d.txt" % n), "w", encoding="latin-1") as f:
        f.write(text)

# Sound files for the sound file fuzzer: each container the decoder reads, in the forms that have
# cost it before (a streamed WAV with its sizes unset, chunks after the data, RF64, AIFF).
def riff(chunks, riff_size=None):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if riff_size is None else riff_size) + body

def chunk(tag, data, claimed=None):
    return tag + struct.pack("<I", len(data) if claimed is None else claimed) + data + (b"\0" if len(data) % 2 else b"")

def fmt(channels=1, rate=22050, bits=16, tag=1):
    align = channels * bits // 8
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits))

pcm = bytes((i * 37) & 0xff for i in range(256))

def sound(name, data):
    with open(os.path.join(seed_dir("sound"), name), "wb") as f:
        f.write(data)

sound("plain.wav", wav(2, 16, 2))
sound("float.wav", riff([fmt(1, 44100, 32, 3), chunk(b"data", struct.pack("<8f", 0.5, -0.5, 1e30, 0, 0.25, -1, 0.125, 0))]))
sound("smpl-cue.wav", riff([fmt(), chunk(b"data", pcm), chunk(b"smpl", struct.pack("<9I", 0, 0, 22675, 60, 0, 0, 0, 1, 0) + struct.pack("<6I", 0, 0, 8, 100, 0, 0)),
                            chunk(b"cue ", struct.pack("<I", 1) + struct.pack("<II4sIII", 1, 0, b"data", 0, 0, 4)),
                            chunk(b"LIST", b"adtl" + chunk(b"labl", struct.pack("<I", 1) + b"cue\0"))]))
sound("streamed.wav", riff([fmt(), chunk(b"data", pcm, 0)], 0))
sound("rf64.wav", b"RF64" + struct.pack("<I", 0xffffffff) + b"WAVE" + chunk(b"ds64", struct.pack("<QQQI", 36 + 16 + 8 + len(pcm) + 8 + 28, len(pcm), len(pcm) // 2, 0))
      + fmt() + chunk(b"data", pcm, 0xffffffff))

def aiff():
    frames = len(pcm) // 2
    rate = b"\x40\x0d\xac\x44" + bytes(6)   # 22050 as an 80-bit float
    comm = b"COMM" + struct.pack(">IhIh", 18, 1, frames, 16) + rate
    ssnd = b"SSND" + struct.pack(">III", 8 + len(pcm), 0, 0) + bytes(reversed(pcm))
    body = b"AIFF" + comm + ssnd
    return b"FORM" + struct.pack(">I", len(body)) + body

sound("plain.aiff", aiff())

def crc8(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xff if crc & 0x80 else (crc << 1) & 0xff
    return crc

def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x8005) & 0xffff if crc & 0x8000 else (crc << 1) & 0xffff
    return crc

def flac(samples):
    """One frame of 16-bit mono samples in a verbatim subframe."""
    info = struct.pack(">HH", len(samples), len(samples)) + bytes(6)
    info += ((22050 << 44) | (0 << 41) | (15 << 36) | len(samples)).to_bytes(8, "big") + bytes(16)
    header = bytes([0xff, 0xf8, 0x70, 0x08, 0x00, len(samples) - 1])   # block size from the end, 22.05 kHz, mono, 16-bit, frame 0
    header += bytes([crc8(header)])
    frame = header + bytes([0x02]) + b"".join(struct.pack(">h", s) for s in samples)
    frame += struct.pack(">H", crc16(frame))
    return b"fLaC" + bytes([0x80, 0, 0, 34]) + info + frame

sound("verbatim.flac", flac([(i * 997) % 20000 - 10000 for i in range(64)]))

# The reproducers of damaged entries: a sample entry deflated from the first bytes of its WAV while
# it claims the whole, a stored entry claiming 822 MB in an archive of a few hundred bytes, and a
# streamed WAV whose bext chunk after the data claims 4 GB. Each must be refused, or read, at once.
def claim(path, entry, compressed, uncompressed):
    data = bytearray(open(path, "rb").read())
    end = len(data) - 22
    count, at = struct.unpack_from("<H", data, end + 10)[0], struct.unpack_from("<I", data, end + 16)[0]
    for _ in range(count):
        name_length, extra, comment = struct.unpack_from("<HHH", data, at + 28)
        local = struct.unpack_from("<I", data, at + 42)[0]
        if data[at + 46:at + 46 + name_length].decode() == entry:
            sizes = struct.pack("<II", compressed if compressed is not None else struct.unpack_from("<I", data, at + 20)[0], uncompressed)
            data[at + 20:at + 28] = sizes
            data[local + 18:local + 26] = sizes
        at += 46 + name_length + extra + comment
    open(path, "wb").write(bytes(data))

bext = riff([fmt(), chunk(b"data", pcm)], 0) + b"bext" + struct.pack("<I", 0xfffffff0) + bytes(16)
sound("streamed-bext.wav", bext)
whole = wav(1, 2000, 2)
for kind, method, data, compressed, claimed in [("short", zipfile.ZIP_DEFLATED, whole[:30], None, len(whole)),
                                                ("overclaim", zipfile.ZIP_STORED, wav(1, 100, 2), 822 << 20, 822 << 20),
                                                ("bext", zipfile.ZIP_DEFLATED, bext, None, None)]:
    path = os.path.join(here, "damaged-%s.quor" % kind)
    with zipfile.ZipFile(path, "w", method) as z:
        z.writestr("manifest.json", json.dumps({"minimum_reader_version": 1}))
        z.writestr("song.json", json.dumps({"name": "crafted"}))
        z.writestr("instruments/0001.json", json.dumps({"samples": [{"index": 0}], "regions": [{"sample_index": 0}]}))
        z.writestr("instruments/0001/0.wav", data)
    if claimed is not None:
        claim(path, "instruments/0001/0.wav", compressed, claimed)
    with open(os.path.join(seed_dir("chunk"), "damaged-%s.chunk" % kind), "wb") as f:
        f.write(b"QRNO" + struct.pack("<if", 1, 0.5) + open(path, "rb").read())

    path = os.path.join(seed_dir("instrument"), "damaged-%s.quorinst" % kind)
    with zipfile.ZipFile(path, "w", method) as z:
        z.writestr("manifest.json", json.dumps({"magic": "QUORINST", "minimum_reader_version": 1}))
        z.writestr("instrument.json", json.dumps({"samples": [{"name": "hat"}]}))
        z.writestr("samples/0.wav", data)
    if claimed is not None:
        claim(path, "samples/0.wav", compressed, claimed)

# An IT module at the limit of what a song file holds, and one instrument past it: every instrument's
# keyboard names its one sample of one frame at the notes in a shuffled order, so the import makes a
# tuned copy of it for nearly every key, all sharing one audio body (tests/ShuffledKeyboards.h makes
# the same files). The one at the limit is let in and must save and open again.
def shuffled_keyboards_it(instruments):
    def text(t, width):
        return t.encode()[:width].ljust(width, b"\0")
    head = bytearray(b"IMPM" + text("IT fixture", 26) + bytes(2))
    head += struct.pack("<HHHHHHHHBBBB", 1, instruments, 1, 1, 0x0214, 0x0214, 4 | 1, 0, 128, 48, 6, 125)
    head = head.ljust(64, b"\0") + bytes([32] * 64) + bytes([64] * 64) + bytes([0])
    tables = len(head)
    out = head + bytes(4 * (instruments + 2))
    state = 7
    for i in range(instruments):
        at = len(out)
        struct.pack_into("<I", out, tables + 4 * i, at)
        notes = list(range(120))
        for k in range(119, 0, -1):
            state = (state * 1103515245 + 12345) & 0x7fffffff
            j = state % (k + 1)
            notes[k], notes[j] = notes[j], notes[k]
        record = bytearray(554)
        record[0:4] = b"IMPI"
        record[0x18] = 128; record[0x19] = 160
        record[32:58] = text("ins", 26)
        for key in range(120):
            record[64 + 2 * key] = notes[key]; record[65 + 2 * key] = 1
        out += record
    sample_at = len(out)
    struct.pack_into("<I", out, tables + 4 * instruments, sample_at)
    out += b"IMPS" + text("file", 12) + bytes([0, 64, 1, 64]) + text("smp", 26) + bytes([1, 32])
    out += struct.pack("<IIIIIII", 1, 0, 0, 8363, 0, 0, 0) + bytes(4)
    struct.pack_into("<I", out, sample_at + 72, len(out))
    out += bytes([0x10])
    return bytes(out)

for count, name in ((320, "at-the-limit.it"), (321, "past-the-limit.it")):
    open(os.path.join(seed_dir("module"), name), "wb").write(shuffled_keyboards_it(count))

# An XM module as FastTracker 2 writes one, whose instrument and sample names are 8-bit text that is
# not UTF-8, each ending in a UTF-8 lead byte before its zero padding.
def eight_bit_names_xm():
    def text(t, width, pad=b"\0"):
        return t[:width].ljust(width, pad)
    head = b"Extended Module: " + text(b"D\xe9j\xe0 vu", 20, b" ") + b"\x1a" + text(b"FastTracker v2.00", 20, b" ")
    head += struct.pack("<HIHHHHHHHH", 0x0104, 276, 1, 0, 2, 1, 1, 1, 6, 125) + bytes(256)
    pattern = bytes([0x83, 49, 1]) + bytes([0x80]) * 7
    head += struct.pack("<IBHH", 9, 0, 4, len(pattern)) + pattern
    body = bytes([10, 10, 10])
    instrument = struct.pack("<I", 263) + text(b"Caf\xe9", 22) + struct.pack("<BHI", 0, 1, 40)
    instrument += bytes(96) + bytes(96) + bytes(14) + struct.pack("<HH", 0x100, 0) + bytes(20)
    sample = struct.pack("<IIIBbBBbB", len(body), 0, 0, 64, 0, 0, 128, 0, 5) + text(b"Sol \xf0", 22)
    return head + instrument + sample + body

open(os.path.join(seed_dir("module"), "instrument-name-not-utf8.xm"), "wb").write(eight_bit_names_xm())

# An S3M and an IT module as their trackers write them, whose one sample says a rate of 2^31 Hz: more
# than a song file's WAV entry can say, so the import holds it, and the song saves and opens again.
def rate_s3m(rate):
    def text(t, width):
        return t.encode()[:width].ljust(width, b"\0")
    head = bytearray(text("S3M rate", 28) + bytes([0x1A, 16, 0, 0]))
    head += struct.pack("<HHHHHH", 2, 1, 1, 0, 0x1320, 2) + b"SCRM" + bytes([64, 6, 125, 0xC0])
    head = head.ljust(64, b"\0") + bytes([c // 2 if c % 2 == 0 else 8 + c // 2 for c in range(16)] + [255] * 16)
    head += bytes([0, 255]) + bytes(2 + 2)
    instrument_at = (len(head) + 15) & ~15
    pattern_at = instrument_at + 80
    rows = bytearray([0x20, 0x40, 1, 0]) + bytes(63)
    pattern = struct.pack("<H", len(rows) + 2) + rows
    body_at = (pattern_at + len(pattern) + 15) & ~15
    body = bytes((i * 37) & 0xff for i in range(64))
    struct.pack_into("<HH", head, 96 + 2, instrument_at // 16, pattern_at // 16)
    instrument = bytearray(80)
    instrument[0] = 1
    instrument[13] = (body_at // 16) >> 16
    struct.pack_into("<HIIIBBBBI", instrument, 14, (body_at // 16) & 0xffff, len(body), 0, 0, 64, 0, 0, 0, rate)
    instrument[48:76] = text("rate", 28)
    instrument[76:80] = b"SCRS"
    out = bytes(head).ljust(instrument_at, b"\0") + instrument + pattern
    return out.ljust(body_at, b"\0") + body

def rate_it(rate):
    def text(t, width):
        return t.encode()[:width].ljust(width, b"\0")
    head = bytearray(b"IMPM" + text("IT rate", 26) + bytes(2))
    head += struct.pack("<HHHHHHHHBBBB", 2, 0, 1, 1, 0x0214, 0x0214, 1, 0, 128, 48, 6, 125)
    head = head.ljust(64, b"\0") + bytes([32] * 64) + bytes([64] * 64) + bytes([0, 255])
    tables = len(head)
    out = head + bytes(8)
    sample_at = len(out)
    struct.pack_into("<I", out, tables, sample_at)
    out += b"IMPS" + text("file", 12) + bytes([0, 64, 1, 64]) + text("rate", 26) + bytes([1, 32])
    out += struct.pack("<IIIIIII", 64, 0, 0, rate, 0, 0, 0) + bytes(4)
    pattern_at = len(out)
    struct.pack_into("<I", out, tables + 4, pattern_at)
    packed = bytes([0x81, 3, 60, 1]) + bytes(64)
    out += struct.pack("<HH", len(packed), 64) + bytes(4) + packed
    struct.pack_into("<I", out, sample_at + 72, len(out))
    out += bytes((i * 37) & 0xff for i in range(64))
    return bytes(out)

open(os.path.join(seed_dir("module"), "rate-2-31.s3m"), "wb").write(rate_s3m(0x80000000))
open(os.path.join(seed_dir("module"), "rate-2-31.it"), "wb").write(rate_it(0x80000000))

# MP3 has no container mark of its own; a few frames of one, where the encoder is at hand.
import shutil, subprocess, tempfile
if shutil.which("lame"):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "in.wav")
        open(source, "wb").write(wav(1, 3000, 2))
        subprocess.run(["lame", "--quiet", "-b", "32", source, os.path.join(seed_dir("sound"), "frames.mp3")], check=True)
        # A free-format stream, and two files joined end to end at different rates and channel counts.
        subprocess.run(["lame", "--quiet", "--freeformat", "-b", "40", source, os.path.join(seed_dir("sound"), "free-format.mp3")],
                       check=True)
        stereo = os.path.join(folder, "stereo.wav")
        with wave.open(stereo, "wb") as w:
            w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
            w.writeframes(bytes((i * 53) & 0xff for i in range(2 * 2 * 2000)))
        parts = []
        for name, part in (("a.mp3", source), ("b.mp3", stereo)):
            subprocess.run(["lame", "--quiet", "-b", "32", part, os.path.join(folder, name)], check=True)
            parts.append(open(os.path.join(folder, name), "rb").read())
        open(os.path.join(seed_dir("sound"), "joined-rates.mp3"), "wb").write(b"".join(parts))
