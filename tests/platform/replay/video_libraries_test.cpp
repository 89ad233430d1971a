// The clip encoder's video libraries are not among those the game starts with; they are opened
// when a clip is made, and the clip comes out as an MP4 file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/render/image_file.h"
#include "platform/replay/video_encoder.h"
#include "support/game_process.h"

namespace {

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(VideoLibrariesTest, TheGameStartsWithoutTheVideoLibraries) {
  // Every library the executable loads as it starts, and the ones those load.
  std::string libraries = Output(std::string("ldd '") + JEXARO_BINARY + "'");
  ASSERT_NE(libraries.find("libSDL2"), std::string::npos) << libraries;
  for (const char* video : {"libavcodec", "libavformat", "libavutil", "libswscale", "libx264"})
    EXPECT_EQ(libraries.find(video), std::string::npos) << video << " is loaded at start";
}

TEST(VideoLibrariesTest, AClipIsEncodedThroughTheLibrariesOpenedWhenItIsMade) {
  TempDir dir;
  const std::string clip = dir.path() + "/clip.mp4";
  VideoEncoder encoder;
  std::string error;
  // An odd size is trimmed to an even one.
  ASSERT_TRUE(encoder.Open(clip, 65, 48, 30, error)) << error;
  EXPECT_NE(Contents("/proc/self/maps").find("libavcodec.so"), std::string::npos);
  Pixels frame;
  for (int f = 0; f < 12; ++f) {
    // The encoder hands back a spent buffer each time: every frame is filled afresh.
    frame.width = 65;
    frame.height = 48;
    frame.rgba.assign(std::size_t(frame.width) * frame.height * 4, 255);
    for (std::size_t i = 0; i < frame.rgba.size(); i += 4) frame.rgba[i] = uint8_t((i / 4 + f * 9) % 256);
    ASSERT_TRUE(encoder.AddFrame(frame, false, error)) << error;
  }
  ASSERT_TRUE(encoder.Close(error)) << error;
  EXPECT_EQ(encoder.framesWritten(), 12);
  std::string file = Contents(clip);
  ASSERT_GT(file.size(), 200u);
  EXPECT_EQ(file.substr(4, 4), "ftyp") << "an MP4 file starts with its type box";
}

}  // namespace
