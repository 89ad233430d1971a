// The ramp overview draws a ramp file to scale: the side view shows the road's climbs and drops
// where the file puts them, the top view its width and what lies beside it, and the tool and its
// script write the PNG, or refuse a faulty file naming the field.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/image_file.h"
#include "run/ramp_overview.h"
#include "support/game_process.h"
#include "support/log_watch.h"
#include "support/shell_script.h"

namespace {

// A red road along +z: 100 m flat at 200 m up, then 100 m down at 30 degrees; a blue pad 30 m
// to the road's right, halfway along the flat, its top 50 m below the road's.
const char* kRamp = R"({
  "name": "Sketch", "width": 10, "thickness": 2,
  "theme": {"color": [1, 0, 0], "ground": [0, 0, 1], "sky": [0.5, 0.6, 0.9]},
  "tracks": [{"name": "Deck", "start": [0, 200, 0], "segments": [[100, 0], [100, 30]]}],
  "blocks": [{"name": "Pad", "position": [30, 150, 50], "size": [10, 2, 10]}]
})";
constexpr float kLength = 100 + 86.6f;  // metres along the ground, start to end

struct Spot {
  int x = 0, y = 0;
};

// Where the picture shows the road (red) and the pad (blue), by rows and columns.
class Picture {
 public:
  explicit Picture(const Pixels& p) : p_(p) {}
  bool Red(int x, int y) const { return At(x, y, 0) > 100 && At(x, y, 1) < 40 && At(x, y, 2) < 40; }
  bool Blue(int x, int y) const { return At(x, y, 2) > 100 && At(x, y, 0) < 40 && At(x, y, 1) < 40; }
  template <typename Test>
  bool RowHas(int y, Test test) const {
    for (int x = 0; x < p_.width; ++x)
      if (test(x, y)) return true;
    return false;
  }
  // The first and last rows of the two views: each a run of rows showing the ramp.
  std::vector<std::pair<int, int>> Bands() const {
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < p_.height; ++y) {
      bool on = RowHas(y, [&](int x, int yy) { return Red(x, yy) || Blue(x, yy); });
      if (on && (bands.empty() || bands.back().second != y - 1)) bands.push_back({y, y});
      else if (on) bands.back().second = y;
    }
    return bands;
  }
  // The topmost and lowest pixel of `test` in column `x` between rows y0 and y1; -1 without one.
  template <typename Test>
  std::pair<int, int> Column(int x, int y0, int y1, Test test) const {
    std::pair<int, int> out{-1, -1};
    for (int y = y0; y <= y1; ++y)
      if (test(x, y)) out = {out.first < 0 ? y : out.first, y};
    return out;
  }
  template <typename Test>
  std::pair<int, int> Columns(int y0, int y1, Test test) const {
    std::pair<int, int> out{-1, -1};
    for (int x = 0; x < p_.width; ++x)
      for (int y = y0; y <= y1; ++y)
        if (test(x, y)) {
          out = {out.first < 0 ? x : out.first, x};
          break;
        }
    return out;
  }

 private:
  int At(int x, int y, int c) const { return p_.rgba[(std::size_t(y) * p_.width + x) * 4 + c]; }
  const Pixels& p_;
};

class RampOverviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    watch.Start();
    file = dir.path() + "/sketch.json";
    std::ofstream(file) << kRamp;
  }
  void TearDown() override {
    watch.Check();
    Engine::Get().Reset();
  }
  LogWatch watch;
  TempDir dir;
  std::string file;
};

