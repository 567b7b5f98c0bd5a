#pragma once
// Runs that end in an arithmetic error, with the report lines written before it: the one table
// that the engine and the window are both held to.

#include <ostream>
#include <string>
#include <vector>

namespace vozedu::example {

struct ErrorRun {
    const char* name;
    std::vector<std::string> input;
    std::vector<std::string> before;  // the lines appended before the error
    const char* message;              // the exception's text; the box adds the full stop
    friend void PrintTo(const ErrorRun& r, std::ostream* os) { *os << r.name; }
};

inline const std::vector<ErrorRun> kErrorRuns = {
    {"NoCandidate", {"0 0", "0 5", "5 5"}, {"Origo beräknat från 0 punkter"},
     "Invalid floating point operation"},
    {"ParallelBisectors", {"0 0", "1 1", "2 2"}, {}, "Floating point division by zero"},
    {"SameChordTwice", {"1 2", "4 7", "1 2"}, {}, "Invalid floating point operation"},
    {"CoordinateTooLarge", {"1e39 2", "1 1", "2 3"}, {}, "Floating point overflow"},
    {"InfiniteCoordinate",
     {"0 0", "1 1", "2 3", "1e6000 3"},
     {"Origo beräknat från 1 punkter", "x: -3.5", "y: 4.5", "r: +Inf"},
     "Invalid floating point operation"},
    {"NearlyParallelBisectorsOverflowTheCandidate",
     {"0 0", "1e32 1.0000001e32", "2e32 2e32"},
     {},
     "Floating point overflow"},
    {"HugeDistancesOverflowTheSumOfSquares",
     {"0 0", "1e31 1.0000001e31", "2e31 2e31"},
     {"Origo beräknat från 1 punkter"},
     "Floating point overflow"},
};

} // namespace vozedu::example
