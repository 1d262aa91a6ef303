// Where to cut a recording so that its stretches cost the encoders about
// the same: the parts of the show differ up to twentyfold in what a second
// of them costs x264 (a noise part changes every pixel of every frame, a
// text part a few rows now and then), so stretches of equal length would
// leave most encoders idle while one works through the noise.
#pragma once
#include <string_view>
#include <vector>

#include "machine/marker_log.h"
#include "machine/time.h"

namespace host {

// The encoder's CPU seconds for a second of the part named `part` (as the
// program marks it), measured; the show's mean for a part not measured.
double EncodingCostPerSecond(std::string_view part);

// The starts of `stretches` stretches after the first, of equal estimated
// cost, over [from, to): the run's marked parts weighted by their cost, the
// time outside them at the mean. Strictly increasing, inside (from, to).
std::vector<machine::Time> EqualCostCuts(const std::vector<machine::MarkedStretch>& parts, machine::Time from,
                                         machine::Time to, int stretches);

}  // namespace host
