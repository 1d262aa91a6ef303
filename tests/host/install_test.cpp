// The program as a user installs it: `make install` lays out the binary
// (stripped), its manual page, a desktop entry and an icon; the binary, away
// from the build tree, plays the same show with its built-in song; `make
// uninstall` takes everything away again.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "support/file_bytes.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Standard output and standard error together.
test::CommandOutcome RunShell(const std::string& command) { return test::RunCommand(command + " 2>&1"); }

// The long options a text names where `pattern` matches.
std::set<std::string> Names(const std::string& text, const std::regex& pattern) {
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

// A headless run of `binary` from `folder` to show time 2: is the module loaded?
bool PlaysTheBuiltInSong(const fs::path& binary, const fs::path& folder) {
  const fs::path report = folder / "report.json";
  const test::CommandOutcome o = RunShell("cd '" + folder.string() + "' && '" + binary.string() +
                        "' --headless --quiet --clock 12:00:00 --until 2 --report report.json");
  EXPECT_EQ(o.exit_code, 0) << o.output;
  std::ifstream in(report);
  if (!in) return false;
  const nlohmann::json r = nlohmann::json::parse(in);
  // The loader's work before the first part shows that the song was read.
  EXPECT_GT(r["parts"][0]["start"].get<double>(), 0.2);
  return r["music"]["module_loaded"].get<bool>();
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root / "elsewhere"); }
  test::TempFolder folder{"beatflash_install_"};
  const fs::path root = folder.path();
};

TEST_F(Install, ACopiedBinaryPlaysTheBuiltInSong) {
  const fs::path copy = root / "elsewhere" / "beatflash";
  fs::copy_file(BEATFLASH_BINARY_DIR "/beatflash", copy);
  EXPECT_TRUE(PlaysTheBuiltInSong(copy, root / "elsewhere"));
}

TEST_F(Install, MakeInstallLaysOutTheFilesAndUninstallTakesThemAway) {
  const fs::path dest = root / "dest";
  const std::string make = "make --no-print-directory -C '" BEATFLASH_SOURCE_DIR "' BUILD='" BEATFLASH_BINARY_DIR
                           "' DESTDIR='" + dest.string() + "' PREFIX=/opt/bf ";
  const test::CommandOutcome installed = RunShell(make + "install-built");
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
  const fs::path prefix = dest / "opt" / "bf";
  const std::set<std::string> expected{"bin/beatflash", "share/man/man6/beatflash.6",
                                       "share/applications/beatflash.desktop",
                                       "share/icons/hicolor/256x256/apps/beatflash.png"};
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dest)) {
    if (e.is_regular_file()) files.insert(fs::relative(e.path(), prefix).string());
  }
  EXPECT_EQ(files, expected);
  EXPECT_TRUE((fs::status(prefix / "bin/beatflash").permissions() & fs::perms::owner_exec) != fs::perms::none);
  // Stripped: the build's symbol table and debug information stay behind.
  const test::CommandOutcome sections = RunShell("readelf -S -W '" + (prefix / "bin/beatflash").string() + "'");
  ASSERT_EQ(sections.exit_code, 0) << sections.output;
  EXPECT_NE(sections.output.find(" .text "), std::string::npos) << sections.output;
  for (const char* kept : {" .symtab ", " .debug_info "})
    EXPECT_EQ(sections.output.find(kept), std::string::npos) << kept;

  const fs::path binary = prefix / "bin" / "beatflash";
  EXPECT_TRUE(PlaysTheBuiltInSong(binary, root / "elsewhere"));
  const test::CommandOutcome version = RunShell("'" + binary.string() + "' --version");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(std::regex_match(version.output, std::regex("beatflash [0-9]+\\.[0-9]+\\.[0-9]+ \\(commit "
                                                          "([0-9a-f]{12}(-modified)?|unknown)\\)\n")))
      << version.output;

  // The manual page documents exactly the options --help lists.
  const test::CommandOutcome help = RunShell("'" + binary.string() + "' --help");
  ASSERT_EQ(help.exit_code, 0);
  const std::set<std::string> in_help = Names(help.output, std::regex("\n  (?:-h,)?--([a-z][a-z0-9-]*)"));
  std::string page = test::FileBytes(prefix / "share/man/man6/beatflash.6");
  page = std::regex_replace(page, std::regex("\\\\-"), "-");
  const size_t options = page.find(".SH OPTIONS"), keys = page.find(".SH KEYS");
  ASSERT_NE(options, std::string::npos);
  ASSERT_NE(keys, std::string::npos);
  const std::set<std::string> in_page =
      Names(page.substr(options, keys - options), std::regex("\n\\.TP\n\\.B[IR]? (?:-h \", \" )?--([a-z][a-z0-9-]*)"));
  EXPECT_GT(in_help.size(), 20u);
  // Files are FILE and folders DIR; the keys and the exit codes follow the options.
  for (const char* shown : {"--music FILE", "--play FILE", "--report FILE", "--wav FILE", "--record FILE",
                            "--dos-stdout FILE", "--trace FILE", "--screenshot T=FILE", "--dir DIR", "--frames DIR",
                            "\nKeys in the window", "\n  F12 ", "\nExit codes:\n", "\n  2  "})
    EXPECT_NE(help.output.find(shown), std::string::npos) << shown;
  EXPECT_EQ(in_page, in_help);
  for (const char* section : {".SH KEYS", ".SH EXIT STATUS", ".SH FILES", ".SH EXAMPLES"})
    EXPECT_NE(page.find(section), std::string::npos) << section;

  const std::string desktop = test::FileBytes(prefix / "share/applications/beatflash.desktop");
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=beatflash\n", "\nIcon=beatflash\n"})
    EXPECT_NE(desktop.find(line), std::string::npos) << line;
  // A 256x256 PNG with an alpha channel (colour type 6).
  const std::string icon = test::FileBytes(prefix / "share/icons/hicolor/256x256/apps/beatflash.png");
  ASSERT_GT(icon.size(), 33u);
  EXPECT_EQ(icon.substr(1, 3), "PNG");
  EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\1\0\0\0\1\0", 8));
  EXPECT_EQ(icon[25], 6);

  const test::CommandOutcome removed = RunShell(make + "uninstall");
  ASSERT_EQ(removed.exit_code, 0) << removed.output;
  for (const auto& e : fs::recursive_directory_iterator(dest)) EXPECT_FALSE(e.is_regular_file()) << e.path();
}

}  // namespace
