// Replay files: what is written reads back the same, and a file that is cut short, damaged,
// not a replay or from a newer version is refused with a reason instead of crashing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/replay/replay_file.h"
#include "support/allocation_meter.h"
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

// A replay written byte by byte as the format lays it out, so that a test says exactly what a
// faulty file holds; `File()` seals it with its header and checksum like a sound file.
class HandMade {
 public:
  HandMade(float interval, uint32_t samples) {
    F32(interval);
    U32(samples);
    U16(0);  // no notes
  }
  // A track of `claimed` samples from `first` that holds `held` of them, drawn as `shapes`.
  void Track(uint32_t first, uint32_t claimed, uint32_t held, const std::vector<uint8_t>& shapes = {0}) {
    Str("C7");
    U8(1);
    U32(first);
    U32(claimed);
    U16(uint16_t(shapes.size()));
    for (uint8_t shape : shapes) {
      U8(shape);
      for (int i = 0; i < 16; ++i) F32(i == 6 || (i >= 7 && i < 13) ? 1.0f : 0.0f);  // identity, unit scale and size
      for (int i = 0; i < 4; ++i) U8(255);
    }
    for (uint32_t k = 0; k < held; ++k) {
      F32(0); F32(100 - float(k)); F32(float(k));
      U16(0); U16(0); U16(0); U16(32767);
      U8(1);
    }
  }
  void Tracks(uint16_t n) { U16(n); }
  std::vector<uint8_t> File() const {
    std::vector<uint8_t> out = {'J', 'X', 'R', 'P', 1, 0};
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(payload_.size() >> (8 * i)));
    out.insert(out.end(), payload_.begin(), payload_.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : payload_) {
      crc ^= b;
      for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(crc >> (8 * i)));
    return out;
  }

 private:
  void U8(uint8_t v) { payload_.push_back(v); }
  void U16(uint16_t v) { U8(uint8_t(v)); U8(uint8_t(v >> 8)); }
  void U32(uint32_t v) { U16(uint16_t(v)); U16(uint16_t(v >> 16)); }
  void F32(float v) { uint32_t u; std::memcpy(&u, &v, 4); U32(u); }
  void Str(const std::string& s) { U16(uint16_t(s.size())); payload_.insert(payload_.end(), s.begin(), s.end()); }
  std::vector<uint8_t> payload_;
};

// One track of `held` samples under a header of `samples` at `interval`.
std::vector<uint8_t> OneTrack(float interval, uint32_t samples, uint32_t held) {
  HandMade file(interval, samples);
  file.Tracks(1);
  file.Track(0, held, held);
  return file.File();
}

// Returns the reason so that callers can compare the exact wording. EXPECT is used because gtest's
// ASSERT macros work only in functions that return void.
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
  // Stops here on a refusal, since the comparisons below would then say nothing about the format.
  ASSERT_TRUE(ReplayFile::Decode(ReplayFile::Encode(in), out, error)) << error;
  EXPECT_EQ(out.interval, 0.02f);
  EXPECT_EQ(out.sampleCount, 200);
  EXPECT_EQ(out.info, in.info);
  ASSERT_EQ(out.tracks.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const ReplayTrack &a = in.tracks[i], &b = out.tracks[i];
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.follow, a.follow);
    // Equal lengths have to be certain before back() and the sample index are used on the decoded
    // track.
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
  // 60 s gives 3000 samples for each of the two tracks, so the limit of 204800 bytes leaves about
  // 34 bytes a sample, with looks and info included.
  EXPECT_LT(ReplayFile::Encode(DrivenRun(60)).size(), 200u * 1024);
}

TEST(ReplayFileTest, FilesCutShortAreRefused) {
  std::vector<uint8_t> whole = ReplayFile::Encode(DrivenRun(2));
  // The lengths cover an empty file, one that ends before the version byte at offset 4, two cuts
  // further in, and a file that lacks just its last byte.
  for (std::size_t keep : {std::size_t(0), std::size_t(3), std::size_t(9), whole.size() / 2, whole.size() - 1}) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + keep);
    std::string why = Refusal(cut);
    EXPECT_TRUE(why == "not a replay file" || why == "the file is cut short") << keep << ": " << why;
  }
}

