// A checkpoint placed on a ramp's own tracks: the catch volume under the gap before the landing
// ("ahead" below zero) and the restore point on the descent's surface, facing down it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "checkpoints/save_me.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "run/ramp_layout.h"
#include "support/game_process.h"

namespace {

// Heading +x: 20 m level, then 100 m at 10 degrees downhill, a 30 m gap dropping 5 m, a landing.
const char* kRamp = R"({
  "name": "Tiny",
  "tracks": [
    {"name": "Descent", "start": [0, 100, 0], "heading": 90, "segments": [[20, 0], [100, 10]]},
    {"name": "Landing", "after": "Descent", "gap": [30, 5], "segments": [[50, 10]]}
  ],
  "zones": [
    {"name": "CheckpointJump", "kind": "SaveMe1", "at": {"track": "Landing", "along": 0, "ahead": -10, "up": -8},
     "size": [40, 10, 40], "savepoint": {"track": "Descent", "along": 70, "up": 1}}
  ]
})";

Value Load(const std::string& text, std::string& error) {
  TempDir dir;
  std::string path = dir.path() + "/ramp.json";
  std::ofstream(path) << text;
  return RampLayout::LoadFile(path, error);
}

void ExpectNear(const Vector3& got, const Vector3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.z, want.z, 0.01f) << what;
}

TEST(CheckpointLayoutTest, TheVolumeSitsUnderTheGapAndTheRestorePointOnTheDescentFacingDownIt) {
  Engine::Get().Reset();
  std::string error;
  Value layout = Load(kRamp, error);
  ASSERT_FALSE(layout.IsNull()) << error;
  RampLayout::Build(9, layout, nullptr, {});
  GameObject* zone = GameObject::Find("Ramp9/CheckpointJump");
  ASSERT_NE(zone, nullptr);
  // The descent ends at (118.48, 82.64, 0), the landing starts 30 m on and 5 m lower.
  ExpectNear(zone->transform.position(), {138.48f, 69.64f, 0}, "10 m back from the landing, 8 m under it");
  auto* cp = zone->GetComponent<SaveMe1>();
  ASSERT_TRUE(cp && cp->savepoint);
  ExpectNear(cp->savepoint->transform.position(), {69.24f, 92.32f, 0}, "50 m down the slope, 1 m over it");
  ExpectNear(cp->savepoint->transform.forward(), {0.985f, -0.174f, 0}, "facing down the 10 degree slope");
  Engine::Get().Reset();

  std::string text = kRamp;
  text.replace(text.find("\"Descent\", \"along\": 70"), 9, "\"Nowhere\"");
  EXPECT_TRUE(Load(text, error).IsNull());
  EXPECT_NE(error.find("zones[0].savepoint.track: no track is named 'Nowhere'"), std::string::npos) << error;
}

}  // namespace
