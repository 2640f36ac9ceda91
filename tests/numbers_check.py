#!/usr/bin/env python3
"""Checks a program's numbers (CSV) against a model of the program written apart from it.

numbers_check.py MODEL FILE.csv: reads the file with the csv module, as a spreadsheet would,
and compares every value with what the model computes; exits 1 with the first difference.
"""
import csv
import math
import struct
import sys


def single(x):
    """x rounded to single precision, as the text programs store their reals."""
    return struct.unpack("f", struct.pack("f", x))[0]


class Mismatch(Exception):
    pass


def expect(row, column, got, want):
    if got != want and not (got != got and want != want):
        raise Mismatch(f"row {row}, {column}: {got!r} where the model has {want!r}")


def read(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    if not rows:
        raise Mismatch("the file is empty")
    return rows[0], rows[1:]


def growthlab(path):
    """Runs of 100 generations from 0.5: Pop2 = Pop1 x B x (1 - Pop1) in double, stored single."""
    header, rows = read(path)
    expect(0, "header", header, ["B", "generation", "population (fraction of the most)"])
    if len(rows) < 100:
        raise Mismatch(f"{len(rows)} rows; a run has 100 generations")
    population, b, last = 0.5, None, 0
    for i, (b_text, g_text, p_text) in enumerate(rows, start=1):
        generation = int(g_text)
        if generation == 1:  # a new run, at the B it shows
            b, population, last = single(float(b_text)), 0.5, 0
        expect(i, "B", single(float(b_text)), b)
        expect(i, "generation", generation, last + 1)
        last = generation
        population = single((1.0 - population) * population * b)
        expect(i, "population", single(float(p_text)), population)
    expect(1, "B", single(float(rows[0][0])), single(3.5))


class random_sequence:
    """The machine's random numbers, from its fixed seed."""

    def __init__(self):
        self.state = 0x2545F491

    def next_unit(self):
        self.state = (self.state + 0x9E3779B9) & 0xFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 16)) * 0x85EBCA6B) & 0xFFFFFFFF
        z = ((z ^ (z >> 13)) * 0xC2B2AE35) & 0xFFFFFFFF
        z ^= z >> 16
        return (z >> 8) / 16777216.0


def cornerhop_triangle(path):
    """The chaos game at half way, from (480, 175), every single-precision step rounded."""
    header, rows = read(path)
    expect(0, "header", header,
           ["corners", "fraction", "step", "corner", "x (pixel)", "y (pixel)"])
    if len(rows) < 100:
        raise Mismatch(f"only {len(rows)} rows")
    rnd, f, x, y = random_sequence(), single(0.5), single(480), single(175)
    for i, row in enumerate(rows, start=1):
        corner = int(rnd.next_unit() * 3 + 1)
        if corner == 1:
            x, y = single(single(f * x) + 3), single(single(f * y) + 5)
        elif corner == 2:
            x, y = single(single(single(x + 640) * f) - 3), single(single(f * y) + 5)
        else:
            x, y = single(single(x + 320) * f), single(single(y + 330) * f)
        want = [3, f, i, corner, x, y]
        got = [int(row[0]), single(float(row[1])), int(row[2]), int(row[3]),
               single(float(row[4])), single(float(row[5]))]
        for name, g, w in zip(header, got, want):
            expect(i, name, g, w)


def orbitride(path):
    """Z = Z^2 + C from Z = C, each part formed in double and stored single, until the next
    pixel is off the screen, Z passes 2000 or the 4000 iterations are done."""
    header, rows = read(path)
    expect(0, "header", header,
           ["C real", "C imaginary", "n", "Z real", "Z imaginary", "hyp^2"])
    orbits = []
    for row in rows:
        values = [single(float(v)) for v in row]
        if int(values[2]) == 1:
            orbits.append([])
        orbits[-1].append(values)
    expect(0, "orbits", len(orbits), 2)
    expect(0, "C of the first", orbits[0][0][:2], [single(0.3), single(0.3)])
    expect(0, "C of the second", orbits[1][0][:2], [single(0.4), single(0.4)])
    line = 1
    for orbit in orbits:
        cr, ci = single(orbit[0][0]), single(orbit[0][1])
        zr, zi, model, step = cr, ci, [], 0
        model.append((zr, zi))
        while True:
            nr = single(zr * zr - zi * zi + cr)
            ni = single(2.0 * zr * zi + ci)
            if single(320.0 + 200.0 * nr) > 999 or single(175.0 - 200.0 * ni) > 999:
                break
            zr, zi = nr, ni
            model.append((zr, zi))
            if abs(zr) > 2000 or abs(zi) > 2000:
                break
            step += 1
            if step > 4000:
                break
        expect(line, "values of the orbit", len(orbit), len(model))
        for n, (row, (zr, zi)) in enumerate(zip(orbit, model), start=1):
            want = [cr, ci, n, zr, zi, single(zr * zr + zi * zi)]
            for name, g, w in zip(header, row, want):
                expect(line, name, single(g) if name != "n" else int(g), w)
            line += 1


