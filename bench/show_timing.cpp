// Where a headless show spends host time: each part's share, the formula
// stretch, and a seek to the end (a fresh machine run to show time 116 s, as
// a seek by replay makes it). Prints figures; asserts nothing.
//
//   show_timing [RUNS]   (default 5; medians are printed)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/cli/options.h"
#include "host/run/show.h"

namespace {

using Clock = std::chrono::steady_clock;

// The host time at which each frame was handed over, by show time.
class FrameClock final : public machine::FrameSink {
 public:
  bool WantsPicture(machine::Time, machine::Time) override { return false; }
  void OnFrame(const machine::Frame& frame) override {
    // Only the moment of arrival matters here, so the picture is declined above and frames are
    // recorded whether or not they carry pixels.
    samples_.push_back({machine::UnitsToSeconds(frame.time), Clock::now()});
  }
  // Host seconds since `start` at show time t (the frame at or before it).
  double HostAt(double t, Clock::time_point start) const {
    // A time before the first frame yields 0. The search stops at the first later sample, so it
    // relies on frames arriving in show order.
    Clock::time_point at = start;
    for (const auto& s : samples_) {
      if (s.show > t) break;
      at = s.host;
    }
    return std::chrono::duration<double>(at - start).count();
  }

 private:
  struct Sample {
    double show;
    Clock::time_point host;
  };
  std::vector<Sample> samples_;
};

host::Options Parse(std::vector<const char*> args) {
  // The parser expects a program name in front, as in a real argv. A refused command line ends the
  // process with status 2, so callers get valid options.
  args.insert(args.begin(), "beatflash");
  const host::ParseResult r = host::ParseOptions(static_cast<int>(args.size()), args.data());
  if (!r.options) {
    std::fprintf(stderr, "show_timing: %s\n", r.message.c_str());
    std::exit(2);
  }
  return *r.options;
}

// Takes a copy, so sorting leaves the caller's run order alone. With an even count it returns the
// upper of the two middle values: the third of four.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One part of the show: its bounds in show seconds, and in `host` one measured duration per run.
struct PartTime {
  std::string name;
  double start = 0, end = 0;
  std::vector<double> host;
};

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to one run.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::filesystem::path report = std::filesystem::temp_directory_path() / "beatflash_show_timing.json";
  const std::string report_text = report.string();
  const host::Options whole = Parse({"--headless", "--quiet", "--clock", "12:00:00", "--report", report_text.c_str()});
  const host::Options seek = Parse({"--headless", "--quiet", "--clock", "12:00:00", "--until", "116"});

  std::vector<PartTime> parts;
  std::vector<double> show_speed, formula_speed, seek_seconds;
  constexpr double kFormulaFrom = 30, kFormulaTo = 62;
  for (int run = 0; run < runs; ++run) {
    FrameClock clock;
    const Clock::time_point start = Clock::now();
    host::RunShow(whole, nullptr, &clock);
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    // The report can be read only after RunShow has returned, and each run replaces the one
    // before.
    const nlohmann::json r = nlohmann::json::parse(std::ifstream(report));
    // Show time over host time: 120 s of show in 4 s of host time counts as 30.
    show_speed.push_back(r["show_seconds"].get<double>() / total);
    const double formula_host = clock.HostAt(kFormulaTo, start) - clock.HostAt(kFormulaFrom, start);
    formula_speed.push_back((kFormulaTo - kFormulaFrom) / formula_host);
    size_t i = 0;
    for (const nlohmann::json& p : r["parts"]) {
      // Parts are matched between runs by their position in the report. The first run fixes names
      // and bounds, and later runs add only their host times, measured over those same bounds.
      if (parts.size() <= i) parts.push_back({p["name"], p["start"], p["end"], {}});
      parts[i].host.push_back(clock.HostAt(parts[i].end, start) - clock.HostAt(parts[i].start, start));
      ++i;
    }

    const Clock::time_point seek_start = Clock::now();
    // No sink is passed, so the figure covers the whole run from machine start to 116 s without
    // frame bookkeeping.
    host::RunShow(seek);
    seek_seconds.push_back(std::chrono::duration<double>(Clock::now() - seek_start).count());
  }
  std::filesystem::remove(report);

  std::printf("whole show headless: %.1fx real time (median of %d)\n", Median(show_speed), runs);
  std::printf("formula stretch %.0f-%.0f s: %.1fx real time\n", kFormulaFrom, kFormulaTo, Median(formula_speed));
  std::printf("seek to 116 s (a fresh machine run headless): %.3f s\n", Median(seek_seconds));
  std::printf("%-20s %8s %8s %10s %9s\n", "part", "start", "end", "host ms", "speed");
  for (const PartTime& p : parts) {
    const double host = Median(p.host);
    // A part whose frames took no measurable host time prints a speed of 0 instead of dividing by
    // zero.
    std::printf("%-20s %8.2f %8.2f %10.1f %8.0fx\n", p.name.c_str(), p.start, p.end, 1000 * host,
                host > 0 ? (p.end - p.start) / host : 0.0);
  }
  return 0;
}
