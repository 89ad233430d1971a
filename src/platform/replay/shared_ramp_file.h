#pragma once
// A ramp and a run on it in one file (".jxramp"), to pass a custom ramp on with its best run:
//
//   "JXRM"  u16 version (1)  u32 ramp length  ramp file bytes  u32 run length  replay file bytes
//   u32 CRC-32 of everything before it
//
// The ramp is the ramp file as it was written (its digest is the one the run names); the run is a
// whole replay file (.jxr). A file past a bound (4 MB of ramp, 64 MB of run), cut short or
// damaged is refused with a one-line reason; what is inside is read by its own reader.
#include <cstdint>
#include <string>
#include <vector>

class SharedRampFile {
 public:
  static constexpr uint16_t Version = 1;
  static constexpr std::uint32_t MaxRampBytes = 4u << 20;
  static constexpr std::uint32_t MaxRunBytes = 64u << 20;

  static std::vector<uint8_t> Encode(const std::vector<uint8_t>& ramp, const std::vector<uint8_t>& run);
  static bool Decode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& ramp, std::vector<uint8_t>& run,
                     std::string& error);
  static bool Load(const std::string& path, std::vector<uint8_t>& ramp, std::vector<uint8_t>& run, std::string& error);
  // Written to a temporary file and renamed.
  static bool Save(const std::string& path, const std::vector<uint8_t>& ramp, const std::vector<uint8_t>& run,
                   std::string& error);
  // Whether `path` names a shared ramp by its ending.
  static bool IsSharedRampPath(const std::string& path);
};
