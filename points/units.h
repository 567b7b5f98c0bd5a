#pragma once
// The units the coordinates may be in: one row each, so that the word a user types, the label a
// figure shows and the code a drawing states can never disagree.

#include <array>
#include <string_view>

#include "points/points.h"

namespace vozedu::points {

struct UnitInfo {
    Unit unit;
    std::string_view word;   // as typed after --unit= and written in JSON ("um")
    std::string_view label;  // as a figure or a report shows it ("µm")
    int insunits;            // the DXF's $INSUNITS
};

inline constexpr std::array<UnitInfo, 4> kUnits = {{
    {Unit::Metre, "m", "m", 6},
    {Unit::Millimetre, "mm", "mm", 4},
    {Unit::Micrometre, "um", "µm", 13},
    {Unit::Inch, "in", "in", 1},
}};

// The row of a unit; none for Unit::None.
constexpr const UnitInfo* InfoOf(Unit unit) {
    for (const UnitInfo& u : kUnits)
        if (u.unit == unit) return &u;
    return nullptr;
}

} // namespace vozedu::points
