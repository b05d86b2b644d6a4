#!/usr/bin/env python3
"""Checks the editor's opening layout in a screenshot of QuorStation's window (the binary PPM
that xwindow_tool writes), by the outlines the sections draw:
  check_layout.py SHOT.ppm
The sections TRANSPORT, SAMPLES, RHYTHM and TRACKER stack in the main column (0, 40, 640, ...)
below the 40 px chrome bar, left of the dock (640, 40, 280, 627). A section is a card with rounded
corners: its outline runs down its left and right edges between the corners, so each card shows
as one run of outline pixels in column 0 and in column 639, starting a few pixels below its top
and ending a few above its bottom."""
import sys

EXPECTED_SECTIONS = [("TRANSPORT", 40, 20), ("SAMPLES", 60, 116), ("RHYTHM", 176, 20), ("TRACKER", 196, 471)]
WIDTH, HEIGHT = 920, 667


def read_ppm(path):
    data = open(path, "rb").read()
    header = data.split(b"\n", 3)
    width, height = map(int, header[1].split())
    return width, height, header[3]


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    if (width, height) != (WIDTH, HEIGHT):
        sys.exit("window is %d x %d, not %d x %d" % (width, height, WIDTH, HEIGHT))

    def pixel(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])

    def near(a, b):
        return sum(abs(p - q) for p, q in zip(a, b)) <= 24

    # The middle of SAMPLES' left edge is outline in every theme.
    outline = pixel(0, 118)
    problems = []

    # Sections: runs of outline pixels down both edges of the main column.
    for column in (0, 639):
        runs, start = [], None
        for y in range(40, HEIGHT):
            on = near(pixel(column, y), outline)
            if on and start is None:
                start = y
            if not on and start is not None:
                runs.append((start, y - 1))
                start = None
        if start is not None:
            runs.append((start, HEIGHT - 1))
        if len(runs) != len(EXPECTED_SECTIONS):
            problems.append("column %d: %d outline runs %s, expected %d" % (column, len(runs), runs, len(EXPECTED_SECTIONS)))
            continue
        for (name, top, h), (first, last) in zip(EXPECTED_SECTIONS, runs):
            if not (top + 2 <= first <= top + 9 and top + h - 10 <= last <= top + h - 3):
                problems.append("%s at column %d: outline runs %d..%d, expected within (%d, %d, 640, %d)"
                                % (name, column, first, last, top, top, h))

    if problems:
        sys.exit("layout: " + "; ".join(problems))
    print("layout: " + ", ".join("%s (0, %d, 640, %d)" % s for s in EXPECTED_SECTIONS) + " beside the dock at x 640")


main()
