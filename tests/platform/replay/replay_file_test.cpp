// Replay files: what is written reads back the same, and a file that is cut short, damaged,
// not a replay or from a newer version is refused with a reason instead of crashing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/replay/replay_file.h"
#include "support/game_process.h"

namespace {

// Two tracks over `seconds` at 50 Hz: a car driving down a slope and its driver, who gets in
// after the first second.
ReplayRecording DrivenRun(double seconds) {
  ReplayRecording r;
  r.interval = 0.02f;
  r.sampleCount = int(std::lround(seconds * 50));
  r.info = {{"ramp", "3"}, {"outcome", "cleared"}};
  ReplayTrack car{"C7", true, 0, {}, {}, ""};
  car.look.push_back({MeshShape::Box, {0, 0.5f, 0}, Quaternion::identity(), {1, 1, 1}, {1.8f, 1, 4}, {0, 0.2f, 0}, {0.8f, 0.2f, 0.2f, 1}});
  car.look.push_back({MeshShape::Cylinder, {0.9f, 0.3f, 1.4f}, Quaternion::Euler(0, 0, 90), {1, 1, 1}, {0.6f, 0.3f, 0.6f}, {}, Color::black()});
  ReplayTrack driver{"Char1", false, 0, {}, {}, ""};
  driver.look.push_back({MeshShape::Capsule, {0, 0.75f, 0}, Quaternion::identity(), {1, 1, 1}, {0.6f, 1.5f, 0.6f}, {}, Color::blue()});
  for (int k = 0; k < r.sampleCount; ++k) {
    float t = k * 0.02f;
    car.samples.push_back({{681, 2358 - 3 * t, 410 + 25 * t}, Quaternion::Euler(12, 0.5f * t, 0), true});
    driver.samples.push_back({{679, 2358, 412}, Quaternion::Euler(0, 180, 0), t < 1});
  }
  r.tracks = {car, driver};
  return r;
}

std::string Refusal(const std::vector<uint8_t>& bytes) {
  ReplayRecording out;
  std::string error;
  EXPECT_FALSE(ReplayFile::Decode(bytes, out, error));
  return error;
}

TEST(ReplayFileTest, ARecordingReadsBackAsWritten) {
  ReplayRecording in = DrivenRun(4);
  ReplayRecording out;
  std::string error;
  ASSERT_TRUE(ReplayFile::Decode(ReplayFile::Encode(in), out, error)) << error;
  EXPECT_EQ(out.interval, 0.02f);
  EXPECT_EQ(out.sampleCount, 200);
  EXPECT_EQ(out.info, in.info);
  ASSERT_EQ(out.tracks.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const ReplayTrack &a = in.tracks[i], &b = out.tracks[i];
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.follow, a.follow);
    ASSERT_EQ(b.look.size(), a.look.size());
    EXPECT_EQ(b.look.back().shape, a.look.back().shape);
    EXPECT_EQ(b.look.back().size, a.look.back().size);
    ASSERT_EQ(b.samples.size(), a.samples.size());
    for (std::size_t k = 0; k < a.samples.size(); ++k) {
      EXPECT_EQ(b.samples[k].position, a.samples[k].position);
      EXPECT_LT(Quaternion::Angle(b.samples[k].rotation, a.samples[k].rotation), 0.1f) << "within the format's precision";
      EXPECT_EQ(b.samples[k].visible, a.samples[k].visible);
    }
  }
}

TEST(ReplayFileTest, AMinuteOfACarAndItsDriverFitsInTwoHundredKilobytes) {
  EXPECT_LT(ReplayFile::Encode(DrivenRun(60)).size(), 200u * 1024);
}

TEST(ReplayFileTest, FilesCutShortAreRefused) {
  std::vector<uint8_t> whole = ReplayFile::Encode(DrivenRun(2));
  for (std::size_t keep : {std::size_t(0), std::size_t(3), std::size_t(9), whole.size() / 2, whole.size() - 1}) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + keep);
    std::string why = Refusal(cut);
    EXPECT_TRUE(why == "not a replay file" || why == "the file is cut short") << keep << ": " << why;
  }
}

TEST(ReplayFileTest, DamagedForeignAndNewerFilesAreRefusedWithTheirReason) {
  std::vector<uint8_t> bytes = ReplayFile::Encode(DrivenRun(2));
  std::vector<uint8_t> flipped = bytes;
  flipped[40] ^= 0x5A;
  EXPECT_EQ(Refusal(flipped), "the file is damaged (checksum mismatch)");

  std::vector<uint8_t> foreign = bytes;
  foreign[0] = 'P';
  EXPECT_EQ(Refusal(foreign), "not a replay file");

  std::vector<uint8_t> newer = bytes;
  newer[4] = 2;  // version, little-endian
  EXPECT_EQ(Refusal(newer), "replay version 2 is not one this build reads (it reads up to 1)");

  // A track that claims more samples than the recording holds, with a valid checksum.
  ReplayRecording lying = DrivenRun(2);
  lying.tracks[0].firstSample = 50;
  EXPECT_EQ(Refusal(ReplayFile::Encode(lying)), "the file is damaged (a track does not fit)");
}

TEST(ReplayFileTest, SaveAndLoadGoThroughTheFileAndNameItInTheirErrors) {
  TempDir dir;
  std::string path = dir.path() + "/replays/ramp3_last.jxr";
  std::string error;
  ASSERT_TRUE(ReplayFile::Save(path, DrivenRun(1), error)) << error;
  ReplayRecording back;
  ASSERT_TRUE(ReplayFile::Load(path, back, error)) << error;
  EXPECT_EQ(back.sampleCount, 50);

  std::ofstream(dir.path() + "/junk.jxr") << "hello";
  EXPECT_FALSE(ReplayFile::Load(dir.path() + "/junk.jxr", back, error));
  EXPECT_EQ(error, dir.path() + "/junk.jxr: not a replay file");
  EXPECT_FALSE(ReplayFile::Load(dir.path() + "/none.jxr", back, error));
  EXPECT_EQ(error, "cannot open " + dir.path() + "/none.jxr");
  EXPECT_EQ(back.sampleCount, 50) << "a refused file leaves the recording as it was";
}

}  // namespace
