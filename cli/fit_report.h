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

std::vector<std::string> FitLines(const FitReport& report);
std::string FitJson(const FitReport& report);

// The chord report's lines as JSON: the lines themselves and the numbers they show.
std::string ChordJson(const std::vector<std::string>& lines);

// The shortest text that reads back to the same double.
std::string Number(double value);

} // namespace vozedu::report
