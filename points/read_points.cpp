// Points from text as doubles, every digit kept. Lines are split as for the chord report; a
// line is a point only when it holds exactly two numbers, so a heading, a comment or a line
// with a point number in front is skipped and counted rather than read as zeros.
//
// The text is read field by field in one pass, without cutting it into lines first: at a
// million points the splitting and the number reading are most of a run.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#include "platform/second_thread.h"
#include "points/decimal.h"
#include "points/points.h"

namespace vozedu::points {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool LineEnd(char c) { return c == '\r' || c == '\n'; }

// What a field that holds no number reads as: NaN, which no number that counts is, since a
// value that is not finite makes its line skipped. A plain double, not an optional, so that it
// comes back in a register.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// A decimal number in the C locale's form, a leading "+" allowed; no infinity, no NaN.
double Number(std::string_view field) {
    if (field.size() > 1 && field[0] == '+' && field[1] != '-' && field[1] != '+') field.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) return kNoNumber;
    return value;
}

// A run of digits appended to an integer, and where the run stops.
struct Digits {
    uint64_t value;
    const char* end;
};

// Every scan below stops at a line end, or at the end of the text where it is not guarded: a
// text that ends in a line end is guarded, as each scan stops at that last byte at the latest.
// Its lines are read without a test for the end at every byte, which saves a twentieth of the
// reading.
template <bool kGuarded>
bool Before(const char* p, const char* end) {
    return kGuarded || p != end;
}

template <bool kGuarded>
Digits DigitsAt(const char* p, const char* end, uint64_t value) {
    for (; Before<kGuarded>(p, end); ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};  // others wrap high
        if (digit > 9) break;
        value = value * 10 + digit;
    }
    return {value, p};
}

// What a plain decimal "[-]digits[.digits]" at the start of a field is worth, and how long it
// is (0 for any other form). Its digits as an integer below 2^53 and a power of ten up
// to 10^22 are both exact doubles, so their quotient is the correctly rounded value (Clinger's
// fast path), the same double from_chars gives, at a fraction of its time. Coordinates as
// typed (a few decimals, at most fifteen digits) are all of this form.
struct PlainDecimal {
    double value = 0;
    uint32_t length = 0;    // of the decimal, 0 when the field does not start with one
    uint32_t shortest = 0;  // see ShortestLength; the two lengths keep the struct in registers
};

// How much of a plain decimal, its sign, whole digits and fraction (point and all) given, is
// the value's shortest form as to_chars writes it; 0 when that is not a part of the text.
//
// Why it is: two decimals of at most fifteen significant digits lie further apart than the
// doubles round either of them, so the typed digits without the fraction's trailing zeros
// are the one shortest string of digits that reads back to the value. Below 10^15 to_chars
// writes those in fixed form, as typed, unless the scientific form is shorter. Leading zeros
// and a zero (whose sign to_chars decides) are left to it.
int ShortestLength(bool negative, const char* whole, int wholeDigits, int fractionDigits) {
    const char* const fraction = whole + wholeDigits + 1;
    // As coordinates are typed: no leading zero, a fraction that ends in a digit other than 0.
    // The scientific form is then longer, by its exponent, than the fixed one.
    if (whole[0] != '0' && fractionDigits > 0 && fraction[fractionDigits - 1] != '0')
        return wholeDigits + fractionDigits <= 15 ? negative + wholeDigits + 1 + fractionDigits : 0;
    if (wholeDigits > 15 || (whole[0] == '0' && wholeDigits > 1)) return 0;
    int kept = fractionDigits;
    while (kept > 0 && fraction[kept - 1] == '0') --kept;
    int significant = 0;
    if (whole[0] != '0') {
        significant = wholeDigits + kept;
        if (kept == 0)
            while (whole[significant - 1] == '0') --significant;  // stops at the leading digit
    } else {
        if (kept == 0) return 0;
        int zeros = 0;
        while (fraction[zeros] == '0') ++zeros;  // stops at a kept digit
        significant = kept - zeros;
    }
    const int fixedLength = wholeDigits + (kept > 0 ? kept + 1 : 0);
    const int scientificLength = significant + (significant > 1) + 4;  // d.ddde+XX
    if (significant > 15 || scientificLength < fixedLength) return 0;
    return negative + fixedLength;
}