def lorenz(path):
    """The classic system from (1, 1, 1) and (1.00001, 1, 1), both runs by the fourth-order
    Runge-Kutta method at h = 0.005, every step in order."""
    header, rows = read(path)
    expect(0, "header", header, ["t", "x of run 1", "y of run 1", "z of run 1", "x of run 2",
                                 "y of run 2", "z of run 2", "distance"])
    if len(rows) < 100:
        raise Mismatch(f"only {len(rows)} rows")
    s, r, b, h = 10.0, 28.0, 8.0 / 3.0, 0.005

    def rates(p):
        x, y, z = p
        return (s * (y - x), x * (r - z) - y, x * y - b * z)

    def step(p):
        def along(k, t):
            return tuple(p[i] + t * k[i] for i in range(3))
        k1 = rates(p)
        k2 = rates(along(k1, h / 2))
        k3 = rates(along(k2, h / 2))
        k4 = rates(along(k3, h))
        return tuple(p[i] + h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]) for i in range(3))

    one, two = (1.0, 1.0, 1.0), (1.00001, 1.0, 1.0)
    for n, row in enumerate(rows):
        d = math.sqrt(sum((one[i] - two[i]) * (one[i] - two[i]) for i in range(3)))
        want = [n * h, *one, *two, d]
        for name, g, w in zip(header, [float(v) for v in row], want):
            expect(n + 1, name, g, w)
        one, two = step(one), step(two)


