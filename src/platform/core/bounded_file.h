#pragma once
// Files from outside (a ramp someone wrote, a replay someone sent) are read only when they are
// regular files no larger than the reader allows: a folder, a device such as /dev/zero or a pipe
// is refused at once instead of read until memory runs out.
#include <cstdint>
#include <string>
#include <vector>

class BoundedFile {
 public:
  static constexpr const char* NoSuchFile = "no such file";
  static constexpr const char* CannotOpen = "the file cannot be opened";
  // The whole of `path` in `out`; false with `error` saying why when it cannot be opened, is not
  // a regular file or holds more than `maxBytes` (the caller names the file).
  static bool Read(const std::string& path, std::uintmax_t maxBytes, std::vector<uint8_t>& out, std::string& error);
  static bool Read(const std::string& path, std::uintmax_t maxBytes, std::string& out, std::string& error);
};
