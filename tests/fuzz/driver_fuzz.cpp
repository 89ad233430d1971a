// Request lines of the automation driver, one JSON object a line, each answered with one line.
// The engine has been told to stop, so a request that runs frames or waits answers at once: the
// harness reads every request without spending the game's time on it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/automation/automation.h"
#include "platform/core/engine.h"
#include "platform/storage/prefs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  Prefs::Open(fuzz::ScratchDir() + "/data");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Engine::Get().Interrupt();  // Reset, after the last input, cleared it
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string answer = Automation::Handle(input.substr(start, end - start));
    // Exactly one line, a JSON object that says whether the request was done. The driver writes
    // it with the JSON library, so its shape is checked here without reading it all again.
    if (answer.find('\n') != std::string::npos || answer.size() < 2 || answer.front() != '{' || answer.back() != '}' ||
        (answer.find("\"ok\":true") == std::string::npos && answer.find("\"ok\":false") == std::string::npos)) {
      std::fprintf(stderr, "a request got the answer %s\n", answer.c_str());
      std::abort();
    }
    start = end + 1;
  }
  Engine::Get().Reset();
  fuzz::QuietLog();
  return 0;
}
