// Shared ramp files as `--ramp FILE.jxramp`, `--verify` and the ghost chooser open them: the outer
// reader, then the run inside it. The input is the whole file.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/shared_ramp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  static const std::string path = fuzz::ScratchDir() + "/shared.jxramp";
  fuzz::WriteFile(path, data, size);
  std::vector<uint8_t> ramp, run;
  std::string error;
  if (SharedRampFile::Load(path, ramp, run, error)) {
    // What reads must write out the same.
    if (SharedRampFile::Encode(ramp, run) != std::vector<uint8_t>(data, data + size)) __builtin_trap();
    ReplayRecording recording;
    if (!ReplayFile::Decode(run, recording, error) && error.empty()) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  fuzz::QuietLog();
  return 0;
}
