// Replay files as `--replay FILE` and the replay screen open them. The first byte of an input
// says how to take the rest: odd, as the whole file; even, as a version 1 payload that the
// harness wraps in its head and checksum, so that changed payloads reach the reader past the
// checksum instead of all ending there.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/replay/replay_file.h"

namespace {
uint32_t Crc32(const uint8_t* data, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::QuietLog();
  std::vector<uint8_t> file;
  if (data[0] & 1) {
    file.assign(data + 1, data + size);
  } else {
    file = {'J', 'X', 'R', 'P', 1, 0};
    PutU32(file, static_cast<uint32_t>(size - 1));
    file.insert(file.end(), data + 1, data + size);
    PutU32(file, Crc32(data + 1, size - 1));
  }
  static const std::string path = fuzz::ScratchDir() + "/replay.jxr";
  fuzz::WriteFile(path, file.data(), file.size());
  ReplayRecording recording;
  std::string error;
  if (ReplayFile::Load(path, recording, error)) {
    // A replay that reads must write out and read back.
    std::vector<uint8_t> bytes = ReplayFile::Encode(recording);
    ReplayRecording again;
    if (!ReplayFile::Decode(bytes, again, error)) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  fuzz::QuietLog();
  return 0;
}
