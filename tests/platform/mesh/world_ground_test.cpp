// The ground far below a ramp: the town, the woods and the clouds keep off the line the vehicle
// drives and flies and off the ground under its blocks, no field or road runs through the town,
// a mesh never grows past what its 16-bit indices reach, and a dressed ramp has stands beside
// its goal and clouds under its start only when the start is high in the sky.
#include "platform/mesh/world_ground.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/mesh/world_look.h"
#include "platform/mesh/world_theme.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "support/log_watch.h"

namespace {

// A straight line along z at x = 0 from z = -400 to 400, 100 m up, over ground at 0, with
// 30 m kept clear either side, and a block's ground kept clear from x 100 to 160, z -50 to 50.
PropArea Area() {
  PropArea area;
  area.groundY = 0;
  area.line = {{0, 600, -400}, {0, 400, 0}, {0, 100, 400}};
  area.clearance = 30;
  area.keepOut = {{{100, 0, -50}, {160, 0, 50}}};
  area.start = area.line.front();
  area.goal = area.line.back();
  return area;
}

// Distance across the ground from the line above.
float FromLine(const Vector3& p) {
  if (p.z < -400) return std::hypot(p.x, p.z + 400);
  if (p.z > 400) return std::hypot(p.x, p.z - 400);
  return std::fabs(p.x);
}

void ExpectWellFormed(const ShapeMesh& mesh, const std::string& what) {
  EXPECT_LE(mesh.vertices.size(), 65536u) << what;
  EXPECT_EQ(mesh.indices.size() % 3, 0u) << what;
  for (uint16_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size()) << what;
}

TEST(WorldGroundTest, TownWoodsAndCloudsKeepOffTheLineAndTheGroundUnderBlocks) {
  PropArea area = Area();
  struct Case {
    std::string what;
    std::shared_ptr<const ShapeMesh> mesh;
    bool underStart;  // clouds may lie under the start, where the road is high above them
  } cases[] = {
      {"town", WorldGround::Town(area, {0, 0, 300}, 400, 3), false},
      {"woods", WorldGround::Woods(area, {0, 0, 0}, 1000, {0.2f, 0.5f, 0.2f}, 3), false},
      {"clouds", WorldGround::Clouds(area, 300, 3), true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.mesh) << c.what;
    ExpectWellFormed(*c.mesh, c.what);
    int nearLine = 0;
    for (const MeshVertex& v : c.mesh->vertices) {
      const Vector3& p = v.position;
      EXPECT_FALSE(p.x > 100 && p.x < 160 && p.z > -50 && p.z < 50) << c.what << " over the block's ground at " << p.x << ", " << p.z;
      if (FromLine(p) < 30) {
        ++nearLine;
        // The road is at least 80 m above a cloud near its line: 600 m at the start, 400 m halfway.
        float road = p.z < 0 ? 600 - 200 * (p.z + 400) / 400 : 400 - 300 * p.z / 400;
        EXPECT_TRUE(c.underStart && road > p.y + 80) << c.what << " on the line at " << p.x << ", " << p.z;
      }
    }
    if (!c.underStart) EXPECT_EQ(nearLine, 0) << c.what;
  }
}

TEST(WorldGroundTest, NoFieldOrRoadRunsThroughTheTownAndABigTownStaysWithinItsIndices) {
  Vector3 town = {300, 0, 200};
  for (const auto& [what, mesh] : {std::pair{"fields", WorldGround::Fields({0, 0, 0}, 1400, 5, town, 250)},
                                   std::pair{"roads", WorldGround::Roads({0, 0, 0}, 1400, town, 250)}}) {
    ASSERT_TRUE(mesh) << what;
    ExpectWellFormed(*mesh, what);
    for (const MeshVertex& v : mesh->vertices)
      ASSERT_GE(std::hypot(v.position.x - town.x, v.position.z - town.z), 250) << what << " in the town";
  }
  // A town far wider than any ramp's: it stops adding houses before its indices wrap.
  PropArea open;
  open.groundY = 0;
  auto big = WorldGround::Town(open, {0, 0, 0}, 5000, 9);
  ASSERT_TRUE(big);
  ExpectWellFormed(*big, "a wide town");
}

struct DrawingRenderer : Renderer {
  void CaptureScreenshot(const std::string&) override {}
};

GameObject* Solid(GameObject* parent, const std::string& name, const Vector3& position, const Vector3& size, float pitch = 0) {
  GameObject* g = GameObject::Create(name, parent);
  g->tag = "Ramp";
  g->transform.SetPosition(position);
  g->transform.SetEulerAngles({pitch, 0, 0});
  g->AddComponent<BoxCollider>()->size = size;
  auto* r = g->AddComponent<MeshRenderer>();
  r->shape = MeshShape::Box;
  r->size = size;
  return g;
}

// A ramp whose start deck is `startY` up, a descent, and a 20 m wide landing at 100 m with the
// goal on it: its ground lies 120 m under its lowest piece.
GameObject* Ramp(float startY) {
  GameObject* ramp = GameObject::Create("Ramp1");
  ramp->AddComponent<WorldTheme>()->props = "trees";
  Solid(ramp, "Start", {0, startY, -300}, {20, 1, 100});
  float drop = startY - 100;
  Solid(ramp, "Descent", {0, 100 + drop * 0.5f, -125}, {20, 1, std::hypot(drop, 250.0f)}, std::atan2(drop, 250.0f) * 57.29578f);
  Solid(ramp, "Landing", {0, 100, 100}, {20, 1, 200});
  GameObject* goal = GameObject::Create("Goal", ramp);
  goal->transform.SetPosition({0, 102, 120});
  auto* zone = goal->AddComponent<BoxCollider>();
  zone->size = {20, 4, 20};
  zone->isTrigger = true;
  return ramp;
}

int Count(const GameObject& g, const std::string& name) {
  int n = g.name == name;
  for (auto& child : g.children()) n += Count(*child, name);
  return n;
}

class DressedGroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logs.Start();
    Renderer::SetCurrent(&renderer);
  }
  void TearDown() override {
    Engine::Get().Reset();
    Renderer::SetCurrent(nullptr);
    logs.Check();
  }
  DrawingRenderer renderer;
  LogWatch logs;
};

