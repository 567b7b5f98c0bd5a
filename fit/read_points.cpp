// Points from text as doubles, every digit kept. Lines are split as for the chord report; a
// line is a point only when it holds exactly two numbers, so a heading, a comment or a line
// with a point number in front is skipped and counted rather than read as zeros.

#include <charconv>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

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

// What one stretch of whole lines holds, its lines numbered from 0.
struct Part {
    std::vector<Point> points;
    std::vector<int64_t> lineOf;
    int64_t skipped = 0;
    int64_t lines = 0;
};

// Room for a point on every line, so that the tables never move as they fill.
void Reserve(Part& part, size_t lines) {
    part.points.reserve(lines);
    part.lineOf.reserve(lines);
}

void ReadLines(std::string_view text, Part& part) {
    ForEachLine(text, [&part](std::string_view line) {
        if (const std::optional<Point> p = PointOf(line)) {
            part.points.push_back(*p);
            part.lineOf.push_back(part.lines);
        } else {
            ++part.skipped;
        }
        ++part.lines;
    });
}

// Below this a second thread costs more than it saves.
constexpr size_t kBytesWorthAThread = size_t{1} << 20;

} // namespace

PointSet ReadPoints(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    // A big text is read in two halves at once. The cut is made after a line feed, which always
    // ends a line (alone or as the end of a CR LF), so each half holds whole lines and the two
    // read on their own give what the whole would.
    const size_t cut = text.size() >= kBytesWorthAThread ? text.find('\n', text.size() / 2) : text.npos;
    Part first, second;
    Reserve(first, MostLines(text));  // the second half's points are appended there
    if (cut == text.npos || cut + 1 == text.size()) {
        ReadLines(text, first);
    } else {
        std::thread helper([&] {
            const std::string_view half = text.substr(cut + 1);
            Reserve(second, MostLines(half));
            ReadLines(half, second);
        });
        ReadLines(text.substr(0, cut + 1), first);
        helper.join();
    }
    PointSet set;
    set.points = std::move(first.points);
    set.lineOf = std::move(first.lineOf);
    set.points.insert(set.points.end(), second.points.begin(), second.points.end());
    for (const int64_t line : second.lineOf) set.lineOf.push_back(first.lines + line);
    set.skippedLines = first.skipped + second.skipped;
    return set;
}

} // namespace vozedu::fit
