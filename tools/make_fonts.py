#!/usr/bin/env python3
"""Generate platform/font_data.cpp: the 8x14 and 8x8 code page 437 fonts and the
code page 437 <-> Unicode tables.

The glyphs come from the console fonts of Debian's console-setup-linux package
(Uni2-VGA14 and Uni2-VGA8). Those fonts have no double-line box drawing, lack
a few symbols and get some glyphs wrong (several Greek letters of the 8x8 font
carry other characters' bitmaps); the script draws those itself, so the output
covers all 256 characters. The output depends only on the font files, so
running the script twice gives the same file.

Usage: tools/make_fonts.py [--output PATH]
"""

import argparse
import gzip
import os
import struct
import sys

FONT_DIR = "/usr/share/consolefonts"
FONT_14 = "Uni2-VGA14.psf.gz"
FONT_8 = "Uni2-VGA8.psf.gz"
LICENCE_FILE = "/usr/share/doc/console-setup-linux/copyright"
LICENCE_NOTE = "All console fonts are public domain by nature."

# Code page 437 characters 0x01-0x1F show these symbols, not control codes.
CONTROL_SYMBOLS = (
    "\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8"
    "\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C\u25BA"
    "\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191"
    "\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC"
)

# Look-alikes that text written for code page 437 commonly uses; they map one
# way only, so unicode_from_cp437 keeps the standard code point.
UNICODE_ALIASES = {
    0x03B2: 0xE1,  # GREEK SMALL LETTER BETA, shown by the sharp s
    0x03BC: 0xE6,  # GREEK SMALL LETTER MU, shown by the micro sign
    0x2126: 0xEA,  # OHM SIGN
    0x2205: 0xED,  # EMPTY SET
    0x2208: 0xEE,  # ELEMENT OF
    0x2211: 0xE4,  # N-ARY SUMMATION
}


def cp437_unicode_table():
    """The code point each of the 256 characters shows; 0x00 is U+0000."""
    table = [0]
    table += [ord(ch) for ch in CONTROL_SYMBOLS]
    table += list(range(0x20, 0x7F))
    table.append(0x2302)  # HOUSE
    table += [ord(bytes([b]).decode("cp437")) for b in range(0x80, 0x100)]
    assert len(table) == 256 and len(set(table)) == 256
    return table


class FontError(Exception):
    pass


def parse_psf(path):
    """Return (height, glyph bitmaps, {code point: glyph index}) of a PSF1/PSF2 font.

    Only single code points are mapped; combining sequences are skipped.
    """
    with gzip.open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        has_table = bool(mode & 0x06)
        offset, width, row_bytes = 4, 8, 1
        glyph_bytes = height
    elif data[:4] == b"\x72\xb5\x4a\x86":
        (_, header_size, flags, count, glyph_bytes, height, width) = struct.unpack_from(
            "<7I", data, 4
        )
        has_table = bool(flags & 0x01)
        offset = header_size
        row_bytes = (width + 7) // 8
    else:
        raise FontError(f"{path}: not a PSF font")
    if width != 8 or row_bytes * height != glyph_bytes:
        raise FontError(f"{path}: glyphs are {width} pixels wide, expected 8")
    end = offset + count * glyph_bytes
    if len(data) < end:
        raise FontError(f"{path}: truncated glyph data")
    glyphs = [tuple(data[offset + i * glyph_bytes:offset + (i + 1) * glyph_bytes])
              for i in range(count)]
    if not has_table:
        raise FontError(f"{path}: has no Unicode table")

    mapping = {}
    pos = end
    glyph = 0
    if data[:2] == b"\x36\x04":
        in_sequence = False
        while pos + 2 <= len(data) and glyph < count:
            (value,) = struct.unpack_from("<H", data, pos)
            pos += 2
            if value == 0xFFFF:
                glyph += 1
                in_sequence = False
            elif value == 0xFFFE:
                in_sequence = True
            elif not in_sequence:
                mapping.setdefault(value, glyph)
    else:
        while pos < len(data) and glyph < count:
            stop = data.find(b"\xff", pos)
            if stop < 0:
                stop = len(data)
            entry = data[pos:stop]
            singles = entry.split(b"\xfe")[0]
            for ch in singles.decode("utf-8"):
                mapping.setdefault(ord(ch), glyph)
            pos = stop + 1
            glyph += 1
    return height, glyphs, mapping


