// Ramp files as a designer writes them: a faulty one is refused naming the file and the field,
// `jexaro --ramp FILE` refuses it before any scene opens, the segment builder lays curves and
// gaps where the file says, and the theme lights the world while its ramp is shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/value.h"
#include "platform/mesh/world_theme.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "run/ramp_layout.h"
#include "run/ramp_path.h"
#include "support/game_process.h"

namespace {

// A small valid ramp: a straight run, a 30 degree right-hander, then a gap to a landing.
const char* kRamp = R"({
  "name": "Tiny", "width": 10, "thickness": 2,
  "theme": {"color": [0.5, 0.5, 0.5], "sky": [0.1, 0.2, 0.3]},
  "tracks": [
    {"name": "Descent", "start": [0, 100, 0], "pace": 20, "segments": [[20, 0], [40, 10, 30, 8]]},
    {"name": "Landing", "after": "Descent", "gap": [30, 5], "segments": [[50, 10]]}
  ],
  "zones": [
    {"name": "Goal", "kind": "CompleteTriggerChecker", "at": {"track": "Landing", "along": -10, "up": 3}, "size": [12, 8, 20]},
    {"name": "CatchVolume", "kind": "CatchVolume"}
  ],
  "parked": [{"name": "C7", "position": [0, 100, 5]}]
})";

Value Parse(const std::string& text) {
  TempDir dir;
  std::string path = dir.path() + "/ramp.json";
  std::ofstream(path) << text;
  std::string error;
  return RampLayout::LoadFile(path, error);
}

