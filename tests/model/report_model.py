"""A second, independent account of the report: the coordinate reader, the number writer and the
calculation run, every step on exact rationals with the roundings made explicit (x80.py).

As a program: report_model.py [FILE|-] behaves as vozedu-report does on its input text.
"""

import sys
from fractions import Fraction

import x80
from x80 import FpuTrap, add, sub, mul, div, sqrt, store32, rnd, negative, is_inf, is_zero

# --- power tables: the extended values nearest the exact powers of ten ---

POW10_LOW = [x80.EXT.round(Fraction(10) ** i) for i in range(32)]
POW10_MID = [None] + [x80.EXT.round(Fraction(10) ** (32 * k)) for k in range(1, 16)]
POW10_HIGH = [None] + [x80.EXT.round(Fraction(10) ** (512 * j)) for j in range(1, 10)]
TEN = Fraction(10)
TWO = Fraction(2)
MINUS_ONE = Fraction(-1)


def scale_pow10(v, e):
    if e == 0:
        return v
    if e >= 5120:
        return v if is_zero(v) else x80.INF
    if e <= -5120:
        return 0.0
    op = mul if e > 0 else div
    m = abs(e)
    v = op(v, POW10_LOW[m % 32])
    k = (m // 32) % 16
    if k:
        v = op(v, POW10_MID[k])
    j = m // 512
    if j:
        v = op(v, POW10_HIGH[j])
    return v


# --- reading ---

def get_field(text, n, delim=b" "):
    if not text or n < 1:
        return b""
    pieces = text.split(delim)
    return pieces[n - 1] if n <= len(pieces) else b""


def trim(text):
    i, j = 0, len(text)
    while i < j and text[i] <= 32:
        i += 1
    while j > i and text[j - 1] <= 32:
        j -= 1
    return text[i:j]


DIGITS = b"0123456789"


def str_to_extended(text):
    """(value, valid)"""
    end = text.find(b"\0")
    if end >= 0:
        text = text[:end]
    n = len(text)
    acc = 0.0
    if n == 0:
        return acc, False
    i = 0
    while i < n and text[i] == 32:
        i += 1
    neg = False
    if i < n and text[i] == 45:
        neg = True
        i += 1
    elif i < n and text[i] == 43:
        i += 1
    if i >= n:
        return acc, False
    frac = 0
    while i < n and 48 <= text[i] <= 57:
        acc = add(mul(acc, TEN), x80.from_int(text[i] - 48))
        i += 1
    if i < n and text[i] == 46:
        i += 1
        while i < n and 48 <= text[i] <= 57:
            acc = add(mul(acc, TEN), x80.from_int(text[i] - 48))
            frac += 1
            i += 1
    x = 0
    if i < n and text[i] in (69, 101):
        i += 1
        eneg = False
        if i < n and text[i] in (43, 45):
            eneg = text[i] == 45
            i += 1
        start = i
        while i < n and 48 <= text[i] <= 57:
            x = x * 10 + (text[i] - 48)
            i += 1
        if i == start:
            return acc, False
        if eneg:
            x = -x
    if i < n:
        return acc, False
    v = scale_pow10(acc, x - frac)
    if neg:
        v = x80.neg(v)
    return v, True


def str_to_single(text):
    v, valid = str_to_extended(trim(text))
    f = store32(v)
    return f if valid else 0.0


# --- writing ---

P17 = 10 ** 17
P18 = 10 ** 18


def binary_exponent(a):
    n, d = a.numerator, a.denominator
    e = n.bit_length() - d.bit_length()
    if e >= 0:
        if n < (d << e):
            e -= 1
    elif (n << -e) < d:
        e -= 1
    return e


def normalise_decimal(a):
    q = 0
    while True:
        if is_zero(a):
            return q, a
        e = binary_exponent(a)
        k = (e * 19728) // 65536
        if k == 0:
            return q, a
        q += k
        a = scale_pow10(a, -k)


def round_int_even(x):
    if is_zero(x):
        return 0
    n, d = x.numerator, x.denominator
    q, r = divmod(n, d)
    if 2 * r > d or (2 * r == d and q & 1):
        q += 1
    return q


def make_digits(a, n):
    v = round_int_even(mul(a, Fraction(P17)))
    c = ["0"]
    if v >= P18:
        v -= P18
        c[0] = "1"
    c.extend("%018d" % v)
    if n >= 18:
        c.extend("0" * (n - 18))
    else:
        if c[n + 1] >= "5":
            i = n
            while i >= 0:
                if c[i] == "9":
                    c[i] = "0"
                    i -= 1
                else:
                    c[i] = chr(ord(c[i]) + 1)
                    break
        c = c[:n + 1]
    return c


def extended_to_str(x, w, d):
    if w > 255:
        w = 255
    s = negative(x)
    if x != x:
        t = "Nan"
        return " " * max(0, w - len(t)) + t
    if is_inf(x):
        t = "-Inf" if s else "+Inf"
        return " " * max(0, w - len(t)) + t
    a = abs(x)
    if d >= 0:
        if d > 216:
            d = 216
        if is_zero(a) or a < 10:
            q = 0
        else:
            q, a = normalise_decimal(a)
        if q <= 35:
            i = q + 1
            n = i + d
            c = make_digits(a, n)
            if c[0] == "0":
                ints = c[1:i + 1]
                rest = i + 1
            else:
                i += 1
                ints = c[0:i]
                rest = i
            fr = c[rest:rest + d]
            need = i + (1 if s else 0) + (d + 1 if d > 0 else 0)
            t = " " * max(0, w - need) + ("-" if s else "") + "".join(ints)
            if d > 0:
                t += "." + "".join(fr)
            return t
    else:
        q, a = normalise_decimal(a)
    n = min(max(w - 8, 2), 18)
    c = make_digits(a, n)
    if c[0] == "0":
        mant = c[1:n + 1]
        ex = q
    else:
        mant = c[0:n]
        ex = q + 1
    t = " " * max(0, w - (n + 8)) + ("-" if s else " ") + mant[0] + "." + "".join(mant[1:])
    t += "E" + ("-" if ex < 0 else "+") + "%04d" % abs(ex)
    return t


def single_to_str(value):
    t = extended_to_str(value, 60, 20)
    t = t.strip("".join(chr(i) for i in range(33)))
    if "." in t:
        t = t.rstrip("0")
        if t.endswith("."):
            t = t[:-1]
    return t


# --- the run ---

def centre_from_chords(pts, centres, p, q, r, s):
    (px, py), (qx, qy), (rx, ry), (sx, sy) = pts[p], pts[q], pts[r], pts[s]
    m1x = store32(div(add(px, qx), TWO))
    m1y = store32(div(add(py, qy), TWO))
    m2x = store32(div(add(rx, sx), TWO))
    m2y = store32(div(add(ry, sy), TWO))
    if x80.equal(py, qy) or x80.equal(px, qx):
        return
    g1 = store32(div(sub(py, qy), sub(px, qx)))
    if x80.equal(ry, sy) or x80.equal(rx, sx):
        return
    g2 = store32(div(sub(ry, sy), sub(rx, sx)))
    k1 = store32(div(MINUS_ONE, g1))
    b1 = store32(sub(m1y, mul(k1, m1x)))
    k2 = store32(div(MINUS_ONE, g2))
    b2 = store32(sub(m2y, mul(k2, m2x)))
    cx = store32(div(sub(b2, b1), sub(k1, k2)))
    cy = store32(add(mul(k1, cx), b1))
    centres.append((cx, cy))


def run(lines, add_line):
    """lines: the input lines as bytes; add_line(str) appends one report line."""
    pts = [None]
    for line in lines:
        x = str_to_single(get_field(line, 1))
        y = str_to_single(get_field(line, 2))
        pts.append((x, y))
    npts = len(lines)
    if npts < 3:
        return
    centres = []
    if npts < 6:
        for a in range(1, npts - 1):
            for d in range(a + 1, npts):
                centre_from_chords(pts, centres, a, a + 1, d, d + 1)
    else:
        for i in range(1, npts - 1):
            centre_from_chords(pts, centres, i, i + 1, i + 1, i + 2)
            if i + 3 <= npts:
                centre_from_chords(pts, centres, i, i + 1, i + 2, i + 3)
    nc = len(centres)
    add_line("Origo beräknat från %d punkter" % nc)
    sx = sy = 0.0
    for cx, cy in centres:
        sx = store32(add(sx, cx))
        sy = store32(add(sy, cy))
    ncf = x80.from_int(nc)
    cx = store32(div(sx, ncf))
    cy = store32(div(sy, ncf))
    npf = x80.from_int(npts)
    ss = 0.0
    for i in range(1, npts + 1):
        px, py = pts[i]
        dx = sub(px, cx)
        t = add(mul(dx, dx), ss)
        dy = sub(py, cy)
        ss = store32(add(t, mul(dy, dy)))
    r = store32(sqrt(div(ss, npf)))
    add_line("x: " + single_to_str(cx))
    add_line("y: " + single_to_str(cy))
    add_line("r: " + single_to_str(r))
    maxdev = 0.0
    devsum = 0.0
    for i in range(1, npts + 1):
        px, py = pts[i]
        dx = sub(px, cx)
        dy = sub(py, cy)
        dist = store32(sqrt(add(mul(dx, dx), mul(dy, dy))))
        dev = x80.absval(sub(dist, r))
        if x80.less(maxdev, dev):
            maxdev = store32(dev)
        devsum = store32(add(dev, devsum))
    meandev = store32(div(devsum, npf))
    add_line("Max avstånd Pkt-Cirkel: " + single_to_str(maxdev))
    add_line("Med avstånd Pkt-Cirkel: " + single_to_str(meandev))
    add_line("- - - AutoCAD copy-paste - - -")
    parts = []
    for i in range(1, npts + 1):
        px, py = pts[i]
        parts.append("point " + single_to_str(px) + "," + single_to_str(py) + " ")
    parts.append("circle " + single_to_str(cx) + "," + single_to_str(cy) + " " + single_to_str(r) + " ")
    add_line("".join(parts))
    add_line("- - -")


# --- the front end ---

def split_lines(data):
    z = data.find(b"\0")
    if z >= 0:
        data = data[:z]
    lines = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def error_box_text(msg):
    if msg and ord(msg[-1]) > 46:
        msg += "."
    return msg


def report(data):
    """(stdout bytes, stderr bytes, exit status) of the front end on input bytes."""
    out = []
    try:
        run(split_lines(data), lambda s: out.append(s.encode("utf-8") + b"\n"))
    except FpuTrap as e:
        return b"".join(out), (error_box_text(str(e)) + "\n").encode("utf-8"), 1
    return b"".join(out), b"", 0


def main(argv):
    if len(argv) > 1 and argv[1] != "-":
        with open(argv[1], "rb") as f:
            data = f.read()
    else:
        data = sys.stdin.buffer.read()
    o, e, rc = report(data)
    sys.stdout.buffer.write(o)
    sys.stderr.buffer.write(e)
    return rc


if __name__ == "__main__":
    sys.exit(main(sys.argv))
