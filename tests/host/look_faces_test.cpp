// The looks where the native program shows them: --look on the command
// line, the recorder's picture and the window's F12 picture (with the
// window built). pixel stays
// the nearest-neighbour picture of before; sharp and crt are the look
// painter's picture in every face, so a recording looks like the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cli/options.h"
#include "host/record/frame_scaler.h"
#include "machine/frame_sink.h"
#ifdef BEATFLASH_WINDOW
#include "host/sdl/window_screenshot.h"
#endif
#include "player/look/look_painter.h"

namespace {

using player::Look;

// Checks the looks by working out the expected picture a second way and comparing it with what the
// host puts out. Noise makes the source frames; for pixel the tests redo the nearest-neighbour
// arithmetic themselves, for sharp and crt they run a LookPainter at the size of the picture area.
// The recorder's output is compared after conversion to video colours, the window's picture as
// plain RGB. A FrameScaler remembers its last picture, so the order of the Scale calls on one
// scaler matters.
machine::Frame Noise(int width, int height) {
  machine::Frame f;
  f.width = width;
  f.height = height;
  uint32_t seed = 99;
  for (int i = 0; i < width * height; ++i) {
    // The fixed seed gives the same noise on each run, and the unsigned product wraps harmlessly.
    // The low 8 bits, the least random of such a generator, are shifted out before a pixel is
    // taken.
    seed = seed * 1103515245 + 12345;
    f.pixels.push_back((seed >> 8) & 0xFFFFFF);
  }
  return f;
}

TEST(LookOption, ChosenByNameSharpByDefaultAnythingElseRefused) {
  // Puts a program name in front, because parsing takes an argv whose first entry is not an
  // option.
  auto parse = [](std::vector<const char*> args) {
    args.insert(args.begin(), "beatflash");
    return host::ParseOptions(static_cast<int>(args.size()), args.data());
  };
  EXPECT_EQ(parse({}).options->look, Look::kSharp);
  EXPECT_EQ(parse({"--look", "pixel"}).options->look, Look::kPixel);
  EXPECT_EQ(parse({"--look=crt"}).options->look, Look::kCrt);
  // The empty name and the capital S show that a name must match exactly.
  for (const char* bad : {"soft", "", "Sharp"}) {
    const host::ParseResult r = parse({"--look", bad});
    EXPECT_FALSE(r.options) << bad;
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.message.find("use pixel, sharp or crt"), std::string::npos) << r.message;
  }
}

TEST(PixelLook, TheRecordingIsNearestNeighbourAsBefore) {
  for (const machine::Frame& f : {Noise(320, 200), Noise(720, 400), Noise(320, 480)}) {
    // The recorder: every pixel of the 4:3 area the source pixel under its
    // centre, chroma likewise on the half-size grid, the bars black.
    host::FrameScaler scaler(1920, 1080, Look::kPixel);
    ASSERT_TRUE(scaler.Scale(f.pixels.data(), f.width, f.height, f.width));
    const host::PictureArea a = host::FitFourByThree(1920, 1080);
    const std::vector<uint8_t>& out = scaler.output();
    // Source index under the centre of output pixel i, which is (i + 0.5) * in / out kept in whole
    // numbers. From 320 to 1440 pixels, i = 3 gives 7 * 320 / 2880 = 0 and i = 4 gives 9 * 320 /
    // 2880 = 1.
    auto centre = [](int i, int out_size, int in) { return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * in / (2 * out_size)); };
    // Mismatches are counted and checked once per frame, so a broken scaler gives one failure
    // rather than millions.
    int wrong = 0;
    for (int y = 0; y < 1080; ++y) {
      for (int x = 0; x < 1920; ++x) {
        // 16 is black's luma in the limited video range, hence the value expected in the bars.
        const bool inside = x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
        const uint8_t want = inside ? host::ToVideoColour(f.at(centre(x - a.x, a.width, f.width),
                                                                centre(y - a.y, a.height, f.height))).y
                                    : 16;
        wrong += out[static_cast<size_t>(y) * 1920 + x] != want;
      }
    }
    // The output is planar: 2073600 luma bytes, then Cb and Cr at half width and half height,
    // 518400 bytes each. Cb therefore starts at cb and Cr at cb + cb / 4, with 960 bytes to a row.
    const size_t cb = 1920 * 1080;
    for (int y = 0; y < a.height / 2; ++y) {
      for (int x = 0; x < a.width / 2; ++x) {
        const host::VideoColour c = host::ToVideoColour(f.at(centre(x, a.width / 2, f.width), centre(y, a.height / 2, f.height)));
        const size_t at = static_cast<size_t>(a.y / 2 + y) * 960 + a.x / 2 + x;
        wrong += out[cb + at] != c.cb;
        wrong += out[cb + cb / 4 + at] != c.cr;
      }
    }
    EXPECT_EQ(wrong, 0) << f.width << "x" << f.height;
    host::FrameScaler plain(1920, 1080);
    plain.Scale(f.pixels.data(), f.width, f.height, f.width);
    EXPECT_TRUE(plain.output() == out) << "a scaler without a look is the pixel look";
  }
}

