/*
 * Checks how command-line arguments become an Options value, or a refusal with an exact error
 * message. Each case parses into a new Options, so a result shows the defaults together with what
 * the arguments changed.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace {

TEST(Options, TheAutopilotDemoOpensTheRunUnlessAnotherSceneIsNamed) {
  Options o;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--autopilot"}, o, error)) << error;
  EXPECT_TRUE(o.autopilot);
  // The flag alone picks this scene, while a scene named on the command line wins, as the next
  // case shows.
  EXPECT_EQ(o.scene, "GamePlay");

  Options named;
  ASSERT_TRUE(ParseOptions({"--autopilot", "--scene", "Menu"}, named, error)) << error;
  EXPECT_EQ(named.scene, "Menu");

  Options plain;
  ASSERT_TRUE(ParseOptions({}, plain, error)) << error;
  EXPECT_EQ(plain.scene, "") << "without the demo the game starts at its first scene";
}

TEST(Options, AReplayIsDrawnAtTheQualityAsked) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    int quality;
    const char* error;
  };
  // The accepted range is tested at both ends, 0 and 5, and just past it with 6. A quality of -1
  // means none was asked for.
  const Case cases[] = {
      {{"--replay", "a.jxr", "--video", "a.mp4", "--fps", "30", "--quality", "2"}, true, 2, ""},
      {{"--replay", "a.jxr", "--quality", "0"}, true, 0, ""},
      {{"--replay", "a.jxr", "--quality", "5"}, true, 5, ""},
      {{"--replay", "a.jxr"}, true, -1, ""},
      {{"--replay", "a.jxr", "--quality", "6"}, false, -1, "--quality needs a whole number from 0 to 5, got '6'"},
      {{"--replay", "a.jxr", "--quality", "high"}, false, -1, "--quality needs a whole number from 0 to 5, got 'high'"},
      {{"--quality", "3"}, false, -1, "--quality needs --replay FILE"},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    EXPECT_EQ(ParseOptions(c.args, o, error), c.ok) << c.args.back();
    EXPECT_EQ(error, c.error);
    // After a refusal only the message is compared, not the fields.
    if (c.ok) {
      EXPECT_EQ(o.quality, c.quality) << c.args.back();
    }
  }
}

}  // namespace
