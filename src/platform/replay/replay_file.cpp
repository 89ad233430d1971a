/*
 * Turns a recording into one block of bytes and back: a header (magic, version, payload length),
 * the payload, and a checksum of the payload. Encode writes fields through Writer and Decode takes
 * them in the same order through Reader, so a change to one needs its match in the other. Decode
 * checks the checksum first, then tests the counts that size its arrays against the bytes left,
 * and hands over the result only when everything has passed. Save and Load put the same bytes on
 * disk, by way of a temporary file and under a size limit.
 */
#include "platform/replay/replay_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/bounded_file.h"
#include "platform/render/shape_mesh.h"

namespace {

// Track 2's model is kept under "model.2". The number is the track's place in the list, so tracks
// must be written and read in the same order.
std::string ModelKey(std::size_t track) { return "model." + std::to_string(track); }

}  // namespace

namespace {

constexpr char kMagic[4] = {'J', 'X', 'R', 'P'};
// Magic, 16-bit version and 32-bit payload length: the payload starts at byte 10.
constexpr std::size_t kHeader = 4 + 2 + 4;
// 21 bytes: a position of three floats, a rotation of four 16-bit numbers and a visibility byte.
// This and kShapeBytes must follow what Encode writes, since Decode uses them to tell whether the
// claimed items fit.
constexpr std::size_t kSampleBytes = 12 + 8 + 1;
// 69 bytes: the kind, sixteen floats (position, rotation, scale, size, offset) and four colour
// bytes.
constexpr std::size_t kShapeBytes = 1 + 4 * (3 + 4 + 3 + 3 + 3) + 4;
// Bounds of what a replay may claim, well above what the recorder writes (one sample each physics
// step, ten minutes at most): a file past one is refused before anything is made of it.
constexpr uint32_t kMaxSamples = 1'000'000;       // samples of a whole recording
constexpr float kMinInterval = 0.001f;             // seconds between two samples
constexpr float kMaxInterval = 1.0f;
// A limit besides kMaxSamples, as the two work at different intervals: a million samples 0.001 s
// apart last under 1000 s and pass, while at 1 s apart anything over 3601 samples is refused.
constexpr double kMaxSeconds = 3600;               // from the first sample to the last
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// The common CRC-32 (reflected, as in zlib and PNG), one table lookup a byte. The table is built
// on the first call and kept.
uint32_t Crc32(const uint8_t* data, std::size_t n) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Appends numbers low byte first by shifting, so the file is the same whatever the machine's byte
// order: U16 of 0x1234 gives 34 12.
class Writer {
 public:
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) { for (int i = 0; i < 2; ++i) bytes.push_back(uint8_t(v >> (8 * i))); }
  void U32(uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i))); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  // Copies the bit pattern, so a float comes back exactly as it was.
  void F32(float v) { uint32_t u; std::memcpy(&u, &v, 4); U32(u); }
  void U64(uint64_t v) { U32(uint32_t(v)); U32(uint32_t(v >> 32)); }
  void F64(double v) { uint64_t u; std::memcpy(&u, &v, 8); U64(u); }
  void V3(const Vector3& v) { F32(v.x); F32(v.y); F32(v.z); }
  void Str(const std::string& s) {
    // The length field has 16 bits, so a longer string is cut to 65535 bytes; length and content
    // then still agree, and the fields after it stay in place.
    std::size_t n = std::min<std::size_t>(s.size(), 0xFFFF);
    U16(uint16_t(n));
    bytes.insert(bytes.end(), s.begin(), s.begin() + n);
  }
};