TEST(ReplayFileTest, DamagedForeignAndNewerFilesAreRefusedWithTheirReason) {
  std::vector<uint8_t> bytes = ReplayFile::Encode(DrivenRun(2));
  std::vector<uint8_t> flipped = bytes;
  // An XOR with a nonzero mask always changes the byte, whatever the encoder put there.
  flipped[40] ^= 0x5A;
  EXPECT_EQ(Refusal(flipped), "the file is damaged (checksum mismatch)");

  std::vector<uint8_t> foreign = bytes;
  // The bytes no longer match what was encoded, yet the reason must name the foreign format and
  // not the checksum.
  foreign[0] = 'P';
  EXPECT_EQ(Refusal(foreign), "not a replay file");

  std::vector<uint8_t> newer = bytes;
  newer[4] = 2;  // version, little-endian
  EXPECT_EQ(Refusal(newer), "replay version 2 is not one this build reads (it reads up to 1)");

  // A track that claims more samples than the recording holds, with a valid checksum.
  ReplayRecording lying = DrivenRun(2);
  // Both tracks carry 100 samples. Starting at 50, this one would run to 150 in a recording of
  // 100. Encode works on the altered recording, so the checksum agrees and the range check has to
  // catch it.
  lying.tracks[0].firstSample = 50;
  EXPECT_EQ(Refusal(ReplayFile::Encode(lying)), "the file is damaged (a track does not fit)");
}

TEST(ReplayFileTest, EveryShapeTheFormatKeepsReadsBackAndAnyOtherCodeIsRefused) {
  // Box, wedge, cylinder, sphere, capsule and plane are codes 0 to 5; a built mesh (6) is kept as
  // the box around it, so no file holds it.
  for (uint8_t code = 0; code <= 5; ++code) {
    HandMade file(0.02f, 3);
    file.Tracks(1);
    file.Track(0, 3, 3, {0, code});
    ReplayRecording out;
    std::string error;
    ASSERT_TRUE(ReplayFile::Decode(file.File(), out, error)) << int(code) << ": " << error;
    ASSERT_EQ(out.tracks.size(), 1u);
    ASSERT_EQ(out.tracks[0].look.size(), 2u);
    EXPECT_EQ(int(out.tracks[0].look[1].shape), int(code));
  }
  for (uint8_t code : {uint8_t(6), uint8_t(7), uint8_t(255)}) {
    HandMade file(0.02f, 3);
    file.Tracks(1);
    file.Track(0, 3, 3, {0, code});
    EXPECT_EQ(Refusal(file.File()), "the file is damaged (a track does not fit)") << int(code);
  }
}

TEST(ReplayFileTest, ATrackThatClaimsMoreSamplesThanItHoldsIsRefusedBeforeRoomIsMadeForThem) {
  if (!AllocationMeter::available()) GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
  // A few hundred bytes that claim a million samples (21 MB of them) and hold three.
  HandMade file(0.001f, 1'000'000);
  file.Tracks(1);
  file.Track(0, 1'000'000, 3);
  std::vector<uint8_t> bytes = file.File();
  ASSERT_LT(bytes.size(), 1024u);
  AllocationMeter meter;
  EXPECT_EQ(Refusal(bytes), "the file is damaged (a track does not fit)");
  EXPECT_LT(meter.largest(), 64u * 1024) << "nothing the size of the claimed samples is made";
}