def bitmap(art, height):
    """Turn ASCII art ('#' set, '.' clear, one string a row) into row bytes."""
    rows = art.split()
    if len(rows) != height or any(len(r) != 8 or set(r) - set("#.") for r in rows):
        raise FontError(f"bad hand-drawn glyph:\n{art}")
    return tuple(int(r.replace("#", "1").replace(".", "0"), 2) for r in rows)


# Glyphs the fonts lack, or whose font glyph is wrong: a stand-in borrowed from
# another character (arrows for triangles), blank (the 8x14 pilcrow), or, in
# the 8x8 font, Greek letters whose bitmaps belong to other characters.
# Keyed by cell height, then character.
HAND_DRAWN = {
    14: {
        0x10: """........ ........ #....... ##...... ###..... ####.... #####...
                 ######.. #####... ####.... ###..... ##...... #....... ........""",
        0x11: """........ ........ .....#.. ....##.. ...###.. ..####.. .#####..
                 ######.. .#####.. ..####.. ...###.. ....##.. .....#.. ........""",
        0x14: """........ ........ .####### ##.##.## ##.##.## ##.##.## .####.##
                 ...##.## ...##.## ...##.## ...##.## ...##.## ........ ........""",
        0x1E: """........ ........ ........ ........ ...#.... ..###... ..###...
                 .#####.. .#####.. #######. #######. ........ ........ ........""",
        0x1F: """........ ........ ........ #######. #######. .#####.. .#####..
                 ..###... ..###... ...#.... ........ ........ ........ ........""",
        0x9E: """........ ........ ####.... ##.##... ##.##... ####.#.. ##..###.
                 ##...#.. ##...#.. ##...#.. ##...#.# ##....#. ........ ........""",
        0xA9: """........ ........ ........ ........ ........ ........ ........
                 #######. ##...... ##...... ##...... ........ ........ ........""",
        0xEC: """........ ........ ........ ........ ........ ........ .##.##..
                 #..#..#. #..#..#. .##.##.. ........ ........ ........ ........""",
        0xEF: """........ ........ ........ ........ ..###... .##.##.. ##...##.
                 ##...##. ##...##. ##...##. ##...##. ........ ........ ........""",
        0xF0: """........ ........ ........ .######. ........ ........ .######.
                 ........ ........ .######. ........ ........ ........ ........""",
        0xFC: """........ ##.##... .##.##.. .##.##.. .##.##.. .##.##.. ........
                 ........ ........ ........ ........ ........ ........ ........""",
    },
    8: {
        0x10: "#....... ###..... #####... #######. #####... ###..... #....... ........",
        0x11: "......#. ....###. ..#####. #######. ..#####. ....###. ......#. ........",
        0x1E: "........ ...#.... ..###... ..###... .#####.. #######. ........ ........",
        0x1F: "........ #######. .#####.. ..###... ..###... ...#.... ........ ........",
        0x9E: "###..... #..#.... #..#.#.. ###.###. #....#.. #....#.# #.....#. ........",
        0xA9: "........ ........ ........ #######. ##...... ##...... ........ ........",
        0xE0: "........ ........ .###.##. ##.###.. ##..##.. ##.###.. .###.##. ........",
        0xE2: "#######. .##...#. .##..... .##..... .##..... .##..... ####.... ........",
        0xE3: "........ ........ #######. .##.##.. .##.##.. .##.##.. .##.##.. ........",
        0xE4: "#######. ##...##. .##..... ..##.... .##..... ##...##. #######. ........",
        0xE5: "........ ........ .######. ##.##... ##.##... ##.##... .###.... ........",
        0xE7: "........ ........ .######. ##.##... ...##... ...##... ....##.. ........",
        0xE8: "...##... .######. ##.##.## ##.##.## ##.##.## .######. ...##... ........",
        0xE9: ".#####.. ##...##. ##...##. #######. ##...##. ##...##. .#####.. ........",
        0xEA: "..####.. .##..##. ##....## ##....## .##..##. ..#..#.. ###..### ........",
        0xEB: "..####.. .##..... ..##.... .#####.. ##...##. ##...##. .#####.. ........",
        0xEC: "........ ........ .##.##.. #..#..#. .##.##.. ........ ........ ........",
        0xED: "........ ...#.... .#####.. ##.#.##. ##.#.##. .#####.. ...#.... ........",
        0xEE: "........ ........ ..####.. .##..... .#####.. .##..... ..####.. ........",
        0xEF: "........ ..###... .##.##.. ##...##. ##...##. ##...##. ##...##. ........",
        0xF0: "........ .######. ........ .######. ........ .######. ........ ........",
    },
}

