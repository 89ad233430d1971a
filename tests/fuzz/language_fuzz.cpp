// The language table (assets/MultiLanguageData.txt) as the text reader parses it at start-up.
#include <string>

#include "front_end/language/text_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  Localization::TextReader reader;
  reader.Parse(std::string(reinterpret_cast<const char*>(data), size));
  if (static_cast<int>(reader.allLanguages.size()) != Localization::TextReader::numberOfLanguages) __builtin_trap();
  fuzz::QuietLog();
  return 0;
}