template <bool kGuarded>
PlainDecimal PlainDecimalAt(const char* p, const char* end) {
    const bool negative = Before<kGuarded>(p, end) && *p == '-';
    p += negative;
    const Digits whole = DigitsAt<kGuarded>(p, end, 0);
    Digits all = whole;
    int count = static_cast<int>(whole.end - p), fraction = 0;
    if (count == 0) return {};
    if (Before<kGuarded>(whole.end, end) && *whole.end == '.') {
        all = DigitsAt<kGuarded>(whole.end + 1, end, whole.value);
        fraction = static_cast<int>(all.end - whole.end - 1);
        if (fraction == 0) return {};
        count += fraction;
    }
    // Past nineteen digits the integer may have wrapped round; such a number is from_chars's.
    if (count > 19 || all.value > (uint64_t{1} << 53)) return {};
    const double magnitude = static_cast<double>(all.value) / kExactPowersOfTen[fraction];
    return {negative ? -magnitude : magnitude, static_cast<uint32_t>(all.end - p + negative),
            static_cast<uint32_t>(ShortestLength(negative, p, count - fraction, fraction))};
}

template <bool kGuarded>
bool FieldEnds(const char* p, const char* end) {
    return !Before<kGuarded>(p, end) || Blank(*p) || LineEnd(*p);
}

// A field's number (kNoNumber when it is none) and how much of the field is its shortest form.
struct Field {
    double value = kNoNumber;
    int shortest = 0;
};

// The field that starts at p, up to the next blank or line end.
template <bool kGuarded>
Field FieldAt(const char*& p, const char* end) {
    if (const PlainDecimal plain = PlainDecimalAt<kGuarded>(p, end);
        plain.length != 0 && FieldEnds<kGuarded>(p + plain.length, end)) {
        p += plain.length;
        return {plain.value, static_cast<int>(plain.shortest)};
    }
    const char* start = p;
    while (!FieldEnds<kGuarded>(p, end)) ++p;
    return {Number(std::string_view(start, static_cast<size_t>(p - start))), 0};
}

template <bool kGuarded>
const char* SkipBlanks(const char* p, const char* end) {
    while (Before<kGuarded>(p, end) && Blank(*p)) ++p;
    return p;
}

// The line that starts at p: its point, if it is exactly two numbers, where they stand, and
// where the next line starts (after CR, LF or CR LF).
struct Line {
    Point point{kNoNumber, kNoNumber};
    const char* x = nullptr;
    const char* y = nullptr;
    uint8_t xLength = 0;
    uint8_t yLength = 0;
    const char* next = nullptr;
    bool IsPoint() const { return !std::isnan(point.x) && !std::isnan(point.y); }
};

template <bool kGuarded>
Line LineAt(const char* p, const char* end) {
    Line line;
    // The line's next field, where it has one: where it stands, its number, its shortest form.
    const auto field = [&](const char*& at, double& value, uint8_t& shortest) {
        p = SkipBlanks<kGuarded>(p, end);
        if (!Before<kGuarded>(p, end) || LineEnd(*p)) return;
        at = p;
        const Field f = FieldAt<kGuarded>(p, end);
        value = f.value;
        shortest = static_cast<uint8_t>(f.shortest);
    };
    field(line.x, line.point.x, line.xLength);
    field(line.y, line.point.y, line.yLength);
    p = SkipBlanks<kGuarded>(p, end);
    if (Before<kGuarded>(p, end) && !LineEnd(*p)) line.point.x = kNoNumber;  // a third field: no point
    while (Before<kGuarded>(p, end) && !LineEnd(*p)) ++p;  // the rest of a line that is no point
    if (p != end) p += (*p == '\r' && p + 1 != end && p[1] == '\n') ? 2 : 1;
    line.next = p;
    return line;
}

