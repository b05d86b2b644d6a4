#!/usr/bin/env python3
"""What the scripted sessions check in the files QuorStation leaves and the pictures they take.
  session_checks.py song FILE.quor        prints the song a user would find in a saved song file
  session_checks.py session SETTINGS      prints the song and the state kept in the session chunk
  session_checks.py wav FILE.wav          prints an audio file's length in seconds and its peak
  session_checks.py differ A.ppm B.ppm X,Y,W,H
                                          prints the share (0..1) of pixels that differ in that
                                          rectangle of two screenshots
Songs print as key=value lines: bpm, lpb, sequence, rows (of each pattern), length (seconds of
the whole sequence), instruments (their names), and one "notes P.T" line for every pattern P and
track T that holds notes: row:note pairs, key-offs as row:off. The session adds its state's
attributes (theme, the folds, ...) as state.NAME=VALUE."""
import base64
import html
import io
import json
import re
import struct
import subprocess
import sys
import wave
import zipfile

here = __file__.rsplit("/", 1)[0]


def song_lines(archive):
    song = json.loads(archive.read("song.json"))
    transport = song["transport"]
    bpm, lpb = float(transport["bpm"]), int(transport["lpb"])
    rows = {p["id"]: int(p["num_lines"]) for p in song["patterns"]}
    sequence = [int(s) for s in song["sequence"]]
    tracks = json.loads(archive.read("tracks.json")) if "tracks.json" in archive.namelist() else None
    lines = ["bpm=%g" % bpm, "lpb=%d" % lpb,
             "sequence=" + ",".join(str(s) for s in sequence),
             "rows=" + ",".join("%d" % rows[p] for p in sorted(rows)),
             "length=%.3f" % sum(rows.get(s, 0) * 60.0 / (bpm * lpb) for s in sequence)]

    names = []
    for name in sorted(archive.namelist()):
        if re.match(r"instruments/\d+\.json$", name):
            names.append(json.loads(archive.read(name)).get("name", ""))
    lines.append("instruments=" + ",".join(names))

    lanes = lanes_of_tracks(tracks)
    for name in sorted(archive.namelist()):
        match = re.match(r"patterns/(\d+)\.bin$", name)
        if not match:
            continue
        block = archive.read(name)
        count, columns = struct.unpack("<II", block[:8])
        found = {}
        for r in range(count):
            for c in range(columns):
                cell = block[12 + (r * columns + c) * 7:12 + (r * columns + c + 1) * 7]
                if len(cell) == 7 and cell[0] != 255:
                    track = lanes[c] if c < len(lanes) else c
                    found.setdefault(track, []).append("%d:%s" % (r, "off" if cell[0] >= 254 else cell[0]))
        for track in sorted(found):
            lines.append("notes %d.%d=%s" % (int(match.group(1)), track, " ".join(found[track])))
    return lines


def lanes_of_tracks(tracks):
    """The track of every note column, from the lane counts the tracks file keeps."""
    lanes = []
    try:
        for t, track in enumerate(tracks["tracks"] if isinstance(tracks, dict) else tracks):
            lanes += [t] * max(1, int(track.get("note_columns", 1)))
    except (TypeError, KeyError, AttributeError, ValueError):
        return []
    return lanes


def session_lines(path):
    xml = subprocess.run([sys.executable, here + "/session_chunk.py", path, "show"],
                         check=True, capture_output=True, text=True).stdout
    state = re.search(r"<QUORNOTE_STATE([^>]*)>", xml)
    lines = []
    for key, value in re.findall(r' ([A-Za-z0-9_]+)="([^"]*)"', state.group(1) if state else ""):
        if key != "quorBlob":
            lines.append("state.%s=%s" % (key, value))
    blob = re.search(r'quorBlob="([^"]*)"', xml)
    named = re.search(r' songFile="([^"]*)"', xml)
    if blob:
        lines += song_lines(zipfile.ZipFile(io.BytesIO(base64.b64decode(blob.group(1)))))
    elif named and re.search(r' songInFile="(1|true)"', xml):
        # A saved, unchanged song is kept in its file, which the session names.
        lines += song_lines(zipfile.ZipFile(html.unescape(named.group(1))))
    return lines


def wav_lines(path):
    with wave.open(path) as w:
        frames, rate, width = w.getnframes(), w.getframerate(), w.getsampwidth()
        data = w.readframes(frames)
    peak = 0
    full = float(1 << (8 * width - 1))
    for i in range(0, len(data) - width + 1, width):
        sample = int.from_bytes(data[i:i + width], "little", signed=width > 1)
        if width == 1:
            sample -= 128
        peak = max(peak, abs(sample))
    return ["seconds=%.3f" % (frames / float(rate)), "peak=%.4f" % (peak / full)]


def read_ppm(path):
    data = open(path, "rb").read()
    header = data.split(b"\n", 3)
    width, height = map(int, header[1].split())
    return width, header[3]


def differ(a, b, rect):
    x, y, w, h = map(int, rect.split(","))
    width_a, pixels_a = read_ppm(a)
    width_b, pixels_b = read_ppm(b)
    changed = 0
    for row in range(y, y + h):
        start_a, start_b = (row * width_a + x) * 3, (row * width_b + x) * 3
        if pixels_a[start_a:start_a + w * 3] == pixels_b[start_b:start_b + w * 3]:
            continue
        for column in range(x, x + w):
            i, j = (row * width_a + column) * 3, (row * width_b + column) * 3
            if sum(abs(p - q) for p, q in zip(pixels_a[i:i + 3], pixels_b[j:j + 3])) > 24:
                changed += 1
    return "%.4f" % (changed / float(w * h))


def main():
    command = sys.argv[1]
    if command == "song":
        print("\n".join(song_lines(zipfile.ZipFile(sys.argv[2]))))
    elif command == "session":
        print("\n".join(session_lines(sys.argv[2])))
    elif command == "wav":
        print("\n".join(wav_lines(sys.argv[2])))
    elif command == "differ":
        print(differ(sys.argv[2], sys.argv[3], sys.argv[4]))
    else:
        sys.exit(__doc__)


main()
