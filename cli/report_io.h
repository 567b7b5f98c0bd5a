#pragma once
// The input and the output of vozedu-report: the whole input in one buffer, and the report
// written to a stream as the run hands it out.

#include <cstdio>
#include <optional>
#include <string>

#include "calc/circle_run.h"

namespace vozedu::cli {

// All bytes of f. A regular file is read with one read into a buffer of its size; a pipe in
// pieces. Nothing when reading fails.
std::optional<std::string> ReadAll(std::FILE* f);

// Each report line and its line break to the stream; the drawing line's two parts one after
// the other, so that it is never joined in memory.
class StreamReport final : public ReportSink {
public:
    explicit StreamReport(std::FILE* out) : out_(out) {}
    void AddLine(const std::string& line) override;
    void AddLine(std::string& first, const std::string& second) override;

private:
    std::FILE* out_;
};

} // namespace vozedu::cli
