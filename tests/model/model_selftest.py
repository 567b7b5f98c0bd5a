"""The model's own check, before it is trusted as a judge: the published figures of the reader,
the writer and the run, recomputed by the model. A fault here means the model, not the program,
is wrong."""

import os
import struct
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import report_model as m  # noqa: E402
from x80 import FpuTrap  # noqa: E402


def bits(v):
    """32-bit pattern of a model float value."""
    return struct.unpack(">I", struct.pack(">f", float(v)))[0]


def from_bits(h):
    v = struct.unpack(">f", struct.pack(">I", h))[0]
    if v != v or v in (float("inf"), float("-inf")) or v == 0:
        return v
    return Fraction(v)


OVERFLOW = "Floating point overflow"

# (line, x bits, y bits), or (line, error)
LINES = [
    (b"123.456 456.123", 0x42F6E979, 0x43E40FBE),
    (b"1  2", 0x3F800000, 0),
    (b" 1 2", 0, 0x3F800000),
    (b"1 2 ", 0x3F800000, 0x40000000),
    (b"1 2 3", 0x3F800000, 0x40000000),
    (b"1\t2", 0, 0),
    (b"", 0, 0),
    (b"7", 0x40E00000, 0),
    (b"1,5 2,5", 0, 0),
    (b"-0 -.", 0x80000000, 0x80000000),
    (b"9.9999999 0.3", 0x41200000, 0x3E99999A),
    (b"1e-50 1e-45", 0, 0x00000001),
    (b"1e5120 1", 0x7F800000, 0x3F800000),
    (b"1e39 2", OVERFLOW),
]

SINGLES = [
    (b".", 0), (b".5", 0x3F000000), (b"5.", 0x40A00000), (b"e5", 0), (b"1E05", 0x47C35000),
    (b"-1.5e+2", 0xC3160000), (b"+7", 0x40E00000), (b"- 7", 0), (b"--7", 0), (b"1e", 0),
    (b"1.2.3", 0), (b"0x10", 0), (b"\t8", 0x41000000), (b"8\t", 0x41000000),
    (b"3.4028234e38", 0x7F7FFFFF), (b"3.40282357e38", OVERFLOW), (b"0e5120", 0),
    (b"-1e-5120", 0x80000000), (b"-1e5120", 0xFF800000), (b"1e4933", OVERFLOW),
    (b"-5e38", OVERFLOW), (b"9" * 39 + b"x", OVERFLOW), (b"99x", 0), (b"1e-4951", 0),
]

WRITES = [
    (0x42F6E979, "123.4560012817382812"), (0x43E40FBE, "456.12298583984375"),
    (0x3DCCCCCD, "0.10000000149011612"), (0x33D6BF95, "0.00000010000000117"),
    (0x4B3C614E, "12345678"), (0xC0600000, "-3.5"), (0, "0"), (0x80000000, "-0"),
    (0x41200000, "10"), (0x41458794, "12.34560012817382812"), (0x41800000, "16"),
    (0x425375BE, "52.8649826049804687"), (0x37400000, "0.00001144409179688"),
    (0xA19392EF, "-0"), (0x60AD78EC, "100000002004087734300"),
    (0x7B4097CE, "999999961690316245000000000000000000"),
    (0x7B7FFFFF, "1329227916556753359000000000000000000"),
    (0x7B800000, "1.32922799578491587E+0036"), (0xFCF0BDC2, "-9.99999993381581251E+0036"),
    (0x7EB48E52, "1.20000004276392151E+0038"), (0x7CFCBFDE, "1.04988026978972175E+0037"),
    (0x7F7FFFFF, "3.40282346638528860E+0038"), (0x7F800000, "+Inf"), (0xFF800000, "-Inf"),
    (0x7FC00000, "Nan"),
]

EXAMPLE = b"123.456 456.123\n234.543 543.123\n765.344 122.344\n"
SEVEN = (b"148.927 210.4\n124.226 243.705\n76.503 244.192\n51.35 211.232\n58.515 172.018\n"
         b"96.514 150.142\n134.107 163.425\n")