// Where a point's numbers stand, offset being that of text's start in the whole text.
TypedPoint Typed(const Line& line, std::string_view text, uint64_t offset) {
    TypedPoint typed;
    const uint64_t x = offset + static_cast<uint64_t>(line.x - text.data());
    const auto y = static_cast<uint64_t>(line.y - line.x);
    if (x > std::numeric_limits<uint32_t>::max()) return typed;
    typed.x = static_cast<uint32_t>(x);
    typed.xLength = line.xLength;
    if (y <= std::numeric_limits<uint16_t>::max()) {
        typed.y = static_cast<uint16_t>(y);
        typed.yLength = line.yLength;
    }
    return typed;
}

// What one stretch of whole lines held, its lines and points counted from its start.
struct Part {
    size_t points = 0;
    int64_t skipped = 0;
    int64_t lines = 0;
    std::vector<PointSet::Skips> skips;
};

// How many lines a text has at most, and whether it holds a zero byte (where the text ends).
struct Lines {
    size_t most = 0;
    bool zero = false;
};

// Counted in a loop the compiler turns into vector compares: byte counters, added up every 255
// bytes before they can overflow, are several times as quick as counting each kind of line end
// with std::count, which took a quarter of the reading. Each CR and LF might end a line, and
// so might the text's end, unless a line end is its last byte.
Lines CountLines(std::string_view text) {
    size_t breaks = 0, zeros = 0;
    for (size_t from = 0; from < text.size(); from += 255) {
        const std::string_view piece = text.substr(from, 255);
        uint8_t count = 0, zero = 0;
        for (const char c : piece) {
            count += static_cast<uint8_t>((c == '\n') + (c == '\r'));
            zero += static_cast<uint8_t>(c == '\0');
        }
        breaks += count;
        zeros += zero;
    }
    return {breaks + (text.empty() || !LineEnd(text.back())), zeros != 0};
}

// The lines of text, its points written to points and typed from index 0 on; offset is that of
// text in the whole text. Each thread writes only its own stretch of the tables, and the
// tables are apart by their whole first stretch, so the two share no cache line but where one
// stretch ends.
Part ReadLines(std::string_view text, uint64_t offset, Point* points, TypedPoint* typed) {
    // The counts are locals until the end, and each coordinate is stored on its own: kept in
    // the part, or the point stored whole from the line, they went through memory on every
    // line, and reloading the point's two halves as one stalled the reading for a third of its
    // time.
    size_t count = 0;
    int64_t skipped = 0, lines = 0, skippedBefore = 0;
    std::vector<PointSet::Skips> skips;
    const auto take = [&](const Line& line) {
        if (line.IsPoint()) {
            if (skipped != skippedBefore) {
                skips.push_back({count, skipped});
                skippedBefore = skipped;
            }
            points[count].x = line.point.x;
            points[count].y = line.point.y;
            typed[count] = Typed(line, text, offset);
            ++count;
        } else {
            ++skipped;
        }
        ++lines;
        return line.next;
    };
    // The lines up to the last line end are guarded by it; a last line without one is not.
    const size_t lastEnd = text.find_last_of("\r\n");
    const char* p = text.data();
    const char* const guarded = lastEnd == text.npos ? p : p + lastEnd + 1;
    while (p != guarded) p = take(LineAt<true>(p, guarded));
    const char* const end = text.data() + text.size();
    while (p != end) p = take(LineAt<false>(p, end));
    return {count, skipped, lines, std::move(skips)};
}

// Below this a second thread costs more than it saves.
constexpr size_t kBytesWorthAThread = size_t{1} << 20;

// The tables of a set of at most `most` points.
PointSet WithRoomFor(size_t most) {
    PointSet set;
    set.points = Table<Point>(most);
    set.typed = Table<TypedPoint>(most);
    return set;
}

