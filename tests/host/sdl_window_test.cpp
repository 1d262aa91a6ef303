// The window's pieces: key translation, the picture's geometry, and (on
// request, under a display) a whole windowed run ended by the close button.
#ifdef BEATFLASH_WINDOW
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "host/sdl/bar_layout.h"
#include "host/sdl/window_screenshot.h"

#include "host/cli/options.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_window.h"
#include "host/run/show.h"
#include "platform/pc.h"
#include "support/beatflash_process.h"

namespace {

TEST(SdlKeys, KeyPositionsBecomeSetOneCodes) {
  struct Case {
    SDL_Scancode key;
    std::vector<uint8_t> press, release;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
      {SDL_SCANCODE_A, {0x1E}, {0x9E}},
      {SDL_SCANCODE_0, {0x0B}, {0x8B}},
      {SDL_SCANCODE_SEMICOLON, {0x27}, {0xA7}},       // Finnish layout: Ö
      {SDL_SCANCODE_LEFTBRACKET, {0x1A}, {0x9A}},     // Finnish layout: Å
      {SDL_SCANCODE_NONUSBACKSLASH, {0x56}, {0xD6}},  // the ISO <> key
      {SDL_SCANCODE_F12, {0x58}, {0xD8}},
      {SDL_SCANCODE_KP_5, {0x4C}, {0xCC}},
      {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
      {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::Set1Bytes(c.key, true), c.press) << SDL_GetScancodeName(c.key);
    EXPECT_EQ(host::Set1Bytes(c.key, false), c.release) << SDL_GetScancodeName(c.key);
  }
  EXPECT_TRUE(host::Set1Bytes(SDL_SCANCODE_F13, true).empty()) << "no such key on the PC";
}

TEST(SdlKeys, EveryMainBlockCodeHasOneKey) {
  // Set-1 makes 0x01-0x58 are one key each (0x2B twice: the US and ISO
  // positions of the same key); 0x54, 0x55 do not exist on the PC keyboard.
  std::vector<int> seen(0x59, 0);
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    const auto key = host::Set1KeyFor(static_cast<SDL_Scancode>(s));
    if (key && !key->extended) ++seen.at(key->make);
  }
  for (int code = 1; code <= 0x58; ++code) {
    const int expected = code == 0x2B ? 2 : (code >= 0x54 && code <= 0x55) || code == 0x59 ? 0 : 1;
    EXPECT_EQ(seen[code], expected) << std::hex << code;
  }
}

TEST(WindowGeometry, WholeScalesAndTheFourThreeRectangle) {
  EXPECT_EQ(host::LargestScaleThatFits(1920, 1050), 4);
  EXPECT_EQ(host::LargestScaleThatFits(1280, 1024), 4);
  EXPECT_EQ(host::LargestScaleThatFits(300, 200), 1);
  const host::Box wide = host::FourThreeRect(1920, 1080);
  EXPECT_EQ(wide.w, 1440);
  EXPECT_EQ(wide.h, 1080);
  EXPECT_EQ(wide.x, 240);
  const host::Box tall = host::FourThreeRect(800, 900);
  EXPECT_EQ(tall.w, 800);
  EXPECT_EQ(tall.h, 600);
  EXPECT_EQ(tall.y, 150);
  // With the inside view beside it, the show keeps 960x720 on a 1920x1080 screen.
  const host::Box both = host::TwoPictureRect(1920, 1080);
  EXPECT_EQ(both.w / 2, 960);
  EXPECT_EQ(both.h, 720);
  EXPECT_EQ(both.y, 180);
  const host::Box narrow = host::TwoPictureRect(1280, 960);
  EXPECT_EQ(narrow.w, 1280);
  EXPECT_EQ(narrow.h, 480);
  EXPECT_EQ(narrow.y, 240);
}

TEST(WindowBar, PiecesSitAlongTheBottomAndNarrowPicturesDropTheTextsFirst) {
  const host::BarTexts texts{11, 19};  // "1:02 / 1:57", "16/18 Rolling Bars.."
  struct Case {
    host::Box picture;
    int scale;
    bool time, part;  // shown
  };
  for (const Case& c : {Case{{240, 0, 1440, 1080}, 2, true, true}, Case{{0, 0, 640, 480}, 1, true, true},
                        Case{{0, 0, 400, 300}, 1, true, false}, Case{{0, 0, 320, 240}, 1, true, false},
                        Case{{0, 0, 200, 150}, 1, false, false}}) {
    SCOPED_TRACE(c.picture.w);
    const host::BarLayout l = host::LayOutBar(c.picture, c.scale, texts);
    EXPECT_EQ(l.bar.y + l.bar.h, c.picture.y + c.picture.h) << "along the bottom of the picture";
    EXPECT_EQ(l.bar.h, 24 * c.scale);
    EXPECT_EQ(l.time.w > 0, c.time);
    EXPECT_EQ(l.part.w > 0, c.part);
    EXPECT_LE(l.help.x + l.help.w, c.picture.x + c.picture.w);
    EXPECT_GE(l.play.x, c.picture.x);
    const int y = l.bar.y + l.bar.h / 2;
    struct Hit {
      const host::Box& box;
      host::BarPiece piece;
    };
    for (const Hit& h : {Hit{l.play, host::BarPiece::kPlay}, Hit{l.seek, host::BarPiece::kSeek},
                         Hit{l.volume, host::BarPiece::kVolume}, Hit{l.full_screen, host::BarPiece::kFullScreen},
                         Hit{l.help, host::BarPiece::kHelp}}) {
      EXPECT_EQ(l.At(h.box.x, y), h.piece);
      EXPECT_EQ(l.At(h.box.x + h.box.w - 1, y), h.piece);
    }
    EXPECT_EQ(l.At(l.play.x, l.bar.y - 1), host::BarPiece::kNone) << "above the bar is the picture";
    // The seek bar's ends are the show's start and end, and its middle the middle.
    EXPECT_EQ(l.SeekFraction(l.track.x - 5), 0.0);
    EXPECT_EQ(l.SeekFraction(l.track.x + l.track.w + 5), 1.0);
    EXPECT_EQ(l.SeekFraction(l.track.x + l.track.w - 1), 1.0);
    EXPECT_NEAR(l.SeekFraction(l.SeekX(0.5)), 0.5, 1.0 / l.track.w);
  }
}

// The executable with its own environment, as a person at a terminal runs it.
testing_support::Outcome RunBeatflash(const std::string& environment, const std::string& arguments) {
  return testing_support::RunBeatflashProcess("-u WAYLAND_DISPLAY " + environment, arguments);
}

TEST(FirstRun, ADisplayThatShowsNoWindowIsOneLineAndExitCodeTwo) {
  struct Case {
    std::string environment;
    std::string says;
  };
  // No X server listens on display 57; SDL's offscreen driver draws
  // nowhere. Neither may turn into a run nobody sees.
  for (const Case& c : {Case{"DISPLAY=:57", "beatflash: cannot open the display :57"},
                        Case{"DISPLAY=:57 SDL_VIDEODRIVER=offscreen", "beatflash: cannot open the display :57: SDL's video driver 'offscreen' shows no window"}}) {
    const testing_support::Outcome o = RunBeatflash(c.environment, "--quiet --until 5");
    EXPECT_EQ(o.exit_code, 2) << c.environment;
    EXPECT_EQ(o.output.rfind(c.says, 0), 0u) << c.environment << ": " << o.output;
    EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << o.output;
  }
}

TEST(FirstRun, WithoutADisplayTheRunIsHeadlessAndOpensNoSoundDevice) {
  // SDL would name a sound server it cannot reach; nothing of it may show.
  const testing_support::Outcome o = RunBeatflash("-u DISPLAY SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=/nonexistent", "--quiet --until 3");
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.output, "");
}

