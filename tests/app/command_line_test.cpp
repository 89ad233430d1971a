// The game's own command line answers --help and --version without opening anything.
#include <gtest/gtest.h>


#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell_script.h"

namespace {

// The game under test, without the leak report a sanitized build prints at exit.
CommandOutput RunGame(const std::string& args) {
  return RunLine("ASAN_OPTIONS=detect_leaks=0 " + std::string(JEXARO_BINARY) + " " + args);
}

// Every flag the README's table of the game executable lists, as written in its first column.
std::vector<std::string> ReadmeFlags() {
  std::string readme = ReadFile(std::string(JEXARO_SOURCE_DIR) + "/README.md");
  std::size_t table = readme.find("| flag | meaning |");
  std::vector<std::string> flags;
  if (table == std::string::npos) return flags;
  std::istringstream rows(readme.substr(table));
  std::string row;
  std::getline(rows, row);  // header
  std::getline(rows, row);  // rule
  std::regex flag("^\\| `(--[a-z-]+)");
  while (std::getline(rows, row) && row.rfind("|", 0) == 0) {
    std::smatch m;
    if (std::regex_search(row, m, flag)) flags.push_back(m[1]);
  }
  return flags;
}

TEST(CommandLine, HelpPrintsEveryFlagOfTheReadmeTable) {
  std::vector<std::string> flags = ReadmeFlags();
  ASSERT_GE(flags.size(), 18u) << "the README's flag table was not found";
  for (const char* arg : {"--help", "-h"}) {
    CommandOutput help = RunGame(arg);
    EXPECT_EQ(help.status, 0) << arg;
    EXPECT_EQ(help.text.rfind("usage: jexaro", 0), 0u) << help.text;
    for (const std::string& f : flags)
      EXPECT_TRUE(std::regex_search(help.text, std::regex("\n  " + f + "[ ,]"))) << f << " is in the README but not described by " << arg;
  }
  // A bad argument names itself and shows the same help, with a failing status.
  CommandOutput bad = RunGame("--no-such-flag");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.text.find("unknown argument '--no-such-flag'"), std::string::npos) << bad.text;
  EXPECT_NE(bad.text.find("usage: jexaro"), std::string::npos);
}

TEST(CommandLine, VersionNamesTheVersionAndTheExecutablesBuildId) {
  CommandOutput version = RunGame("--version");
  EXPECT_EQ(version.status, 0);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(version.text, m, std::regex("jexaro 1\\.0\\.0 \\(build ([0-9a-f]{16,})\\)\n"))) << version.text;
  // The id is the one the linker wrote into the executable's GNU build-id note.
  if (OnPath("readelf")) {
    CommandOutput notes = RunLine("readelf -n " + std::string(JEXARO_BINARY));
    EXPECT_NE(notes.text.find("Build ID: " + m[1].str()), std::string::npos) << notes.text;
  }
}

}  // namespace