# Arms of each box-drawing character: (up, down, left, right), 0 none,
# 1 single line, 2 double line.
BOX_ARMS = {
    0xB3: (1, 1, 0, 0), 0xB4: (1, 1, 1, 0), 0xB5: (1, 1, 2, 0), 0xB6: (2, 2, 1, 0),
    0xB7: (0, 2, 1, 0), 0xB8: (0, 1, 2, 0), 0xB9: (2, 2, 2, 0), 0xBA: (2, 2, 0, 0),
    0xBB: (0, 2, 2, 0), 0xBC: (2, 0, 2, 0), 0xBD: (2, 0, 1, 0), 0xBE: (1, 0, 2, 0),
    0xBF: (0, 1, 1, 0), 0xC0: (1, 0, 0, 1), 0xC1: (1, 0, 1, 1), 0xC2: (0, 1, 1, 1),
    0xC3: (1, 1, 0, 1), 0xC4: (0, 0, 1, 1), 0xC5: (1, 1, 1, 1), 0xC6: (1, 1, 0, 2),
    0xC7: (2, 2, 0, 1), 0xC8: (2, 0, 0, 2), 0xC9: (0, 2, 0, 2), 0xCA: (2, 0, 2, 2),
    0xCB: (0, 2, 2, 2), 0xCC: (2, 2, 0, 2), 0xCD: (0, 0, 2, 2), 0xCE: (2, 2, 2, 2),
    0xCF: (1, 0, 2, 2), 0xD0: (2, 0, 1, 1), 0xD1: (0, 1, 2, 2), 0xD2: (0, 2, 1, 1),
    0xD3: (2, 0, 0, 1), 0xD4: (1, 0, 0, 2), 0xD5: (0, 1, 0, 2), 0xD6: (0, 2, 0, 1),
    0xD7: (2, 2, 1, 1), 0xD8: (1, 1, 2, 2), 0xD9: (1, 0, 1, 0), 0xDA: (0, 1, 0, 1),
}


