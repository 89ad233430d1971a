#pragma once
// What every harness shares: a quiet log that never grows past one input, a scratch folder of
// its own, and files written whole where a reader takes a path.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"

namespace fuzz {

// Logs go nowhere on screen; the in-memory list is emptied after every input.
inline void QuietLog() {
  Log::SetEcho(false);
  Log::Clear();
}

// A fresh folder for this process, removed when it exits (kept alive past the static
// destructors, which run before the removal).
inline const std::string& ScratchDir() {
  static const std::string& dir = *new std::string([] {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string d = base + "/jexaro-fuzz-" + std::to_string(getpid());
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return d;
  }());
  return dir;
}

inline void WriteFile(const std::string& path, const uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string SourcePath(const std::string& relative) { return std::string(JEXARO_SOURCE_DIR) + "/" + relative; }

}  // namespace fuzz