// Reads with bounds checks: past the end every read fails and `ok` stays false.
class Reader {
 public:
  Reader(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  bool ok = true;
  std::size_t left() const { return n_ - at_; }
  // A failure sticks: after one read too many this returns false even for a size that would fit.
  // Callers can therefore read several fields and test `ok` once. Comparing with left() avoids a
  // sum that could overflow.
  bool Has(std::size_t n) { if (left() < n) ok = false; return ok; }
  // A failed read gives 0 and does not move on, so a zero means nothing until `ok` has been looked
  // at.
  uint8_t U8() { return Has(1) ? p_[at_++] : 0; }
  uint16_t U16() { if (!Has(2)) return 0; uint16_t v = uint16_t(p_[at_] | (p_[at_ + 1] << 8)); at_ += 2; return v; }
  uint32_t U32() {
    if (!Has(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(p_[at_ + i]) << (8 * i);
    at_ += 4;
    return v;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  float F32() { uint32_t u = U32(); float v; std::memcpy(&v, &u, 4); return v; }
  // The low half is read in a statement of its own, because the order of two reads within one
  // expression is not fixed.
  uint64_t U64() { uint64_t lo = U32(); return lo | uint64_t(U32()) << 32; }
  double F64() { uint64_t u = U64(); double v; std::memcpy(&v, &u, 8); return v; }
  // Named variables fix the order x, y, z for the same reason.
  Vector3 V3() { float x = F32(), y = F32(), z = F32(); return {x, y, z}; }
  std::string Str() {
    uint16_t n = U16();
    if (!Has(n)) return {};
    std::string s(reinterpret_cast<const char*>(p_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const uint8_t* p_;
  std::size_t n_;
  std::size_t at_ = 0;
};

// Maps -1..1 to -32767..32767, the same on both sides of zero: 0.5 becomes 16384 and reads back as
// about 0.50002. The clamp catches a component that rounding pushed just past 1.
int16_t Packed(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The run's inputs follow the tracks as a section of their own, so a build that knows nothing of
// them still plays the file. Frames and steps are run-length encoded: a run of equal values is
// one count and one value.
//   "RUNI"  u16 section version (1)
//   string digest, u16 ramp, string vehicle, u8 character, u8 vehicle class, u64 seed,
//   f32 fixed step, f64 remainder, 3 f64 clocks (time, fixed time, unscaled time), u32 sample step, u32 drive step, u32 end step, string ending,
//   u32 frame runs, each: u32 count, f64 seconds
//   u32 step runs, each: u32 count, 7 f32 (throttle, brake, steer, pitch, roll, move, turn)
//   u32 events, each: u32 frame, string name
constexpr char kRunMagic[4] = {'R', 'U', 'N', 'I'};
constexpr uint16_t kRunVersion = 1;
constexpr uint32_t kMaxRunFrames = 1'000'000;   // an hour at more than 240 frames a second
constexpr uint32_t kMaxRunSteps = 180'000;      // an hour of 0.02 s steps
constexpr uint32_t kMaxRunEvents = 100'000;
// A 32-bit count and seven floats, 32 bytes a run.
constexpr std::size_t kStepRunBytes = 4 + 7 * 4;

// Adds the run's section at the end of the payload. Frame times of 0.016, 0.016 and 0.02 are
// stored as two runs, (2, 0.016) and (1, 0.02).
void EncodeRun(Writer& w, const RunInputs& run) {
  w.bytes.insert(w.bytes.end(), kRunMagic, kRunMagic + 4);
  w.U16(kRunVersion);
  w.Str(run.digest);
  // Clamped so that an odd number cannot wrap into a different valid one. DecodeRun is stricter
  // and refuses a ramp above 18.
  w.U16(uint16_t(std::clamp(run.ramp, 0, 0xFFFF)));
  w.Str(run.vehicle);
  w.U8(uint8_t(std::clamp(run.character, 0, 255)));
  w.U8(uint8_t(std::clamp(run.vehicleClass, 0, 255)));
  w.U64(run.seed);
  w.F32(run.fixedStep);
  w.F64(run.remainder);
  w.F64(run.clockTime);
  w.F64(run.clockFixedTime);
  w.F64(run.clockUnscaledTime);
  w.U32(run.sampleStep);
  w.U32(run.driveStep);
  w.U32(run.endStep);
  w.Str(run.ending);
  std::vector<std::pair<uint32_t, double>> frames;
  for (double f : run.frames) {
    // Only exactly equal neighbours merge; a tolerance would change the recorded timing.
    if (!frames.empty() && frames.back().second == f) ++frames.back().first;
    else frames.push_back({1, f});
  }
  w.U32(uint32_t(frames.size()));
  for (auto& [n, f] : frames) { w.U32(n); w.F64(f); }
  std::vector<std::pair<uint32_t, StepInput>> steps;
  for (const StepInput& s : run.steps) {
    if (!steps.empty() && steps.back().second == s) ++steps.back().first;
    else steps.push_back({1, s});
  }
  w.U32(uint32_t(steps.size()));
  for (auto& [n, s] : steps) {
    w.U32(n);
    // The order of the controls is part of the format and is repeated in DecodeRun.
    for (float v : {s.throttle, s.brake, s.steer, s.pitch, s.roll, s.move, s.turn}) w.F32(v);
  }
  w.U32(uint32_t(run.events.size()));
  for (const RunEvent& e : run.events) { w.U32(e.frame); w.Str(e.name); }
}

bool Control(float v) { return std::isfinite(v) && v >= -1.0f && v <= 1.0f; }

// Takes exactly 64 lowercase hex digits; uppercase ones are refused.
bool HexDigest(const std::string& d) {
  if (d.size() != 64) return false;
  return std::all_of(d.begin(), d.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// False with `error` set for a section that is damaged or claims more than a run can hold.
bool DecodeRun(Reader& in, RunInputs& run, std::string& error) {
  auto bad = [&](const std::string& why) {
    error = "the run's inputs are damaged (" + why + ")";
    return false;
  };
  // Decode has already consumed the "RUNI" mark, so the section version comes next.
  uint16_t version = in.U16();
  if (!in.ok) return bad("cut short");
  if (version == 0 || version > kRunVersion) {
    error = "run inputs version " + std::to_string(version) + " is not one this build reads";
    return false;
  }
  run.digest = in.Str();
  run.ramp = in.U16();
  run.vehicle = in.Str();
  run.character = in.U8();
  run.vehicleClass = in.U8();
  run.seed = in.U64();
  run.fixedStep = in.F32();
  run.remainder = in.F64();
  run.clockTime = in.F64();
  run.clockFixedTime = in.F64();
  run.clockUnscaledTime = in.F64();
  run.sampleStep = in.U32();
  run.driveStep = in.U32();
  run.endStep = in.U32();
  run.ending = in.Str();
  if (!in.ok) return bad("cut short");
  if (!HexDigest(run.digest)) return bad("ramp digest");
  if (run.ramp > 18) return bad("ramp number");
  if (run.vehicle.empty() || run.vehicle.size() > 16) return bad("vehicle");
  // Written as "not within the range" so that NaN, which fails every comparison, is refused as
  // well.
  if (!(run.fixedStep >= 0.001f && run.fixedStep <= 0.1f)) return bad("fixed step");
  if (!(std::isfinite(run.remainder) && run.remainder >= 0 && run.remainder < 1)) return bad("remainder");
  // Clocks of up to a year of play.
  for (double c : {run.clockTime, run.clockFixedTime, run.clockUnscaledTime})
    if (!(std::isfinite(c) && c >= 0 && c < 3.2e7)) return bad("clocks");
  if (run.ending != "" && run.ending != "complete" && run.ending != "fail") return bad("ending");
  // The end is compared with the drive step only when the run has an ending.
  if (run.sampleStep > kMaxRunSteps || run.driveStep > kMaxRunSteps || run.endStep > kMaxRunSteps ||
      (!run.ending.empty() && run.endStep < run.driveStep))
    return bad("steps");

  uint32_t frameRuns = in.U32();
  // A frame run takes 12 bytes (u32 and f64). Testing this before the vector is made stops a short
  // file from claiming a million runs and getting the memory for them.
  if (!in.ok || frameRuns > kMaxRunFrames || !in.Has(std::size_t(frameRuns) * 12)) return bad("frames");
  // A 64-bit total cannot wrap as 32-bit counts are added. It is checked after every run, because
  // a few bytes can stand for a huge number of frames once expanded.
  uint64_t frames = 0;
  std::vector<std::pair<uint32_t, double>> fr(frameRuns);
  for (auto& [n, f] : fr) {
    n = in.U32();
    f = in.F64();
    frames += n;
    if (n == 0 || frames > kMaxRunFrames || !std::isfinite(f) || f < 0 || f > 1) return bad("frames");
  }
  // Expanded only after all runs have passed, with the total known: (3, 0.02) becomes three
  // entries of 0.02.
  run.frames.clear();
  run.frames.reserve(std::size_t(frames));
  for (auto& [n, f] : fr) run.frames.insert(run.frames.end(), n, f);

  uint32_t stepRuns = in.U32();
  // The same two guards as for frames: the runs must fit in the bytes left, and their expanded
  // total must stay within kMaxRunSteps.
  if (!in.ok || stepRuns > kMaxRunSteps || !in.Has(std::size_t(stepRuns) * kStepRunBytes)) return bad("steps");
  uint64_t steps = 0;
  std::vector<std::pair<uint32_t, StepInput>> sr(stepRuns);
  for (auto& [n, s] : sr) {
    n = in.U32();
    for (float* v : {&s.throttle, &s.brake, &s.steer, &s.pitch, &s.roll, &s.move, &s.turn}) {
      *v = in.F32();
      if (!Control(*v)) return bad("a control out of range");
    }
    steps += n;
    if (n == 0 || steps > kMaxRunSteps) return bad("steps");
  }
  run.steps.clear();
  run.steps.reserve(std::size_t(steps));
  for (auto& [n, s] : sr) run.steps.insert(run.steps.end(), n, s);

  uint32_t events = in.U32();
  // The smallest event takes 6 bytes, a 32-bit frame and a 16-bit name length.
  if (!in.ok || events > kMaxRunEvents || !in.Has(std::size_t(events) * 6)) return bad("events");
  run.events.clear();
  for (uint32_t i = 0; i < events && in.ok; ++i) {
    RunEvent e;
    e.frame = in.U32();
    e.name = in.Str();
    // An event's frame has to be an index into `run.frames`, which is why the frames are decoded
    // before the events.
    if (!in.ok || e.frame >= run.frames.size() || e.name.empty() || e.name.size() > 64) return bad("events");
    run.events.push_back(std::move(e));
  }
  if (!in.ok) return bad("cut short");
  return true;
}

}  // namespace

// The payload is built first in a writer of its own, since its length goes in front of it and its
// checksum behind.
std::vector<uint8_t> ReplayFile::Encode(const ReplayRecording& r) {
  Writer w;
  w.F32(r.interval);
  w.U32(uint32_t(r.sampleCount));
  // What each track's model is travels with the run's notes, so files of earlier builds still read.
  std::map<std::string, std::string> info = r.info;
  // Added to the copy, so the caller's notes stay as they were. Tracks without a model get no
  // entry.
  for (std::size_t i = 0; i < r.tracks.size(); ++i)
    if (!r.tracks[i].model.empty()) info[ModelKey(i)] = r.tracks[i].model;
  w.U16(uint16_t(std::min<std::size_t>(info.size(), 0xFFFF)));
  for (auto& [key, value] : info) { w.Str(key); w.Str(value); }
  w.U16(uint16_t(std::min<std::size_t>(r.tracks.size(), 0xFFFF)));
  for (const ReplayTrack& t : r.tracks) {
    w.Str(t.name);
    w.U8(t.follow ? 1 : 0);
    w.U32(uint32_t(t.firstSample));
    w.U32(uint32_t(t.samples.size()));
    w.U16(uint16_t(std::min<std::size_t>(t.look.size(), 0xFFFF)));
    for (const ReplayShape& look : t.look) {
      ReplayShape s = look;
      if (s.shape == MeshShape::Mesh) {
        // The file keeps shapes only: a built mesh is saved as the box around it.
        Vector3 lo = s.mesh ? s.mesh->boundsMin : Vector3::zero(), hi = s.mesh ? s.mesh->boundsMax : Vector3::zero();
        s.shape = MeshShape::Box;
        // The box's centre moves to the middle of the mesh's bounds. With x bounds 0 to 2 and a
        // size of 1.5, the offset gains 1.5 and the size becomes 3. The offset must come first, as
        // it needs the size before it is replaced.
        s.offset = s.offset + Vector3{(lo.x + hi.x) * 0.5f * s.size.x, (lo.y + hi.y) * 0.5f * s.size.y, (lo.z + hi.z) * 0.5f * s.size.z};
        s.size = {(hi.x - lo.x) * s.size.x, (hi.y - lo.y) * s.size.y, (hi.z - lo.z) * s.size.z};
      }
      w.U8(uint8_t(s.shape));
      w.V3(s.position);
      w.F32(s.rotation.x); w.F32(s.rotation.y); w.F32(s.rotation.z); w.F32(s.rotation.w);
      w.V3(s.scale); w.V3(s.size); w.V3(s.offset);
      w.U8(Byte(s.color.r)); w.U8(Byte(s.color.g)); w.U8(Byte(s.color.b)); w.U8(Byte(s.color.a));
    }
    for (const ReplaySample& s : t.samples) {
      w.V3(s.position);
      // Packed clamps each component by itself, which would bend a longer quaternion into another
      // rotation; at unit length nothing is lost to the clamp.
      Quaternion q = s.rotation.Normalized();
      w.I16(Packed(q.x)); w.I16(Packed(q.y)); w.I16(Packed(q.z)); w.I16(Packed(q.w));
      w.U8(s.visible ? 1 : 0);
    }
  }
  // Last in the payload, where Decode looks for it once the tracks are read.
  if (r.run) EncodeRun(w, *r.run);
  Writer file;
  file.bytes.insert(file.bytes.end(), kMagic, kMagic + 4);
  file.U16(Version);
  file.U32(uint32_t(w.bytes.size()));
  file.bytes.insert(file.bytes.end(), w.bytes.begin(), w.bytes.end());
  file.U32(Crc32(w.bytes.data(), w.bytes.size()));
  return file.bytes;
}

// On failure it returns false with `error` set and leaves `out` as it was.
bool ReplayFile::Decode(const std::vector<uint8_t>& bytes, ReplayRecording& out, std::string& error) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    error = "not a replay file";
    return false;
  }
  Reader head(bytes.data(), bytes.size());
  // Steps over the magic, which was compared above.
  head.U32();
  uint16_t version = head.U16();
  uint32_t length = head.U32();
  if (!head.ok) {
    error = "the file is cut short";
    return false;
  }
  if (version == 0 || version > Version) {
    error = "replay version " + std::to_string(version) + " is not one this build reads (it reads up to " +
            std::to_string(Version) + ")";
    return false;
  }
  // The subtraction cannot go below zero, as the header's ten bytes have just been read. The 4 is
  // the checksum after the payload.
  if (bytes.size() - kHeader < std::size_t(length) + 4) {
    error = "the file is cut short";
    return false;
  }
  const uint8_t* payload = bytes.data() + kHeader;
  Reader tail(payload + length, 4);
  // Checked before any field is read, so accidental damage is reported as such and not as some odd
  // value further on.
  if (tail.U32() != Crc32(payload, length)) {
    error = "the file is damaged (checksum mismatch)";
    return false;
  }

  Reader in(payload, length);
  ReplayRecording r;
  r.interval = in.F32();
  uint32_t samples = in.U32();
  // The test for more than one sample matters: with none, the unsigned `samples - 1` would wrap to
  // about four thousand million.
  if (!in.ok || !(r.interval >= kMinInterval && r.interval <= kMaxInterval) || samples > kMaxSamples ||
      (samples > 1 ? (samples - 1) * double(r.interval) : 0.0) > kMaxSeconds) {
    error = "the file is damaged (bad header)";
    return false;
  }
  r.sampleCount = int(samples);
  uint16_t infos = in.U16();
  for (int i = 0; i < infos && in.ok; ++i) {
    std::string key = in.Str();
    // If a key comes twice, the later value stays.
    r.info[key] = in.Str();
  }
  uint16_t tracks = in.U16();
  for (int i = 0; i < tracks && in.ok; ++i) {
    ReplayTrack t;
    t.name = in.Str();
    t.follow = in.U8() != 0;
    uint32_t first = in.U32();
    uint32_t count = in.U32();
    uint16_t shapes = in.U16();
    // Added in 64 bits so that a large start and count cannot wrap to a small sum. A track
    // starting at 90 with 20 samples is refused in a recording of 100.
    if (!in.ok || uint64_t(first) + count > samples || !in.Has(std::size_t(shapes) * kShapeBytes)) {
      in.ok = false;
      break;
    }
    for (int k = 0; k < shapes; ++k) {
      ReplayShape s;
      uint8_t shape = in.U8();
      // Only the kinds up to Plane are accepted; Encode has already turned built meshes into
      // boxes.
      if (shape > uint8_t(MeshShape::Plane)) { in.ok = false; break; }
      s.shape = MeshShape(shape);
      s.position = in.V3();
      s.rotation.x = in.F32(); s.rotation.y = in.F32(); s.rotation.z = in.F32(); s.rotation.w = in.F32();
      s.scale = in.V3(); s.size = in.V3(); s.offset = in.V3();
      s.color.r = in.U8() / 255.0f; s.color.g = in.U8() / 255.0f; s.color.b = in.U8() / 255.0f; s.color.a = in.U8() / 255.0f;
      t.look.push_back(s);
    }
    // Tested before the resize, so a count alone cannot claim memory that the file has no samples
    // for.
    if (!in.ok || !in.Has(std::size_t(count) * kSampleBytes)) {
      in.ok = false;
      break;
    }
    t.firstSample = int(first);
    t.samples.resize(count);
    for (ReplaySample& s : t.samples) {
      s.position = in.V3();
      float x = in.I16() / 32767.0f, y = in.I16() / 32767.0f, z = in.I16() / 32767.0f, w = in.I16() / 32767.0f;
      // Rounding to 16 bits shifts the length slightly, so it is brought back to 1.
      s.rotation = Quaternion(x, y, z, w).Normalized();
      s.visible = in.U8() != 0;
      if (!Finite(s.position)) in.ok = false;
    }
    r.tracks.push_back(std::move(t));
  }
  if (!in.ok) {
    error = "the file is damaged (a track does not fit)";
    return false;
  }
  // The recording lasts as long as its tracks hold samples: a count beyond them would only play
  // an empty stretch.
  int held = 0;
  // With a track of 100 samples from 0 and one of 200 from 50, `held` is 250, and a claimed count
  // of 500 drops to 250. With no tracks it drops to 0.
  for (const ReplayTrack& t : r.tracks) held = std::max(held, t.firstSample + int(t.samples.size()));
  r.sampleCount = std::min(r.sampleCount, held);
  for (std::size_t i = 0; i < r.tracks.size(); ++i)
    if (auto it = r.info.find(ModelKey(i)); it != r.info.end()) {
      // Undoes what Encode added: the model returns to its track and the key leaves the notes.
      r.tracks[i].model = it->second;
      r.info.erase(it);
    }
  // The run's inputs, when the file has them; anything else a later version appends is left unread.
  if (in.left() >= 4) {
    // A braced list is evaluated left to right, so the four bytes arrive in file order.
    uint8_t mark[4] = {in.U8(), in.U8(), in.U8(), in.U8()};
    if (std::memcmp(mark, kRunMagic, 4) == 0) {
      RunInputs run;
      // A damaged run section fails the whole file, even though the tracks have been read; an
      // unknown mark is simply passed over.
      if (!DecodeRun(in, run, error)) return false;
      r.run = std::move(run);
    }
  }
  out = std::move(r);
  return true;
}

bool ReplayFile::Save(const std::string& path, const ReplayRecording& recording, std::string& error) {
  return WriteWhole(path, Encode(recording), error);
}

// Writes to a temporary file beside the target and renames it into place, so a write that fails
// leaves an earlier file at `path` whole. Being in the same directory keeps the rename within one
// file system.
bool ReplayFile::WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  std::filesystem::path target(path);
  // An error here is not reported by itself: if the directory is missing, opening the temporary
  // file fails and the check below catches it.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  std::string temp = path + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Pushes buffered bytes out before the check, so that a full disk shows up here and not after
    // the rename.
    f.flush();
    if (!f) {
      error = "cannot write " + temp;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    // The message is made first, because the remove below overwrites `ec`.
    error = "cannot write " + path + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

bool ReplayFile::Load(const std::string& path, ReplayRecording& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!BoundedFile::Read(path, kMaxFileBytes, bytes, error)) {
    // The two errors about opening become one plain message; any other keeps its own text, with
    // the path in front.
    error = error == BoundedFile::NoSuchFile || error == BoundedFile::CannotOpen ? "cannot open " + path : path + ": " + error;
    return false;
  }
  if (!Decode(bytes, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}