def mm(path):
    """The map at centre (-0.5, 0), width 1, 16 iterations at most (mm -0.5 0 1 16): each pixel's point
    and its escape count, row by row; then the orbit of the box's middle (C = -0.5): 300 points
    of Z = Z^2 + C from 0 in double, each with C's count (0: inside)."""
    header, rows = read(path)
    expect(0, "header", header, ["centre x", "centre y", "width", "iterations", "pixel x",
                                 "pixel y", "point x", "point y", "count", "orbit step"])
    expect(0, "rows", len(rows), 640 * 350 + 300)
    width, aspect = 1.0, (4.0 / 640.0) / (3.0 / 350.0)
    dx = width / 640
    dy = width * (350.0 / 640) / aspect / 350
    for i, row in enumerate(rows[:640 * 350]):
        x, y = i % 640, i // 640
        cx = -0.5 + (x + 0.5 - 640 // 2) * dx
        cy = 0.0 - (y + 0.5 - 350 // 2) * dy
        zx = zy = xx = yy = 0.0
        count = 0
        for n in range(1, 17):
            zy = 2 * zx * zy + cy
            zx = xx - yy + cx
            xx, yy = zx * zx, zy * zy
            if xx + yy > 4:
                count = n
                break
        want = [-0.5, 0.0, 1.0, 16, x, y, cx, cy, count, "nan"]
        got = [float(row[0]), float(row[1]), float(row[2]), int(row[3]), int(row[4]),
               int(row[5]), float(row[6]), float(row[7]), int(row[8]), row[9]]
        if got != want:
            for name, g, w in zip(header, got, want):
                expect(i + 1, name, g, w)
    zx = zy = 0.0
    for n, row in enumerate(rows[640 * 350:], start=1):
        x = zx * zx - zy * zy - 0.5
        zy = 2 * zx * zy + 0.0
        zx = x
        want = [-0.5, 0.0, 1.0, 16, "nan", "nan", zx, zy, 0, n]
        got = [float(row[0]), float(row[1]), float(row[2]), int(row[3]), row[4], row[5],
               float(row[6]), float(row[7]), int(row[8]), int(row[9])]
        for name, g, w in zip(header, got, want):
            expect(640 * 350 + n, name, g, w)


def round_half_away(v, lo, hi):
    if v != v or v <= lo:
        return lo
    if v >= hi:
        return hi
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def bifurcate(path):
    """The full diagram: B from 0.95 by 0.006 a column (one addition each) for columns 20 to 669,
    Pop2 = (B x Pop1) x (1 - Pop1) from 0.5 in double; the values after the first 65 that fall
    on the screen, until the population runs away or 256 are done."""
    header, rows = read(path)
    expect(0, "header", header, ["diagram", "pixel x", "pixel y", "B", "iteration",
                                 "population (fraction of the most)"])
    model, b = [], 0.95
    for column in range(20, 670):
        b = b + 0.006
        population, iteration = 0.5, 0
        while True:
            population = (b * population) * (1 - population)
            y = 319 - round_half_away(300 * population, -2_000_000_000, 2_000_000_000)
            if iteration > 64 and 0 <= y <= 349 and column <= 639:
                model.append([0, column, y, b, iteration, population])
            iteration += 1
            if population > 1000 or population < -1000 or iteration > 255:
                break
    expect(0, "rows", len(rows), len(model))
    for i, (row, want) in enumerate(zip(rows, model), start=1):
        got = [int(row[0]), int(row[1]), int(row[2]), float(row[3]), int(row[4]), float(row[5])]
        for name, g, w in zip(header, got, want):
            expect(i, name, g, w)


def hilbert_cell(side, d):
    """The cell at distance d along the curve of a side x side grid (the classic d2xy)."""
    x = y = 0
    s, t = 1, d
    while s < side:
        rx = 1 & (t // 2)
        ry = 1 & (t ^ rx)
        if ry == 0:
            if rx == 1:
                x, y = s - 1 - x, s - 1 - y
            x, y = y, x
        x, y = x + s * rx, y + s * ry
        t //= 4
        s *= 2
    return x, y


def hilbert(path):
    """Orders 1, 2 and 3, each from its first point to its last: the cell (x from the left, y
    from the bottom) and the pixel of its centre in the square from (128, 27) to (512, 307)."""
    header, rows = read(path)
    expect(0, "header", header, ["order", "segment", "cell x", "cell y", "pixel x", "pixel y"])
    model = []
    for order in (1, 2, 3):
        side = 2 ** order
        for d in range(side * side):
            x, y = hilbert_cell(side, d)
            px = round_half_away(128 + (x + 0.5) * 384 / side, 0, 639)
            py = round_half_away(307 - (y + 0.5) * 280 / side, 0, 349)
            model.append([order, d, x, y, px, py])
    expect(0, "rows", len(rows), len(model))
    for i, (row, want) in enumerate(zip(rows, model), start=1):
        for name, g, w in zip(header, [int(v) for v in row], want):
            expect(i, name, g, w)


def kochdraw(path):
    """Levels 0 to 3 from the initiator (-150, -75), (0, 185), (150, -75): each segment replaced
    by the generator a turtle walks (a third along, 60 degrees left, 120 right), the corners of
    the bottom level in the order drawn, with their pixels (x + 320, 175 - 0.729 y)."""
    header, rows = read(path)
    expect(0, "header", header, ["level", "segments", "segment", "segment length", "perimeter",
                                 "corner x", "corner y", "pixel x", "pixel y"])
    sides = [(-150.0, -75.0, 0.0, 185.0), (0.0, 185.0, 150.0, -75.0), (150.0, -75.0, -150.0, -75.0)]
    total = sum(math.sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)) for x1, y1, x2, y2 in sides)

    def heading_of(x1, y1, x2, y2):
        if x2 - x1 == 0:
            return 90.0 if y1 < y2 else 270.0
        h = math.atan((y2 - y1) / (x2 - x1)) * 180 / math.pi
        return h + 180 if x2 < x1 else h

    def corners(x1, y1, x2, y2, depth, out):
        depth -= 1
        step = math.sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)) / 3
        heading, px, py = heading_of(x1, y1, x2, y2), [x1], [y1]
        x, y = x1, y1
        for turn in (0, 60, -120):
            heading += turn
            x = x + step * math.cos(heading * math.pi / 180)
            y = y + step * math.sin(heading * math.pi / 180)
            px.append(x)
            py.append(y)
        px.append(x2)
        py.append(y2)
        for i in range(4):
            if depth > 0:
                corners(px[i], py[i], px[i + 1], py[i + 1], depth, out)
            else:
                out.append((px[i], py[i], step))

    model = []
    for level in range(4):
        points = []
        if level == 0:
            points = [(x1, y1, math.sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)))
                      for x1, y1, x2, y2 in sides]
        else:
            for side in sides:
                corners(*side, level, points)
        perimeter = total * math.pow(4.0 / 3.0, level)
        for k, (x, y, length) in enumerate(points, start=1):
            model.append([level, 3 * 4 ** level, k, length, perimeter, x, y,
                          round_half_away(x + 320, -10**9, 10**9),
                          round_half_away(175 - 0.729 * y, -10**9, 10**9)])
    expect(0, "rows", len(rows), len(model))
    for i, (row, want) in enumerate(zip(rows, model), start=1):
        got = [int(row[0]), int(row[1]), int(row[2]), *[float(v) for v in row[3:7]],
               int(row[7]), int(row[8])]
        for name, g, w in zip(header, got, want):
            expect(i, name, g, w)


