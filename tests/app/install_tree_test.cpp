// `cmake --install` lays out a game that runs from wherever it was installed, with the menu
// entry, icons and AppStream metadata a desktop reads, all passing their validators.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/render/image_file.h"
#include "support/game_process.h"
#include "support/shell_script.h"

namespace {

// Installs the built game once into a temporary folder that the tests of the suite share, as an
// install is too much to repeat for each. The tests only read the tree, so their order does not
// matter.
class InstallTree : public ::testing::Test {
 protected:
  // Keeps the status and output instead of checking them here, so that SetUp can fail each test
  // with the install log as its message.
  static void SetUpTestSuite() {
    prefix_ = new TempDir();
    CommandOutput install = RunLine("cmake --install " + std::string(JEXARO_BUILD_DIR) + " --prefix " + prefix_->path());
    installStatus_ = install.status;
    installLog_ = install.text;
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so a failed install does not bring
  // a trail of missing files.
  void SetUp() override { ASSERT_EQ(installStatus_, 0) << installLog_; }
  static std::string P(const std::string& rel) { return prefix_->path() + "/" + rel; }

  static TempDir* prefix_;
  static int installStatus_;
  static std::string installLog_;
};
TempDir* InstallTree::prefix_ = nullptr;
// Not 0 until an install has run, so SetUp cannot pass by default.
int InstallTree::installStatus_ = -1;
std::string InstallTree::installLog_;

TEST_F(InstallTree, HoldsTheGameItsServersAssetsMenuEntryAndMetadata) {
  for (const char* exe : {"bin/jexaro", "bin/jexaro_services_server", "bin/jexaro_room_server"}) {
    auto perms = std::filesystem::status(P(exe)).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none) << exe << " is missing or not executable";
  }
  for (const char* file : {"share/applications/jexaro.desktop", "share/metainfo/com.velmora.jexaro.metainfo.xml",
                           "share/jexaro/assets/vehicles.json", "share/jexaro/assets/MultiLanguageData.txt",
                           "share/jexaro/assets/config/BaseData.txt", "share/jexaro/services_data"})
    EXPECT_TRUE(std::filesystem::exists(P(file))) << file;
  EXPECT_FALSE(std::filesystem::exists(P("bin/jexaro_icon_maker"))) << "the build's icon tool is not part of the game";

  // Checks the picture's real size against the folder it lies in, since a desktop picks icons by
  // folder name.
  for (int size : {16, 32, 48, 64, 128, 256}) {
    std::string dim = std::to_string(size) + "x" + std::to_string(size);
    Pixels icon;
    ASSERT_TRUE(ImageFile::Load(P("share/icons/hicolor/" + dim + "/apps/jexaro.png"), icon)) << dim;
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
    // A tile with see-through corners and a solid middle.
    EXPECT_EQ(icon.rgba[3], 0) << dim;
    // Four bytes a pixel, with alpha last. For size 16 the middle pixel starts at (8 * 16 + 8) * 4
    // = 544, so its alpha is byte 547.
    std::size_t middle = (std::size_t(size / 2) * size + size / 2) * 4;
    EXPECT_EQ(icon.rgba[middle + 3], 255) << dim;
  }

  // The metadata shows the README's screenshots.
  std::string metainfo = ReadFile(P("share/metainfo/com.velmora.jexaro.metainfo.xml"));
  // Each picture has to be named in the metadata and present in the source tree, so renaming one
  // on either side is noticed.
  for (const char* shot : {"menu.png", "character_carousel.png", "ramp_page.png", "off_the_kicker.png", "landing.png", "race.png"}) {
    EXPECT_NE(metainfo.find("/" + std::string(shot) + "</image>"), std::string::npos) << shot;
    EXPECT_TRUE(std::filesystem::exists(std::string(JEXARO_SOURCE_DIR) + "/docs/screenshots/" + shot)) << shot;
  }
  // The id has to equal the file name of the installed menu entry, which is how the metadata is
  // tied to it.
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">jexaro.desktop</launchable>"), std::string::npos);
}

TEST_F(InstallTree, DesktopEntryAndMetadataPassTheirValidators) {
  // Fatal checks, because without the tools the runs below would fail for a reason that has
  // nothing to do with the files.
  ASSERT_TRUE(OnPath("desktop-file-validate")) << "bash scripts/setup installs desktop-file-utils";
  ASSERT_TRUE(OnPath("appstreamcli")) << "bash scripts/setup installs appstream";
  CommandOutput desktop = RunLine("desktop-file-validate " + P("share/applications/jexaro.desktop"));
  EXPECT_EQ(desktop.status, 0) << desktop.text;
  // The validator can print hints and still exit with 0, so the output has to be empty too.
  EXPECT_EQ(desktop.text, "") << "the entry draws no hints either";
  // With --no-net the links in the metadata are not fetched, so the result does not depend on a
  // connection.
  CommandOutput metainfo = RunLine("appstreamcli validate --no-net " + P("share/metainfo/com.velmora.jexaro.metainfo.xml"));
  EXPECT_EQ(metainfo.status, 0) << metainfo.text;
}

TEST_F(InstallTree, TheInstalledGameAndServerFindTheirFilesBesideThemselves) {
  TempDir data;
  // Nothing tells the game where its assets are: it finds them from its own place.
  CommandOutput run = RunLine("env -u JEXARO_ASSETS ASAN_OPTIONS=detect_leaks=0 " + P("bin/jexaro") + " --headless --frames 60 --data-dir " +
                       data.path());
  // JEXARO_ASSETS is removed from the environment of this run, or a value set on the developer's
  // machine could stand in for the search.
  EXPECT_EQ(run.status, 0) << run.text;
  EXPECT_NE(run.text.find("Assets folder: " + P("share/jexaro/assets") + "\n"), std::string::npos) << run.text;
  EXPECT_EQ(run.text.find("[error]"), std::string::npos) << run.text;

  // The services server says what it serves once it listens; the port file is the signal.
  std::string portFile = data.path() + "/services.port";
  // Port 0 lets the system choose a free port. The shell looks for a filled port file up to 100
  // times, 0.1 seconds apart, so about ten seconds at most, then stops the server and waits for it
  // so that its output is complete.
  CommandOutput served = RunLine("sh -c '" + P("bin/jexaro_services_server") + " --port 0 --port-file " + portFile +
                          " & pid=$!; for i in $(seq 100); do [ -s " + portFile + " ] && break; sleep 0.1; done; kill $pid; wait $pid'");
  // The text is what counts here. The status is not checked, as the server is ended by a signal.
  EXPECT_NE(served.text.find("serving " + P("share/jexaro/services_data") + " on "), std::string::npos) << served.text;
}

}  // namespace
