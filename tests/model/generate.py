"""Seeded input texts for the report: generate.py --seed S --count N --out DIR writes
DIR/case-00000.txt, case-00001.txt, ... Each case's text depends only on (S, case number).

The texts aim at the places where a reader, a writer or the run can go wrong: every number form
that is and is not accepted, values at the float limits and below them, huge exponents, blanks,
tabs and line-end mixes, and point sets that make horizontal and vertical chords, parallel
bisectors and duplicate chords, so that every trap is reached as well as ordinary reports.
"""

import argparse
import os
import random

# --- numbers ---

FLOAT_LIMIT_TEXTS = [
    "3.4028234e38", "3.40282346e38", "3.402823466e38", "3.4028235e38", "3.40282356e38",
    "3.40282357e38", "3.4028235677973366e38", "3.40282356779733661637539395458142568448e38",
    "340282356779733661637539395458142568447", "340282356779733661637539395458142568448",
    "-3.4028234e38", "-3.40282357e38", "1e38", "1e39", "-5e38", "9e37",
    "1.1754943e-38", "1.17549435e-38", "1.1754942e-38", "1e-38", "1e-39", "1e-40",
    "1.4e-45", "1.401298e-45", "7.006e-46", "7.0064923216240862e-46", "7.1e-46", "7e-46",
    "1e-45", "2e-45", "3e-45", "1e-46", "1e-50", "-1e-45", "-1e-50",
    "1e4932", "1.18e4932", "1.2e4932", "1e4933", "1e5119", "1e5120", "-1e5120", "1e6000",
    "1e-4951", "1e-5119", "1e-5120", "-1e-5120", "0e5120", "0e99999999999", "1e-99999999999",
    "1e99999999999", "0.0000000000000000000000000000000000000000000001e46",
    "1" + "0" * 40 + "e-40", "9" * 39, "9" * 38, "9" * 39 + "x", "99x", "9" * 39 + "e-30",
    "1" * 60, "0." + "0" * 50 + "1", "123456789012345678901234567890",
    "16777217", "16777216.5", "8388608.5", "0.1", "0.2", "0.3", "1e20", "1e36", "1.2e38",
    "1.329227995784915872903807060280344576e36", "1.3292279957849158e36",
    "52.86498260498046875", "0.000011444091796875", "12.3456", "123.456",
]

BAD_TEXTS = [
    "1,5", "1e", "1e+", "1e-", "- 7", "--7", "+-7", "-+7", "1.2.3", "1e5.5", "0x10", "abc",
    "1.5f", "inf", "nan", "Inf", "NaN", "e", "E+", "+", "-", ".e", "..", "1..", "1e1e1",
    "1\t2", "\xa05", "5\xa0", "1\xa02", "12x", "x12", "1_000", "1'5", "\x7f1", "1\x7f",
    "\xe4", "\xc3\xa45", "5d3", "1E 5", "\xb2", "0b1", "1.0.", "..5",
]

GOOD_ODD_TEXTS = [
    ".", "-.", "+.", ".5", "5.", "-.5", "+5.", "e5", ".e5", "-e5", "E-3", "1E05", "-1.5e+2",
    "+7", "-0", "+0", "0000001", "00.00", "-0.0e-0", "1e+0", "1e-0", "1e0000000000000000003",
    ".0000001", "-." + "0" * 20, "000000000000000000000000000000000000000000000000001",
]


def decimal_text(rng, value_digits, exponent):
    """A decimal with the given digit string and a decimal exponent, in a random layout."""
    digits = value_digits.lstrip("0") or "0"
    form = rng.randrange(6)
    if form == 0:
        return digits + ("e%d" % exponent if exponent else "")
    if form == 1:
        point = rng.randrange(len(digits) + 1)
        shift = len(digits) - point
        ex = exponent + shift
        body = digits[:point] + "." + digits[point:]
        if ex == 0 and rng.random() < 0.5:
            return body
        return body + rng.choice("eE") + rng.choice(["", "+"] if ex >= 0 else [""]) + str(ex)
    # plain positional text where the exponent is modest
    if -60 <= exponent <= 60:
        if exponent >= 0:
            return digits + "0" * exponent + ("." if form == 2 else "")
        point = len(digits) + exponent
        if point > 0:
            return digits[:point] + "." + digits[point:]
        return ("0" if form != 3 else "") + "." + "0" * (-point) + digits
    return digits + "E" + str(exponent)


def signed(rng, text, negative):
    if negative:
        return "-" + text
    return ("+" if rng.random() < 0.1 else "") + text