TEST_F(RampOverviewTest, TheSideAndTopViewsShowTheRoadAndWhatIsBesideItWhereTheFilePutsThem) {
  Pixels image;
  std::string error;
  ASSERT_TRUE(RampOverview::DrawFile(file, image, error, 800, 700)) << error;
  ASSERT_EQ(image.width, 800);
  ASSERT_EQ(image.height, 700);
  Picture pic(image);
  auto red = [&](int x, int y) { return pic.Red(x, y); };
  auto blue = [&](int x, int y) { return pic.Blue(x, y); };
  auto bands = pic.Bands();
  // The side view shows the pad under the road; the top view shows it apart, beside the road.
  ASSERT_EQ(bands.size(), 3u) << "a side view above a top view";
  auto [sideTop, sideBottom] = bands[0];
  int planTop = bands[1].first, planBottom = bands[2].second;

  // Both views at one scale, lined up: the road spans the same columns in each.
  auto [x0, x1] = pic.Columns(sideTop, sideBottom, red);
  auto [px0, px1] = pic.Columns(planTop, planBottom, red);
  EXPECT_NEAR(px0, x0, 2);
  EXPECT_NEAR(px1, x1, 2);
  float perMetre = (x1 - x0) / kLength;
  ASSERT_GT(perMetre, 2) << "the ramp fills the picture";
  auto along = [&](float metres) { return x0 + int(std::lround(metres * perMetre)); };

  // Side view: the start on the left, flat at the top for 100 m, then 30 degrees down.
  int flat = pic.Column(along(25), sideTop, sideBottom, red).first;
  EXPECT_NEAR(flat, pic.Column(along(75), sideTop, sideBottom, red).first, 1);
  for (float m : {130.0f, 170.0f}) {
    float drop = (m - 100) * std::tan(30 * 3.14159265f / 180);
    EXPECT_NEAR(pic.Column(along(m), sideTop, sideBottom, red).first - flat, drop * perMetre, 2.5f * perMetre) << m << " m along";
  }
  // The pad halfway along the flat, its top 50 m under the road's.
  EXPECT_NEAR(pic.Column(along(50), sideTop, sideBottom, blue).first - flat, 50 * perMetre, 2 * perMetre);
  EXPECT_EQ(pic.Column(along(150), sideTop, sideBottom, blue).first, -1) << "nothing under the slope";

  // Top view: a straight band 10 m wide, with the pad 30 m to its right (down in the picture).
  auto nearEnd = pic.Column(along(20), planTop, planBottom, red), farEnd = pic.Column(along(180), planTop, planBottom, red);
  EXPECT_NEAR(nearEnd.second - nearEnd.first + 1, 10 * perMetre, 2 * perMetre);
  EXPECT_NEAR(farEnd.first, nearEnd.first, 1.5f * perMetre);
  auto pad = pic.Column(along(50), planTop, planBottom, blue);
  ASSERT_GE(pad.first, 0);
  EXPECT_NEAR((pad.first + pad.second) * 0.5f - (nearEnd.first + nearEnd.second) * 0.5f, 30 * perMetre, 1.5f * perMetre);
  auto padColumns = pic.Columns(planTop, planBottom, blue);
  EXPECT_NEAR((padColumns.first + padColumns.second) * 0.5f, along(50), 1.5f * perMetre);
}

TEST_F(RampOverviewTest, TheScriptWritesThePictureAndRefusesAFaultyFileNamingTheField) {
  std::string out = dir.path() + "/sketch.png";
  std::string script = std::string(JEXARO_SOURCE_DIR) + "/scripts/ramp_overview";
  std::string tool = std::string("JEXARO_RAMP_OVERVIEW=") + JEXARO_RAMP_OVERVIEW_BINARY + " ";
  CommandOutput made = RunLine(tool + script + " " + file + " " + out);
  ASSERT_EQ(made.status, 0) << made.text;
  Pixels image;
  ASSERT_TRUE(ImageFile::Load(out, image));
  EXPECT_EQ(image.width, RampOverview::kWidth);
  EXPECT_EQ(image.height, RampOverview::kHeight);
  int red = 0;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) red += image.rgba[i] > 100 && image.rgba[i + 1] < 40 && image.rgba[i + 2] < 40;
  EXPECT_GT(red, 1000) << "the road is drawn";

  std::string faulty = dir.path() + "/faulty.json", faultyOut = dir.path() + "/faulty.png";
  std::string text = kRamp;
  text.replace(text.find("[100, 30]"), 9, "[100, \"steep\"]");
  std::ofstream(faulty) << text;
  CommandOutput refused = RunLine(tool + script + " " + faulty + " " + faultyOut);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.text.find("Ramp file " + faulty + ": tracks[0].segments[1]"), std::string::npos) << refused.text;
  EXPECT_FALSE(std::filesystem::exists(faultyOut));
}

}  // namespace
