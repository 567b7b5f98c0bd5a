#include "platform/command_line.h"

#include <utility>

namespace vozedu::platform {

namespace {
std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}
} // namespace

void SetProgramArguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) args.emplace_back(argv[i]);
    SetProgramArguments(std::move(args));
}

void SetProgramArguments(std::vector<std::string> args) { Arguments() = std::move(args); }

int ParamCount() {
    const auto n = static_cast<int>(Arguments().size());
    return n > 0 ? n - 1 : 0;
}

std::string ParamStr(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= Arguments().size()) return {};
    return Arguments()[static_cast<std::size_t>(i)];
}

} // namespace vozedu::platform
