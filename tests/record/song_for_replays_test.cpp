// The song a run hands on to its replays: another process reads the bytes
// the run read, whatever happens to the song's file afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/record/song_for_replays.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(SongForReplays, AChildProcessReadsTheBytesReadEvenAfterTheFileChanged) {
  test::TempFolder dir("bf_song_replays_");
  // Larger than one write of a pipe, with every byte value in it.
  std::vector<uint8_t> bytes(200000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  const fs::path read = dir.path() / "as_read.s3m";
  WriteFile(read, bytes);

  const host::SongForReplays song(bytes);
  ASSERT_TRUE(song.path());
  // The file the run named is changed after it was read.
  WriteFile(dir.path() / "song.s3m", {1, 2, 3});
  // Each child opens it afresh from its first byte: twice in one child.
  const std::string path = song.path()->string();
  const std::string compare = "cmp -s '" + path + "' '" + read.string() + "' && cmp -s '" + path + "' '" +
                              read.string() + "'";
  EXPECT_EQ(std::system(compare.c_str()), 0) << compare;

  const host::SongForReplays none(std::nullopt);
  EXPECT_FALSE(none.path());
}

}  // namespace