def random_number(rng, scale):
    """A valid number text of ordinary size around scale (a power of ten)."""
    ndig = rng.choice([1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 17, 20, 25])
    digits = "".join(rng.choice("0123456789") for _ in range(ndig))
    return signed(rng, decimal_text(rng, digits, scale - ndig + 1 + rng.randrange(-1, 2)),
                  rng.random() < 0.4)


def value_text(v, rng):
    """Text for a Python float value (points on circles, lines)."""
    digits = rng.choice([3, 5, 7, 9, 12, 17])
    t = "%.*g" % (digits, v)
    if rng.random() < 0.3:
        t = t.upper()
    return t


def odd_number(rng):
    r = rng.random()
    if r < 0.45:
        t = rng.choice(FLOAT_LIMIT_TEXTS)
        if rng.random() < 0.3 and not t.startswith("-"):
            t = "-" + t
        return t
    if r < 0.7:
        return rng.choice(GOOD_ODD_TEXTS)
    if r < 0.9:
        return rng.choice(BAD_TEXTS)
    # a huge or tiny exponent on a random mantissa
    return random_number(rng, 0) + rng.choice("eE") + str(rng.choice([-1, 1]) * rng.randrange(30, 5200))


# --- point sets ---

def points_small_ints(rng, n):
    lim = rng.choice([1, 2, 3, 5, 10])
    return [(str(rng.randint(-lim, lim)), str(rng.randint(-lim, lim))) for _ in range(n)]


def points_circle(rng, n):
    import math
    cx = rng.uniform(-1, 1) * 10 ** rng.randrange(-3, 7)
    cy = rng.uniform(-1, 1) * 10 ** rng.randrange(-3, 7)
    r = 10 ** rng.uniform(-4, 7)
    noise = r * rng.choice([0, 1e-7, 1e-4, 1e-2, 0.2])
    start = rng.uniform(0, 2 * math.pi)
    span = rng.choice([2 * math.pi, math.pi, 0.5, 0.01])
    out = []
    for i in range(n):
        a = start + span * i / max(1, n)
        out.append((value_text(cx + r * math.cos(a) + rng.gauss(0, 1) * noise, rng),
                    value_text(cy + r * math.sin(a) + rng.gauss(0, 1) * noise, rng)))
    return out


def points_line(rng, n):
    """Collinear points, so the bisectors are parallel or nearly so."""
    x0, y0 = rng.randint(-5, 5), rng.randint(-5, 5)
    if rng.random() < 0.5:
        dx, dy = rng.choice([(1, 1), (1, 2), (2, 1), (1, -1), (3, 7), (1, 0), (0, 1)])
        return [(str(x0 + dx * i), str(y0 + dy * i)) for i in range(n)]
    step = rng.choice(["1.1", "0.1", "0.3", "2.5", "1e-3", "7.7"])
    f = float(step)
    k = rng.choice([1, 2, 3, -1])
    return [(value_text((i + 1) * f, rng), value_text(k * (i + 1) * f + 0.2, rng)) for i in range(n)]


def points_random(rng, n):
    scale = rng.choice([0, 0, 1, 2, 3, 5, -3, -10, 15, 30, 37, -30, -40])
    return [(random_number(rng, scale), random_number(rng, scale)) for _ in range(n)]


def points_mixed(rng, n):
    out = []
    odd = min(0.1, 1.5 / (2 * n + 1))  # about one or two odd texts per set
    for _ in range(n):
        def one():
            r = rng.random()
            if r < odd:
                return odd_number(rng)
            if r < 0.4:
                return str(rng.randint(-4, 4))
            return random_number(rng, rng.choice([0, 1, 2, -2, 6, -38, -45]))
        out.append((one(), one()))
    return out


def with_repeats(rng, pts):
    """Duplicate points and repeated chords: the same chord offered twice is 0 / 0."""
    pts = list(pts)
    for _ in range(rng.randrange(1, 4)):
        if len(pts) >= 2:
            i = rng.randrange(len(pts))
            j = rng.randrange(len(pts))
            pts[j] = pts[i]
    if len(pts) >= 3 and rng.random() < 0.5:
        pts[2] = pts[0]
    return pts


def with_aligned(rng, pts):
    """Shared x or y between neighbours: vertical and horizontal chords."""
    pts = list(pts)
    for _ in range(rng.randrange(1, 5)):
        if len(pts) >= 2:
            i = rng.randrange(len(pts) - 1)
            x, y = pts[i + 1]
            if rng.random() < 0.5:
                pts[i + 1] = (pts[i][0], y)
            else:
                pts[i + 1] = (x, pts[i][1])
    return pts