# (input, first lines of standard output, standard error)
RUNS = [
    (EXAMPLE, ["Origo beräknat från 1 punkter", "x: 404.2462158203125", "y: 212.014022827148438",
               "r: 372.06494140625", "Max avstånd Pkt-Cirkel: 0", "Med avstånd Pkt-Cirkel: 0",
               "- - - AutoCAD copy-paste - - -",
               "point 123.4560012817382812,456.12298583984375 point 234.542999267578125,"
               "543.12298583984375 point 765.343994140625,122.3440017700195312 circle "
               "404.2462158203125,212.014022827148438 372.06494140625 ", "- - -"], ""),
    (b"123.456 456.123\r\n\r\n234.543 543.123\r765.344 122.344",
     ["Origo beräknat från 3 punkter", "x: 400.290435791015625", "y: 142.560791015625",
      "r: 411.433380126953125", "Max avstånd Pkt-Cirkel: 45.8204345703125",
      "Med avstånd Pkt-Cirkel: 22.0549087524414062"], ""),
    (SEVEN, ["Origo beräknat från 9 punkter", "x: 100.01995849609375", "y: 199.991683959960938",
             "r: 50.000518798828125", "Max avstånd Pkt-Cirkel: 0.06658935546875",
             "Med avstånd Pkt-Cirkel: 0.03422491997480392"], ""),
    (b"\n".join(SEVEN.split(b"\n")[:6]),
     ["Origo beräknat från 7 punkter", "x: 100.0142898559570312", "y: 199.988754272460938",
      "r: 50.0016670227050781"], ""),
    (b"0 0\n0 5\n5 5\n", ["Origo beräknat från 0 punkter"], "Invalid floating point operation."),
    (b"0 0\n1 1\n2 2\n", [], "Floating point division by zero."),
    (b"1 2\n4 7\n1 2\n", [], "Invalid floating point operation."),
    (b"1.1 2.3\n2.2 4.6\n3.3 6.9\n", ["Origo beräknat från 1 punkter", "x: -31609242",
                                      "y: 15117468", "r: 35038292", "Max avstånd Pkt-Cirkel: 0",
                                      "Med avstånd Pkt-Cirkel: 0"], ""),
    (b"-0 5\n3 4\n4 -3\n", ["Origo beräknat från 1 punkter", "x: -0.00000000782310927",
                            "y: -0.00000002346932781", "r: 5"], ""),
    (b"1e39 1\n2 2\n3 3\n", [], "Floating point overflow."),
    (b"0 0\n1 1\n2 3\n1e6000 3\n", ["Origo beräknat från 1 punkter", "x: -3.5", "y: 4.5",
                                    "r: +Inf"], "Invalid floating point operation."),
    (b"1 1\n2 2\n", [], ""),
    (b"1 1\n2 2\n\0" + b"3 3\n", [], ""),
]


def read(text):
    try:
        return bits(m.str_to_single(text))
    except FpuTrap as e:
        return str(e)


def main():
    faults = []
    for case in LINES:
        line = case[0]
        try:
            got = (line, bits(m.str_to_single(m.get_field(line, 1))),
                   bits(m.str_to_single(m.get_field(line, 2))))
        except FpuTrap as e:
            got = (line, str(e))
        if got != case:
            faults.append("line %r: %r" % (line, got))
    for text, want in SINGLES:
        if read(text) != want:
            faults.append("read %r: %r, not %r" % (text, read(text), want))
    for h, want in WRITES:
        got = m.single_to_str(from_bits(h))
        if got != want:
            faults.append("write %08X: %r, not %r" % (h, got, want))
    for data, lines, err in RUNS:
        out, e, rc = m.report(data)
        got = out.decode("utf-8").split("\n")
        if got[:len(lines)] != lines or e.decode("utf-8").strip() != err or rc != (1 if err else 0):
            faults.append("run %r: %r %r %d" % (data, got, e, rc))
        if not err and lines and len(got) != 10:
            faults.append("run %r: %d lines" % (data, len(got) - 1))
    for f in faults:
        print(f)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
