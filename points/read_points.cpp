// Points from text as doubles, every digit kept. Lines are split as for the chord report. The
// text's dialect (what separates its fields, its decimal mark, what each field is) is found once
// from its first lines; the plain "x y" of most files is then read by a quick path of its own,
// every other dialect by a general one. A line that is not a point of the dialect (a heading, a
// comment, a line with a point number in front of an "x y") is skipped and counted rather than
// read as zeros.
//
// The text is read field by field in one pass, without cutting it into lines first: at a
// million points the splitting and the number reading are most of a run.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include "platform/second_thread.h"
#include "platform/text_files.h"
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

// How many decimals a number in from_chars's form shows: the digits after its point, less its
// exponent. Only for the forms the quick path leaves to from_chars.
int DecimalsOf(std::string_view field) {
    const size_t point = field.find_first_of(".,");
    const size_t exponent = field.find_first_of("eE");
    int64_t decimals = 0;
    if (point != field.npos) decimals = static_cast<int64_t>(std::min(exponent, field.size()) - point - 1);
    if (exponent != field.npos) {
        int64_t power = 0;
        const char* from = field.data() + exponent + 1;
        if (from != field.data() + field.size() && *from == '+') ++from;
        std::from_chars(from, field.data() + field.size(), power);
        decimals -= std::clamp<int64_t>(power, -400, 400);
    }
    return static_cast<int>(std::clamp<int64_t>(decimals, 0, 400));
}

// Past this many bytes a field's digits are cut to what decides its double.
constexpr size_t kLongField = 1024;

// A long decimal "[-]digits[.digits][e[+-]digits]" as a short one of the same double: its first
// 800 significant digits, and a 1 after them where any later digit is not 0. A double's value
// is decided by fewer (a midpoint between two has at most 767), and the 1 keeps a field that
// lies past a midpoint past it. Anything else is no number (an empty text).
std::string ShortenedNumber(std::string_view field, char mark) {
    size_t i = 0;
    std::string out;
    if (i < field.size() && field[i] == '-') out += field[i++];
    int64_t exponent = 0;  // of the last digit kept
    bool any = false, sticky = false, point = false;
    std::string digits;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c == mark && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        any = true;
        if (digits.empty() && c == '0') {
            exponent -= point;  // a leading zero after the point
            continue;
        }
        if (digits.size() < 800) {
            digits += c;
            exponent -= point;
        } else {
            sticky = sticky || c != '0';
            exponent += !point;
        }
    }
    if (!any) return {};
    if (i < field.size()) {
        if ((field[i] != 'e' && field[i] != 'E') || i + 1 == field.size()) return {};
        ++i;
        const bool negative = field[i] == '-';
        if (field[i] == '-' || field[i] == '+') ++i;
        if (i == field.size()) return {};
        int64_t power = 0;
        for (; i < field.size(); ++i) {
            if (field[i] < '0' || field[i] > '9') return {};
            power = std::min<int64_t>(power * 10 + (field[i] - '0'), int64_t{1} << 40);
        }
        exponent += negative ? -power : power;
    }
    if (digits.empty()) digits = "0";
    if (sticky) {
        digits += '1';
        --exponent;
    }
    out += digits;
    out += 'e';
    out += std::to_string(std::clamp<int64_t>(exponent, -100000, 100000));
    return out;
}

