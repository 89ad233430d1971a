#pragma once
// SHA-256 of a block of bytes, as 64 lower-case hex digits: what names a ramp file's exact
// contents in a recorded run.
#include <cstdint>
#include <string>
#include <vector>

std::string Sha256Hex(const uint8_t* data, std::size_t size);
inline std::string Sha256Hex(const std::vector<uint8_t>& bytes) { return Sha256Hex(bytes.data(), bytes.size()); }
inline std::string Sha256Hex(const std::string& text) {
  return Sha256Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
