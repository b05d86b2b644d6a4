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

def song(name, tracks, patterns, instruments, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(here, name), "w", method) as z:
        z.writestr("manifest.json", json.dumps({"magic": "QUOR", "minimum_reader_version": 4}))
        z.writestr("song.json", json.dumps({"name": "s", "transport": {"bpm": 125, "lpb": 4},
                                            "sequence": list(range(len(patterns))), "seqLoopStart": -1,
                                            "patterns": [{"num_lines": r, "play_length": r, "bookmarks": [0, 2],
                                                          "bookmark_names": {"0": "a"}} for r, c in patterns]}))
        z.writestr("tracks.json", json.dumps({"tracks": [{"name": "T", "note_columns": n, "visible_columns": n} for n in tracks]}))
        for n, samples in enumerate(instruments, 1):
            z.writestr("instruments/%04d.json" % n, json.dumps({
                "name": "i", "samples": [{"index": s, "file": "%d.wav" % s, "loop": {"type": 1, "start": 0, "end": 4}} for s in range(len(samples))],
                "regions": [{"sample_index": 0, "note_range_min": 0, "note_range_max": 119}],
                "volume_envelope": {"enabled": True, "points": [{"tick": 0, "value": 1.0}]}, "auto_vibrato": {"depth": 3}}))
            for s, data in enumerate(samples):
                z.writestr("instruments/%04d/%d.wav" % (n, s), data)
        for p, (r, c) in enumerate(patterns):
            z.writestr("patterns/%04d.bin" % p, block(r, c))

song("plain.quor", [1, 1], [(4, 2)], [])
song("multi.quor", [2, 1, 3], [(3, 6), (2, 6)], [[wav(2, 8), wav(1, 5, 2)]])
song("narrow.quor", [1, 1, 1], [(2, 1)], [[wav(1, 4)]])
# Stored entries let the fuzzer reach the documents, blocks and WAV headers directly.
song("plain-stored.quor", [1, 1], [(4, 2)], [], zipfile.ZIP_STORED)
song("multi-stored.quor", [2, 1, 3], [(3, 6), (2, 6)], [[wav(2, 8), wav(1, 5, 2)]], zipfile.ZIP_STORED)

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
            "name": "i", "samples": [{"index": s, "name": "s%d" % s, "root_note": 60} for s in range(len(samples))],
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

for n, text in enumerate(["5,16,0,2,60,0,0,0,2", "3,8", "5,,16", "9,4,-1,99,200,13,1,15,0", " +7, -3 ,x,2147483648"]):
    with open(os.path.join(seed_dir("rhythm"), "%d.txt" % n), "w") as f:
        f.write(text)

for n, text in enumerate(["/home/u/a.quor\r\n/home/u/b.quor", "\n\n/x.quor\r\r\n", "\xef\xbb\xbf/bom.quor"]):
    with open(os.path.join(seed_dir("recent"), "%d.txt" % n), "w", encoding="latin-1") as f:
        f.write(text)
