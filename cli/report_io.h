#pragma once
// The input and the output of vozedu-report: the whole input in one buffer, and each report
// line written as the run hands it out.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace vozedu::cli {

// All bytes of f. A regular file is read with one read into a buffer of its size; a pipe in
// pieces. Nothing when reading fails.
std::optional<std::string> ReadAll(std::FILE* f);

// A report line and its line break to standard output, the drawing line too in one write.
void WriteLine(const std::string& line);

// Bytes to standard output as they are.
void Write(std::string_view bytes);

} // namespace vozedu::cli
