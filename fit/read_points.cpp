// Points from text as doubles, every digit kept. Lines are split as for the chord report; a
// line is a point only when it holds exactly two numbers, so a heading, a comment or a line
// with a point number in front is skipped and counted rather than read as zeros.

#include <charconv>
#include <cmath>
#include <optional>

#include "calc/text_lines.h"
#include "fit/fit.h"

namespace vozedu::fit {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A decimal number in the C locale's form, a leading "+" allowed; no infinity, no NaN.
std::optional<double> Number(std::string_view field) {
    if (field.size() > 1 && field[0] == '+' && field[1] != '-' && field[1] != '+') field.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<Point> PointOf(std::string_view line) {
    std::string_view fields[2];
    size_t count = 0, i = 0;
    while (i < line.size()) {
        while (i < line.size() && Blank(line[i])) ++i;
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !Blank(line[i])) ++i;
        if (count == 2) return std::nullopt;
        fields[count++] = line.substr(start, i - start);
    }
    if (count != 2) return std::nullopt;
    const std::optional<double> x = Number(fields[0]), y = Number(fields[1]);
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

} // namespace

PointSet ReadPoints(std::string_view text) {
    const TextLines lines(text);
    PointSet set;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        if (const std::optional<Point> p = PointOf(lines.Line(i))) {
            set.points.push_back(*p);
            set.lineOf.push_back(i);
        } else {
            ++set.skippedLines;
        }
    }
    return set;
}

} // namespace vozedu::fit