def fernplot(path):
    """The four views of 25,000 moves each from (0, 0, 0), the transformation picked by the
    machine's random numbers against the chances 0.01, 0.85, 0.92 (one exactly on a threshold
    keeps the one before), each landing projected on the view's axes and placed."""
    header, rows = read(path)
    expect(0, "header", header, ["view", "move", "transformation", "x", "y", "z", "placed x",
                                 "placed y", "pixel x", "pixel y"])
    table = [([[0, 0, 0], [0, 0.18, 0], [0, 0, 0]], [0, 0, 0]),
             ([[0.83, 0, 0], [0, 0.86, 0.1], [0, -0.12, 0.84]], [0, 1.62, 0]),
             ([[0.22, -0.23, 0], [0.24, 0.22, 0], [0, 0, 0.32]], [0, 0.82, 0]),
             ([[-0.22, 0.23, 0], [0.24, 0.22, 0], [0, 0, 0.32]], [0, 0.82, 0])]
    views = [(30, 115, 25), (45, 105, 70), (15, 70, 20), (95, 40, -30)]
    expect(0, "rows", len(rows), 4 * 25000)
    rnd, transform, i = random_sequence(), 0, 0
    for view, angles in enumerate(views, start=1):
        c = [math.cos(a * math.pi / 180.0) for a in angles]
        s = [math.sin(a * math.pi / 180.0) for a in angles]
        p = [0.0, 0.0, 0.0]
        for move in range(1, 25001):
            r = rnd.next_unit()
            if r < 0.01:
                transform = 0
            elif 0.01 < r < 0.85:
                transform = 1
            elif 0.85 < r < 0.92:
                transform = 2
            elif r > 0.92:
                transform = 3
            a, o = table[transform]
            p = [a[k][0] * p[0] + a[k][1] * p[1] + a[k][2] * p[2] + o[k] for k in range(3)]
            u = p[0] * c[0] + p[1] * c[1] + p[2] * c[2]
            v = p[0] * s[0] + p[1] * s[1] + p[2] * s[2]
            px = round_half_away(60 + 40 * u, -32768, 32767)
            py = round_half_away(-180 + 50 * v, -32768, 32767)
            shown = -320 <= px < 320 and -240 <= py < 240
            q = int(py * 93 / 128) if shown else 0
            want = [view, move, transform, *p, px, py,
                    px + 320 if shown else None, 175 - q if shown else None]
            row = rows[i]
            i += 1
            got = [int(row[0]), int(row[1]), int(row[2]), float(row[3]), float(row[4]),
                   float(row[5]), int(row[6]), int(row[7]),
                   None if row[8] == "nan" else int(row[8]), None if row[9] == "nan" else int(row[9])]
            for name, g, w in zip(header, got, want):
                expect(i, name, g, w)


def pixeltrack(path):
    """The grid of 20 x 20 from the corner (-2, -1.25) over a side of 2.5: each point's C (one
    spacing in from the corner) and its count of Z = Z^2 + C from 0 in single precision, at most
    100, an orbit whose squared modulus repeats every third iteration counted inside."""
    header, rows = read(path)
    expect(0, "header", header, ["row", "column", "C real", "C imaginary", "count"])
    points = 20
    spacing = single(single(2.5) / points)
    model = []
    for r in range(1, points + 1):
        for c in range(1, points + 1):
            cr = single(c * spacing + single(-2.0))
            ci = single(r * spacing + single(-1.25))
            zr = zi = 0.0
            count, k, h = 0, 0, 0.0
            while True:
                xn = single(zr * zr - zi * zi + cr)
                yn = single(zr * 2 * zi + ci)
                hyp2 = single(xn * xn + yn * yn)
                k += 1
                if k == 1:
                    h = hyp2
                if k == 3:
                    k = 0
                    if hyp2 == h:
                        count = 100
                        break
                count += 1
                zr, zi = xn, yn
                if count == 100 or not hyp2 <= 4:
                    break
            model.append([r, c, cr, ci, count])
    expect(0, "rows", len(rows), len(model))
    for i, (row, want) in enumerate(zip(rows, model), start=1):
        got = [int(row[0]), int(row[1]), single(float(row[2])), single(float(row[3])), int(row[4])]
        for name, g, w in zip(header, got, want):
            expect(i, name, g, w)


MODELS = {"pixeltrack": pixeltrack, "fernplot": fernplot, "kochdraw": kochdraw, "hilbert": hilbert, "bifurcate": bifurcate, "mm": mm, "lorenz": lorenz, "growthlab": growthlab, "cornerhop_triangle": cornerhop_triangle,
          "orbitride": orbitride}

if __name__ == "__main__":
    model, path = sys.argv[1], sys.argv[2]
    try:
        MODELS[model](path)
    except (Mismatch, ValueError) as e:
        print(f"{path}: {e}")
        sys.exit(1)
    print(f"{path}: every value is the model's")
