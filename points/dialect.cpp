// The dialect of a text (what separates its fields, its decimal mark, what each field is), found
// once from its first lines.

#include "points/dialect.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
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

} // namespace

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

} // namespace vozedu::reading
