"""Exact model of the 80-bit extended unit as the report uses it.

A value is a Fraction for every finite non-zero number, a float for the specials: 0.0 and -0.0
for the signed zeros, inf and -inf. NaN never exists: every invalid operation traps first.
Each operation takes the exact result and rounds it once, so double rounding shows only where
the program itself rounds twice (an extended step followed by a store to a 32-bit float).
"""

from fractions import Fraction
from math import copysign, isqrt

INF = float("inf")


class FpuTrap(Exception):
    """An unmasked floating-point exception; its text is the program's message."""


def invalid():
    raise FpuTrap("Invalid floating point operation")


def zero_divide():
    raise FpuTrap("Floating point division by zero")


def overflow():
    raise FpuTrap("Floating point overflow")


def is_special(v):
    return type(v) is float


def is_zero(v):
    return type(v) is float and v == 0.0


def is_inf(v):
    return type(v) is float and v != 0.0


def negative(v):
    """Sign bit: set for -0 and -inf as well."""
    if type(v) is float:
        return copysign(1.0, v) < 0
    return v < 0


def signed_zero(neg):
    return -0.0 if neg else 0.0


def signed_inf(neg):
    return -INF if neg else INF


class Format:
    """A binary format: p significand bits, emin the exponent of the smallest normal,
    emax the exponent of the largest finite."""

    def __init__(self, p, emin, emax):
        self.p = p
        self.emin = emin
        self.emax = emax
        self.limit = 1 << (emax + 1)  # 2^(emax+1): a rounded magnitude this big overflows

    def round(self, x):
        """Exact Fraction x (non-zero) rounded to nearest, ties to even, with subnormals.
        Returns a Fraction, or a signed zero when it underflows to zero, or None on overflow."""
        neg = x < 0
        n = -x.numerator if neg else x.numerator
        d = x.denominator
        e = n.bit_length() - d.bit_length()
        # 2^e <= n/d < 2^(e+1)
        if e >= 0:
            if n < (d << e):
                e -= 1
        else:
            if (n << -e) < d:
                e -= 1
        s = max(e, self.emin) - self.p + 1  # exponent of the last significand bit
        if s >= 0:
            q, r = divmod(n, d << s)
            den = d << s
        else:
            q, r = divmod(n << -s, d)
            den = d
        r2 = r << 1
        if r2 > den or (r2 == den and (q & 1)):
            q += 1
        if q == 0:
            return signed_zero(neg)
        if s >= 0:
            if (q << s) >= self.limit:
                return None
            val = Fraction(q << s)
        else:
            val = Fraction(q, 1 << -s)  # q may share factors of two with the power
            if s + q.bit_length() - 1 > self.emax:
                return None
        return -val if neg else val


EXT = Format(64, -16382, 16383)
SGL = Format(24, -126, 127)


def rnd(x):
    """An exact Fraction rounded to extended; overflow traps."""
    r = EXT.round(x)
    if r is None:
        overflow()
    return r


def store32(v):
    """Storing an extended value into a 32-bit float: overflow traps, infinities pass."""
    if type(v) is float:
        return v
    r = SGL.round(v)
    if r is None:
        overflow()
    return r


def add(a, b):
    if type(a) is float or type(b) is float:
        if is_inf(a):
            if is_inf(b) and negative(a) != negative(b):
                invalid()
            return a
        if is_inf(b):
            return b
        if is_zero(a):
            if is_zero(b):
                return signed_zero(negative(a) and negative(b))
            return b
        return a  # b is zero, a finite non-zero
    s = a + b
    if s == 0:
        return 0.0  # an exact zero sum is +0 when rounding to nearest
    return rnd(s)


def neg(a):
    if type(a) is float:
        return -a
    return -a


def sub(a, b):
    return add(a, neg(b))


def mul(a, b):
    if type(a) is float or type(b) is float:
        sgn = negative(a) != negative(b)
        if is_inf(a) or is_inf(b):
            if is_zero(a) or is_zero(b):
                invalid()
            return signed_inf(sgn)
        return signed_zero(sgn)
    return rnd(a * b)


def div(a, b):
    if type(a) is float or type(b) is float:
        sgn = negative(a) != negative(b)
        if is_inf(a):
            if is_inf(b):
                invalid()
            return signed_inf(sgn)
        if is_inf(b):
            return signed_zero(sgn)
        if is_zero(b):
            if is_zero(a):
                invalid()
            zero_divide()
        return signed_zero(sgn)  # a is zero, b finite non-zero
    return rnd(a / b)


def isqrt_frac_round(x, fmt):
    """Square root of a positive Fraction, rounded to fmt (nearest, ties to even).
    A square root of a positive number is never a tie at p bits unless exact, so the
    rounding is decided by an integer root with enough extra bits."""
    n, d = x.numerator, x.denominator
    # exponent of sqrt(x): 2^e <= sqrt(x) < 2^(e+1)
    ex = n.bit_length() - d.bit_length()
    # choose scale 2^(2t) so that the integer root has at least p + 2 bits
    t = fmt.p + 2 - (ex // 2) + 2
    # sqrt(x) * 2^t = sqrt(n * 2^(2t) / d)
    if t >= 0:
        num = n << (2 * t)
        den = d
    else:
        num = n
        den = d << (-2 * t)
    # integer root of num/den: floor(sqrt(num/den)) = isqrt(num // den)
    qi = num // den
    r = isqrt(qi)
    exact = (r * r == qi) and (num % den == 0)
    # r <= sqrt(x)*2^t < r+1; add a sticky fraction below the last bit to keep rounding right
    if exact:
        return fmt.round(Fraction(r, 1 << t) if t >= 0 else Fraction(r << -t))
    # sqrt lies strictly between r and r+1; r + 1/2 is a safe stand-in since the rounding
    # point at p bits lies on a multiple of a power of two much coarser than 1
    val = Fraction(2 * r + 1, 2)
    if t >= 0:
        val = val / (1 << t)
    else:
        val = val * (1 << -t)
    return fmt.round(val)


def sqrt(a):
    if type(a) is float:
        if a == INF:
            return a
        if a == -INF:
            invalid()
        return a  # sqrt(-0) = -0
    if a < 0:
        invalid()
    r = isqrt_frac_round(a, EXT)
    if r is None:
        overflow()
    return r


def less(a, b):
    """a < b for non-NaN values; signed zeros compare equal."""
    return as_compare(a) < as_compare(b)


def as_compare(v):
    if type(v) is float:
        return v  # zeros and infinities compare fine with Fractions
    return v


def equal(a, b):
    return as_compare(a) == as_compare(b)


def absval(a):
    if type(a) is float:
        return abs(a)
    return abs(a)


def from_int(i):
    return Fraction(i) if i != 0 else 0.0
