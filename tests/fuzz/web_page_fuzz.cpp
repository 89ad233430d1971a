// A page the native web view preloads from a server (the exit page): its title, paragraphs and
// links as the view builds its panel from them.
#include <string>

#include "fuzz_support.h"
#include "platform/native/native_web_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  NativeWebView::Page page = NativeWebView::Parse(std::string(reinterpret_cast<const char*>(data), size));
  (void)page;
  fuzz::QuietLog();
  return 0;
}
