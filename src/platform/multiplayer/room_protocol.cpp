/*
 * Turns the fields of a room message into bytes and back. Wider numbers go through U32 on both
 * sides, so the byte order is decided in one place for each direction, and floats travel as their
 * raw bits. The reader must take fields in the order in which the writer put them. A failed read
 * sticks, so a caller can read a whole message and test ok() once at the end.
 */
#include "platform/multiplayer/room_protocol.h"

#include <cmath>
#include <cstring>

namespace room {

Writer& Writer::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

Writer& Writer::U32(uint32_t v) {
  // Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return *this;
}

Writer& Writer::F32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return U32(u);
}

Writer& Writer::F64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  U32(static_cast<uint32_t>(u));
  return U32(static_cast<uint32_t>(u >> 32));
}

Writer& Writer::Str(const std::string& s) {
  std::size_t n = s.size() < kMaxName ? s.size() : kMaxName;
  bytes_.push_back(static_cast<uint8_t>(n));
  bytes_.insert(bytes_.end(), s.begin(), s.begin() + n);
  return *this;
}

Writer& Writer::Floats(const float* v, int n) {
  for (int i = 0; i < n; ++i) F32(v[i]);
  return *this;
}

Writer& Writer::PoseOf(const Pose& p) {
  F64(p.time);
  Floats(p.position, 3);
  Floats(p.rotation, 4);
  return Floats(p.velocity, 3);
}

bool Reader::Take(void* out, std::size_t n) {
  // Compares with the bytes left before p_ moves. The output is zeroed on failure because U8
  // returns it without a check.
  if (!ok_ || static_cast<std::size_t>(end_ - p_) < n) {
    ok_ = false;
    std::memset(out, 0, n);
    return false;
  }
  std::memcpy(out, p_, n);
  p_ += n;
  return true;
}

uint8_t Reader::U8() {
  uint8_t v;
  Take(&v, 1);
  return v;
}

uint32_t Reader::U32() {
  uint8_t b[4];
  if (!Take(b, 4)) return 0;
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

float Reader::F32() {
  uint32_t u = U32();
  float v;
  std::memcpy(&v, &u, 4);
  // A number that is not one would poison every position it reaches.
  if (!std::isfinite(v)) {
    ok_ = false;
    return 0;
  }
  return v;
}

double Reader::F64() {
  // Declarators are evaluated left to right, so the low half is read first, as F64 wrote it.
  uint64_t lo = U32(), hi = U32();
  uint64_t u = lo | hi << 32;
  double v;
  std::memcpy(&v, &u, 8);
  if (!std::isfinite(v)) {
    ok_ = false;
    return 0;
  }
  return v;
}

std::string Reader::Str() {
  uint8_t n = U8();
  if (n > kMaxName) {
    ok_ = false;
    return {};
  }
  std::string s(n, '\0');
  if (n && !Take(s.data(), n)) return {};
  return s;
}

void Reader::Floats(float* v, int n) {
  for (int i = 0; i < n; ++i) v[i] = F32();
}

Pose Reader::PoseOf() {
  Pose p;
  p.time = F64();
  Floats(p.position, 3);
  Floats(p.rotation, 4);
  Floats(p.velocity, 3);
  return p;
}

bool IsGoodName(const std::string& s) {
  if (s.empty() || s.size() > kMaxName) return false;
  // Bytes above 0x7f fail whether char is signed (negative, so below 0x20) or unsigned.
  for (char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

}  // namespace room
