// What re-creates a run travels in its replay file: it reads back exactly as it was written, an
// older file without it still reads, and a section that is damaged or claims more than a run can
// hold refuses the file with a reason. A shared ramp carries a ramp and its run in one file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/core/sha256.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/shared_ramp_file.h"
#include "support/game_process.h"

namespace {

// Decoding refuses a digest that does not have the shape of a SHA-256, so this has to stay 64 hex
// characters. The byte offsets worked out in the cut-short test also count on that length.
const std::string kDigest = "53f851b52097805e514572a8947e8e87c925f8abed5a6bafba06ca742dd2c21d";

// A short drive: half a second on foot, then full throttle steering a little, then a brake.
ReplayRecording RunWithInputs() {
  // The tests below lean on this run's exact numbers: 100 frames, 56 steps, and the lengths of the
  // digest, vehicle and ending strings. Changing one shifts the expected time, the refusal cases
  // or the hand-computed offset of the step count.
  ReplayRecording r;
  r.interval = 0.02f;
  r.sampleCount = 3;
  ReplayTrack car{"C1", true, 0, {}, {}, "vehicle:C1"};
  for (int k = 0; k < 3; ++k) car.samples.push_back({{681, 2358.0f - k, 471.8f + 2 * k}, Quaternion::identity(), true});
  r.tracks = {car};
  RunInputs in;
  in.digest = kDigest;
  in.ramp = 4;
  in.vehicle = "C7";
  in.character = 3;
  in.vehicleClass = 2;
  // The top bit is set and all eight bytes differ, so a lost half, a sign mix-up or swapped bytes
  // would show when the run is compared.
  in.seed = 0xFEDCBA9876543210ull;
  in.fixedStep = 0.02f;
  in.remainder = 1.0 / 60;
  in.clockTime = 12.25;
  in.clockFixedTime = 12.24;
  in.clockUnscaledTime = 30.5;
  in.frames = std::vector<double>(100, 1.0 / 60);
  // The slow frame splits the equal frames into three runs: 40 before it, itself, and 59 after it.
  in.frames[40] = 0.05f;  // one slow frame
  for (int s = 0; s < 25; ++s) in.steps.push_back({0, 0, 0, 0, 0, 1.0f, s < 10 ? 0.5f : 0.0f});
  // The steer value changes on every step, so no two neighbouring steps here are equal and none of
  // them can share a run.
  for (int s = 0; s < 30; ++s) in.steps.push_back({1, 0, s * 0.01f, 0, 0.25f, 0, 0});
  in.steps.push_back({0, 1, 0, -1, 0, 0, 0});
  // Events are tied to frame indices, which run from 0 to 99 here.
  in.events = {{30, "DriveBtn"}, {90, "GetOut"}};
  in.sampleStep = 26;
  // These are indices into the steps: 0 to 24 are on foot, 25 to 54 drive and 55 brakes. The run's
  // time counts from driveStep to endStep, so (55 - 25) * 0.02 s = 0.6 s.
  in.driveStep = 25;
  in.endStep = 55;
  in.ending = "complete";
  r.run = in;
  return r;
}

// Folds a refusal into the result: a sampleCount of -1 means Decode returned false, and the reason
// is left in `error`.
ReplayRecording Decoded(const std::vector<uint8_t>& bytes, std::string& error) {
  ReplayRecording out;
  if (!ReplayFile::Decode(bytes, out, error)) out.sampleCount = -1;
  return out;
}

}  // namespace

