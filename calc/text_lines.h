#pragma once
// A whole text as a line source, counted as the input box counts it: the text ends at its first
// zero byte; CR, LF and CR LF each end a line; an empty last line is not counted. The lines are
// views into the text, which must outlive the source.

#include <cstdint>
#include <string_view>
#include <vector>

#include "calc/circle_run.h"

namespace vozedu {

class TextLines final : public LineSource {
public:
    explicit TextLines(std::string_view text) {
        text = text.substr(0, text.find('\0'));
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') continue;
            lines_.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
        if (start < text.size()) lines_.push_back(text.substr(start));
    }
    int32_t Count() const override { return static_cast<int32_t>(lines_.size()); }
    std::string_view Line(int32_t i) const override { return lines_[static_cast<size_t>(i)]; }

private:
    std::vector<std::string_view> lines_;
};

} // namespace vozedu
