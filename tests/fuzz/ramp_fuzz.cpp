// Ramp files as `--ramp FILE` hands them to the game: read from a path, merged with the ramp
// they build on, and checked whole before any scene opens.
#include <string>

#include "fuzz_support.h"
#include "run/ramp_layout.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("JEXARO_ASSETS", fuzz::SourcePath("assets").c_str(), 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  static const std::string path = fuzz::ScratchDir() + "/ramp.json";
  fuzz::WriteFile(path, data, size);
  std::string error;
  Value layout = RampLayout::LoadFile(path, error);
  if (!layout.IsNull()) {
    // A file that passed the check is one the game goes on to build.
    std::string again;
    if (!RampLayout::Check(layout, path, again)) __builtin_trap();
  }
  fuzz::QuietLog();
  return 0;
}
