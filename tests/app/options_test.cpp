/*
 * Checks that the autopilot option selects the "GamePlay" scene by default, that a named scene
 * wins over it, and that without options the scene stays empty.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace {

TEST(Options, TheAutopilotDemoOpensTheRunUnlessAnotherSceneIsNamed) {
  Options o;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--autopilot"}, o, error)) << error;
  EXPECT_TRUE(o.autopilot);
  EXPECT_EQ(o.scene, "GamePlay");

  Options named;
  ASSERT_TRUE(ParseOptions({"--autopilot", "--scene", "Menu"}, named, error)) << error;
  EXPECT_EQ(named.scene, "Menu");

  Options plain;
  ASSERT_TRUE(ParseOptions({}, plain, error)) << error;
  EXPECT_EQ(plain.scene, "") << "without the demo the game starts at its first scene";
}

}  // namespace
