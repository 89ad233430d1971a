// HTTP requests as the services server reads them: the bytes a client sent, through the gate
// that reads connections (its bounds on the head, the headers and the body), then the request
// engine and the routes, in memory, as a connection's bytes are once they are all in.
// The server serves a scratch copy of tools/data, so whatever a request stores stays there.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "services_server.h"

namespace {
std::unique_ptr<ServicesServer> server;
int served = 0;

// A server starts afresh every few thousand requests: what it has collected stays within its
// caps, but the development page that lists all of it would make every later input slower.
void StartServer() {
  server.reset();
  ServicesServer::Settings settings(fuzz::ScratchDir() + "/data", "01-01-2027#12:00:00");
  settings.limits.requestSeconds = 2;
  server = std::make_unique<ServicesServer>(settings);
  served = 0;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::copy(fuzz::SourcePath("tools/data"), fuzz::ScratchDir() + "/data", std::filesystem::copy_options::recursive);
  StartServer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (++served > 4096) StartServer();
  std::string answer = server->AnswerBytes(std::string(reinterpret_cast<const char*>(data), size), "127.0.0.1", 40000);
  // Whatever the gate answers is an HTTP response.
  if (!answer.empty() && answer.rfind("HTTP/1.1 ", 0) != 0) {
    std::fprintf(stderr, "an answer that is no HTTP response: %.200s\n", answer.c_str());
    std::abort();
  }
  return 0;
}
