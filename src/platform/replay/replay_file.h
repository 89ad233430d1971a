#pragma once
// Replays kept as files. The format is small and versioned so that a later build still reads
// what an earlier one wrote; all numbers are little-endian:
//
//   "JXRP"  u16 version  u32 payload length  payload  u32 CRC-32 of the payload
//   payload (version 1):
//     f32 interval, u32 sample count,
//     u16 info count, each: string key, string value        (string: u16 length, bytes)
//     u16 track count, each:
//       string name, u8 follow, u32 first sample, u32 samples,
//       u16 shape count, each: u8 shape, 3 f32 position, 4 f32 rotation, 3 f32 scale,
//                              3 f32 size, 3 f32 offset, 4 u8 colour
//       samples, each: 3 f32 position, 4 i16 rotation (x 32767), u8 visible
//     optionally followed by the run's inputs, "RUNI" and the section described in replay_file.cpp
//     (a build that does not know it plays the file without them)
//
// A file that is not a replay, cut short, damaged or written by a newer version is refused with
// a one-line reason; reading never trusts a count the file's length cannot hold. Only a regular
// file of a bounded size is read, its samples, interval and length have bounds, and a recording
// lasts as long as its tracks hold samples, whatever its header claims.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/replay/replay_recording.h"

class ReplayFile {
 public:
  static constexpr uint16_t Version = 1;

  static std::vector<uint8_t> Encode(const ReplayRecording& recording);
  // False with `error` set when the bytes are not a replay this build can read.
  static bool Decode(const std::vector<uint8_t>& bytes, ReplayRecording& out, std::string& error);

  // Written to a temporary file first and renamed, so a crash never leaves half a replay.
  static bool Save(const std::string& path, const ReplayRecording& recording, std::string& error);
  // `bytes` written to `path` the same way (its folder made first).
  static bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
  static bool Load(const std::string& path, ReplayRecording& out, std::string& error);
};