TEST(RampLayoutTest, AFaultyFileIsRefusedNamingTheFileAndTheField) {
  struct Case {
    std::string from, to;  // replaced in the valid ramp
    std::string field;
  } cases[] = {
      {"\"kind\": \"CompleteTriggerChecker\"", "\"kind\": \"Trampoline\"", "zones[0].kind: there is no zone kind 'Trampoline'"},
      {"\"C7\"", "\"C34\"", "parked[0].name: there is no vehicle 'C34'"},
      {"\"sky\"", "\"texture\": \"marble.png\", \"sky\"", "theme.texture: there is no texture 'marble.png'"},
      {"\"sky\"", "\"props\": \"unicorns\", \"sky\"", "theme.props: there is no prop kind 'unicorns'"},
      {"\"sky\"", "\"snow\": 2, \"sky\"", "theme.snow: a number from 0 to 1"},
      {"[40, 10, 30, 8]", "[40, \"steep\"]", "tracks[0].segments[1]"},
      {"\"after\": \"Descent\"", "\"after\": \"Nowhere\"", "tracks[1].after: no earlier track is named 'Nowhere'"},
      {"\"track\": \"Landing\"", "\"track\": \"Runout\"", "zones[0].at.track"},
      {"\"start\": [0, 100, 0]", "\"start\": [0, 100]", "tracks[0].start"},
      {"{\"name\": \"CatchVolume\", \"kind\": \"CatchVolume\"}",
       "{\"name\": \"RaftIn\", \"kind\": \"MakeAnimtrue\", \"carrier\": \"Raft\", \"position\": [0, 100, 0], \"size\": [4, 4, 4]}",
       "zones[1].carrier: no scenery object is named 'Raft'"},
      {"\"parked\":", "\"scenery\": [{\"name\": \"Buoy\", \"at\": {\"track\": \"Pier\"}}], \"parked\":",
       "scenery[0].at.track: no track is named 'Pier'"},
      {"\"name\": \"Tiny\",", "\"name\": \"Tiny\"", "not a JSON object"},  // malformed JSON
      // A ramp to build on past any ramp's number, however many digits it has.
      {"\"name\": \"Tiny\",", "\"base\": 4294967297, \"name\": \"Tiny\",", "base: there is no ramp to build on"},
      {"\"name\": \"Tiny\",", "\"base\": 1e300, \"name\": \"Tiny\",", "base: there is no ramp to build on"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string text = kRamp;
    ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
    text.replace(text.find(c.from), c.from.size(), c.to);
    std::string path = dir.path() + "/faulty.json";
    std::ofstream(path) << text;
    std::string error;
    EXPECT_TRUE(RampLayout::LoadFile(path, error).IsNull()) << c.field;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
  std::string error;
  EXPECT_TRUE(RampLayout::LoadFile(dir.path() + "/missing.json", error).IsNull());
  EXPECT_NE(error.find("missing.json"), std::string::npos);
}

TEST(RampLayoutTest, SegmentsTurnTheTrackAndAGapStartsTheNextTrackAwayFromTheEnd) {
  Engine::Get().Reset();
  Value layout = Parse(kRamp);
  ASSERT_FALSE(layout.IsNull());
  GameObject* ramp = RampLayout::Build(9, layout, nullptr, {});
  auto* path = ramp->GetComponent<RampPath>();
  ASSERT_NE(path, nullptr);
  // The line starts at the start, turns right (+x) through the bend and ends in the goal.
  EXPECT_NEAR(path->points.front().x, 0, 0.01f);
  const Vector3& end = path->points.back();
  EXPECT_GT(end.x, 20.0f) << "the right-hander and the gap lead towards +x";
  EXPECT_LT(end.y, 100 - 40 * 0.17f - 5) << "lower than the descent's end by the gap's drop at least";
  EXPECT_FLOAT_EQ(path->PaceAt(0), 20);
  GameObject* goal = nullptr;
  GameObject* catchZone = nullptr;
  for (auto* g : GameObject::FindAllByName("Goal")) goal = g;
  for (auto* g : GameObject::FindAllByName("CatchVolume")) catchZone = g;
  ASSERT_TRUE(goal && catchZone);
  EXPECT_LT(Vector3::Distance(goal->transform.position() - Vector3(0, 3, 0), end), 1.0f) << "the line ends in the goal";
  EXPECT_LT(catchZone->transform.position().y, 40.0f) << "well below everything";
  Engine::Get().Reset();
}

void ExpectColour(const Color& got, float r, float g, float b, const char* what) {
  EXPECT_NEAR(got.r, r, 1e-3f) << what;
  EXPECT_NEAR(got.g, g, 1e-3f) << what;
  EXPECT_NEAR(got.b, b, 1e-3f) << what;
}

TEST(RampLayoutTest, TheThemeLightsTheWorldWhileItsRampIsShownAndTheDaytimeLookComesBackAfter) {
  Engine::Get().Reset();
  std::string text = kRamp;
  const std::string theme = R"("theme": {"color": [0.5, 0.5, 0.5], "sky": [0.1, 0.2, 0.3]})";
  ASSERT_NE(text.find(theme), std::string::npos);
  text.replace(text.find(theme), theme.size(),
               R"("theme": {"name": "night", "sky": [0.1, 0.2, 0.3], "ground": [0.5, 0.4, 0.2], "zenith": [0.05, 0.1, 0.2],)"
               R"( "sun": [0.4, 0.45, 0.6], "mountains": [0.3, 0.2, 0.1], "snow": 0.5, "props": "lights"})");
  Value layout = Parse(text);
  ASSERT_FALSE(layout.IsNull());
  auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
  GameObject* ramp = RampLayout::Build(9, layout, nullptr, {});
  Engine::Get().Step(1);
  ExpectColour(camera->backgroundColor, 0.1f, 0.2f, 0.3f, "the horizon and the fog are the sky's");
  ExpectColour(RenderSettings::skyZenith, 0.05f, 0.1f, 0.2f, "zenith");
  ExpectColour(RenderSettings::groundColor, 0.5f, 0.4f, 0.2f, "the ground and its haze");
  ExpectColour(RenderSettings::groundAmbientLight, 0.35f, 0.28f, 0.14f, "light from the ground");
  ExpectColour(RenderSettings::ambientLight, 0.0958f, 0.1293f, 0.1628f, "light from a sky that dark");
  ExpectColour(RenderSettings::sunTint, 0.4f, 0.45f, 0.6f, "moonlight");
  ExpectColour(RenderSettings::mountainsNear, 0.3f, 0.2f, 0.1f, "near range");
  ExpectColour(RenderSettings::mountainsFar, 0.2f, 0.2f, 0.2f, "far range, halfway to the sky");
  EXPECT_FLOAT_EQ(RenderSettings::snowLine, 0.5f);
  auto* look = ramp->GetComponent<WorldTheme>();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->props, "lights");

  ramp->SetActive(false);
  ExpectColour(RenderSettings::skyZenith, 0.12f, 0.32f, 0.72f, "daytime zenith");
  ExpectColour(RenderSettings::sunTint, 1, 1, 1, "daytime sun");
  EXPECT_FLOAT_EQ(RenderSettings::snowLine, 0);
  Engine::Get().Reset();
  RenderSettings::Reset();
}

TEST(RampLayoutTest, TheGameRefusesAFaultyRampFileBeforeOpeningAScene) {
  TempDir dir;
  std::string path = dir.path() + "/bad.json";
  std::string text = kRamp;
  text.replace(text.find("\"C7\""), 4, "\"C99\"");
  std::ofstream(path) << text;
  std::string log = dir.path() + "/game.log";
  int status = std::system(("ASAN_OPTIONS=detect_leaks=0 " + std::string(JEXARO_BINARY) + " --headless --frames 5 --data-dir " +
                            dir.path() + " --ramp " + path + " >" + log + " 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream in(log);
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(out.find(path + ": parked[0].name: there is no vehicle 'C99'"), std::string::npos) << out;
  EXPECT_EQ(out.find("Scene loaded"), std::string::npos) << "no scene opens half built";
}

}  // namespace
