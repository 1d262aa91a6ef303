// The keys as the README and the manual page list them are the player's
// own table (player/controls.h), the one the window's help shows: a key
// added, renamed or described anew in one place and not the others fails.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "player/controls.h"

namespace {

std::string SourceFile(const std::string& path) {
  std::ifstream in(std::string(BEATFLASH_SOURCE_DIR) + "/" + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(KeyDocs, TheReadmeAndTheManualPageListThePlayersTable) {
  const std::string readme = SourceFile("README.md");
  const std::string page = SourceFile("docs/beatflash.6");
  const size_t table = readme.find("| key | in the window |\n|---|---|\n");
  ASSERT_NE(table, std::string::npos);
  std::string expected = "| key | in the window |\n|---|---|\n";
  std::string expected_page;
  for (const player::ControlInfo& c : player::Controls()) {
    expected += std::string("| ") + c.keys + " | " + c.what + " |\n";
    expected_page += std::string(".B ") + c.keys + "\n" + c.what + "\n.TP\n";
  }
  EXPECT_EQ(readme.substr(table, expected.size()), expected);
  EXPECT_EQ(readme.substr(table + expected.size(), 1), "\n") << "a row the table does not have";
  const size_t keys = page.find(".SH KEYS\n");
  ASSERT_NE(keys, std::string::npos);
  const size_t first = page.find(".B ", keys);
  ASSERT_NE(first, std::string::npos);
  // The last entry ends with .PP rather than .TP.
  expected_page.replace(expected_page.size() - 4, 4, ".PP\n");
  EXPECT_EQ(page.substr(first, expected_page.size()), expected_page);
}

}  // namespace
