// Where to cut a recording into stretches by what they cost the encoders,
// not by their length: the parts of the show differ up to twentyfold in
// what a second of them costs x264 (a noise part changes every pixel of
// every frame, a text part a few rows now and then), so stretches of equal
// length would leave most encoders idle while one works through the noise.
#pragma once
#include <string_view>
#include <vector>

#include "machine/marker_log.h"
#include "machine/time.h"

namespace host {

// The encoder's CPU seconds for a second of the part named `part` (as the
// program marks it), measured; the show's mean for a part not measured.
double EncodingCostPerSecond(std::string_view part);

// The starts of the stretches after the first over [from, to), stretch i
// taking shares[i] of the estimated cost: the run's marked parts weighted
// by their cost, the time outside them at the mean. Strictly increasing,
// inside (from, to).
std::vector<machine::Time> CostCuts(const std::vector<machine::MarkedStretch>& parts, machine::Time from,
                                    machine::Time to, const std::vector<double>& shares);

// Shares for `stretches` stretches handed out in order to encoders as they
// free up: the first eight times the last, falling evenly, so that the
// encoders end close together (the last ones are the shortest to wait for).
std::vector<double> FallingShares(int stretches);

}  // namespace host
