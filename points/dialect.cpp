// The dialect of a text (what separates its fields, its decimal mark, what each field is), found
// once from its first lines.

#include "points/dialect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "points/general_dialect.h"

namespace vozedu::reading {

namespace {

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
    static const std::array<std::pair<std::string_view, Column>, 30> kWords = {{
        {"e", Column::E},       {"easting", Column::E},   {"ost", Column::E},     {"n", Column::N},
        {"northing", Column::N}, {"norr", Column::N},     {"x", Column::X},       {"y", Column::Y},
        {"z", Column::Z},       {"h", Column::H},         {"hojd", Column::H},    {"elevation", Column::H},
        {"pkt", Column::Name},  {"pktnr", Column::Name},  {"punkt", Column::Name}, {"id", Column::Name},
        {"name", Column::Name}, {"namn", Column::Name},   {"point", Column::Name}, {"east", Column::E},
        {"north", Column::N},   {"height", Column::H},    {"code", Column::Code}, {"kod", Column::Code},
        {"description", Column::Code}, {"beskrivning", Column::Code}, {"desc", Column::Code},
        {"pt", Column::Name},   {"nr", Column::Name},     {"elev", Column::H},
    }};
    const std::string folded = Folded(word);
    for (const auto& [w, c] : kWords)
        if (w == folded) return c;
    return std::nullopt;
}

// The lines a dialect is found from: the first lines that hold a digit, past any number of
// empty lines, comments and headings, and whatever their length; each with the line without a
// digit just before it, which may be its header.
constexpr size_t kSampleLines = 64;
// A longer line is passed over: a long comment, a name of 70 KB or 35,000 fields tell nothing of
// the points' dialect, and each split of the sample would read it again.
constexpr size_t kLongestSampled = size_t{1} << 16;

struct Sample {
    std::vector<std::string_view> lines;
    std::vector<std::string_view> headers;  // headers[i]: just before lines[i], or empty
};

bool IsCommentOrEmpty(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == line.npos || line[first] == '#';
}

bool HasDigit(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first line end or zero byte from p on. In blocks whose test the compiler makes a vector
// compare: a line of gigabytes is passed over at the speed of memory.
const char* LineStop(const char* p, const char* end) {
    constexpr size_t kBlock = 64;
    while (static_cast<size_t>(end - p) >= kBlock) {
        unsigned stop = 0;
        for (size_t i = 0; i < kBlock; ++i)
            stop |= static_cast<unsigned>(p[i] == '\n') | static_cast<unsigned>(p[i] == '\r') | static_cast<unsigned>(p[i] == '\0');
        if (stop) break;
        p += kBlock;
    }
    while (p != end && !LineEnd(*p) && *p != '\0') ++p;
    return p;
}

// Up to the text's first zero byte, which ends it, without a pass of its own over the whole text.
Sample SampleLines(std::string_view text) {
    Sample sample;
    std::string_view header;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && sample.lines.size() < kSampleLines) {
        const char* start = p;
        p = LineStop(p, end);
        const std::string_view line(start, static_cast<size_t>(p - start));
        if (line.size() <= kLongestSampled && !IsCommentOrEmpty(line)) {
            if (HasDigit(line)) {
                sample.lines.push_back(line);
                sample.headers.push_back(header);
                header = {};
            } else {
                header = line;
            }
        }
        if (p != end && *p == '\0') break;
        p = NextLine<false>(p, end);
    }
    return sample;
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

// A quoted field is a number where its text is one (RFC 4180 quotes any field).
bool IsNumber(const RawField& f, char mark) {
    const std::string_view t = f.Text();
    return !(f.quoted && t.find('"') != t.npos) && !std::isnan(FieldOf(t, mark).value);
}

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

// The kinds of a line's fields, number or not, where it looks like a point: a text perhaps in
// front (its name), numbers, and texts perhaps after them (a code, a description); empty for
// any other line.
std::vector<bool> ShapeOf(const Fields& f, char mark) {
    if (f.tooMany || f.count == 0) return {};
    std::vector<bool> kinds(f.count);
    for (size_t j = 0; j < f.count; ++j) kinds[j] = IsNumber(f.field[j], mark);
    size_t j = kinds[0] ? 0 : 1;
    const size_t first = j;
    while (j < f.count && kinds[j]) ++j;
    if (j == first) return {};
    for (; j < f.count; ++j)
        if (kinds[j]) return {};
    return kinds;
}

size_t NumbersIn(const std::vector<bool>& kinds) { return static_cast<size_t>(std::count(kinds.begin(), kinds.end(), true)); }

// Fewer than `least` numbers are no point (one is, for a profile of radii).
Split SplitOf(const std::vector<std::string_view>& sample, Delimiter d, DecimalMark asked, size_t least) {
    Split s{d, MarkFor(sample, d, asked)};
    std::array<size_t, kMostFields + 1> linesWith{}, fieldsWith{};
    for (const std::string_view line : sample) {
        const Fields f = FieldsOf(line, d);
        const size_t numbers = NumbersIn(ShapeOf(f, s.mark));
        if (numbers == 0) continue;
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
// know are columns read as nothing, and so is a second code.
std::vector<Column> HeaderColumns(const Fields& header, const ReadOptions& o) {
    std::vector<Column> columns;
    bool code = false;
    for (size_t j = 0; j < header.count; ++j) {
        Column c = HeaderColumn(header.field[j].Text()).value_or(Column::Ignore);
        if (c == Column::Code && std::exchange(code, true)) c = Column::Ignore;
        columns.push_back(c);
    }
    try {
        CheckColumns(columns, o.polar);
    } catch (const ReadError&) {
        return {};
    }
    return columns;
}

// A whole number as typed: digits alone, as a point number is.
bool IsWhole(const RawField& f) {
    const std::string_view t = f.Text();
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The columns of the sample's fields by their kinds: numbers, perhaps a name in front, perhaps a
// code after. A column of whole numbers in front of two or three with decimals is the points'
// numbers. A name or a point number and a code round the coordinates, or a point number in front
// of them, is a surveyor's file: east and north, which the larger coordinate of a national grid
// tells apart (north), and a height.
std::vector<Column> InferredColumns(const std::vector<std::string_view>& sample, const Split& split,
                                    const ReadOptions& o) {
    // A split without numbers (a sample of bare delimiters) has no pattern to give columns.
    if (split.numbers == 0) return {};
    // The most frequent shape of the lines that give the split's count of numbers.
    std::vector<std::pair<std::vector<bool>, size_t>> patterns;
    for (const std::string_view line : sample) {
        const std::vector<bool> kinds = ShapeOf(FieldsOf(line, split.delimiter), split.mark);
        if (NumbersIn(kinds) != split.numbers) continue;
        const auto known = std::find_if(patterns.begin(), patterns.end(), [&](const auto& p) { return p.first == kinds; });
        if (known == patterns.end()) {
            patterns.push_back({kinds, 1});
        } else {
            ++known->second;
        }
    }
    if (patterns.empty()) return {};
    const std::vector<bool> kinds =
        std::max_element(patterns.begin(), patterns.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    std::vector<Fields> lines;  // the lines of that shape
    for (const std::string_view line : sample) {
        Fields f = FieldsOf(line, split.delimiter);
        if (ShapeOf(f, split.mark) == kinds) lines.push_back(f);
    }
    const size_t first = kinds.front() ? 0 : 1;  // the first number's field
    const size_t texts = kinds.size() - first - split.numbers;  // after the numbers
    const auto all = [&](auto&& test) { return std::all_of(lines.begin(), lines.end(), test); };
    // A point number, where the coordinates after it all show decimals.
    const bool numbered = first == 0 && (split.numbers == 3 || split.numbers == 4) && o.polar == Polar::None &&
                          all([&](const Fields& f) {
                              if (!IsWhole(f.field[0])) return false;
                              for (size_t j = 1; j < split.numbers; ++j)
                                  if (f.field[j].Text().find(split.mark) == std::string_view::npos) return false;
                              return true;
                          });
    const size_t numbers = split.numbers - numbered;
    if (o.polar != Polar::None && numbers > 2)
        throw ReadError("--polar reads angle and radius, but the lines hold " + std::to_string(numbers) +
                        " numbers; see --columns");
    if (o.polar == Polar::None && numbers == 1) return {};
    if (numbers > 3)
        throw ReadError("the lines hold " + std::to_string(numbers) +
                        " numbers, which could be several things; say which with --columns (e.g. --columns=name,n,e,h)");
    std::vector<Column> columns;
    if (first == 1 || numbered) columns.push_back(Column::Name);
    const bool survey = o.polar == Polar::None && (numbered || (first == 1 && texts > 0));
    if (survey) {
        // North is the larger on every line, the two columns' ranges apart.
        const size_t a = first + numbered;
        double aLeast = HUGE_VAL, aMost = 0, bLeast = HUGE_VAL, bMost = 0;
        for (const Fields& f : lines) {
            const double va = std::abs(FieldOf(f.field[a].Text(), split.mark).value);
            const double vb = std::abs(FieldOf(f.field[a + 1].Text(), split.mark).value);
            aLeast = std::min(aLeast, va);
            aMost = std::max(aMost, va);
            bLeast = std::min(bLeast, vb);
            bMost = std::max(bMost, vb);
        }
        const std::string name = columns.empty() ? "" : "name,";
        const std::string rest = (numbers == 3 ? ",h" : "") + std::string(texts > 0 ? ",code" : "");
        if (aLeast > bMost) {
            columns.insert(columns.end(), {Column::N, Column::E});
        } else if (bLeast > aMost) {
            columns.insert(columns.end(), {Column::E, Column::N});
        } else {
            throw ReadError("the lines could hold east then north or north then east; say which with --columns=" + name +
                            "e,n" + rest + " or --columns=" + name + "n,e" + rest);
        }
        if (numbers == 3) columns.push_back(Column::H);
    } else {
        const Column order[] = {Column::X, Column::Y, Column::Z};
        for (size_t k = 0; k < numbers; ++k) columns.push_back(order[k]);
    }
    if (texts > 0) columns.push_back(Column::Code);
    return columns;
}

} // namespace

Dialect FindDialect(std::string_view text, const ReadOptions& o) {
    const Sample sample = SampleLines(text);
    Dialect dialect;
    dialect.split = ChooseSplit(sample.lines, o);
    if (!o.columns.empty()) {
        CheckColumns(o.columns, o.polar);
        dialect.columns = o.columns;
        return dialect;
    }
    // The header is the line before the first line of the points' shape, where it names the
    // columns; a heading with other fields than the points' ("Punkt N E" over "x y" lines) names
    // nothing.
    for (size_t i = 0; i < sample.lines.size(); ++i) {
        const Fields f = FieldsOf(sample.lines[i], dialect.split.delimiter);
        if (NumbersIn(ShapeOf(f, dialect.split.mark)) != dialect.split.numbers) continue;
        if (!sample.headers[i].empty()) {
            const Fields header = FieldsOf(sample.headers[i], dialect.split.delimiter);
            if (header.count == dialect.split.fields || dialect.split.fields == 0)
                dialect.columns = HeaderColumns(header, o);
        }
        break;
    }
    if (dialect.columns.empty()) dialect.columns = InferredColumns(sample.lines, dialect.split, o);
    return dialect;
}

size_t PointFieldCount(std::string_view line, const Split& split) {
    const Fields f = FieldsOf(line, split.delimiter);
    size_t numbers = 0;
    for (size_t j = 0; j < f.count; ++j) numbers += IsNumber(f.field[j], split.mark);
    return f.tooMany || numbers < 2 ? 0 : f.count;
}

bool IsPlain(const Dialect& d, const ReadOptions& o) {
    const bool xy = d.columns.empty() || d.columns == std::vector<Column>{Column::X, Column::Y} ||
                    d.columns == std::vector<Column>{Column::E, Column::N};
    return xy && o.polar == Polar::None && (d.columns.empty() || (d.split.delimiter == Delimiter::Blank &&
                                                                  d.split.mark == '.'));
}

} // namespace vozedu::reading
