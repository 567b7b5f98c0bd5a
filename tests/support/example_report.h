#pragma once
// The window's three example lines and the report they give, to the last digit: the one
// fixture that the engine, the front end and the window are all held to.

#include <string>
#include <vector>

namespace vozedu::example {

inline const std::vector<std::string> kLines = {"123.456 456.123", "234.543 543.123", "765.344 122.344"};

inline const std::vector<std::string> kReport = {
    "Origo beräknat från 1 punkter",
    "x: 404.2462158203125",
    "y: 212.014022827148438",
    "r: 372.06494140625",
    "Max avstånd Pkt-Cirkel: 0",
    "Med avstånd Pkt-Cirkel: 0",
    "- - - AutoCAD copy-paste - - -",
    "point 123.4560012817382812,456.12298583984375 point 234.542999267578125,543.12298583984375 "
    "point 765.343994140625,122.3440017700195312 circle 404.2462158203125,212.014022827148438 "
    "372.06494140625 ",
    "- - -",
};

// The lines joined, each followed by a line break.
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text.append(line).append("\n");
    return text;
}

} // namespace vozedu::example
