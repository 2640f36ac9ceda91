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
    and its escape count, row by row."""
    header, rows = read(path)
    expect(0, "header", header, ["centre x", "centre y", "width", "iterations", "pixel x",
                                 "pixel y", "point x", "point y", "count"])
    expect(0, "rows", len(rows), 640 * 350)
    width, aspect = 1.0, (4.0 / 640.0) / (3.0 / 350.0)
    dx = width / 640
    dy = width * (350.0 / 640) / aspect / 350
    for i, row in enumerate(rows):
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
        want = [-0.5, 0.0, 1.0, 16, x, y, cx, cy, count]
        got = [float(row[0]), float(row[1]), float(row[2]), int(row[3]), int(row[4]),
               int(row[5]), float(row[6]), float(row[7]), int(row[8])]
        if got != want:
            for name, g, w in zip(header, got, want):
                expect(i + 1, name, g, w)


MODELS = {"mm": mm, "lorenz": lorenz, "growthlab": growthlab, "cornerhop_triangle": cornerhop_triangle,
          "orbitride": orbitride}

if __name__ == "__main__":
    model, path = sys.argv[1], sys.argv[2]
    try:
        MODELS[model](path)
    except (Mismatch, ValueError) as e:
        print(f"{path}: {e}")
        sys.exit(1)
    print(f"{path}: every value is the model's")
