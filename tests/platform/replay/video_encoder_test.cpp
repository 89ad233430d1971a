// The clip encoder: frames handed over top row first or as OpenGL reads them (bottom row first)
// come out upright, smaller frames are stretched to the clip's size, every frame is written by
// the time the clip is closed, and a frame too small for the clip is refused with its reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/image_file.h"
#include "platform/replay/video_encoder.h"
#include "support/game_process.h"
#include "support/shell_script.h"

namespace {

// Red above, blue below; with `bottomRowFirst` the rows are stored from the bottom up.
Pixels Picture(int width, int height, bool bottomRowFirst) {
  Pixels px;
  px.width = width;
  px.height = height;
  px.rgba.resize(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    bool top = y < height / 2;
    int stored = bottomRowFirst ? height - 1 - y : y;
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px.rgba[(std::size_t(stored) * width + x) * 4];
      p[0] = top ? 220 : 20;
      p[1] = 20;
      p[2] = top ? 20 : 220;
      p[3] = 255;
    }
  }
  return px;
}

TEST(VideoEncoderTest, FramesComeOutUprightAtTheClipsSizeWhicheverWayTheyAreHandedOver) {
  ASSERT_TRUE(OnPath("ffmpeg")) << "ffmpeg is needed (bash scripts/setup installs it)";
  struct Case {
    const char* name;
    int frameWidth, frameHeight;
    bool bottomRowFirst;
  };
  const Case cases[] = {
      {"top row first", 64, 48, false},
      {"bottom row first", 64, 48, true},
      {"half the size, stretched", 32, 24, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string clip = dir.path() + "/clip.mp4";
    VideoEncoder encoder;
    std::string error;
    ASSERT_TRUE(encoder.Open(clip, 64, 48, 30, error, c.frameWidth, c.frameHeight)) << c.name << ": " << error;
    Pixels frame;
    for (int i = 0; i < 12; ++i) {
      Pixels picture = Picture(c.frameWidth, c.frameHeight, c.bottomRowFirst);
      // The buffer handed back is the one to draw the next frame into.
      frame.width = picture.width;
      frame.height = picture.height;
      frame.rgba.assign(picture.rgba.begin(), picture.rgba.end());
      ASSERT_TRUE(encoder.AddFrame(frame, c.bottomRowFirst, error)) << c.name << ": " << error;
    }
    ASSERT_TRUE(encoder.Close(error)) << c.name << ": " << error;
    EXPECT_EQ(encoder.framesWritten(), 12) << c.name;

    const std::string shot = dir.path() + "/last.png";
    ASSERT_EQ(RunScript("ffmpeg -nostdin -v error -sseof -0.1 -i " + clip + " -frames:v 1 -y " + shot, std::chrono::seconds(60)), 0)
        << c.name;
    Pixels out;
    ASSERT_TRUE(ImageFile::Load(shot, out)) << c.name;
    ASSERT_EQ(out.width, 64) << c.name;
    ASSERT_EQ(out.height, 48) << c.name;
    auto at = [&](int x, int y) { return &out.rgba[(std::size_t(y) * out.width + x) * 4]; };
    EXPECT_GT(at(32, 6)[0], 150) << c.name << ": red on top";
    EXPECT_LT(at(32, 6)[2], 90) << c.name;
    EXPECT_GT(at(32, 42)[2], 150) << c.name << ": blue below";
    EXPECT_LT(at(32, 42)[0], 90) << c.name;
  }
}

TEST(VideoEncoderTest, AFrameSmallerThanTheClipIsRefused) {
  TempDir dir;
  VideoEncoder encoder;
  std::string error;
  ASSERT_TRUE(encoder.Open(dir.path() + "/clip.mp4", 64, 48, 30, error)) << error;
  Pixels small = Picture(32, 24, false);
  EXPECT_FALSE(encoder.AddFrame(small, false, error));
  EXPECT_EQ(error, "a frame is smaller than the clip");
  Pixels fits = Picture(64, 48, false);
  EXPECT_TRUE(encoder.AddFrame(fits, false, error)) << error;
  EXPECT_TRUE(encoder.Close(error)) << error;
  EXPECT_EQ(encoder.framesWritten(), 1);
}

}  // namespace