# --- lines and text ---

def blanks(rng):
    return rng.choice(["", "", "", " ", "  ", "\t", " \t", "\x0b", "\x01", "\x1f", "\xa0"])


def line_text(rng, x, y, messy):
    if not messy or rng.random() < 0.7:
        return x + " " + y
    r = rng.random()
    if r < 0.15:
        return x
    if r < 0.25:
        return ""
    if r < 0.35:
        return x + " " + y + " " + rng.choice(["3", "z", "", " ", "1e39"])
    if r < 0.5:
        return x + rng.choice(["  ", "\t", " \t", "\t ", "   "]) + y
    if r < 0.6:
        return rng.choice([" ", "  ", "\t"]) + x + " " + y
    if r < 0.7:
        return x + " " + y + rng.choice([" ", "  ", "\t", "\t\t", "\x0c"])
    if r < 0.8:
        return blanks(rng) + x + " " + y + blanks(rng)
    if r < 0.9:
        return "".join(rng.choice("0123456789.-+eE \tx,") for _ in range(rng.randrange(1, 15)))
    return x + blanks(rng) + " " + blanks(rng) + y


def join_lines(rng, lines):
    mode = rng.random()
    if mode < 0.5:
        ends = ["\n"]
    elif mode < 0.65:
        ends = ["\r\n"]
    elif mode < 0.75:
        ends = ["\r"]
    else:
        ends = ["\n", "\r\n", "\r", "\n\r"]
    parts = []
    for i, line in enumerate(lines):
        parts.append(line)
        if i < len(lines) - 1 or rng.random() < 0.7:
            parts.append(rng.choice(ends))
    text = "".join(parts)
    r = rng.random()
    if r < 0.05:
        text += rng.choice(["\n", "\r\n", "\n\n", "\r\r", " "])
    elif r < 0.08:
        cut = rng.randrange(len(text) + 1)
        text = text[:cut] + "\0" + text[cut:]  # the text ends at its first zero byte
    return text


def point_count(rng):
    r = rng.random()
    if r < 0.08:
        return rng.randrange(0, 3)
    if r < 0.55:
        return rng.randrange(3, 8)
    if r < 0.85:
        return rng.randrange(8, 30)
    if r < 0.97:
        return rng.randrange(30, 80)
    return rng.randrange(80, 201)


def generate_case(seed, index):
    rng = random.Random("%d/%d" % (seed, index))
    n = point_count(rng)
    kind = rng.random()
    if kind < 0.2:
        pts = points_small_ints(rng, n)
    elif kind < 0.4:
        pts = points_circle(rng, n)
    elif kind < 0.5:
        pts = points_line(rng, n)
    elif kind < 0.7:
        pts = points_random(rng, n)
    else:
        pts = points_mixed(rng, n)
    if rng.random() < 0.15:
        pts = with_repeats(rng, pts)
    if rng.random() < 0.2:
        pts = with_aligned(rng, pts)
    if n and rng.random() < 0.1:
        # one extreme value dropped into an ordinary set
        i = rng.randrange(n)
        x, y = pts[i]
        pts[i] = (odd_number(rng), y) if rng.random() < 0.5 else (x, odd_number(rng))
    messy = rng.random() < 0.35
    lines = [line_text(rng, x, y, messy) for x, y in pts]
    if rng.random() < 0.02:
        # texts longer than any line buffer: every character counts, and digits beyond the
        # extended range overflow while they are accumulated even when the exponent undoes them
        long_text = rng.choice([
            "9" * 5000, "1" + "0" * 4950 + "e-4950", "0" * 5000 + "5", "0." + "0" * 5000 + "1e5000",
            "1e" + "0" * 5000 + "7", "1" + "0" * 4900 + "e-4900", "2." + "5" * 5000, "3" + " " * 5000 + "4",
            "0" * 4094 + "x5", "1" + "	" * 5000])
        lines.insert(rng.randrange(len(lines) + 1), long_text + " " + rng.choice(["1", "-2.5", ""]))
    return join_lines(rng, lines).encode("latin-1")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--count", type=int, required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--first", type=int, default=0, help="number of the first case")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for i in range(a.first, a.first + a.count):
        with open(os.path.join(a.out, "case-%05d.txt" % i), "wb") as f:
            f.write(generate_case(a.seed, i))


if __name__ == "__main__":
    main()
