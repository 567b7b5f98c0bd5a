#pragma once
// The input of a run as a text box hands it out.

#include <cstdint>
#include <string_view>

namespace vozedu {

// A line count and line i, numbered from 0. A line stays valid as long as the source does; the
// sources keep their lines, so none is copied. Line may be asked for from two threads at once.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual int64_t Count() const = 0;
    virtual std::string_view Line(int64_t i) const = 0;
};

} // namespace vozedu
