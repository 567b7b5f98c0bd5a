#include "cli/figure_output.h"

#include <stdexcept>

#include "fit/dxf_writer.h"
#include "fit/svg_writer.h"
#include "platform/file_replace.h"

namespace vozedu::cli {

bool TakeFigureOption(std::string_view arg, FigureFiles& files) {
    for (auto [prefix, target] : {std::pair{std::string_view("--svg="), &files.svg},
                                  std::pair{std::string_view("--dxf="), &files.dxf}}) {
        if (arg.starts_with(prefix) && arg.size() > prefix.size()) {
            *target = std::string(arg.substr(prefix.size()));
            return true;
        }
    }
    return false;
}

std::optional<std::string> WriteFigureFiles(const FigureFiles& files, const fit::Figure& figure) {
    try {
        if (!files.svg.empty()) platform::ReplaceFile(files.svg, fit::FigureSvg(figure));
        if (!files.dxf.empty()) platform::ReplaceFile(files.dxf, fit::WriteDxf(figure));
    } catch (const std::runtime_error& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

} // namespace vozedu::cli
