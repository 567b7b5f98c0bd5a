#pragma once
// The dialect of a text: what separates its fields, its decimal mark, what each field is.

#include <cstddef>
#include <string_view>
#include <vector>

#include "points/sink.h"

namespace vozedu::reading {

// How a delimiter splits the sample: the count of numbers that most lines give, on how many, and
// in how many fields.
struct Split {
    Delimiter delimiter = Delimiter::Blank;
    char mark = '.';
    size_t numbers = 0;
    size_t lines = 0;
    size_t fields = 0;
};

struct Dialect {
    Split split;
    std::vector<Column> columns;  // empty: the plain dialect
};

// What the options say, and the rest from the text's first lines. ReadError for options that
// allow no reading, or lines that could be read several ways.
Dialect FindDialect(std::string_view text, const ReadOptions& o);

// How many fields the delimiter splits a line into, where at least two are numbers: 0 for a
// line that does not look like a point at all (a heading).
size_t PointFieldCount(std::string_view line, const Split& split);

// Whether the plain dialect's quick path reads it.
bool IsPlain(const Dialect& d, const ReadOptions& o);

} // namespace vozedu::reading