// A window on SDL's offscreen driver, which tests may use.
class OffscreenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    window_ = host::SdlWindow::Open({1, false, true}, &error);
    ASSERT_NE(window_, nullptr) << error;
  }
  void TearDown() override {
    window_.reset();
    unsetenv("SDL_VIDEODRIVER");
  }
  std::unique_ptr<host::SdlWindow> window_;
};

TEST_F(OffscreenWindow, TheProductRefusesTheDriverTestsUse) {
  std::string error;
  EXPECT_EQ(host::SdlWindow::Open({1, false, false}, &error), nullptr);
  EXPECT_NE(error.find("shows no window"), std::string::npos) << error;
}

TEST_F(OffscreenWindow, ASizeTheScreenCannotHoldIsRefusedWithTheSizeThatFits) {
  std::string error;
  EXPECT_EQ(host::SdlWindow::Open({100, false, true}, &error), nullptr);
  EXPECT_EQ(error.rfind("--scale 100 asks for a 32000x24000 window", 0), 0u) << error;
  EXPECT_NE(error.find("fits"), std::string::npos) << error;
}

TEST_F(OffscreenWindow, F12SavesTheRawPictureAndTheShownOneIntoThePicturesFolder) {
  const std::filesystem::path pictures = std::filesystem::temp_directory_path() / ("beatflash-pictures-" + std::to_string(::getpid()));
  std::filesystem::remove_all(pictures);
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  machine::Frame frame;
  frame.width = 320;
  frame.height = 200;
  for (int i = 0; i < 320 * 200; ++i) frame.pixels.push_back(static_cast<uint32_t>(i % 320 < 160 ? 0xFF0000 : 0x0000FF));
  window_->Show(frame, 62.5);
  EXPECT_EQ(window_->SaveScreenshot(), "beatflash-01m02.50s.png");
  unsetenv("XDG_PICTURES_DIR");
  // The window is 320x240 at scale 1: the 4:3 picture fills it.
  EXPECT_TRUE(std::filesystem::exists(pictures / "beatflash" / "beatflash-01m02.50s.png"));
  EXPECT_TRUE(std::filesystem::exists(pictures / "beatflash" / "beatflash-01m02.50s-320x240.png"));
  const machine::Frame shown = host::ScaleNearest(frame, 320, 240);
  EXPECT_EQ(shown.at(159, 239), 0xFF0000u);
  EXPECT_EQ(shown.at(160, 0), 0x0000FFu);
}

