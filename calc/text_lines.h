#pragma once
// A whole text as a line source, counted as the input box counts it: the text ends at its first
// zero byte; CR, LF and CR LF each end a line; an empty last line is not counted. The lines are
// views into the text, which must outlive the source.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "calc/line_source.h"

namespace vozedu {

// Hands each line of text to take, in order: CR, LF and CR LF each end a line, and an empty last
// line is no line. The text is taken whole, zero bytes and all.
template <class Take>
void ForEachLine(std::string_view text, Take&& take) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        take(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) take(text.substr(start));
}

// No text holds more lines than it has line breaks, plus one.
inline size_t MostLines(std::string_view text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n') +
                               std::count(text.begin(), text.end(), '\r')) + 1;
}

class TextLines final : public LineSource {
public:
    explicit TextLines(std::string_view text) : text_(text.substr(0, text.find('\0'))) {
        // Only where each line ends is kept; it starts after the end of the one before. Every
        // line break is counted first, so that the table is allocated once at its size.
        ends_.reserve(MostLines(text_));
        ForEachLine(text_, [this](std::string_view line) {
            ends_.push_back(static_cast<size_t>(line.data() - text_.data()) + line.size());
        });
    }
    int64_t Count() const override { return static_cast<int64_t>(ends_.size()); }
    std::string_view Line(int64_t i) const override {
        const size_t end = ends_[static_cast<size_t>(i)];
        const size_t start = i == 0 ? 0 : StartAfter(ends_[static_cast<size_t>(i) - 1]);
        return text_.substr(start, end - start);
    }

private:
    // The start of the line after the one that ends at end.
    size_t StartAfter(size_t end) const {
        return end + (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1);
    }

    std::string_view text_;
    std::vector<size_t> ends_;
};

} // namespace vozedu
