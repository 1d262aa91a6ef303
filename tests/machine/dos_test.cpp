// DOS files: plain names in the current directory only; the clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "machine/machine.h"

namespace {

namespace fs = std::filesystem;

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("beatflash_dos_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "Song.S3M") << "0123456789";
    std::ofstream(dir.parent_path() / "outside.txt") << "secret";
    pc.dos().SetDirectory(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  machine::Machine pc;
};

TEST_F(DosFiles, OpensCaseInsensitivelyAndReadsWithSeeks) {
  int h = 0;
  ASSERT_EQ(pc.dos().Open("song.s3m", &h), 0);
  uint8_t buf[16];
  uint16_t got = 0;
  ASSERT_EQ(pc.dos().Seek(h, 4), 0);
  ASSERT_EQ(pc.dos().Read(h, buf, 16, &got), 0);
  EXPECT_EQ(got, 6);  // a short read past the end is not an error in DOS
  EXPECT_EQ(buf[0], '4');
  EXPECT_EQ(pc.dos().Close(h), 0);
  EXPECT_EQ(pc.dos().Close(h), machine::dos_error::kInvalidHandle);
}

TEST_F(DosFiles, RefusesPathsAndNamesOutsideTheDirectory) {
  int h = 0;
  for (const char* name : {"../outside.txt", "sub/x", "..\\outside.txt", "C:SONG.S3M", "", ".", "..", "missing.s3m"}) {
    EXPECT_EQ(pc.dos().Open(name, &h), machine::dos_error::kFileNotFound) << name;
  }
}

TEST_F(DosFiles, MappedNameShowsAnotherHostFile) {
  pc.dos().MapFile("MUSIIKKI.S3M", dir.parent_path() / "outside.txt");
  int h = 0;
  ASSERT_EQ(pc.dos().Open("musiikki.s3m", &h), 0);
  uint8_t buf[6];
  uint16_t got = 0;
  pc.dos().Read(h, buf, 6, &got);
  EXPECT_EQ(std::string(buf, buf + got), "secret");
  fs::remove(dir.parent_path() / "outside.txt");
}

TEST(DosClock, FollowsTheBiosTickCounter) {
  machine::Machine pc;
  pc.dos().SetClock(13, 45, 30);
  machine::DosTime t = pc.dos().GetTime();
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 45);
  EXPECT_EQ(t.second, 30);
  pc.BusyWaitUntil(machine::SecondsToUnits(61.2));  // the clock moves in 55 ms ticks
  t = pc.dos().GetTime();
  EXPECT_EQ(t.minute, 46);
  EXPECT_EQ(t.second, 31);
}

}  // namespace
