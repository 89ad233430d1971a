// The themed props: every kind is a valid low-poly mesh standing on its origin, and the scatter
// is the same for the same seed and keeps out of the band round the vehicle's line and from
// under other structures.
#include "platform/mesh/world_props.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Across the ground from `p` to the segment a-b.
float FromSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
  float dx = b.x - a.x, dz = b.z - a.z;
  float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
  return std::hypot(p.x - (a.x + dx * t), p.z - (a.z + dz * t));
}

TEST(WorldPropsTest, EveryKindIsAValidLowPolyMeshStandingOnItsOrigin) {
  const std::vector<std::string> kinds = {"trees", "pines", "palms", "cacti", "rocks", "dunes",
                                          "icebergs", "cranes", "towers", "lights", "lava"};
  EXPECT_EQ(WorldProps::Kinds(), kinds);
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(WorldProps::IsKnown(kind));
    auto body = WorldProps::Mesh(kind);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(WorldProps::Mesh(kind), body) << "one shared mesh per kind";
    bool glows = kind == "lights" || kind == "lava";
    auto glow = WorldProps::Mesh(kind, true);
    EXPECT_EQ(glow != nullptr, glows) << "only lamps and lava glow";
    int triangles = 0;
    for (const auto& mesh : {body, glow}) {
      if (!mesh) continue;
      triangles += mesh->triangleCount();
      ASSERT_EQ(mesh->indices.size() % 3, 0u);
      for (const MeshVertex& v : mesh->vertices) {
        ASSERT_NEAR(v.normal.magnitude(), 1.0f, 1e-3f);
        ASSERT_GE(v.position.y, mesh->boundsMin.y - 1e-4f);
        ASSERT_LE(v.position.y, mesh->boundsMax.y + 1e-4f);
      }
      // Standing on the ground (a boulder may sink a little into it), no taller than a tower,
      // and within its footprint across the ground.
      EXPECT_GE(mesh->boundsMin.y, -2.0f);
      EXPECT_LE(mesh->boundsMax.y, 80.0f);
      float reach = WorldProps::Footprint(kind);
      for (float c : {mesh->boundsMin.x, mesh->boundsMax.x, mesh->boundsMin.z, mesh->boundsMax.z})
        EXPECT_LE(std::fabs(c), reach + 0.01f);
    }
    EXPECT_GT(body->boundsMax.y, 1.0f);
    EXPECT_LE(triangles, 120) << "props are drawn by the hundred";
  }
  EXPECT_FALSE(WorldProps::IsKnown("unicorns"));
  EXPECT_EQ(WorldProps::Mesh("unicorns"), nullptr);
}

TEST(WorldPropsTest, TheScatterRepeatsForASeedAndKeepsClearOfTheLineAndOfTheGroundUnderBlocks) {
  // A ramp running north 600 m then bending east, its goal near the end.
  PropArea area;
  area.groundY = 40;
  area.line = {{0, 300, 0}, {0, 250, 600}, {300, 180, 900}};
  area.clearance = 35;
  area.keepOut = {{{100, 0, 200}, {250, 0, 400}}};  // the ground under a catch floor beside it
  area.start = area.line.front();
  area.goal = {280, 185, 880};
  for (const std::string& kind : {std::string("trees"), std::string("cranes"), std::string("dunes")}) {
    SCOPED_TRACE(kind);
    std::vector<PropSpot> spots = WorldProps::Scatter(kind, area, 7);
    ASSERT_FALSE(spots.empty());
    EXPECT_LE(spots.size(), 130u) << "a few hundred props for all the ramp's";
    std::vector<PropSpot> again = WorldProps::Scatter(kind, area, 7);
    ASSERT_EQ(again.size(), spots.size());
    bool differs = false;
    std::vector<PropSpot> other = WorldProps::Scatter(kind, area, 8);
    for (std::size_t i = 0; i < spots.size(); ++i) {
      EXPECT_EQ(again[i].position.x, spots[i].position.x);
      EXPECT_EQ(again[i].position.z, spots[i].position.z);
      EXPECT_EQ(again[i].yaw, spots[i].yaw);
      EXPECT_EQ(again[i].scale.y, spots[i].scale.y);
      differs = differs || i >= other.size() || other[i].position.x != spots[i].position.x;
    }
    EXPECT_TRUE(differs) << "another seed, another scatter";
    int nearGoal = 0, nearStart = 0;
    for (const PropSpot& s : spots) {
      EXPECT_FLOAT_EQ(s.position.y, 40);
      float reach = WorldProps::Footprint(kind) * std::max(s.scale.x, s.scale.z);
      float fromLine = std::min(FromSegment(s.position, area.line[0], area.line[1]), FromSegment(s.position, area.line[1], area.line[2]));
      EXPECT_GE(fromLine, 35 + reach - 0.01f) << "at " << s.position.x << ", " << s.position.z;
      bool underFloor = s.position.x > 100 - reach && s.position.x < 250 + reach && s.position.z > 200 - reach &&
                        s.position.z < 400 + reach;
      EXPECT_FALSE(underFloor) << "at " << s.position.x << ", " << s.position.z;
      nearGoal += Flat(s.position, area.goal) < 450;
      nearStart += Flat(s.position, area.start) < 300;
    }
    EXPECT_GT(nearGoal, 0);
    EXPECT_GT(nearStart, 0);
  }
  EXPECT_TRUE(WorldProps::Scatter("unicorns", area, 7).empty());
}

}  // namespace