TEST(ReplayFileTest, TheHeaderIsRefusedPastTheBoundsOfSamplesIntervalAndLength) {
  struct Case {
    float interval;
    uint32_t samples;
    bool reads;
  } cases[] = {
      {0.001f, 1'000'000, true},   // the most samples a recording holds
      {0.001f, 1'000'001, false},
      {0.001f, 2, true},           // the shortest interval
      {0.0009f, 2, false},
      {1.0f, 3601, true},          // an hour from the first sample to the last
      {1.0f, 3602, false},
      {1.01f, 2, false},           // a second at most between two samples
      {3e38f, 2, false},
      {0.0f, 2, false},
      {-0.02f, 2, false},
      {std::nanf(""), 2, false},
      {INFINITY, 2, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = OneTrack(c.interval, c.samples, 2);
    ReplayRecording out;
    std::string error;
    EXPECT_EQ(ReplayFile::Decode(bytes, out, error), c.reads) << c.interval << " s, " << c.samples << " samples: " << error;
    if (!c.reads) {
      EXPECT_EQ(error, "the file is damaged (bad header)") << c.interval << " s, " << c.samples;
    }
  }
}

TEST(ReplayFileTest, ARecordingLastsAsLongAsItsTracksHoldSamples) {
  // A sound header that claims far more than the tracks hold plays what they hold.
  HandMade file(0.02f, 150'000);
  file.Tracks(2);
  file.Track(0, 100, 100);
  file.Track(20, 130, 130);
  ReplayRecording out;
  std::string error;
  ASSERT_TRUE(ReplayFile::Decode(file.File(), out, error)) << error;
  EXPECT_EQ(out.sampleCount, 150);
  EXPECT_NEAR(out.duration(), 2.98, 1e-6);

  HandMade empty(0.02f, 150'000);
  empty.Tracks(0);
  ASSERT_TRUE(ReplayFile::Decode(empty.File(), out, error)) << error;
  EXPECT_TRUE(out.empty());
}

TEST(ReplayFileTest, OnlyARegularFileOfBoundedSizeIsRead) {
  TempDir dir;
  ReplayRecording back;
  std::string error;
  EXPECT_FALSE(ReplayFile::Load(dir.path(), back, error));
  EXPECT_EQ(error, dir.path() + ": not a regular file");
  EXPECT_FALSE(ReplayFile::Load("/dev/zero", back, error));
  EXPECT_EQ(error, "/dev/zero: not a regular file");
  std::string fifo = dir.path() + "/pipe.jxr";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReplayFile::Load(fifo, back, error)) << "refused at once, without waiting for a writer";
  EXPECT_EQ(error, fifo + ": not a regular file");

  // 64 MB is the most a replay file holds (a sparse file: nothing is written).
  std::string big = dir.path() + "/big.jxr";
  std::ofstream(big) << "JXRP";
  std::filesystem::resize_file(big, (64u << 20) + 1);
  EXPECT_FALSE(ReplayFile::Load(big, back, error));
  EXPECT_EQ(error, big + ": the file is larger than 64 MB");
  std::filesystem::resize_file(big, 64u << 20);
  EXPECT_FALSE(ReplayFile::Load(big, back, error));
  EXPECT_EQ(error, big + ": replay version 0 is not one this build reads (it reads up to 1)") << "read, then refused for what it holds";
}

TEST(ReplayFileTest, SaveAndLoadGoThroughTheFileAndNameItInTheirErrors) {
  TempDir dir;
  // The test does not create the replays folder itself, so Save has to cope with a folder that is
  // not there yet.
  std::string path = dir.path() + "/replays/ramp3_last.jxr";
  std::string error;
  ASSERT_TRUE(ReplayFile::Save(path, DrivenRun(1), error)) << error;
  ReplayRecording back;
  ASSERT_TRUE(ReplayFile::Load(path, back, error)) << error;
  EXPECT_EQ(back.sampleCount, 50);

  // The temporary stream closes at the end of the statement, so the five bytes are on disk before
  // Load runs.
  std::ofstream(dir.path() + "/junk.jxr") << "hello";
  // The recording loaded above is passed in again on purpose: the last check needs its 50 samples
  // to outlive both refusals.
  EXPECT_FALSE(ReplayFile::Load(dir.path() + "/junk.jxr", back, error));
  EXPECT_EQ(error, dir.path() + "/junk.jxr: not a replay file");
  EXPECT_FALSE(ReplayFile::Load(dir.path() + "/none.jxr", back, error));
  EXPECT_EQ(error, "cannot open " + dir.path() + "/none.jxr");
  EXPECT_EQ(back.sampleCount, 50) << "a refused file leaves the recording as it was";
}

}  // namespace
