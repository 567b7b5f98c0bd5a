#pragma once
// The points of a measurement text, read as doubles, in input order, with where each stands in
// the text. No toolkit; the fits of fit/ and the figure of figure/ take them from here.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "table.h"  // beside it, here and where it is installed

namespace vozedu::points {

struct Point {
    double x = 0;
    double y = 0;
};

// The points of a text, in input order. A line that is not two numbers separated by blanks or
// tabs (an empty line, a heading, a "#" comment) is skipped and counted, never read as 0.
// Where a point's two numbers stand in the text it was read from, for a writer that wants them
// in their shortest form, the one to_chars writes. Where a field holds that form, with perhaps
// trailing zeros of its fraction behind it, its length says how much of the field that is;
// where it does not, the length is 0. So it is too past the first 4 GB of a text, or for a y
// field more than 64 KB after its x: eight bytes a point are worth more than such texts.
struct TypedPoint {
    uint32_t x = 0;       // the offset of x's field in the text
    uint16_t y = 0;       // y's field starts this many bytes after x's
    uint8_t xLength = 0;  // of the shortest form of x at the start of its field, or 0
    uint8_t yLength = 0;
};

struct PointSet {
    Table<Point> points;
    int64_t skippedLines = 0;
    Table<TypedPoint> typed;  // typed[i]: where point i's numbers stand in the text

    // The input line (from 0) that point i came from.
    int64_t LineOf(size_t i) const;

    // Where lines were skipped, in input order: from point `point` on, `lines` lines in all
    // lie skipped before each point. A table of line numbers would be 8 bytes a point, for
    // what is mostly a heading or a last empty line.
    struct Skips {
        uint64_t point = 0;
        int64_t lines = 0;
    };
    std::vector<Skips> skips;
};

// Lines are split as for the chord report: the text ends at its first zero byte, and CR, LF and
// CR LF each end a line. Any bytes are safe; a number is read with every digit (from_chars),
// a leading "+" allowed, and one that is not finite (inf, nan, 1e999) makes its line skipped.
PointSet ReadPoints(std::string_view text);

} // namespace vozedu::points
