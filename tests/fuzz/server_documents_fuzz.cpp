// The services server's configuration documents (CommonData, BaseData) as the game reads a
// server's answer: a JSON object read field by field into its record, the packaged copy standing
// in for anything else. The first byte picks the document. The packaged copies are the game's
// own files (the JSON harness reads them): here a missing one stands in, so that a refused
// answer costs no file read.
#include <string>

#include "fuzz_support.h"
#include "services/server_data_handler.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("JEXARO_ASSETS", fuzz::SourcePath("assets").c_str(), 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::QuietLog();
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) ServerDataHandler::ReadDocument<BaseData>("BaseData", text, "fuzz-no-packaged-copy");
  else ServerDataHandler::ReadDocument<CommonData>("CommonData", text, "fuzz-no-packaged-copy");
  fuzz::QuietLog();
  return 0;
}
