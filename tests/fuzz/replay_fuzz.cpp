// Replay files as `--replay FILE` and the replay screen open them.
#include <string>

#include "fuzz_support.h"
#include "platform/replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  static const std::string path = fuzz::ScratchDir() + "/replay.jxr";
  fuzz::WriteFile(path, data, size);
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
