#include "host/record/stretch_cost.h"

#include <algorithm>
#include <iterator>

namespace host {
namespace {

// x264 at the standard setting with one thread at 1440x1080, CPU seconds
// per second of each part of the show (its frames' encoding time summed
// over the part); other sizes and settings scale them all alike.
struct PartCost {
  std::string_view part;
  double per_second;
};
constexpr PartCost kPartCosts[] = {
    {"CaptionPart", 0.48},     {"TitlePart", 0.60},           {"CreditsPart", 0.61},   {"NoisePart", 8.95},
    {"ColumnsPart", 7.18},     {"DotWarpPart", 6.49},         {"BitPatternPart", 1.25}, {"ScaledHyperbolaPart", 8.60},
    {"SlantPart", 7.51},       {"NoiseZoomPart", 4.37},       {"NoiseWavePart", 2.27}, {"PlaidPart", 6.85},
    {"BlockWavePart", 5.94},   {"HyperbolaPart", 7.45},       {"RollingBarsPart", 2.70}, {"GreetingsPart", 0.47},
    {"FirePart", 2.48},        {"CrossPart", 0.96},
};
// The whole show's: 309 CPU seconds over 117 s.
constexpr double kMeanCostPerSecond = 2.64;

struct Piece {
  machine::Time start, end;
  double per_second;
};

}  // namespace

double EncodingCostPerSecond(std::string_view part) {
  for (const PartCost& c : kPartCosts) {
    if (c.part == part) return c.per_second;
  }
  return kMeanCostPerSecond;
}

std::vector<double> FallingShares(int stretches) {
  std::vector<double> shares;
  for (int i = 0; i < stretches; ++i) shares.push_back(stretches > 1 ? 2.0 - 1.75 * static_cast<double>(i) / (stretches - 1) : 1);
  return shares;
}

std::vector<machine::Time> CostCuts(const std::vector<machine::MarkedStretch>& parts, machine::Time from,
                                    machine::Time to, const std::vector<double>& shares) {
  std::vector<machine::Time> cuts;
  if (shares.size() < 2 || to <= from) return cuts;
  // [from, to) in pieces of one cost each, in order.
  std::vector<Piece> pieces;
  machine::Time at = from;
  for (const machine::MarkedStretch& p : parts) {
    const machine::Time start = std::max(p.start, from);
    const machine::Time end = std::min(p.ended ? p.end : to, to);
    if (end <= start || start < at) continue;
    if (start > at) pieces.push_back({at, start, kMeanCostPerSecond});
    pieces.push_back({start, end, EncodingCostPerSecond(p.name)});
    at = end;
  }
  if (at < to) pieces.push_back({at, to, kMeanCostPerSecond});
  double total = 0;
  for (const Piece& p : pieces) total += p.per_second * machine::UnitsToSeconds(p.end - p.start);
  // Each cut where the cost so far reaches the shares before it, within its piece.
  double all_shares = 0;
  for (double s : shares) all_shares += s;
  double before = 0, shares_before = 0;
  auto piece = pieces.begin();
  for (size_t k = 1; k < shares.size(); ++k) {
    shares_before += shares[k - 1];
    const double target = total * shares_before / all_shares;
    for (;;) {
      const double cost = piece->per_second * machine::UnitsToSeconds(piece->end - piece->start);
      if (before + cost >= target || std::next(piece) == pieces.end()) break;
      before += cost;
      ++piece;
    }
    const double into = (target - before) / piece->per_second;
    const machine::Time cut = std::min(piece->start + machine::SecondsToUnits(into), piece->end);
    if (cut > from && cut < to && (cuts.empty() || cut > cuts.back())) cuts.push_back(cut);
  }
  return cuts;
}

}  // namespace host