// A decimal number in the C locale's form, a leading "+" allowed; no infinity, no NaN. With a
// decimal comma, the comma stands for the point, and a point makes it no number.
double Number(std::string_view field, char mark = '.') {
    if (field.size() > 1 && field[0] == '+' && field[1] != '-' && field[1] != '+') field.remove_prefix(1);
    if (mark == ',' && field.find('.') != field.npos) return kNoNumber;
    std::string swapped;
    if (field.size() > kLongField) {
        swapped = ShortenedNumber(field, mark);
        if (swapped.empty()) return kNoNumber;
        field = swapped;
        mark = '.';
    }
    if (mark == ',') {
        swapped.assign(field);
        std::replace(swapped.begin(), swapped.end(), ',', '.');
        field = swapped;
    }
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

// At most twenty digits: a longer run is no plain decimal, and scanning it to its end here
// would be one more pass over a field that may be gigabytes long.
template <bool kGuarded>
Digits DigitsAt(const char* p, const char* end, uint64_t value) {
    for (const char* const most = p + 20; Before<kGuarded>(p, end) && p != most; ++p) {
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
    uint16_t length = 0;    // of the decimal, 0 when the field does not start with one
    uint16_t fraction = 0;  // its decimals
    uint32_t shortest = 0;  // see ShortestLength; the lengths keep the struct in registers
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

// kMark: the decimal mark, '.' or ','; the shortest form is to_chars's with that mark, and is
// left 0 unless kShortest. The counts are of at most twenty digits, whatever the length of the
// run: a longer one is left to from_chars, which reads a field of any length. Inlined where it
// is called, with its mark a constant: as a call of its own it took a fifth more of the plain
// reading.
template <bool kGuarded, char kMark = '.', bool kShortest = true>
[[gnu::always_inline]] inline PlainDecimal PlainDecimalAt(const char* p, const char* end) {
    const bool negative = Before<kGuarded>(p, end) && *p == '-';
    p += negative;
    const Digits whole = DigitsAt<kGuarded>(p, end, 0);
    Digits all = whole;
    const auto wholeCount = static_cast<size_t>(whole.end - p);
    size_t fraction = 0;
    if (wholeCount == 0) return {};
    if (Before<kGuarded>(whole.end, end) && *whole.end == kMark) {
        all = DigitsAt<kGuarded>(whole.end + 1, end, whole.value);
        fraction = static_cast<size_t>(all.end - whole.end - 1);
        if (fraction == 0) return {};
    }
    // Past nineteen digits the integer may have wrapped round; such a number is from_chars's.
    if (wholeCount + fraction > 19 || all.value > (uint64_t{1} << 53)) return {};
    const int count = static_cast<int>(wholeCount + fraction);
    const double magnitude = static_cast<double>(all.value) / kExactPowersOfTen[fraction];
    const int shortest =
        kShortest ? ShortestLength(negative, p, count - static_cast<int>(fraction), static_cast<int>(fraction)) : 0;
    return {negative ? -magnitude : magnitude, static_cast<uint16_t>(all.end - p + negative),
            static_cast<uint16_t>(fraction), static_cast<uint32_t>(shortest)};
}

template <bool kGuarded>
bool FieldEnds(const char* p, const char* end) {
    return !Before<kGuarded>(p, end) || Blank(*p) || LineEnd(*p);
}

// A field's number (kNoNumber when it is none), how much of the field is its shortest form,
// and how many decimals it shows.
struct Field {
    double value = kNoNumber;
    int shortest = 0;
    int decimals = 0;
};

// A whole field's number, with the decimal mark given.
Field FieldOf(std::string_view field, char mark) {
    const char* const end = field.data() + field.size();
    const PlainDecimal plain = mark == ',' ? PlainDecimalAt<false, ','>(field.data(), end) : PlainDecimalAt<false>(field.data(), end);
    if (plain.length != 0 && plain.length == field.size())
        return {plain.value, static_cast<int>(plain.shortest), plain.fraction};
    const double value = Number(field, mark);
    return {value, 0, std::isnan(value) ? 0 : DecimalsOf(field)};
}

// The field that starts at p, up to the next blank or line end.
template <bool kGuarded>
Field FieldAt(const char*& p, const char* end) {
    if (const PlainDecimal plain = PlainDecimalAt<kGuarded>(p, end);
        plain.length != 0 && FieldEnds<kGuarded>(p + plain.length, end)) {
        p += plain.length;
        return {plain.value, static_cast<int>(plain.shortest), plain.fraction};
    }
    const char* start = p;
    while (!FieldEnds<kGuarded>(p, end)) ++p;
    return FieldOf(std::string_view(start, static_cast<size_t>(p - start)), '.');
}

template <bool kGuarded>
const char* SkipBlanks(const char* p, const char* end) {
    while (Before<kGuarded>(p, end) && Blank(*p)) ++p;
    return p;
}

template <bool kGuarded>
const char* NextLine(const char* p, const char* end) {
    while (Before<kGuarded>(p, end) && !LineEnd(*p)) ++p;
    if (p != end) p += (*p == '\r' && p + 1 != end && p[1] == '\n') ? 2 : 1;
    return p;
}

// Where a point's numbers stand, offset being that of the text's start in the whole text; a
// length 0 where a number's text cannot be copied.
TypedPoint Typed(const char* textStart, uint64_t offset, const char* x, const char* y, uint8_t xLength,
                 uint8_t yLength) {
    TypedPoint typed;
    const uint64_t at = offset + static_cast<uint64_t>(x - textStart);
    if (at > std::numeric_limits<uint32_t>::max()) return typed;
    typed.x = static_cast<uint32_t>(at);
    typed.xLength = xLength;
    // North before east puts y first.
    if (y - x >= std::numeric_limits<int16_t>::min() && y - x <= std::numeric_limits<int16_t>::max()) {
        typed.y = static_cast<int16_t>(y - x);
        typed.yLength = yLength;
    }
    return typed;
}

// Where the points of one stretch of the text go: each table from the stretch's first point on.
struct Sink {
    Point* points = nullptr;
    TypedPoint* typed = nullptr;
    double* z = nullptr;           // none for points in the plane
    uint64_t* nameEnds = nullptr;  // none without names
    size_t most = 0;               // points the stretch can hold
};

// The names of one stretch, one after the other, in room that grows as they come. It is first
// as much as sixteen bytes a line: a name column's names are mostly shorter, and room for every
// byte of the text was a mapping of its own for the allocator, whose pages were new to the
// process on every reading.
struct NameBytes {
    Table<char> bytes;
    uint64_t size = 0;

    // Where n more bytes go, with room for 16 past them (see CopyName).
    char* Room(size_t n) {
        if (bytes.size() - size < n + 16) Grow(n + 16);
        return bytes.data() + size;
    }
    [[gnu::noinline]] void Grow(size_t n) {
        Table<char> more(std::max(2 * bytes.size(), size + n));
        if (size != 0) std::memcpy(more.data(), bytes.data(), size);
        bytes = std::move(more);
    }
};

// What one stretch of whole lines held, its lines and points counted from its start.
struct Part {
    size_t points = 0;
    int64_t skipped = 0;
    int64_t lines = 0;
    int decimals = 0;
    NameBytes names;
    std::vector<PointSet::Skips> skips;
};

// ---- the plain dialect: two numbers separated by blanks or tabs ----

// The line that starts at p: its point, if it is exactly two numbers, where they stand, and
// where the next line starts (after CR, LF or CR LF).
struct PlainLine {
    Point point{kNoNumber, kNoNumber};
    const char* x = nullptr;
    const char* y = nullptr;
    uint8_t xLength = 0;
    uint8_t yLength = 0;
    int decimals = 0;
    const char* next = nullptr;
    bool IsPoint() const { return !std::isnan(point.x) && !std::isnan(point.y); }
    void Store(size_t i, const Sink& sink, const char* textStart, uint64_t offset, const char*, NameBytes&) const {
        sink.points[i].x = point.x;
        sink.points[i].y = point.y;
        sink.typed[i] = Typed(textStart, offset, x, y, xLength, yLength);
    }
};

struct PlainReader {
    static constexpr bool hasName = false;
    template <bool kGuarded>
    PlainLine At(const char* p, const char* end) const {
        PlainLine line;
        // The line's next field, where it has one: where it stands, its number, its shortest form.
        const auto field = [&](const char*& at, double& value, uint8_t& shortest) {
            p = SkipBlanks<kGuarded>(p, end);
            if (!Before<kGuarded>(p, end) || LineEnd(*p)) return;
            at = p;
            const Field f = FieldAt<kGuarded>(p, end);
            value = f.value;
            shortest = static_cast<uint8_t>(f.shortest);
            line.decimals = std::max(line.decimals, f.decimals);
        };
        field(line.x, line.point.x, line.xLength);
        field(line.y, line.point.y, line.yLength);
        p = SkipBlanks<kGuarded>(p, end);
        if (Before<kGuarded>(p, end) && !LineEnd(*p)) line.point.x = kNoNumber;  // a third field: no point
        line.next = NextLine<kGuarded>(p, end);
        return line;
    }
};

// ---- the general dialect: fields by a delimiter, quoted fields, named columns ----

// What separates fields, and what is skipped round a field's text.
template <Delimiter kDelimiter>
bool IsSeparator(char c) {
    if constexpr (kDelimiter == Delimiter::Comma) return c == ',';
    if constexpr (kDelimiter == Delimiter::Semicolon) return c == ';';
    if constexpr (kDelimiter == Delimiter::Tab) return c == '\t';
    return Blank(c);
}
template <Delimiter kDelimiter>
bool IsPadding(char c) {
    return c == ' ' || (c == '\t' && kDelimiter != Delimiter::Tab);
}

// A field of a line: its text, without the blanks round it and, when quoted, without the quotes
// (a doubled quote inside still doubled).
struct RawField {
    const char* start = nullptr;
    size_t length = 0;
    bool quoted = false;
    std::string_view Text() const { return {start, length}; }
};

// A quoted field from just after its opening quote, to its closing quote (RFC 4180), a
// delimiter or a blank inside it included, but not past the line; then past any junk after the
// quote up to the next separator.
template <Delimiter kDelimiter, bool kGuarded>
RawField QuotedAt(const char*& p, const char* end) {
    const char* const start = p;
    while (Before<kGuarded>(p, end) && !LineEnd(*p)) {
        if (*p == '"') {
            if (Before<kGuarded>(p + 1, end) && p[1] == '"') {
                p += 2;
                continue;
            }
            break;
        }
        ++p;
    }
    const RawField f{start, static_cast<size_t>(p - start), true};
    if (Before<kGuarded>(p, end) && *p == '"') ++p;
    while (Before<kGuarded>(p, end) && !LineEnd(*p) && !IsSeparator<kDelimiter>(*p)) ++p;
    return f;
}

// The first separator or line end from p on. Byte by byte: a name's length is mostly the same
// from line to line, so the branches of the scan are foreseen and the reading runs ahead, where
// a stop found eight bytes at a time was a computed address that each next field waited for.
template <Delimiter kDelimiter, bool kGuarded>
[[gnu::always_inline]] inline const char* FieldStop(const char* p, const char* end) {
    while (Before<kGuarded>(p, end) && !LineEnd(*p) && !IsSeparator<kDelimiter>(*p)) ++p;
    return p;
}

// An unquoted field from its first byte to the next separator or line end, without the padding
// at its end.
template <Delimiter kDelimiter, bool kGuarded>
[[gnu::always_inline]] inline RawField UnquotedAt(const char* start, const char*& p, const char* end) {
    p = FieldStop<kDelimiter, kGuarded>(p, end);
    const char* last = p;
    while (last != start && IsPadding<kDelimiter>(last[-1])) --last;
    return {start, static_cast<size_t>(last - start), false};
}

// The fields of one line, up to the most a dialect reads; more make the line no point.
constexpr size_t kMostFields = 16;
struct Fields {
    std::array<RawField, kMostFields> field;
    size_t count = 0;
    bool tooMany = false;
};

// The way through a line's fields that both the splitting of the sample and the reading of the
// points take: at is called for each field in turn with its index and whether the line ends
// where it would start (an empty field after a separator), reads the field from p (after the
// padding) and leaves p at its end. Returns the count of fields and leaves p at the line's end.
// The empty field a separator at the end of the line leaves is not counted: empty fields at the
// end, as some exports leave them, are not fields of the point, and the callers trim them.
template <Delimiter kDelimiter, bool kGuarded, class At>
[[gnu::always_inline]] inline size_t EachField(const char*& p, const char* end, At&& at) {
    size_t count = 0;
    while (true) {
        while (Before<kGuarded>(p, end) && IsPadding<kDelimiter>(*p)) ++p;
        const bool lineEnds = !Before<kGuarded>(p, end) || LineEnd(*p);
        if (lineEnds && (kDelimiter == Delimiter::Blank || count == 0)) break;
        at(count++, lineEnds);
        if (!Before<kGuarded>(p, end) || LineEnd(*p)) break;
        if constexpr (kDelimiter != Delimiter::Blank) {
            ++p;  // past the one separator; blanks are skipped above
            if (!Before<kGuarded>(p, end) || LineEnd(*p)) break;
        }
    }
    return count;
}

// The fields of the line from p, and where the next line starts.
template <Delimiter kDelimiter>
Fields SplitLine(const char*& p, const char* end) {
    Fields fields;
    const size_t count = EachField<kDelimiter, false>(p, end, [&](size_t j, bool lineEnds) {
        const char* start = p;
        RawField f;
        if (lineEnds) {
            f = {start, 0, false};
        } else if (*p == '"') {
            ++p;
            f = QuotedAt<kDelimiter, false>(p, end);
        } else {
            f = UnquotedAt<kDelimiter, false>(start, p, end);
        }
        if (j < kMostFields) fields.field[j] = f;
    });
    fields.count = std::min(count, kMostFields);
    fields.tooMany = count > kMostFields;
    while (fields.count > 0 && fields.field[fields.count - 1].length == 0 && !fields.field[fields.count - 1].quoted)
        --fields.count;
    p = NextLine<false>(p, end);
    return fields;
}

// What a coordinate field goes to.
enum Role : uint8_t { kNone, kX, kY, kZ, kName };
bool IsCoordinate(Role r) { return r == kX || r == kY || r == kZ; }

Role RoleOf(Column c, bool ignoreZ) {
    switch (c) {
    case Column::X:
    case Column::E: return kX;
    case Column::Y:
    case Column::N: return kY;
    case Column::Z:
    case Column::H: return ignoreZ ? kNone : kZ;
    case Column::Name: return kName;
    case Column::Ignore: return kNone;
    }
    return kNone;
}

// A name's bytes at to, a doubled quote in a quoted one as one; how many were written. Where 16
// more bytes of the text follow the name, it is copied in pieces of 16 that may run past it,
// into room the next name overwrites, which for a name of a few bytes is several times as quick
// as a copy of its exact length; to has room for them.
size_t CopyName(const RawField& name, char* to, const char* textEnd) {
    const char* from = name.start;
    if (name.length == 0) return 0;
    if (name.quoted) {
        size_t n = 0;
        for (size_t k = 0; k < name.length; ++k) {
            to[n++] = from[k];
            k += from[k] == '"';
        }
        return n;
    }
    if (textEnd - from >= static_cast<ptrdiff_t>(name.length + 16)) {
        for (size_t k = 0; k < name.length; k += 16) std::memcpy(to + k, from + k, 16);
    } else {
        std::memcpy(to, from, name.length);
    }
    return name.length;
}

// A coordinate field that is no plain decimal, as from_chars reads it, from its start; p is left
// at its end. Rare, and kept out of the line's reading, whose registers it would take.
template <Delimiter kDelimiter, bool kGuarded, char kMark>
[[gnu::noinline, gnu::cold]] Field OtherNumber(const char* start, const char*& p, const char* end) {
    p = start;
    return FieldOf(UnquotedAt<kDelimiter, kGuarded>(start, p, end).Text(), kMark);
}

struct GeneralLine {
    Point point{kNoNumber, kNoNumber};
    double z = 0;
    const char* x = nullptr;
    const char* y = nullptr;
    uint8_t xLength = 0;
    uint8_t yLength = 0;
    int decimals = 0;
    RawField name{};
    bool hasName = false;
    bool hasZ = false;
    const char* next = nullptr;
    bool IsPoint() const { return !std::isnan(point.x) && !std::isnan(point.y) && !std::isnan(z); }
    // Member by member: a field just made is three stores, and copied whole it was read back at
    // once by one wide load, which cannot take its bytes from them and waits until they are done.
    void KeepName(const RawField& f) {
        name.start = f.start;
        name.length = f.length;
        name.quoted = f.quoted;
    }
    // A coordinate (role kX, kY or kZ) into the reader's locals, and for x and y where its text
    // stands and how long its typed form is (see TypedPoint).
    struct Coordinates {
        double x, y, z;
    };
    [[gnu::always_inline]] void Keep(Coordinates& c, Role role, double value, const char* start, uint8_t length) {
        if (role == kX) {
            c.x = value;
            x = start;
            xLength = length;
        } else if (role == kY) {
            c.y = value;
            y = start;
            yLength = length;
        } else {
            c.z = value;
        }
    }
    void Store(size_t i, const Sink& sink, const char* textStart, uint64_t offset, const char* textEnd,
               NameBytes& names) const {
        sink.points[i] = point;
        sink.typed[i] = x && y ? Typed(textStart, offset, x, y, xLength, yLength) : TypedPoint{};
        if (sink.z) sink.z[i] = z;
        if (hasName) {
            names.size += CopyName(name, names.Room(name.length), textEnd);
            sink.nameEnds[i] = names.size;
        }
    }
};

struct GeneralReader {
    Delimiter delimiter = Delimiter::Blank;
    char mark = '.';
    // Each field's role, kNone past the last; a line of more fields than kMostFields is no point.
    std::array<Role, kMostFields> roles{};
    size_t fields = 0;  // of the columns, which may be more than kMostFields
    bool hasName = false;
    bool hasZ = false;
    bool profile = false;  // one coordinate, the radius, read into x

    // Before a line's fields are read: x and y no number, y 0 for a profile's radii, z no
    // number where there is a z column.
    GeneralLine::Coordinates Unread() const { return {kNoNumber, profile ? 0 : kNoNumber, hasZ ? kNoNumber : 0}; }
};

// A line of the general dialect read in one pass over its bytes: each field, by the role of its
// column, read as a number as it is met, kept as a name, or passed over. The delimiter and the
// decimal mark are constants, so that the scan tests for them alone. A coordinate field that is
// no number leaves its coordinate NaN, which makes the line no point.
template <Delimiter kDelimiter, char kMark>
struct DelimitedReader : GeneralReader {
    // Most lines of an export are just their fields' texts: read so, where a line is anything
    // else it is read again field by field, out of line, which keeps the usual line's reading
    // in registers.
    template <bool kGuarded>
    [[gnu::always_inline]] GeneralLine At(const char* p, const char* end) const {
        if constexpr (kGuarded && kDelimiter != Delimiter::Blank) {
            GeneralLine line;
            if (Usual(p, end, line)) return line;
            return Unusual(p, end);
        } else {
            return Any<kGuarded>(p, end);
        }
    }

    // The usual line of a delimited export: each field its text alone, without quotes or padding,
    // a coordinate a plain decimal, and as many fields as there are columns. False for any other
    // line, which Any then reads as it reads every line; for a line it takes, Usual gives what Any
    // would. Guarded: the text's last line end stops every scan.
    [[gnu::always_inline]] bool Usual(const char* p, const char* end, GeneralLine& line) const {
        if (fields > kMostFields) return false;
        GeneralLine::Coordinates c = Unread();
        int decimals = 0;
        for (size_t j = 0; j < fields; ++j) {
            const Role role = roles[j];
            const char* const start = p;
            if (IsCoordinate(role)) {
                const PlainDecimal plain = PlainDecimalAt<true, kMark, false>(p, end);
                if (plain.length == 0) return false;
                p += plain.length;
                decimals = std::max<int>(decimals, plain.fraction);
                line.Keep(c, role, plain.value, start, static_cast<uint8_t>(plain.length));
            } else {
                if (*p == '"' || IsPadding<kDelimiter>(*p)) return false;
                p = FieldStop<kDelimiter, true>(p, end);
                if (p != start && IsPadding<kDelimiter>(p[-1])) return false;
                if (role == kName) {
                    line.name.start = start;
                    line.name.length = static_cast<size_t>(p - start);
                }
            }
            if (j + 1 == fields) {
                // An empty last field is no column's: the line's fields end before it.
                if (!LineEnd(*p) || p == start) return false;
            } else {
                if (!IsSeparator<kDelimiter>(*p)) return false;
                ++p;
            }
        }
        line.hasName = hasName;
        line.hasZ = hasZ;
        line.decimals = decimals;
        line.point = {c.x, c.y};
        line.z = c.z;
        line.next = NextLine<true>(p, end);
        return true;
    }

    [[gnu::noinline]] GeneralLine Unusual(const char* p, const char* end) const { return Any<true>(p, end); }

    template <bool kGuarded>
    [[gnu::always_inline]] GeneralLine Any(const char* p, const char* end) const {
        GeneralLine line;
        line.hasName = hasName;
        line.hasZ = hasZ;
        GeneralLine::Coordinates c = Unread();
        size_t filled = 0;  // past the last field that is not empty
        const size_t count = EachField<kDelimiter, kGuarded>(p, end, [&](size_t j, bool lineEnds) {
            const Role role = j < kMostFields ? roles[j] : kNone;
            const char* const start = p;
            if (!lineEnds && *p == '"') {
                ++p;
                const RawField f = QuotedAt<kDelimiter, kGuarded>(p, end);
                if (role == kName) line.KeepName(f);
                if (IsCoordinate(role)) line.Keep(c, role, kNoNumber, start, 0);
                filled = j + 1;
                return;
            }
            if (role == kNone || role == kName || lineEnds) {
                const RawField f = UnquotedAt<kDelimiter, kGuarded>(start, p, end);
                if (role == kName) line.KeepName(f);
                if (IsCoordinate(role)) line.Keep(c, role, kNoNumber, start, 0);  // an empty one
                if (f.length != 0) filled = j + 1;
                return;
            }
            // A coordinate: a plain decimal that fills the field, or else the field as from_chars
            // reads it.
            const PlainDecimal plain = PlainDecimalAt<kGuarded, kMark, false>(p, end);
            p += plain.length;
            // Past the padding after it, for a delimiter that is not a blank itself.
            const char* after = p;
            if constexpr (kDelimiter != Delimiter::Blank)
                while (Before<kGuarded>(after, end) && IsPadding<kDelimiter>(*after)) ++after;
            Field f;
            if (plain.length != 0 && (!Before<kGuarded>(after, end) || LineEnd(*after) || IsSeparator<kDelimiter>(*after))) {
                p = after;
                f = {plain.value, plain.length, plain.fraction};
            } else {
                f = OtherNumber<kDelimiter, kGuarded, kMark>(start, p, end);
            }
            filled = j + 1;
            line.decimals = std::max(line.decimals, f.decimals);
            line.Keep(c, role, f.value, start, static_cast<uint8_t>(f.shortest));
        });
        line.next = NextLine<kGuarded>(p, end);
        if (count > kMostFields || filled != fields) return line;
        line.point = {c.x, c.y};
        line.z = c.z;
        return line;
    }
};

// ---- reading a text with a dialect's reader, in halves where it is big ----

// How many lines a text has at most, and whether it holds a zero byte (where the text ends).
struct Lines {
    size_t most = 0;
    bool zero = false;
};

// Counted in a loop the compiler turns into vector compares: byte counters, added up every 255
// bytes before they can overflow, are several times as quick as counting each kind of line end
// with std::count, which took a quarter of the reading. Each LF ends a line, and so does each CR
// that no LF follows (a CR LF pair ends one), and so does the text's end, unless a line end is
// its last byte. Counting the pairs as one keeps the first half's stretch of the tables as long
// as its points: counted as two, the second half's points would be written after twice the room
// and then moved, through twice the pages. The byte after each is looked at in the same pass,
// where a second pass for the pairs took a tenth of a CR LF text's reading.
Lines CountLines(std::string_view text) {
    if (text.empty()) return {1, false};
    size_t ends = 0, zeros = 0;
    const char* const p = text.data();
    const size_t last = text.size() - 1;  // the byte with no byte after it
    for (size_t from = 0; from < last; from += 255) {
        const size_t to = std::min(from + 255, last);
        uint8_t end = 0, zero = 0;
        for (size_t i = from; i < to; ++i) {
            const unsigned lone = static_cast<unsigned>(p[i] == '\r') & static_cast<unsigned>(p[i + 1] != '\n');
            end += static_cast<uint8_t>(static_cast<unsigned>(p[i] == '\n') | lone);
            zero += static_cast<uint8_t>(p[i] == '\0');
        }
        ends += end;
        zeros += zero;
    }
    ++ends;  // the last byte: a line end, or else the end of a last line without one
    return {ends, zeros != 0 || p[last] == '\0'};
}

// The lines of text, its points written to sink from index 0 on; offset is that of text in
// the whole text. Each thread writes only its own stretch of the tables, and the tables are
// apart by their whole first stretch, so the two share no cache line but where one stretch
// ends.
template <class Reader>
Part ReadLines(const Reader& reader, std::string_view text, uint64_t offset, const Sink& sink) {
    // The counts are locals until the end, and each coordinate is stored on its own: kept in
    // the part, or the point stored whole from the line, they went through memory on every
    // line, and reloading the point's two halves as one stalled the reading for a third of its
    // time.
    Part part;
    size_t count = 0;
    NameBytes names;
    if (reader.hasName) names.bytes = Table<char>(std::min(text.size(), 16 * sink.most) + 16);
    int64_t skipped = 0, lines = 0, skippedBefore = 0;
    int decimals = 0;
    std::vector<PointSet::Skips> skips;
    const auto take = [&](const auto& line) {
        if (line.IsPoint()) {
            if (skipped != skippedBefore) {
                skips.push_back({count, skipped});
                skippedBefore = skipped;
            }
            line.Store(count, sink, text.data(), offset, text.data() + text.size(), names);
            decimals = std::max(decimals, line.decimals);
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
    while (p != guarded) p = take(reader.template At<true>(p, guarded));
    const char* const end = text.data() + text.size();
    while (p != end) p = take(reader.template At<false>(p, end));
    part.points = count;
    part.skipped = skipped;
    part.lines = lines;
    part.decimals = decimals;
    part.names = std::move(names);
    part.skips = std::move(skips);
    return part;
}

// Below this a second thread costs more than it saves.
constexpr size_t kBytesWorthAThread = size_t{1} << 20;

// The tables of a set of at most `most` points.
PointSet WithRoomFor(size_t most, bool withZ, bool withNames) {
    PointSet set;
    set.points = Table<Point>(most);
    set.typed = Table<TypedPoint>(most);
    if (withZ) set.z = Table<double>(most);
    if (withNames) set.nameEnds = Table<uint64_t>(most);
    return set;
}

// The tables from point `from` on, for at most `most` points.
Sink SinkOf(PointSet& set, size_t from, size_t most) {
    return {set.points.data() + from, set.typed.data() + from, set.z.empty() ? nullptr : set.z.data() + from,
            set.nameEnds.empty() ? nullptr : set.nameEnds.data() + from, most};
}

void Shorten(PointSet& set, size_t points) {
    set.points.Shorten(points);
    set.typed.Shorten(points);
    set.z.Shorten(points);
    set.nameEnds.Shorten(points);
}

// The names of a stretch as the set's.
void TakeNames(PointSet& set, NameBytes& names) {
    set.names = std::move(names.bytes);
    set.names.Shorten(names.size);
}

template <class Reader>
PointSet ReadWhole(const Reader& reader, std::string_view text, uint64_t offset, bool withZ) {
    text = text.substr(0, text.find('\0'));
    const size_t most = CountLines(text).most;
    PointSet set = WithRoomFor(most, withZ, reader.hasName);
    Part part = ReadLines(reader, text, offset, SinkOf(set, 0, most));
    Shorten(set, part.points);
    TakeNames(set, part.names);
    set.skippedLines = part.skipped;
    set.decimals = part.decimals;
    set.skips = std::move(part.skips);
    return set;
}

// How many lines at the start of a text are no points: a heading, comments. Its points then take
// that much less room than its lines, and the second half's points, written after that room,
// need not all be moved down by the heading's one line, a copy of every table's second half.
// Only the first few thousand lines are looked at: past them, that copy costs little more.
template <class Reader>
size_t LeadingSkips(const Reader& reader, std::string_view text) {
    constexpr size_t kMost = 4096;
    const char* p = text.data();
    const char* const end = p + text.size();
    size_t lines = 0;
    while (p != end && lines < kMost) {
        const auto line = reader.template At<false>(p, end);
        if (line.IsPoint()) break;
        p = line.next;
        ++lines;
    }
    return lines;
}

template <class Reader>
PointSet ReadWith(const Reader& reader, std::string_view text, uint64_t offset, bool withZ) {
    // A big text is read in two halves at once. The cut is made after a line feed, which always
    // ends a line (alone or as the end of a CR LF), so each half holds whole lines and the two
    // read on their own give what the whole would. Each half counts its own lines, and looks for
    // a zero byte on the way: one in the first half ends the text there, and it is read again
    // alone; in the second, that half ends at it.
    const size_t cut = text.size() >= kBytesWorthAThread ? text.find('\n', text.size() / 2) : text.npos;
    if (cut == text.npos || cut + 1 == text.size()) return ReadWhole(reader, text, offset, withZ);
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
        second = ReadLines(reader, secondHalf, offset + cut + 1, SinkOf(set, firstMost, lines.most));
    });
    if (!helper.Started()) return ReadWhole(reader, text, offset, withZ);
    const Lines firstLines = CountLines(firstHalf);
    if (firstLines.zero) {
        tables.set_value(false);
        helper.Wait();
        return ReadWhole(reader, text, offset, withZ);
    }
    firstMost = firstLines.most - LeadingSkips(reader, firstHalf);
    try {
        set = WithRoomFor(firstMost + secondCounted.get(), withZ, reader.hasName);
    } catch (...) {
        tables.set_value(false);
        helper.Wait();
        throw;
    }
    tables.set_value(true);
    Part first = ReadLines(reader, firstHalf, offset, SinkOf(set, 0, firstMost));
    helper.Wait();

    // Where the first half skipped lines, or counted a CR LF as two, the second's points move
    // down to close the gap; a text of plain lines leaves none.
    if (first.points != firstMost && second.points != 0) {
        std::memmove(set.points.data() + first.points, set.points.data() + firstMost, second.points * sizeof(Point));
        std::memmove(set.typed.data() + first.points, set.typed.data() + firstMost, second.points * sizeof(TypedPoint));
        if (withZ) std::memmove(set.z.data() + first.points, set.z.data() + firstMost, second.points * sizeof(double));
        if (reader.hasName)
            std::memmove(set.nameEnds.data() + first.points, set.nameEnds.data() + firstMost, second.points * sizeof(uint64_t));
    }
    // The second half's names, and their ends counted from its own first name, follow the
    // first half's.
    Shorten(set, first.points + second.points);
    if (reader.hasName) {
        NameBytes& names = first.names;
        const uint64_t before = names.size;
        if (second.names.size != 0) std::memcpy(names.Room(second.names.size), second.names.bytes.data(), second.names.size);
        names.size += second.names.size;
        for (size_t i = first.points; i < first.points + second.points; ++i) set.nameEnds[i] += before;
        TakeNames(set, names);
    }
    set.skippedLines = first.skipped + second.skipped;
    set.decimals = std::max(first.decimals, second.decimals);
    set.skips = std::move(first.skips);
    // The second half's skips, counted from its own start, follow the first half's points and
    // skipped lines.
    const bool secondStartsWithSkip = !second.skips.empty() && second.skips.front().point == 0;
    if (first.skipped != (set.skips.empty() ? 0 : set.skips.back().lines) && !secondStartsWithSkip)
        set.skips.push_back({first.points, first.skipped});
    for (const PointSet::Skips s : second.skips) set.skips.push_back({first.points + s.point, first.skipped + s.lines});
    return set;
}

// A comma between fields is never a decimal mark.
template <Delimiter kDelimiter>
PointSet ReadDelimited(const GeneralReader& reader, std::string_view text, uint64_t offset) {
    PointSet set;
    if (kDelimiter != Delimiter::Comma && reader.mark == ',') {
        set = ReadWith(DelimitedReader<kDelimiter, ','>{reader}, text, offset, reader.hasZ);
        set.decimalMark = ',';
    } else {
        set = ReadWith(DelimitedReader<kDelimiter, '.'>{reader}, text, offset, reader.hasZ);
    }
    // The shortest forms are found by the writer, which makes the drawing line while the fit
    // runs: found here, for x and y, they took a seventh of an export's reading.
    set.typedShortest = false;
    return set;
}

// ---- the dialect ----

// A header word or a field as the header table compares it: lower case, å ä ö (in UTF-8 or in
// Windows-1252) as a a o.
std::string Folded(std::string_view word) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c == 0xC3 && i + 1 < word.size()) {
            const auto d = static_cast<unsigned char>(word[i + 1]);
            if (d == 0xA5 || d == 0xA4 || d == 0x85 || d == 0x84) {
                out += 'a';
                ++i;
                continue;
            }
            if (d == 0xB6 || d == 0x96) {
                out += 'o';
                ++i;
                continue;
            }
        }
        if (c == 0xE5 || c == 0xE4 || c == 0xC5 || c == 0xC4) {
            out += 'a';
        } else if (c == 0xF6 || c == 0xD6) {
            out += 'o';
        } else {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return out;
}

std::optional<Column> HeaderColumn(std::string_view word) {
    static const std::array<std::pair<std::string_view, Column>, 22> kWords = {{
        {"e", Column::E},       {"easting", Column::E},   {"ost", Column::E},     {"n", Column::N},
        {"northing", Column::N}, {"norr", Column::N},     {"x", Column::X},       {"y", Column::Y},
        {"z", Column::Z},       {"h", Column::H},         {"hojd", Column::H},    {"elevation", Column::H},
        {"pkt", Column::Name},  {"pktnr", Column::Name},  {"punkt", Column::Name}, {"id", Column::Name},
        {"name", Column::Name}, {"namn", Column::Name},   {"point", Column::Name}, {"east", Column::E},
        {"north", Column::N},   {"height", Column::H},
    }};
    const std::string folded = Folded(word);
    for (const auto& [w, c] : kWords)
        if (w == folded) return c;
    return std::nullopt;
}

// The first lines a dialect is found from: neither empty nor a comment.
constexpr size_t kSampleLines = 64;
constexpr size_t kSampleBytes = size_t{1} << 16;

bool IsCommentOrEmpty(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == line.npos || line[first] == '#';
}

std::vector<std::string_view> SampleLines(std::string_view text) {
    text = text.substr(0, kSampleBytes);
    text = text.substr(0, text.find('\0'));
    std::vector<std::string_view> lines;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && lines.size() < kSampleLines) {
        const char* start = p;
        while (p != end && !LineEnd(*p)) ++p;
        const std::string_view line(start, static_cast<size_t>(p - start));
        if (!IsCommentOrEmpty(line)) lines.push_back(line);
        p = NextLine<false>(p, end);
    }
    return lines;
}

Fields FieldsOf(std::string_view line, Delimiter d) {
    const char* p = line.data();
    const char* const end = line.data() + line.size();
    switch (d) {
    case Delimiter::Tab: return SplitLine<Delimiter::Tab>(p, end);
    case Delimiter::Comma: return SplitLine<Delimiter::Comma>(p, end);
    case Delimiter::Semicolon: return SplitLine<Delimiter::Semicolon>(p, end);
    case Delimiter::Auto:
    case Delimiter::Blank: break;
    }
    return SplitLine<Delimiter::Blank>(p, end);
}

bool IsNumber(const RawField& f, char mark) { return !f.quoted && !std::isnan(FieldOf(f.Text(), mark).value); }

// How a delimiter splits the sample: the count of numbers that most lines give, on how many, and
// in how many fields.
struct Split {
    Delimiter delimiter = Delimiter::Blank;
    char mark = '.';
    size_t numbers = 0;
    size_t lines = 0;
    size_t fields = 0;
};

char MarkFor(const std::vector<std::string_view>& sample, Delimiter d, DecimalMark asked) {
    if (asked == DecimalMark::Point || d == Delimiter::Comma) return '.';
    if (asked == DecimalMark::Comma) return ',';
    size_t point = 0, comma = 0;
    for (const std::string_view line : sample) {
        const Fields f = FieldsOf(line, d);
        for (size_t j = 0; j < f.count; ++j) {
            const std::string_view t = f.field[j].Text();
            if (t.find(',') != t.npos && IsNumber(f.field[j], ',')) ++comma;
            if (t.find('.') != t.npos && IsNumber(f.field[j], '.')) ++point;
        }
    }
    return comma > point ? ',' : '.';
}

// A line counts with its numbers where it looks like a point: numbers, perhaps a name in front.
// Fewer than `least` numbers are no point (one is, for a profile of radii).
Split SplitOf(const std::vector<std::string_view>& sample, Delimiter d, DecimalMark asked, size_t least) {
    Split s{d, MarkFor(sample, d, asked)};
    std::array<size_t, kMostFields + 1> linesWith{}, fieldsWith{};
    for (const std::string_view line : sample) {
        const Fields f = FieldsOf(line, d);
        size_t numbers = 0;
        for (size_t j = 0; j < f.count; ++j) numbers += IsNumber(f.field[j], s.mark);
        if (numbers == 0 || f.tooMany || numbers + 1 < f.count || (numbers < f.count && IsNumber(f.field[0], s.mark)))
            continue;
        ++linesWith[numbers];
        fieldsWith[numbers] = std::max(fieldsWith[numbers], f.count);
    }
    for (size_t n = least; n <= kMostFields; ++n)
        if (linesWith[n] > s.lines || (linesWith[n] == s.lines && linesWith[n] > 0 && n > s.numbers)) {
            s.numbers = n;
            s.lines = linesWith[n];
            s.fields = fieldsWith[n];
        }
    return s;
}

bool AllHaveTabs(const std::vector<std::string_view>& sample) {
    return std::all_of(sample.begin(), sample.end(), [](std::string_view l) { return l.find('\t') != l.npos; });
}

Split ChooseSplit(const std::vector<std::string_view>& sample, const ReadOptions& o) {
    const size_t least = o.polar == Polar::None ? 2 : 1;
    if (o.delimiter != Delimiter::Auto) return SplitOf(sample, o.delimiter, o.decimal, least);
    // The split that gives the same count of numbers on most lines; on a tie, the more numbers,
    // then the fewer fields (a decimal comma between blanks also splits at commas, into more).
    Split best = SplitOf(sample, Delimiter::Blank, o.decimal, least);
    for (const Delimiter d : {Delimiter::Semicolon, Delimiter::Comma}) {
        if (d == Delimiter::Comma && o.decimal == DecimalMark::Comma) continue;
        const Split s = SplitOf(sample, d, o.decimal, least);
        if (s.lines > best.lines || (s.lines == best.lines && (s.numbers > best.numbers ||
                                                               (s.numbers == best.numbers && s.fields < best.fields))))
            best = s;
    }
    // Tabs between fields that hold blanks, as a spreadsheet's cells do: the blanks are not
    // separators.
    if (best.delimiter == Delimiter::Blank && AllHaveTabs(sample)) {
        const Split tab = SplitOf(sample, Delimiter::Tab, o.decimal, least);
        if (tab.lines > best.lines || (tab.lines == best.lines && tab.lines > 0 && tab.fields < best.fields))
            best = tab;
    }
    return best;
}

// The columns a header names, or none when it does not name both coordinates. Words it does not
// know are columns read as nothing.
std::vector<Column> HeaderColumns(const Fields& header, const ReadOptions& o) {
    std::vector<Column> columns;
    for (size_t j = 0; j < header.count; ++j)
        columns.push_back(HeaderColumn(header.field[j].Text()).value_or(Column::Ignore));
    try {
        CheckColumns(columns, o.polar);
    } catch (const ReadError&) {
        return {};
    }
    return columns;
}

// The columns of the sample's fields by their kinds: numbers, perhaps a name in front.
std::vector<Column> InferredColumns(const std::vector<std::string_view>& sample, const Split& split,
                                    const ReadOptions& o) {
    // A split without numbers (a sample of bare delimiters) has no pattern to give columns.
    if (split.numbers == 0) return {};
    // The most frequent pattern of the lines that give the split's count of numbers.
    std::vector<std::pair<std::vector<bool>, size_t>> patterns;
    for (const std::string_view line : sample) {
        const Fields f = FieldsOf(line, split.delimiter);
        std::vector<bool> isNumber;
        for (size_t j = 0; j < f.count; ++j) isNumber.push_back(IsNumber(f.field[j], split.mark));
        if (static_cast<size_t>(std::count(isNumber.begin(), isNumber.end(), true)) != split.numbers) continue;
        const auto known = std::find_if(patterns.begin(), patterns.end(), [&](const auto& p) { return p.first == isNumber; });
        if (known == patterns.end()) {
            patterns.push_back({isNumber, 1});
        } else {
            ++known->second;
        }
    }
    if (patterns.empty()) return {};
    const std::vector<bool>& kinds =
        std::max_element(patterns.begin(), patterns.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    const bool named = !kinds.front() && std::all_of(kinds.begin() + 1, kinds.end(), [](bool b) { return b; });
    if (!named && !std::all_of(kinds.begin(), kinds.end(), [](bool b) { return b; })) return {};
    const size_t numbers = split.numbers;
    if (o.polar != Polar::None && numbers > 2)
        throw ReadError("--polar reads angle and radius, but the lines hold " + std::to_string(numbers) +
                        " numbers; see --columns");
    if (o.polar == Polar::None && numbers == 1) return {};
    if (numbers > 3)
        throw ReadError("the lines hold " + std::to_string(numbers) +
                        " numbers, which could be several things; say which with --columns (e.g. --columns=name,n,e,h)");
    std::vector<Column> columns;
    if (named) columns.push_back(Column::Name);
    const Column order[] = {Column::X, Column::Y, Column::Z};
    for (size_t k = 0; k < numbers; ++k) columns.push_back(order[k]);
    return columns;
}

struct Dialect {
    Split split;
    std::vector<Column> columns;  // empty: the plain dialect
};

Dialect FindDialect(std::string_view text, const ReadOptions& o) {
    const std::vector<std::string_view> sample = SampleLines(text);
    Dialect dialect;
    dialect.split = ChooseSplit(sample, o);
    if (!o.columns.empty()) {
        CheckColumns(o.columns, o.polar);
        dialect.columns = o.columns;
        return dialect;
    }
    if (sample.empty()) return dialect;
    const Fields first = FieldsOf(sample.front(), dialect.split.delimiter);
    bool allNumbers = first.count > 0;
    for (size_t j = 0; j < first.count; ++j) allNumbers = allNumbers && IsNumber(first.field[j], dialect.split.mark);
    // A heading with other fields than the points' ("Punkt N E" over "x y" lines) names nothing.
    if (!allNumbers && (first.count == dialect.split.fields || dialect.split.fields == 0))
        dialect.columns = HeaderColumns(first, o);
    if (dialect.columns.empty()) dialect.columns = InferredColumns(sample, dialect.split, o);
    return dialect;
}

bool IsPlain(const Dialect& d, const ReadOptions& o) {
    const bool xy = d.columns.empty() || d.columns == std::vector<Column>{Column::X, Column::Y} ||
                    d.columns == std::vector<Column>{Column::E, Column::N};
    return xy && o.polar == Polar::None && (d.columns.empty() || (d.split.delimiter == Delimiter::Blank &&
                                                                  d.split.mark == '.'));
}

// Angle and radius (in x and y) as x and y; a profile (the radius alone, in x) at equal angles
// over one turn from 0.
void FromPolar(PointSet& set, Polar polar, bool profile) {
    const double unit = polar == Polar::Degrees ? std::numbers::pi / 180 : polar == Polar::Gon ? std::numbers::pi / 200 : 1;
    const auto n = static_cast<double>(set.points.size());
    for (size_t i = 0; i < set.points.size(); ++i) {
        Point& p = set.points[i];
        const double r = profile ? p.x : p.y;
        const double a = profile ? 2 * std::numbers::pi * static_cast<double>(i) / n : p.x * unit;
        p = polar == Polar::Gon ? Point{r * std::sin(a), r * std::cos(a)} : Point{r * std::cos(a), r * std::sin(a)};
        set.typed[i].xLength = 0;
        set.typed[i].yLength = 0;
    }
}

// The text of line `line` (from 0), which lies before any zero byte of the text.
std::string_view LineText(std::string_view text, int64_t line) {
    const char* p = text.data();
    const char* const end = p + text.size();
    for (int64_t i = 0; i < line && p != end; ++i) p = NextLine<false>(p, end);
    const char* start = p;
    while (p != end && !LineEnd(*p) && *p != '\0') ++p;
    return {start, static_cast<size_t>(p - start)};
}

} // namespace

void CheckColumns(const std::vector<Column>& columns, Polar polar) {
    bool x = false, y = false, z = false, name = false;
    for (const Column c : columns) {
        const Role role = RoleOf(c, false);
        bool& seen = role == kX ? x : role == kY ? y : role == kZ ? z : name;
        if (role == kNone) continue;
        if (seen)
            throw ReadError(std::string("--columns names ") +
                            (role == kX ? "x (or e)" : role == kY ? "y (or n)" : role == kZ ? "z (or h)" : "name") +
                            " twice");
        seen = true;
    }
    if (polar != Polar::None) {
        if (z) throw ReadError("--polar reads angle and radius, not three coordinates");
        if (!x && !y) throw ReadError("--columns names no radius for --polar");
        return;
    }
    if (!x || !y) throw ReadError(std::string("--columns names no ") + (x ? "y (or n)" : "x (or e)"));
}

size_t ShortestIn(std::string_view plain) {
    const char* p = plain.data();
    const char* const end = p + plain.size();
    const auto digits = [&] {
        const char* const from = p;
        while (p != end && static_cast<unsigned char>(*p) - unsigned{'0'} <= 9) ++p;
        return static_cast<int>(std::min<ptrdiff_t>(p - from, 20));
    };
    const bool negative = p != end && *p == '-';
    p += negative;
    const char* const whole = p;
    const int wholeDigits = digits();
    int fractionDigits = 0;
    if (p != end && (*p == '.' || *p == ',')) {
        ++p;
        fractionDigits = digits();
        if (fractionDigits == 0) return 0;
    }
    if (p != end || wholeDigits == 0 || wholeDigits + fractionDigits > 19) return 0;
    // As coordinates are typed, the whole text (see ShortestLength), without a call.
    if (whole[0] != '0' && fractionDigits > 0 && end[-1] != '0' && wholeDigits + fractionDigits <= 15)
        return plain.size();
    return static_cast<size_t>(ShortestLength(negative, whole, wholeDigits, fractionDigits));
}

int64_t PointSet::LineOf(size_t i) const {
    const auto after = std::upper_bound(skips.begin(), skips.end(), i,
                                        [](size_t point, const Skips& s) { return point < s.point; });
    return static_cast<int64_t>(i) + (after == skips.begin() ? 0 : std::prev(after)->lines);
}

std::string PointSet::Name(size_t i) const {
    const uint64_t from = i == 0 || i > nameEnds.size() ? 0 : nameEnds[i - 1];
    if (i < nameEnds.size() && nameEnds[i] != from) {
        // A name field of nothing but a byte-order mark (files joined with cat) decodes to
        // nothing, and a point is never nameless.
        std::string name = platform::DecodeText(std::string_view(names.data(), names.size()).substr(from, nameEnds[i] - from));
        if (!name.empty()) return name;
    }
    return std::to_string(LineOf(i) + 1);
}

std::vector<int64_t> PointSet::SkippedLineNumbers(size_t most) const {
    std::vector<int64_t> out;
    int64_t before = 0;
    const auto add = [&](uint64_t point, int64_t upTo) {
        for (int64_t k = before; k < upTo && out.size() < most; ++k) out.push_back(static_cast<int64_t>(point) + k + 1);
        before = upTo;
    };
    for (const Skips& s : skips) add(s.point, s.lines);
    add(points.size(), skippedLines);
    return out;
}

PointSet ReadPoints(std::string_view text, const ReadOptions& options) {
    // The text ends at a zero byte; the reading looks for one as it counts the lines, and the
    // sample and the quote of a skipped line stop at it, so that the text is not scanned for it
    // once more, a twentieth of the plain reading.
    uint64_t offset = 0;
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
        offset = 3;
    }
    const Dialect dialect = FindDialect(text, options);
    PointSet set;
    bool profile = false;
    if (IsPlain(dialect, options)) {
        set = ReadWith(PlainReader{}, text, offset, false);
    } else {
        GeneralReader reader;
        reader.delimiter = dialect.split.delimiter;
        reader.mark = dialect.split.mark;
        size_t coordinates = 0;
        reader.fields = dialect.columns.size();
        for (size_t j = 0; j < dialect.columns.size(); ++j) {
            const Role role = RoleOf(dialect.columns[j], options.ignoreZ);
            if (j < kMostFields) reader.roles[j] = role;
            reader.hasName = reader.hasName || role == kName;
            reader.hasZ = reader.hasZ || role == kZ;
            coordinates += role == kX || role == kY;
        }
        // A profile's one column of radii reads as x; y is then any number, read as nothing.
        profile = options.polar != Polar::None && coordinates == 1;
        reader.profile = profile;
        if (profile)
            for (Role& r : reader.roles)
                if (r == kY) r = kX;
        switch (reader.delimiter) {
        case Delimiter::Auto:
        case Delimiter::Blank: set = ReadDelimited<Delimiter::Blank>(reader, text, offset); break;
        case Delimiter::Tab: set = ReadDelimited<Delimiter::Tab>(reader, text, offset); break;
        case Delimiter::Comma: set = ReadDelimited<Delimiter::Comma>(reader, text, offset); break;
        case Delimiter::Semicolon: set = ReadDelimited<Delimiter::Semicolon>(reader, text, offset); break;
        }
    }
    if (options.polar != Polar::None) FromPolar(set, options.polar, profile);
    const bool en = std::any_of(dialect.columns.begin(), dialect.columns.end(),
                                [](Column c) { return c == Column::E || c == Column::N; });
    set.axes = en || options.polar == Polar::Gon ? Axes::EN : Axes::XY;
    set.unit = options.unit;
    if (set.skippedLines > 0) {
        const std::vector<int64_t> first = set.SkippedLineNumbers(1);
        // A quote of the line, not the whole of a line that may run for gigabytes; cut where no
        // UTF-8 character is split.
        std::string_view line = LineText(text, first.front() - 1);
        constexpr size_t kQuoted = 120;
        if (line.size() > kQuoted) {
            size_t cut = kQuoted;
            while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            line = line.substr(0, cut);
        }
        set.firstSkipped = platform::DecodeText(line);
    }
    return set;
}

} // namespace vozedu::points