TEST(LookFaces, TheRecordingShowsThePaintersPicture) {
  const machine::Frame f = Noise(320, 200);
  for (const Look look : {Look::kSharp, Look::kCrt}) {
    // The first size is itself 4:3; the second is wider, so bars are checked too.
    for (const auto& [width, height] : {std::pair{1440, 1080}, std::pair{3840, 2160}}) {
      const host::PictureArea a = host::FitFourByThree(width, height);
      player::LookPainter painter;
      // Painted at exactly the area's size, so each painted pixel answers to one output pixel,
      // shifted by a.x and a.y, with no scaling in between.
      painter.Paint(f.pixels.data(), f.width, f.height, f.width, look, a.width, a.height);
      const std::vector<uint32_t>& picture = painter.picture();
      host::FrameScaler scaler(width, height, look);
      ASSERT_TRUE(scaler.Scale(f.pixels.data(), f.width, f.height, f.width));
      const std::vector<uint8_t>& out = scaler.output();
      int wrong = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const bool inside = x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
          const uint8_t want =
              inside ? host::ToVideoColour(picture[static_cast<size_t>(y - a.y) * a.width + (x - a.x)]).y : 16;
          wrong += out[static_cast<size_t>(y) * width + x] != want;
        }
      }
      EXPECT_EQ(wrong, 0) << player::LookName(look) << " at " << width << "x" << height;
      EXPECT_FALSE(scaler.Scale(f.pixels.data(), f.width, f.height, f.width)) << "the same picture again";
      // Rows changed: only what they reach is painted and converted again,
      // and the picture is the one a fresh recorder makes.
      machine::Frame changed = f;
      // The XOR changes every pixel of row 77, whatever its colour. A row in the middle has
      // neighbours on both sides, so a look that blends rows must also refresh output beyond the
      // row's own.
      for (int x = 0; x < 320; ++x) changed.pixels[static_cast<size_t>(77) * 320 + x] ^= 0x00FFFF;
      ASSERT_TRUE(scaler.Scale(changed.pixels.data(), f.width, f.height, f.width));
      host::FrameScaler fresh(width, height, look);
      fresh.Scale(changed.pixels.data(), f.width, f.height, f.width);
      EXPECT_TRUE(fresh.output() == scaler.output()) << player::LookName(look) << " at " << width << "x" << height;
    }
  }
}

#ifdef BEATFLASH_WINDOW
TEST(LookFaces, TheWindowScreenshotIsNearestNeighbourInPixelAndThePaintersPictureOtherwise) {
  for (const machine::Frame& f : {Noise(320, 200), Noise(720, 400), Noise(320, 480)}) {
    // pixel: each pixel the source pixel its corner falls in, as before.
    const machine::Frame shot = host::ShownPicture(f, 1280, 960, Look::kPixel);
    ASSERT_EQ(shot.pixels.size(), 1280u * 960u);
    int wrong = 0;
    for (int y = 0; y < 960; ++y)
      for (int x = 0; x < 1280; ++x) wrong += shot.at(x, y) != f.at(x * f.width / 1280, y * f.height / 960);
    EXPECT_EQ(wrong, 0) << f.width << "x" << f.height;
    for (const Look look : {Look::kSharp, Look::kCrt}) {
      player::LookPainter painter;
      painter.Paint(f.pixels.data(), f.width, f.height, f.width, look, 1280, 960);
      EXPECT_TRUE(host::ShownPicture(f, 1280, 960, look).pixels == painter.picture())
          << player::LookName(look) << " " << f.width << "x" << f.height;
    }
  }
}
#endif

}  // namespace
