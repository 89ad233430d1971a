/*
 * Packs two opaque byte blocks, a ramp and a run, into one checksummed buffer and takes them apart
 * again. Encode appends the parts in order and ends with a CRC over all bytes before it; Decode
 * walks the same layout with one moving offset. Load and Save add only the disk access around
 * these two. Neither block's content is looked at here.
 */
#include "platform/replay/shared_ramp_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/bounded_file.h"
#include "platform/replay/replay_file.h"

namespace {

constexpr char kMagic[4] = {'J', 'X', 'R', 'M'};

// Bitwise CRC-32, lowest bit first, with the start value and the result inverted. Encode and
// Decode must share it, since a change would make existing files fail their check.
uint32_t Crc32(const uint8_t* data, std::size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// Lowest byte first, whatever the machine's byte order: 0x01020304 is stored as 04 03 02 01.
// GetU32 is its inverse and needs four readable bytes.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

std::vector<uint8_t> SharedRampFile::Encode(const std::vector<uint8_t>& ramp, const std::vector<uint8_t>& run) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  out.push_back(uint8_t(Version));
  out.push_back(uint8_t(Version >> 8));
  PutU32(out, uint32_t(ramp.size()));
  out.insert(out.end(), ramp.begin(), ramp.end());
  PutU32(out, uint32_t(run.size()));
  out.insert(out.end(), run.begin(), run.end());
  PutU32(out, Crc32(out.data(), out.size()));
  return out;
}

bool SharedRampFile::Decode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& ramp, std::vector<uint8_t>& run,
                            std::string& error) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    error = "not a shared ramp file";
    return false;
  }
  // The smallest file has two empty parts: 4 + 2 + 4 + 4 + 4 = 18 bytes.
  if (bytes.size() < 4 + 2 + 4 + 4 + 4) {
    error = "the file is cut short";
    return false;
  }
  uint16_t version = uint16_t(bytes[4] | bytes[5] << 8);
  if (version == 0 || version > Version) {
    error = "shared ramp version " + std::to_string(version) + " is not one this build reads";
    return false;
  }
  std::size_t at = 6;
  // Each length is checked against what is left before anything is copied.
  auto part = [&](std::uint32_t bound, std::vector<uint8_t>& out, const char* what) {
    if (bytes.size() - at < 4) {
      error = "the file is cut short";
      return false;
    }
    uint32_t n = GetU32(bytes.data() + at);
    at += 4;
    if (n > bound) {
      error = std::string("the ") + what + " is larger than a shared ramp may hold";
      return false;
    }
    // The extra 4 is for the field that follows each part: the run's length after the ramp, the
    // checksum after the run. It also keeps the subtractions below from wrapping.
    if (bytes.size() - at < std::size_t(n) + 4) {
      error = "the file is cut short";
      return false;
    }
    out.assign(bytes.begin() + long(at), bytes.begin() + long(at + n));
    at += n;
    return true;
  };
  std::vector<uint8_t> r, j;
  if (!part(MaxRampBytes, r, "ramp") || !part(MaxRunBytes, j, "run")) return false;
  if (bytes.size() - at != 4 || GetU32(bytes.data() + at) != Crc32(bytes.data(), at)) {
    error = bytes.size() - at != 4 ? "the file has bytes past its end" : "the file is damaged (checksum mismatch)";
    return false;
  }
  // The outputs are set only once everything has passed, so a refused file leaves the caller's
  // ramp and run untouched.
  ramp = std::move(r);
  run = std::move(j);
  return true;
}

bool SharedRampFile::Load(const std::string& path, std::vector<uint8_t>& ramp, std::vector<uint8_t>& run, std::string& error) {
  std::vector<uint8_t> bytes;
  // The limit is the 18 fixed bytes plus both parts at their largest, so an oversized file is
  // refused by the reader before Decode sees it.
  if (!BoundedFile::Read(path, 4 + 2 + 12 + std::uintmax_t(MaxRampBytes) + MaxRunBytes, bytes, error)) {
    error = path + ": " + error;
    return false;
  }
  if (!Decode(bytes, ramp, run, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool SharedRampFile::Save(const std::string& path, const std::vector<uint8_t>& ramp, const std::vector<uint8_t>& run,
                          std::string& error) {
  return ReplayFile::WriteWhole(path, Encode(ramp, run), error);
}

bool SharedRampFile::IsSharedRampPath(const std::string& path) {
  // The match is case-sensitive, and a path that is nothing but the ending doesn't count.
  return path.size() > 7 && path.compare(path.size() - 7, 7, ".jxramp") == 0;
}
