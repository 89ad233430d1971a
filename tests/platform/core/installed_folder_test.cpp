#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/resources.h"
#include "support/game_process.h"

namespace {

// An installed executable finds its data in <prefix>/share/jexaro beside its <prefix>/bin; any
// other place (a build tree, a bare name, a prefix without the data) finds nothing.
TEST(InstalledFolder, OnlyAnExecutableInABinFolderWithItsShareFolderFindsIt) {
  TempDir root;
  std::filesystem::create_directories(root.path() + "/usr/share/jexaro/assets");
  std::filesystem::create_directories(root.path() + "/usr/bin");
  std::filesystem::create_directories(root.path() + "/build");
  struct Case {
    std::string executable, wanted;
  } cases[] = {
      {root.path() + "/usr/bin/jexaro", root.path() + "/usr/share/jexaro/assets"},
      {root.path() + "/build/jexaro", ""},
      {root.path() + "/opt/bin/jexaro", ""},
      {"jexaro", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Resources::InstalledFolder(c.executable, "assets"), c.wanted) << c.executable;
  EXPECT_EQ(Resources::InstalledFolder(root.path() + "/usr/bin/jexaro", "services_data"), "") << "a folder that is not there";
}

}  // namespace
