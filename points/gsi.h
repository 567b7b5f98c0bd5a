#pragma once
// Leica GSI-8 and GSI-16: a block of words a line, each word a two-digit index, four digits of
// information (the last the unit), a sign and 8 or 16 characters of data. Word 11 is the point
// number, 81, 82 and 83 are east, north and height, 71 the first remark, read as the code.

#include <string_view>

#include "points/sink.h"

namespace vozedu::reading {

// Whether the text's first line that is not empty is a GSI block.
bool LooksLikeGsi(std::string_view text);

// The points of the blocks that give an east and a north; other blocks are skipped lines.
// ReadError for a coordinate whose unit digit GSI does not define.
PointSet ReadGsi(std::string_view text, const ReadOptions& options);

} // namespace vozedu::reading
