#pragma once
// A line source over lines held in a vector, for tests and benchmarks that build their input
// line by line instead of as one text.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/line_source.h"

namespace vozedu::test_support {

class VectorLines final : public LineSource {
public:
    explicit VectorLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    int64_t Count() const override { return static_cast<int64_t>(lines_.size()); }
    std::string_view Line(int64_t i) const override { return lines_.at(static_cast<size_t>(i)); }

private:
    std::vector<std::string> lines_;
};

} // namespace vozedu::test_support