TEST_F(DressedGroundTest, TheGoalHasStandsEitherSideOfTheRoadAndOnlyASkyStartHasClouds) {
  struct Case {
    float startY;
    int clouds;
  } cases[] = {{300, 0}, {600, 1}};  // ground at -20: 320 m and 620 m under the start
  for (const Case& c : cases) {
    GameObject* ramp = Ramp(c.startY);
    WorldLook::DressRamp(*ramp);
    // The farmland in nine tiles round the ramp, the town at its foot.
    EXPECT_EQ(Count(*ramp, "Fields"), 9);
    EXPECT_EQ(Count(*ramp, "Roads"), 9);
    EXPECT_GE(Count(*ramp, "Woods"), 1);
    EXPECT_EQ(Count(*ramp, "Town"), 1);
    EXPECT_EQ(Count(*ramp, "Clouds"), c.clouds) << c.startY;

    // Two stands along the goal, one each side, clear of the 20 m road, facing it.
    ASSERT_EQ(Count(*ramp, "Grandstand"), 2);
    float sides = 0;
    for (auto& child : ramp->children()[2]->children()) {
      if (child->name != "Grandstand") continue;
      auto* r = child->GetComponent<MeshRenderer>();
      ASSERT_TRUE(r && r->mesh && r->farMesh);
      Vector3 front = child->transform.TransformPoint({r->mesh->boundsMin.x, 0, 0});
      Vector3 back = child->transform.TransformPoint({r->mesh->boundsMax.x, 0, 0});
      EXPECT_GE(std::fabs(front.x), 10) << "the stand reaches over the road";
      EXPECT_GT(std::fabs(back.x), std::fabs(front.x)) << "it rises away from the road";
      EXPECT_NEAR(child->transform.position().z, 120, 20) << "beside the goal";
      sides += front.x > 0 ? 1 : -1;
    }
    EXPECT_EQ(sides, 0) << "one on each side";
    GameObject::Destroy(ramp);
    Engine::Get().Step(1);
  }
}

}  // namespace
