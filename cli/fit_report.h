#pragma once
// The report of a fit, as Swedish text lines shaped like the chord report, or as one JSON
// object whose key names scripts rely on.

#include <string>
#include <vector>

#include "fit/fit.h"

namespace vozedu::report {

struct FitReport {
    const fit::PointSet& input;
    const fit::FitOptions& options;
    const fit::FitResult& result;
};

// The text report as the bytes to write, each line with its line feed, in pieces written one
// after the other: the drawing line, which holds every point, is made in two pieces at once
// from kPointsWorthAThread points on.
std::vector<std::string> FitText(const FitReport& report);
constexpr size_t kPointsWorthAThread = size_t{1} << 16;
std::string FitJson(const FitReport& report);

// The chord report's lines as JSON: the lines themselves and the numbers they show.
std::string ChordJson(const std::vector<std::string>& lines);

// The shortest text that reads back to the same double.
std::string Number(double value);

} // namespace vozedu::report
