#pragma once
// The figure files of a run of vozedu-report: --svg=FILE and --dxf=FILE.

#include <optional>
#include <string>
#include <string_view>

#include "fit/figure.h"

namespace vozedu::cli {

struct FigureFiles {
    std::string svg;  // empty: not asked for
    std::string dxf;
    bool Any() const { return !svg.empty() || !dxf.empty(); }
};

// Takes "--svg=FILE" or "--dxf=FILE" into files and returns true; false for any other argument
// and for an empty FILE.
bool TakeFigureOption(std::string_view arg, FigureFiles& files);

// Writes the asked-for files, each whole or not at all (platform::ReplaceFile). Returns the
// message of the first that could not be written; nothing when all were.
std::optional<std::string> WriteFigureFiles(const FigureFiles& files, const fit::Figure& figure);

} // namespace vozedu::cli
