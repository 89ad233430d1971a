// The textures the game paints itself: every name it knows, and the arena's floor tiles and
// wall stripes, whose pattern has to show how fast the vehicle moves over them.
#include "platform/render/procedural_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

float Grey(const Pixels& p, int x, int y) {
  const uint8_t* t = &p.rgba[(std::size_t(y) * p.width + x) * 4];
  return (t[0] + t[1] + t[2]) / (3 * 255.0f);
}

TEST(ProceduralTexturesTest, EveryKnownNameIsPaintedTheSameEachTime) {
  for (const char* name : {"gen/asphalt", "gen/chevrons", "gen/checker", "gen/grass", "gen/rock", "gen/puff", "gen/tiles", "gen/stripes"}) {
    SCOPED_TRACE(name);
    Pixels a, b;
    ASSERT_TRUE(ProceduralTextures::Paint(name, a));
    ASSERT_TRUE(ProceduralTextures::Paint(name, b));
    EXPECT_GT(a.width, 0);
    EXPECT_EQ(a.rgba.size(), std::size_t(a.width) * a.height * 4);
    EXPECT_EQ(a.rgba, b.rgba);
  }
  Pixels none;
  EXPECT_FALSE(ProceduralTextures::Paint("gen/nothing", none));
}

TEST(ProceduralTexturesTest, FloorTilesAlternateInShadeBetweenDarkerJointsAndWallsAreRedAndWhite) {
  Pixels tiles;
  ASSERT_TRUE(ProceduralTextures::Paint("gen/tiles", tiles));
  ASSERT_EQ(tiles.width, 256);
  // Two by two tiles: the middles of neighbouring tiles differ clearly, and the joint between
  // them is darker than either.
  float a = Grey(tiles, 64, 64), b = Grey(tiles, 192, 64), c = Grey(tiles, 64, 192), d = Grey(tiles, 192, 192);
  EXPECT_GT(std::abs(a - b), 0.1f);
  EXPECT_GT(std::abs(a - c), 0.1f);
  EXPECT_NEAR(a, d, 0.08f);
  float joint = Grey(tiles, 129, 64);
  EXPECT_LT(joint, std::min(a, b) - 0.2f);

  Pixels stripes;
  ASSERT_TRUE(ProceduralTextures::Paint("gen/stripes", stripes));
  int red = 0, white = 0;
  for (int i = 0; i < stripes.width * stripes.height; ++i) {
    const uint8_t* t = &stripes.rgba[std::size_t(i) * 4];
    if (t[0] > 180 && t[1] < 80) ++red;
    if (t[0] > 200 && t[1] > 200 && t[2] > 200) ++white;
  }
  int all = stripes.width * stripes.height;
  EXPECT_NEAR(red, all / 2, all / 10);
  EXPECT_NEAR(white, all / 2, all / 10);
}

}  // namespace
