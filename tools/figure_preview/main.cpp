// Draws the figures of the hidden part straight from their tables, as the
// 320x480 screen shows them on a 4:3 monitor (each pixel two dots wide), so
// that a figure can be judged without running the show.
//
//   figure_preview DIR   writes DIR/circle.png, stroke.png, shape_c.png,
//                        shape_d.png and line.png
#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hidden/figures.h"
#include "hidden/point_cloud.h"

namespace {

// Renders five point figures to greyscale PNG files. The main function points the global
// PointCloud at its own buffers, runs the builders that fill them, then passes each buffer through
// Draw and WritePng. The pointers must be set before the builders run, and the first file that
// fails ends the run with exit code 1.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& grey) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so a failure in any later png call frees the
  // structs, closes the file and returns false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) png_write_row(png, grey.data() + y * kWidth);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a failed close also counts as a failed write.
  return std::fclose(out) == 0;
}

std::vector<uint8_t> Draw(const TargetPoint* shape) {
  std::vector<uint8_t> grey(kWidth * kHeight, 0);
  for (int i = 0; i < kCloudPoints; ++i) {
    const int x = shape[i].x;
    const int y = shape[i].y;
    // Points off the 320x480 screen are skipped; x = 319 fills columns 638 and 639, the last two
    // of the row.
    if (x < 0 || x >= 320 || y < 0 || y >= 480) continue;
    grey[y * kWidth + 2 * x] = 255;
    grey[y * kWidth + 2 * x + 1] = 255;
  }
  return grey;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: figure_preview DIR\n");
    return 2;
  }
  static std::array<std::array<TargetPoint, kCloudPoints>, 5> figures{};
  PointCloud.CircleShape = figures[0].data();
  PointCloud.StrokeShape = figures[1].data();
  PointCloud.ShapeC = figures[2].data();
  PointCloud.ShapeD = figures[3].data();
  PointCloud.LineShape = figures[4].data();
  BuildSinTable();
  BuildCircleShape();
  BuildStrokeShape();
  BuildShapeC();
  BuildShapeD();
  BuildLineShape();

  const std::filesystem::path dir = argv[1];
  // Names follow the order of the buffers assigned above: index 2 is ShapeC and goes to
  // shape_c.png.
  const char* names[] = {"circle.png", "stroke.png", "shape_c.png", "shape_d.png", "line.png"};
  for (size_t f = 0; f < figures.size(); ++f) {
    if (!WritePng(dir / names[f], Draw(figures[f].data()))) {
      std::fprintf(stderr, "figure_preview: cannot write %s\n", (dir / names[f]).c_str());
      return 1;
    }
  }
  return 0;
}
