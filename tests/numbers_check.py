#!/usr/bin/env python3
"""Checks a program's numbers (CSV) against a model of the program written apart from it.

numbers_check.py MODEL FILE.csv: reads the file with the csv module, as a spreadsheet would,
and compares every value with what the model computes; exits 1 with the first difference.
"""
import csv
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


MODELS = {"growthlab": growthlab}

if __name__ == "__main__":
    model, path = sys.argv[1], sys.argv[2]
    try:
        MODELS[model](path)
    except (Mismatch, ValueError) as e:
        print(f"{path}: {e}")
        sys.exit(1)
    print(f"{path}: every value is the model's")
