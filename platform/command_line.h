#pragma once
// The program's arguments as the process received them. On Linux they arrive already split, so
// argument 1 is simply the first one received; the program name is argument 0.

#include <string>
#include <vector>

namespace vozedu::platform {

// Records the arguments; main calls this first thing. Tests call it to stand in for a start.
void SetProgramArguments(int argc, const char* const* argv);
void SetProgramArguments(std::vector<std::string> args);

// Number of arguments after the program name.
int ParamCount();

// Argument i (0 is the program name); empty text when there is no such argument.
std::string ParamStr(int i);

} // namespace vozedu::platform
