#!/usr/bin/env python3
"""Make the icon, data/icons/chaoslab.svg and chaoslab-{48,128,256}.png, from a picture the suite
draws: fernplot's fern, as the headless runner writes it.

The runner's 640 x 350 screen is read back (ImageMagick), a square of it (square as the window
shows it, at 4:3) is traced into SVG rectangles, one path for each colour, on the screen's black
in a rounded square; rsvg-convert renders the PNG sizes from that SVG. The same build gives the
same files, so the outputs are committed and the build needs no rasteriser.

Needs the optimised build (cmake --preset default && cmake --build --preset default), python3,
imagemagick and librsvg2-bin (tools/setup.sh installs the last two).

Usage: tools/make_icon.py [--runner build/default/bin/chaoslab] [--output data/icons]
"""

import argparse
import os
import subprocess
import sys
import tempfile

# The first view of the fern, once drawn: past the credit screen and the explanation page.
SCRIPT = """\
idle
type {enter}
idle
type {enter}
idle
png fern.png
"""

SCREEN_WIDTH, SCREEN_HEIGHT = 640, 350
# Screen rows are this much taller than columns are wide in the window's 4:3 picture.
ROW_HEIGHT = 480 / 350
# The square: screen columns LEFT.. LEFT+SIDE-1, rows from TOP, as many as make it square at 4:3
# (the tip of the upright frond, the yellow frond, and the leaves below them).
LEFT, TOP, SIDE = 240, 7, 300
# The rounded square's margin and corner radius, in screen columns.
MARGIN, RADIUS = 10, 44
SIZES = (48, 128, 256)


def run(command, **kwargs):
    try:
        return subprocess.run(command, check=True, **kwargs)
    except FileNotFoundError:
        sys.exit(f"make_icon: {command[0]} is missing (tools/setup.sh installs it)")
    except subprocess.CalledProcessError as e:
        sys.exit(f"make_icon: {' '.join(command)} failed with {e.returncode}")


def screen_pixels(runner, work):
    script = os.path.join(work, "fern.script")
    with open(script, "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    run([runner, "--headless", "--script", script, "fernplot"], cwd=work)
    raw = run(["convert", os.path.join(work, "fern.png"), "-depth", "8", "rgb:-"],
              capture_output=True).stdout
    if len(raw) != SCREEN_WIDTH * SCREEN_HEIGHT * 3:
        sys.exit("make_icon: the runner's picture is not the 640 x 350 screen")
    return [[raw[3 * (y * SCREEN_WIDTH + x):3 * (y * SCREEN_WIDTH + x) + 3]
             for x in range(SCREEN_WIDTH)] for y in range(SCREEN_HEIGHT)]


def rectangles(pixels, rows):
    """The lit pixels of the square as rectangles (x, y, width, height) of one colour each:
    runs along a row, stacked while the rows below repeat them."""
    by_colour = {}
    open_runs = {}  # (colour, x, width) -> [y, height] of the rectangle still growing
    for y in range(rows):
        row = pixels[TOP + y][LEFT:LEFT + SIDE]
        runs = set()
        x = 0
        while x < SIDE:
            colour = row[x]
            end = x + 1
            while end < SIDE and row[end] == colour:
                end += 1
            if colour != b"\0\0\0":
                runs.add((colour, x, end - x))
            x = end
        for key in list(open_runs):
            if key not in runs:
                top, height = open_runs.pop(key)
                by_colour.setdefault(key[0], []).append((key[1], top, key[2], height))
        for key in runs:
            if key in open_runs:
                open_runs[key][1] += 1
            else:
                open_runs[key] = [y, 1]
    for key, (top, height) in open_runs.items():
        by_colour.setdefault(key[0], []).append((key[1], top, key[2], height))
    return by_colour


def svg(by_colour, rows):
    size = SIDE + 2 * MARGIN
    scale = f"{ROW_HEIGHT:.6f}"
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<!-- chaoslab: the fern of fernplot, traced from the headless runner's screen by"
        " tools/make_icon.py -->",
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}"'
        f' viewBox="0 0 {size} {size}">',
        "  <defs>",
        f'    <clipPath id="inside"><rect x="{MARGIN}" y="{MARGIN}" width="{SIDE}"'
        f' height="{SIDE}" rx="{RADIUS - MARGIN}"/></clipPath>',
        "  </defs>",
        f'  <rect x="0" y="0" width="{size}" height="{size}" rx="{RADIUS}" fill="#000000"/>',
        '  <g clip-path="url(#inside)">',
        f'  <g transform="translate({MARGIN} {MARGIN + (SIDE - rows * ROW_HEIGHT) / 2:.3f})'
        f' scale(1 {scale})">',
    ]
    for colour in sorted(by_colour):
        steps = "".join(f"M{x} {y}h{w}v{h}h-{w}z" for x, y, w, h in sorted(by_colour[colour],
                                                                          key=lambda r: (r[1], r[0])))
        lines.append(f'    <path fill="#{colour.hex()}" d="{steps}"/>')
    lines += ["  </g>", "  </g>", "</svg>", ""]
    return "\n".join(lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runner", default=os.path.join(root, "build/default/bin/chaoslab"))
    parser.add_argument("--output", default=os.path.join(root, "data/icons"))
    args = parser.parse_args()
    runner = os.path.abspath(args.runner)
    if not os.access(runner, os.X_OK):
        sys.exit(f"make_icon: no runner at {runner}: build the default preset first")
    rows = round(SIDE / ROW_HEIGHT)
    with tempfile.TemporaryDirectory() as work:
        pixels = screen_pixels(runner, work)
    os.makedirs(args.output, exist_ok=True)
    svg_path = os.path.join(args.output, "chaoslab.svg")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg(rectangles(pixels, rows), rows))
    for size in SIZES:
        png = os.path.join(args.output, f"chaoslab-{size}.png")
        run(["rsvg-convert", "--width", str(size), "--height", str(size), "--output", png,
             svg_path])
    print(f"make_icon: wrote {svg_path} and the PNGs of {', '.join(map(str, SIZES))} pixels")


if __name__ == "__main__":
    main()