PointSet ReadWhole(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    PointSet set = WithRoomFor(CountLines(text).most);
    Part part = ReadLines(text, 0, set.points.data(), set.typed.data());
    set.points.Shorten(part.points);
    set.typed.Shorten(part.points);
    set.skippedLines = part.skipped;
    set.skips = std::move(part.skips);
    return set;
}

} // namespace

int64_t PointSet::LineOf(size_t i) const {
    const auto after = std::upper_bound(skips.begin(), skips.end(), i,
                                        [](size_t point, const Skips& s) { return point < s.point; });
    return static_cast<int64_t>(i) + (after == skips.begin() ? 0 : std::prev(after)->lines);
}

PointSet ReadPoints(std::string_view text) {
    // A big text is read in two halves at once. The cut is made after a line feed, which always
    // ends a line (alone or as the end of a CR LF), so each half holds whole lines and the two
    // read on their own give what the whole would. Each half counts its own lines, and looks for
    // a zero byte on the way: one in the first half ends the text there, and it is read again
    // alone; in the second, that half ends at it.
    const size_t cut = text.size() >= kBytesWorthAThread ? text.find('\n', text.size() / 2) : text.npos;
    if (cut == text.npos || cut + 1 == text.size()) return ReadWhole(text);
    const std::string_view firstHalf = text.substr(0, cut + 1);
    std::string_view secondHalf = text.substr(cut + 1);

    // One set of tables for both halves, made once both have counted their lines: the second
    // half's points are written after room for the most the first can have.
    PointSet set;
    size_t firstMost = 0;
    std::promise<size_t> secondLines;
    std::future<size_t> secondCounted = secondLines.get_future();
    std::promise<bool> tables;  // false: the first half ended the text
    std::future<bool> tablesMade = tables.get_future();
    Part second;
    platform::SecondThread helper(true, [&] {
        const Lines lines = CountLines(secondHalf);
        secondLines.set_value(lines.most);
        if (!tablesMade.get()) return;
        if (lines.zero) secondHalf = secondHalf.substr(0, secondHalf.find('\0'));
        second = ReadLines(secondHalf, cut + 1, set.points.data() + firstMost, set.typed.data() + firstMost);
    });
    if (!helper.Started()) return ReadWhole(text);
    const Lines firstLines = CountLines(firstHalf);
    if (firstLines.zero) {
        tables.set_value(false);
        helper.Wait();
        return ReadWhole(text);
    }
    firstMost = firstLines.most;
    try {
        set = WithRoomFor(firstMost + secondCounted.get());
    } catch (...) {
        tables.set_value(false);
        helper.Wait();
        throw;
    }
    tables.set_value(true);
    Part first = ReadLines(firstHalf, 0, set.points.data(), set.typed.data());
    helper.Wait();

    // Where the first half skipped lines, or counted a CR LF as two, the second's points move
    // down to close the gap; a text of plain lines leaves none.
    if (first.points != firstMost && second.points != 0) {
        std::memmove(set.points.data() + first.points, set.points.data() + firstMost, second.points * sizeof(Point));
        std::memmove(set.typed.data() + first.points, set.typed.data() + firstMost, second.points * sizeof(TypedPoint));
    }
    set.points.Shorten(first.points + second.points);
    set.typed.Shorten(first.points + second.points);
    set.skippedLines = first.skipped + second.skipped;
    set.skips = std::move(first.skips);
    // The second half's skips, counted from its own start, follow the first half's points and
    // skipped lines.
    const bool secondStartsWithSkip = !second.skips.empty() && second.skips.front().point == 0;
    if (first.skipped != (set.skips.empty() ? 0 : set.skips.back().lines) && !secondStartsWithSkip)
        set.skips.push_back({first.points, first.skipped});
    for (const PointSet::Skips s : second.skips) set.skips.push_back({first.points + s.point, first.skipped + s.lines});
    return set;
}

} // namespace vozedu::points
