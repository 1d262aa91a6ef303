// How fast the show runs as WebAssembly, without a browser (under node):
// the whole machine with every frame composed and the sound taken, as the
// page runs it, but without waiting for the wall clock. Built in variants
// by web/bench/measure.sh to weigh the build's choices (Asyncify, the
// exception mode).
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "frame/main_block.h"
#include "player/run_stop.h"
#include "machine/machine.h"
#include "web/embedded_files.h"

namespace {

class CountingSink final : public machine::FrameSink {
 public:
  void OnFrame(const machine::Frame& frame) override {
    ++frames;
    if (!frame.pixels.empty()) checksum += frame.pixels[frame.pixels.size() / 2];
  }
  uint64_t frames = 0;
  uint32_t checksum = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const double until = argc > 1 ? std::atof(argv[1]) : 60;
  web::WriteSong("/dos");
  machine::Machine pc(machine::DefaultMachineProfile());
  pc.dos().SetDirectory("/dos");
  pc.dos().SetClock(12, 0, 0);
  CountingSink sink;
  pc.vga().SetFrameSink(&sink);
  pc.gf1()->SetCapture(true);
  player::StopShowAt(pc, until);
  const double start = emscripten_get_now();
  const machine::ProgramTerminated end = machine::RunProgram(pc, &ProgramEntry);
  const double ms = emscripten_get_now() - start;
  std::printf("%.1f s of show in %.0f ms (%.1fx real time), %llu frames, exit %d, checksum %08x\n",
              machine::UnitsToSeconds(pc.now()), ms, machine::UnitsToSeconds(pc.now()) * 1000 / ms,
              static_cast<unsigned long long>(sink.frames), end.exit_code, sink.checksum);
  return 0;
}