def draw_box(arms, height):
    """Draw a box-drawing glyph so that its lines run to the cell edges and meet
    the fonts' own single lines: a single vertical line is columns 3-4, a single
    horizontal line is the centre row; a double line is two such lines, columns
    1-2 and 5-6 or the rows either side of the centre."""
    up, down, left, right = arms
    centre = height // 2
    top, bottom = centre - 1, centre + 1
    single_cols, left_cols, right_cols = (3, 4), (1, 2), (5, 6)
    pixels = [[False] * 8 for _ in range(height)]

    def vline(cols, first, last):
        for row in range(first, last + 1):
            for col in cols:
                pixels[row][col] = True

    def hline(row, first, last):
        for col in range(first, last + 1):
            pixels[row][col] = True

    either_double_h = left == 2 or right == 2
    both_double_h = left == 2 and right == 2
    either_double_v = up == 2 or down == 2
    both_double_v = up == 2 and down == 2

    # A single line meets a double line across it at the near stroke when the
    # double line runs on through, else at the far one, so the corner closes.
    if up == 1:
        if down == 1:
            end = height - 1
        elif both_double_h:
            end = top
        else:
            end = bottom if either_double_h else centre
        vline(single_cols, 0, end)
    if down == 1:
        if up == 1:
            start = 0
        elif both_double_h:
            start = bottom
        else:
            start = top if either_double_h else centre
        vline(single_cols, start, height - 1)
    if up == 2:
        # Each line of a double arm stops where it meets the side arm nearest to it.
        def up_end(near, far):
            if down == 2 and near == 0:
                return height - 1
            if near:
                return top if near == 2 else centre
            return bottom if far == 2 else centre
        vline(left_cols, 0, up_end(left, right))
        vline(right_cols, 0, up_end(right, left))
    if down == 2:
        def down_start(near, far):
            if up == 2 and near == 0:
                return 0
            if near:
                return bottom if near == 2 else centre
            return top if far == 2 else centre
        vline(left_cols, down_start(left, right), height - 1)
        vline(right_cols, down_start(right, left), height - 1)

    if left == 1:
        end = 7 if right == 1 else 2 if both_double_v else 6 if either_double_v else 4
        hline(centre, 0, end)
    if right == 1:
        start = 0 if left == 1 else 5 if both_double_v else 1 if either_double_v else 3
        hline(centre, start, 7)
    if left == 2:
        def left_end(near, far):
            if right == 2 and near == 0:
                return 7
            if near:
                return 2 if near == 2 else 4
            return 6 if far == 2 else 4
        hline(top, 0, left_end(up, down))
        hline(bottom, 0, left_end(down, up))
    if right == 2:
        def right_start(near, far):
            if left == 2 and near == 0:
                return 0
            if near:
                return 5 if near == 2 else 3
            return 1 if far == 2 else 3
        hline(top, right_start(up, down), 7)
        hline(bottom, right_start(down, up), 7)

    return tuple(sum(0x80 >> col for col in range(8) if pixels[row][col]) for row in range(height))


def build_font(path, height, unicode_table):
    font_height, glyphs, mapping = parse_psf(path)
    if font_height != height:
        raise FontError(f"{path}: glyphs are {font_height} rows high, expected {height}")
    hand = HAND_DRAWN[height]
    out = []
    for code in range(256):
        if code == 0:
            out.append((0,) * height)
        elif code in hand:
            out.append(bitmap(hand[code], height))
        elif code in BOX_ARMS and 2 in BOX_ARMS[code]:
            out.append(draw_box(BOX_ARMS[code], height))
        elif unicode_table[code] in mapping:
            out.append(glyphs[mapping[unicode_table[code]]])
        else:
            raise FontError(f"{path}: no glyph for U+{unicode_table[code]:04X} "
                            f"(code page 437 0x{code:02X}); draw it in HAND_DRAWN")
    check_font(path, height, out)
    return out


def check_font(path, height, glyphs):
    """Refuse a font whose glyphs would not line up or that reuses a stand-in."""
    blank = (0,) * height
    for code, arms in BOX_ARMS.items():
        if 2 not in arms and draw_box(arms, height) != glyphs[code]:
            raise FontError(f"{path}: single-line box glyph 0x{code:02X} does not match "
                            "the geometry the double-line glyphs are drawn with")
    seen = {}
    for code, glyph in enumerate(glyphs):
        if glyph == blank:
            if code not in (0x00, 0x20, 0xFF):
                raise FontError(f"{path}: glyph 0x{code:02X} is blank")
            continue
        if glyph in seen:
            raise FontError(f"{path}: glyphs 0x{seen[glyph]:02X} and 0x{code:02X} are "
                            "identical; one is a stand-in, draw it in HAND_DRAWN")
        seen[glyph] = code


def format_font(name, height, glyphs):
    lines = [f"const std::array<std::array<std::uint8_t, {height}>, 256> {name} = {{{{"]
    for code, glyph in enumerate(glyphs):
        row = ", ".join(f"0x{b:02X}" for b in glyph)
        lines.append(f"    {{{{{row}}}}},  // 0x{code:02X}")
    lines.append("}};")
    return lines