bool g_escape_seen = false;
void EscapeHook() {
  const uint8_t code = InPortB(0x60);
  OutPortB(0x20, 0x20);
  if (code == 0x01) {
    g_escape_seen = true;
    BiosSetVideoMode(0x03);
    Halt(0);
  }
}

// Colour bars, a line of text, a moving line; after two seconds the window
// is closed as a user would. The first run of the program is the quick
// headless one that finds the show's length; the window watches the second.
int g_program_runs = 0;
void WindowProgram() {
  ++g_program_runs;
  SetInterruptVector(0x09, &EscapeHook);
  BiosSetVideoMode(0x13);
  for (uint16_t y = 0; y < 192; ++y) {
    for (uint16_t x = 0; x < 320; ++x) PokeB(0xA000, static_cast<uint16_t>(y * 320 + x), static_cast<uint8_t>(32 + x / 10));
  }
  const char text[] = "\x1b[25;1HText in the window";
  uint16_t written = 0;
  DosWrite(kDosStdout, reinterpret_cast<const uint8_t*>(text), sizeof text - 1, &written);
  for (int frame = 0; frame < 600; ++frame) {
    for (uint16_t x = 0; x < 320; ++x) PokeB(0xA000, static_cast<uint16_t>((frame % 192) * 320 + x), 15);
    DelayMs(14);
    if (frame == 140 && g_program_runs == 2) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
}

// Paces against the wall clock, so it runs only on request:
//   DISPLAY=:99 test_host --gtest_also_run_disabled_tests --gtest_filter='*Window*'
TEST(WindowRun, DISABLED_CloseButtonEndsTheShowAsEscDoes) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  host::Options o;
  o.quiet = true;
  o.scale = 2;
  g_escape_seen = false;
  g_program_runs = 0;
  EXPECT_EQ(host::RunShow(o, &WindowProgram), 0);
  EXPECT_TRUE(g_escape_seen) << "the close button pressed Esc";
}

}  // namespace
#endif