TEST(RunDigest, MatchesTheStandardTestVectors) {
  EXPECT_EQ(Sha256Hex(std::string()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex(std::string("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the padding spills into a second block.
  EXPECT_EQ(Sha256Hex(std::string("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes fill exactly 15625 blocks of 64, so this covers many blocks in a row and
  // padding that needs a block to itself.
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(RunInputsFile, ReadsBackExactlyWhatWasWritten) {
  ReplayRecording run = RunWithInputs();
  std::string error;
  ReplayRecording back = Decoded(ReplayFile::Encode(run), error);
  ASSERT_EQ(back.sampleCount, 3) << error;
  ASSERT_TRUE(back.run.has_value());
  // Compares the whole section exactly, doubles included, because a run re-created from rounded
  // inputs could drift from the original.
  EXPECT_EQ(*back.run, *run.run);
  EXPECT_NEAR(back.run->time(), 0.6, 1e-6);  // thirty steps of 0.02 s
  EXPECT_EQ(back.tracks[0].model, "vehicle:C1");
}

TEST(RunInputsFile, EqualFramesAndStepsArePackedAsRuns) {
  ReplayRecording run = RunWithInputs();
  std::size_t packed = ReplayFile::Encode(run).size();
  // A thousand more equal frames and steps add nothing but their counts.
  run.run->frames.insert(run.run->frames.end(), 1000, 1.0 / 60);
  run.run->steps.insert(run.run->steps.end(), 1000, run.run->steps.back());
  // The added frames lengthen the last run from 59 to 1059 and the added steps lengthen the
  // brake's run from 1 to 1001. A count takes the same room whatever its value, so the size must
  // match to the byte.
  EXPECT_EQ(ReplayFile::Encode(run).size(), packed);
}

TEST(RunInputsFile, AFileWithoutInputsStillReadsAndHasNone) {
  ReplayRecording run = RunWithInputs();
  run.run.reset();
  std::string error;
  ReplayRecording back = Decoded(ReplayFile::Encode(run), error);
  ASSERT_EQ(back.sampleCount, 3) << error;
  EXPECT_FALSE(back.run.has_value());
}

TEST(RunInputsFile, ADamagedSectionRefusesTheFile) {
  struct Case {
    const char* what;
    // Changes one thing in an otherwise sound run. The lambdas capture nothing, so they convert to
    // this plain function pointer.
    void (*spoil)(RunInputs&);
    const char* reason;
  };
  // Several cases sit right at a rule's edge: event frame 100 is one past the last index, 99, and
  // endStep 10 comes before driveStep 25.
  const Case cases[] = {
      {"throttle past full", [](RunInputs& r) { r.steps[3].throttle = 1.5f; }, "a control out of range"},
      {"a steer that is no number", [](RunInputs& r) { r.steps[3].steer = std::nanf(""); }, "a control out of range"},
      {"a digest that is no SHA-256", [](RunInputs& r) { r.digest = "abc"; }, "ramp digest"},
      {"ramp 19", [](RunInputs& r) { r.ramp = 19; }, "ramp number"},
      {"no vehicle", [](RunInputs& r) { r.vehicle = ""; }, "vehicle"},
      {"a fixed step of nothing", [](RunInputs& r) { r.fixedStep = 0; }, "fixed step"},
      {"a frame of a minute", [](RunInputs& r) { r.frames[5] = 60; }, "frames"},
      {"an event after the last frame", [](RunInputs& r) { r.events.push_back({100, "DriveBtn"}); }, "events"},
      {"an ending of its own", [](RunInputs& r) { r.ending = "won"; }, "ending"},
      {"an ending before the drive", [](RunInputs& r) { r.endStep = 10; }, "steps"},
      {"a clock past a year", [](RunInputs& r) { r.clockTime = 1e9; }, "clocks"},
  };
  for (const Case& c : cases) {
    // A fresh run for each case keeps one case's damage from causing the next one's refusal.
    ReplayRecording run = RunWithInputs();
    c.spoil(*run.run);
    std::string error;
    // Encode writes the spoiled values under a matching checksum, so the refusal has to come from
    // the checks on the values themselves.
    EXPECT_EQ(Decoded(ReplayFile::Encode(run), error).sampleCount, -1) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(RunInputsFile, ASectionCutShortOrClaimingMoreStepsThanItHoldsIsRefused) {
  std::vector<uint8_t> bytes = ReplayFile::Encode(RunWithInputs());
  // The payload ends with the section; the checksum covers it, so rebuild it for each change.
  auto seal = [](std::vector<uint8_t> payload) {
    // Header of ten bytes: four of magic, two of version and four of payload length, lowest byte
    // first.
    std::vector<uint8_t> file = {'J', 'X', 'R', 'P', 1, 0};
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(payload.size() >> (8 * i)));
    file.insert(file.end(), payload.begin(), payload.end());
    // The usual bitwise CRC-32, with its register inverted before and after. It covers the payload
    // only, not the header.
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : payload) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(c >> (8 * i)));
    return file;
  };
  // Strips the ten header bytes and the four checksum bytes.
  std::vector<uint8_t> payload(bytes.begin() + 10, bytes.end() - 4);
  std::string error;
  // Seven bytes off the end land inside the inputs section. Sealing gives the shorter payload a
  // correct length and checksum, so only the section's own reading can notice the loss.
  std::vector<uint8_t> cut(payload.begin(), payload.end() - 7);
  EXPECT_EQ(Decoded(seal(cut), error).sampleCount, -1);
  EXPECT_NE(error.find("run's inputs are damaged"), std::string::npos) << error;

  // The step runs' count sits after the frame runs: claim four billion of them.
  const uint8_t marker[4] = {'R', 'U', 'N', 'I'};
  // A marker that is not found gives payload.size(), which the assertion below catches before any
  // offset is built on it.
  auto at = std::search(payload.begin(), payload.end(), marker, marker + 4) - payload.begin();
  ASSERT_LT(std::size_t(at), payload.size());
  ReplayRecording run = RunWithInputs();
  // Bytes from the marker to the frame runs' count, 146 for this run. Strings take two bytes of
  // length plus their text: 2 + 64 for the digest, 2 + 2 for "C7" and 2 + 8 for "complete".
  std::size_t fixed = 4 + 2 + (2 + 64) + 2 + (2 + 2) + 1 + 1 + 8 + 4 + 8 * 4 + 4 * 3 + (2 + 8);
  std::size_t frameRuns = 3;
  // Skips the four-byte count of frame runs and three runs of twelve bytes, so the step runs'
  // count starts 146 + 4 + 36 = 186 bytes past the marker.
  std::size_t stepCount = std::size_t(at) + fixed + 4 + frameRuns * 12;
  std::vector<uint8_t> huge = payload;
  for (int i = 0; i < 4; ++i) huge[stepCount + i] = 0xFF;
  EXPECT_EQ(Decoded(seal(huge), error).sampleCount, -1);
  // The named part shows that the overwritten bytes really were the step count; a wrong offset
  // would give another reason.
  EXPECT_NE(error.find("(steps)"), std::string::npos) << error;
}

TEST(SharedRampFile, CarriesARampAndItsRunAndRefusesDamage) {
  std::vector<uint8_t> ramp = {'{', '"', 'n', 'a', 'm', 'e', '"', ':', '"', 'x', '"', '}'};
  std::vector<uint8_t> run = ReplayFile::Encode(RunWithInputs());
  std::vector<uint8_t> file = SharedRampFile::Encode(ramp, run);
  std::vector<uint8_t> r, j;
  std::string error;
  // Both parts come back as raw bytes, and the run is itself a complete encoded replay file.
  ASSERT_TRUE(SharedRampFile::Decode(file, r, j, error)) << error;
  EXPECT_EQ(r, ramp);
  EXPECT_EQ(j, run);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<uint8_t> flipped = file;
  flipped[20] ^= 0x40;
  std::vector<uint8_t> oversized = file;
  // Bytes 6 to 9 hold the ramp's size, lowest byte first, so this claims 0x7FFFFFFF = 2147483647
  // bytes. The expected reason is the size limit, not a file cut short, so the limit has to be
  // checked first.
  oversized[6] = oversized[7] = oversized[8] = 0xFF, oversized[9] = 0x7F;
  std::vector<uint8_t> longer = file;
  // One spare byte is enough for a refusal: the file must end exactly where its contents do.
  longer.push_back(0);
  const Case cases[] = {{"a replay file", run, "not a shared ramp file"},
                        {"cut short", std::vector<uint8_t>(file.begin(), file.end() - 9), "cut short"},
                        {"a byte changed", flipped, "checksum"},
                        {"a ramp of two gigabytes", oversized, "larger than a shared ramp may hold"},
                        {"a byte past the end", longer, "past its end"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(SharedRampFile::Decode(c.bytes, r, j, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  TempDir dir;
  ASSERT_TRUE(SharedRampFile::Save(dir.path() + "/mine.jxramp", ramp, run, error)) << error;
  ASSERT_TRUE(SharedRampFile::Load(dir.path() + "/mine.jxramp", r, j, error)) << error;
  EXPECT_EQ(r, ramp);
  // A directory is refused with false, like a damaged file.
  EXPECT_FALSE(SharedRampFile::Load(dir.path(), r, j, error));
}
