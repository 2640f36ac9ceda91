#!/usr/bin/env python3
"""Works a worksheet from its lesson's numbers, as a class would, and checks its answers.

worksheet_check.py SHEET.md FILE.csv: reads the CSV with the csv module, computes each answer the
sheet's "Answers" table lists, and checks that the computed value is the one the sheet prints (to
the digits it prints) and lies inside the range the sheet accepts, as does the exact value the
measurement stands for. Exits 1 with every miss.
"""
import math
import pathlib
import re
import sys

from numbers_check import Mismatch, read


def least_squares_slope(xs, ys):
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


def period_doubling(path):
    """The period of each run from its generation 100, the first B of each period in the scans,
    the gaps between them and their ratios."""
    header, rows = read(path)
    if header != ["B", "generation", "population (fraction of the most)"]:
        raise ValueError(f"not growthlab's numbers: {header}")
    runs = []
    for b, generation, population in rows:
        if generation == "1":
            runs.append((float(b), []))
        runs[-1][1].append(float(population))

    def period(pops):
        if len(pops) != 100:
            raise ValueError(f"a run of {len(pops)} generations")
        for p in (1, 2, 4, 8, 16):
            if abs(pops[99] - pops[99 - p]) < 0.001:
                return p
        return 0  # "none"

    periods = [(b, period(pops)) for b, pops in runs]
    answers = {}
    for (b, p), shown in zip(periods[:4], ("2.8", "3.2", "3.5", "3.56")):
        if round(b, 2) != float(shown):
            raise ValueError(f"the runs start at B = {b}, not {shown}")
        answers[f"period at B = {shown}"] = p
    first = {}
    for b, p in periods[4:]:
        first.setdefault(p, round(b, 3))  # the sheet rounds B to 3 decimals
    doublings = [first[2], first[4], first[8], first[16]]
    gaps = [doublings[k + 1] - doublings[k] for k in range(3)]
    for k in range(4):
        answers[f"B<sub>{k + 1}</sub>"] = doublings[k]
    for k in range(3):
        answers[f"gap {k + 1}"] = gaps[k]
    answers["ratio 1"] = gaps[0] / gaps[1]
    answers["ratio 2"] = gaps[1] / gaps[2]
    answers["the last point"] = doublings[3] + gaps[2] / 3.669
    answers['the first "none"'] = first[0]
    return answers


def lyapunov(path):
    """ln(distance) of lorenz's two runs, its least-squares slope over 12 <= t <= 25, and the
    distance once it has stopped growing."""
    header, rows = read(path)
    if header[0] != "t" or header[-1] != "distance":
        raise ValueError(f"not lorenz's numbers: {header}")
    runs = [(float(row[0]), float(row[-1])) for row in rows]
    if runs[-1][0] < 30:
        raise ValueError(f"the runs end at t = {runs[-1][0]}, before 30")
    straight = [(t, math.log(d)) for t, d in runs if 12 <= t <= 25]
    slope = least_squares_slope([t for t, _ in straight], [v for _, v in straight])
    level = [d for t, d in runs if 26 <= t <= 30]
    return {
        "ln(distance) at t = 0": math.log(runs[0][1]),
        "slope of ln(distance)": slope,
        "doubling time": math.log(2) / slope,
        "slope of log10(distance)": slope / math.log(10),
        "mean distance, 26 ≤ t ≤ 30": sum(level) / len(level),
    }


def box_counting(path):
    """The chaos game's points after the first 10, counted in the boxes of levels 1 to 7 of the
    triangle's frame (628 x 320 pixels from x = 6, y = 10)."""
    header, rows = read(path)
    if header[4:] != ["x (pixel)", "y (pixel)"] or any(row[0] != "3" for row in rows):
        raise ValueError(f"not the triangle game's numbers: {header}")
    points = [(float(row[4]), float(row[5])) for row in rows[10:]]
    counts = {}
    for k in range(1, 8):
        width, height = 628 / 2**k, 320 / 2**k
        counts[k] = len({(math.floor((x - 6) / width), math.floor((y - 10) / height))
                         for x, y in points})
    answers = {f"N at level {k}": n for k, n in counts.items()}
    answers["N at level 6 divided by N at level 5"] = counts[6] / counts[5]
    levels = range(1, 7)
    answers["slope, levels 1 to 6"] = least_squares_slope(
        list(levels), [math.log(counts[k]) / math.log(2) for k in levels])
    return answers


