#pragma once
// Roundness as an inspector reads it: a closed outline as its profile, the radial deviation of
// each point from a circle against its angle about the circle's centre; the Gaussian profile
// filter round that closed profile, by undulations per revolution (UPR); and the profile's
// harmonics. A periodic profile makes the filter exact in the frequency domain, so both are
// done on its discrete Fourier transform. No toolkit.

#include <atomic>
#include <optional>
#include <span>
#include <vector>

#include "fit.h"  // beside this file, in the tree and where it is installed

namespace vozedu::fit {

// The radial deviation of points from a circle against their angle about its centre, in
// angular order: angles going up from the first over less than a turn, and the point each came
// from. Points in angular order either way round are taken as they come; others are sorted.
struct AngularProfile {
    std::vector<double> angle, deviation;
    std::vector<size_t> index;
};
AngularProfile ProfileAbout(std::span<const Point> points, const Circle& circle);

// The cut-offs inspectors usually choose, in UPR.
inline constexpr double kUsualCutoffs[] = {15, 50, 150, 500, 1500};

// The Gaussian filter's transmission of undulation k at a cut-off of c UPR: 2^-(k/c)^2, which
// is one half at the cut-off (the weighting function's alpha being sqrt(ln 2 / pi)).
double GaussianTransmission(double k, double cutoff);

struct ProfileAnalysis {
    // With a cut-off: each point moved along its radius onto the filtered profile, at its own
    // angle (the centre plus the circle's radius plus the filtered deviation), in input order.
    Table<Point> filtered;
    // The angles were not equal steps (within what the coordinates' resolution moves them),
    // so the profile was first resampled to as many equal steps as there are points: by a
    // periodic cubic spline in angle where the steps are nearly even, and linearly (linear)
    // where some lie far closer than their neighbours, between which a spline overshoots and
    // multiplies the noise.
    bool resampled = false;
    bool linear = false;
    std::vector<Harmonic> harmonics;  // undulations 1 to the count asked for, of the filtered
                                      // profile when there is a cut-off
    double largestGap = 0;            // the widest angle between neighbouring points, degrees
    std::vector<FitWarning> warnings;
};

// The profile of points about circle (the least-squares circle of the same points), filtered at
// cutoff UPR when given, and its first harmonics. FitError NotRound when the points leave a gap
// of more than an eighth of a turn about the centre, as there is then no closed profile;
// NotPositive when the cut-off is not a positive finite number; CutoffTooHigh and
// TooManyHarmonics beyond n / 2, which n points cannot tell apart from lower ones. resolution
// is RoundnessOptions::resolution; cancel is checked between the passes.
ProfileAnalysis AnalyseProfile(std::span<const Point> points, const Circle& circle,
                               std::optional<double> cutoff, int harmonics, double resolution = 0,
                               const std::atomic<bool>* cancel = nullptr);

} // namespace vozedu::fit