def generate(unicode_table, font_14, font_8):
    reverse = {cp: code for code, cp in enumerate(unicode_table)}
    for cp, code in UNICODE_ALIASES.items():
        assert cp not in reverse
        reverse[cp] = code
    # The symbols shown for 0x01-0x1F and 0x7F stand for themselves, not for
    # the control code points, which have no glyph.
    assert all(cp not in reverse for cp in list(range(0x01, 0x20)) + [0x7F])

    lines = [
        "// Generated by tools/make_fonts.py from the console-setup-linux VGA fonts",
        f"// ({FONT_14[:-7]} and {FONT_8[:-7]}); edit the script, not this file.",
        f"// Licence note of the fonts ({LICENCE_FILE}):",
        f'//   "{LICENCE_NOTE}"',
        "// Double-line box drawing and the glyphs the fonts lack or get wrong are drawn by",
        "// the script.",
        "",
        "#include <algorithm>",
        "",
        '#include "platform/font.h"',
        "",
        "namespace platform {",
        "",
    ]
    lines += format_font("font_8x14", 14, font_14)
    lines.append("")
    lines += format_font("font_8x8", 8, font_8)
    lines += [
        "",
        "namespace {",
        "",
        "// Character 0x00 is the blank cell; it maps to U+0000.",
        "constexpr std::array<char32_t, 256> unicode_of_cp437 = {{",
    ]
    for base in range(0, 256, 8):
        row = ", ".join(f"0x{cp:04X}" for cp in unicode_table[base:base + 8])
        lines.append(f"    {row},  // 0x{base:02X}")
    lines += [
        "}};",
        "",
        "struct unicode_entry {",
        "  char32_t code_point;",
        "  std::uint8_t cp437;",
        "};",
        "",
        "// Sorted by code point for binary search.",
        f"constexpr std::array<unicode_entry, {len(reverse)}> cp437_of_unicode = {{{{",
    ]
    entries = [f"{{0x{cp:04X}, 0x{code:02X}}}" for cp, code in sorted(reverse.items())]
    for base in range(0, len(entries), 6):
        lines.append("    " + ", ".join(entries[base:base + 6]) + ",")
    lines += [
        "}};",
        "",
        "static_assert(std::is_sorted(cp437_of_unicode.begin(), cp437_of_unicode.end(),",
        "                             [](const unicode_entry& a, const unicode_entry& b) {",
        "                               return a.code_point < b.code_point;",
        "                             }));",
        "",
        "}  // namespace",
        "",
        "int cp437_from_unicode(char32_t c) {",
        "  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);",
        "  const auto it =",
        "      std::lower_bound(cp437_of_unicode.begin(), cp437_of_unicode.end(), c,",
        "                       [](const unicode_entry& e, char32_t value) {"
        " return e.code_point < value; });",
        "  if (it == cp437_of_unicode.end() || it->code_point != c) return -1;",
        "  return it->cp437;",
        "}",
        "",
        "char32_t unicode_from_cp437(std::uint8_t c) { return unicode_of_cp437[c]; }",
        "",
        "}  // namespace platform",
        "",
    ]
    return "\n".join(lines)


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=os.path.join(repo, "platform", "font_data.cpp"),
                        help="file to write (default: platform/font_data.cpp)")
    args = parser.parse_args()

    paths = [os.path.join(FONT_DIR, name) for name in (FONT_14, FONT_8)]
    missing = [p for p in paths if not os.path.isfile(p)]
    if missing:
        print(f"make_fonts: {missing[0]} not found; "
              "run: apt-get install console-setup-linux", file=sys.stderr)
        return 1
    try:
        table = cp437_unicode_table()
        font_14 = build_font(paths[0], 14, table)
        font_8 = build_font(paths[1], 8, table)
        text = generate(table, font_14, font_8)
    except (FontError, OSError, EOFError, UnicodeDecodeError, struct.error) as err:
        print(f"make_fonts: {err}", file=sys.stderr)
        return 1
    try:
        with open(args.output, "w", encoding="ascii", newline="\n") as f:
            f.write(text)
    except OSError as err:
        print(f"make_fonts: cannot write {args.output}: {err}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