SHEETS = {"period-doubling": period_doubling, "lyapunov": lyapunov, "box-counting": box_counting}

# The exact values the measurements stand for, which a sheet's ranges must hold too: the logistic
# map's doublings and the point where they end, the Lorenz system's largest exponent, log2 3.
FEIGENBAUM_POINT = 3.5699456
DOUBLINGS = [3.0, 1 + math.sqrt(6), 3.5440903, 3.5644073]
KNOWN = {
    "period-doubling": {
        **{f"B<sub>{k + 1}</sub>": b for k, b in enumerate(DOUBLINGS)},
        **{f"gap {k + 1}": DOUBLINGS[k + 1] - DOUBLINGS[k] for k in range(3)},
        "ratio 1": (DOUBLINGS[1] - DOUBLINGS[0]) / (DOUBLINGS[2] - DOUBLINGS[1]),
        "ratio 2": (DOUBLINGS[2] - DOUBLINGS[1]) / (DOUBLINGS[3] - DOUBLINGS[2]),
        "the last point": FEIGENBAUM_POINT,
        'the first "none"': FEIGENBAUM_POINT,
    },
    "lyapunov": {
        "slope of ln(distance)": 0.9056,
        "doubling time": math.log(2) / 0.9056,
        "slope of log10(distance)": 0.9056 / math.log(10),
    },
    "box-counting": {
        "N at level 6 divided by N at level 5": 3.0,
        "slope, levels 1 to 6": math.log2(3),
    },
}


def sheet_answers(sheet):
    """The rows of the sheet's answers table: what, the figure printed, the range accepted."""
    text = sheet.read_text(encoding="utf-8")
    part = text.split("## Answers", 1)[1]
    rows = []
    for line in part.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 4 or not re.fullmatch(r"\d+", cells[0]):
            continue
        what, printed, accepted = cells[1:]
        if accepted == "exactly":
            low = high = float(printed)
        else:
            low, high = (float(v) for v in accepted.split(" to "))
        rows.append((what, printed, low, high))
    return rows


def check(sheet, path):
    computed = SHEETS[sheet.stem](path)
    misses = []
    listed = set()
    for what, printed, low, high in sheet_answers(sheet):
        listed.add(what)
        if what not in computed:
            misses.append(f"{what}: the check does not compute it")
            continue
        value = computed[what]
        decimals = len(printed.split(".")[1]) if "." in printed else 0
        if f"{value:.{decimals}f}" != printed:
            misses.append(f"{what}: the CSV gives {value:.{decimals + 2}f}, the sheet prints {printed}")
        if not (low <= value <= high and math.isfinite(value)):
            misses.append(f"{what}: {value} is outside {low} to {high}")
        known = KNOWN[sheet.stem].get(what)
        if known is not None and not low <= known <= high:
            misses.append(f"{what}: the exact {known:.4f} is outside {low} to {high}")
    for what in computed.keys() - listed:
        misses.append(f"{what}: computed, but not in the sheet's answers")
    return misses


if __name__ == "__main__":
    sheet, path = pathlib.Path(sys.argv[1]), sys.argv[2]
    try:
        misses = check(sheet, path)
    except (Mismatch, ValueError, KeyError, IndexError) as e:
        misses = [f"cannot be worked: {e!r}"]
    for miss in misses:
        print(f"{sheet.name}: {miss}")
    if misses:
        sys.exit(1)
    print(f"{sheet.name}: every answer is the CSV's and inside its range")
