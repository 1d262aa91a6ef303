// DOS files: plain names in the current directory only; the clock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "machine/machine.h"

namespace {

namespace fs = std::filesystem;

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder and the file beside it ("../outside.txt") in a folder of
    // this process's own, so that test processes running at once never
    // share or remove each other's file.
    dir = fs::temp_directory_path() / ("beatflash_dos_" + std::to_string(::getpid())) / "dos";
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "Song.S3M") << "0123456789";
    std::ofstream(dir.parent_path() / "outside.txt") << "secret";
    pc.dos().SetDirectory(dir);
  }
  void TearDown() override { fs::remove_all(dir.parent_path()); }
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

// The first bytes the program reads under `name`, or "" when it cannot open it.
std::string ReadStart(machine::Dos& dos, const char* name) {
  int h = 0;
  if (dos.Open(name, &h) != 0) return "";
  uint8_t buf[16];
  uint16_t got = 0;
  dos.Read(h, buf, sizeof buf, &got);
  dos.Close(h);
  return std::string(buf, buf + got);
}

TEST_F(DosFiles, OnlyRegularFilesInsideTheFolderOnceLinksAreResolved) {
  fs::create_symlink(dir.parent_path() / "outside.txt", dir / "out.txt");
  fs::create_symlink("/etc/passwd", dir / "passwd");
  fs::create_symlink("Song.S3M", dir / "inside.s3m");
  fs::create_symlink("sub/../Song.S3M", dir / "around.s3m");
  fs::create_symlink("nowhere", dir / "dangling");
  fs::create_symlink("sub", dir / "subdir");
  std::ofstream(dir / "sub" / "deep.txt") << "deep";
  fs::create_symlink("sub/deep.txt", dir / "deep.txt");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    const char* reads;  // "" = not there for the program
  };
  for (const Case& c : std::array<Case, 9>{{{"out.txt", ""},
                                             {"passwd", ""},
                                             {"inside.s3m", "0123456789"},
                                             {"AROUND.S3M", "0123456789"},
                                             {"dangling", ""},
                                             {"subdir", ""},
                                             {"sub", ""},
                                             {"deep.txt", "deep"},
                                             {"pipe", ""}}}) {
    EXPECT_EQ(ReadStart(pc.dos(), c.name), c.reads) << c.name;
  }
}

TEST_F(DosFiles, NamesDifferingInCaseTheExactSpellingThenTheFirstInByteOrder) {
  std::ofstream(dir / "song.s3m") << "lower";
  std::ofstream(dir / "SONG.s3m") << "mixed";
  EXPECT_EQ(ReadStart(pc.dos(), "song.s3m"), "lower");
  EXPECT_EQ(ReadStart(pc.dos(), "Song.S3M"), "0123456789");
  EXPECT_EQ(ReadStart(pc.dos(), "SONG.s3m"), "mixed");
  EXPECT_EQ(ReadStart(pc.dos(), "SONG.S3M"), "mixed");  // "SONG.s3m" < "Song.S3M" < "song.s3m"
  // A match that is not a regular file gives way to one that is.
  fs::create_directory(dir / "A.TXT");
  std::ofstream(dir / "a.txt") << "file";
  EXPECT_EQ(ReadStart(pc.dos(), "A.TXT"), "file");
}

TEST_F(DosFiles, ProvidedBytesShowWhereNeitherAMappingNorTheFolderHasTheName) {
  static const uint8_t kBuiltIn[] = {'b', 'u', 'i', 'l', 't'};
  pc.dos().ProvideFile("BUILTIN.BIN", kBuiltIn);
  pc.dos().ProvideFile("song.s3m", kBuiltIn);
  EXPECT_EQ(ReadStart(pc.dos(), "builtin.bin"), "built");
  EXPECT_EQ(ReadStart(pc.dos(), "song.s3m"), "0123456789");  // the folder's own wins
  pc.dos().MapFile("BUILTIN.BIN", dir / "Song.S3M");
  EXPECT_EQ(ReadStart(pc.dos(), "builtin.bin"), "0123456789");  // a mapping wins over both

  machine::Machine bare;  // no folder at all
  bare.dos().ProvideFile("x.bin", kBuiltIn);
  int h = 0;
  ASSERT_EQ(bare.dos().Open("X.BIN", &h), 0);
  uint8_t buf[8];
  uint16_t got = 0;
  ASSERT_EQ(bare.dos().Seek(h, 3), 0);
  ASSERT_EQ(bare.dos().Read(h, buf, 8, &got), 0);
  EXPECT_EQ(std::string(buf, buf + got), "lt");
  ASSERT_EQ(bare.dos().Seek(h, 100), 0);
  ASSERT_EQ(bare.dos().Read(h, buf, 8, &got), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(bare.dos().Close(h), 0);
  EXPECT_EQ(bare.dos().Open("song.s3m", &h), machine::dos_error::kFileNotFound);
}

TEST_F(DosFiles, KeepsTheBytesItServedAtTheirPlacesOnlyWhileAsked) {
  static const uint8_t kBuiltIn[] = {'b', 'u', 'i', 'l', 't'};
  pc.dos().ProvideFile("BUILTIN.BIN", kBuiltIn);
  auto read_at = [this](const char* name, uint32_t at, uint16_t count) {
    int h = 0;
    ASSERT_EQ(pc.dos().Open(name, &h), 0);
    uint8_t buf[16];
    uint16_t got = 0;
    ASSERT_EQ(pc.dos().Seek(h, at), 0);
    ASSERT_EQ(pc.dos().Read(h, buf, count, &got), 0);
    ASSERT_EQ(pc.dos().Close(h), 0);
  };
  read_at("song.s3m", 0, 4);
  EXPECT_TRUE(pc.dos().Served("SONG.S3M").bytes.empty());  // off by default
  pc.dos().KeepServedBytes(true);
  for (const char* name : {"song.s3m", "builtin.bin"}) {  // a folder file and one in memory
    SCOPED_TRACE(name);
    int h = 0;
    ASSERT_EQ(pc.dos().Open(name, &h), 0);
    uint8_t buf[16];
    uint16_t got = 0;
    // The end first, then the start: each piece lands where it was in the file.
    ASSERT_EQ(pc.dos().Seek(h, 3), 0);
    ASSERT_EQ(pc.dos().Read(h, buf, 2, &got), 0);
    ASSERT_EQ(pc.dos().Seek(h, 0), 0);
    ASSERT_EQ(pc.dos().Read(h, buf, 1, &got), 0);
    ASSERT_EQ(pc.dos().Close(h), 0);
  }
  const machine::ServedFile& song = pc.dos().Served("Song.s3m");
  EXPECT_EQ(std::string(song.bytes.begin(), song.bytes.end()), std::string("0\0\0" "34", 5));
  EXPECT_EQ(song.reads, 2u);
  const machine::ServedFile& built = pc.dos().Served("builtin.bin");
  EXPECT_EQ(std::string(built.bytes.begin(), built.bytes.end()), std::string("b\0\0" "lt", 5));
  read_at("song.s3m", 8, 4);  // opened again: only what this opening served
  EXPECT_EQ(std::string(song.bytes.begin(), song.bytes.end()), std::string(8, '\0') + "89");
  EXPECT_TRUE(pc.dos().Served("missing.bin").bytes.empty());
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
