/*
 * Reads a whole regular file into memory under a size bound set by the caller. Both Read overloads
 * share one template, which tests the open descriptor rather than the path, so what was checked is
 * what gets read.
 */
#include "platform/core/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Whole megabytes are named as such: 2097152 gives "2 MB", 1500000 gives "1500000 bytes".
std::string Size(std::uintmax_t bytes) {
  return bytes >= (1u << 20) && bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MB"
                                                         : std::to_string(bytes) + " bytes";
}

template <typename Buffer>
bool ReadInto(const std::string& path, std::uintmax_t maxBytes, Buffer& out, std::string& error) {
  // Opened without waiting, so a pipe with no writer does not hold the game up before it is refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno == ENOENT ? BoundedFile::NoSuchFile : BoundedFile::CannotOpen;
    return false;
  }
  struct stat st = {};
  bool ok = false;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
  } else if (std::uintmax_t(st.st_size) > maxBytes) {
    error = "the file is larger than " + Size(maxBytes);
  } else {
    Buffer bytes;
    bytes.resize(std::size_t(st.st_size));
    std::size_t have = 0;
    ok = true;
    // A file that grows while it is read is read up to the bound and no further.
    while (ok) {
      if (have == bytes.size()) {
        if (bytes.size() > maxBytes) break;
        // One byte past the bound is enough to tell the cases apart. With a bound of 100, a
        // 100-byte file grows the buffer to 101 and the next read answers 0; a file that has grown
        // to 101 bytes fills it and is refused.
        bytes.resize(std::min<std::uintmax_t>(maxBytes + 1, bytes.size() + 65536));
      }
      ssize_t n = ::read(fd, &bytes[have], bytes.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = "the file cannot be read";
        ok = false;
      } else if (n == 0) {
        break;
      } else {
        have += std::size_t(n);
      }
    }
    if (ok && have > maxBytes) {
      error = "the file is larger than " + Size(maxBytes);
      ok = false;
    }
    if (ok) {
      bytes.resize(have);
      // `out` changes only on success; after a failure it still holds what the caller had in it.
      out = std::move(bytes);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool BoundedFile::Read(const std::string& path, std::uintmax_t maxBytes, std::vector<uint8_t>& out, std::string& error) {
  return ReadInto(path, maxBytes, out, error);
}

bool BoundedFile::Read(const std::string& path, std::uintmax_t maxBytes, std::string& out, std::string& error) {
  return ReadInto(path, maxBytes, out, error);
}
