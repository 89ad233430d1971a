// HTTP requests as the services server reads them: the bytes go over a loopback connection to a
// running server (its gate, then the request engine and the routes), which answers and closes.
// The server serves a scratch copy of tools/data, so whatever a request stores stays there.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "services_server.h"

namespace {
std::unique_ptr<ServicesServer> server;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string data = fuzz::ScratchDir() + "/data";
  std::filesystem::copy(fuzz::SourcePath("tools/data"), data, std::filesystem::copy_options::recursive);
  ServicesServer::Settings settings(data, "01-01-2027#12:00:00");
  settings.limits.requestSeconds = 2;
  server = std::make_unique<ServicesServer>(settings);
  if (!server->Start("127.0.0.1", 0)) {
    std::fprintf(stderr, "the services server did not start\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server->port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval wait{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return 0;
  }
  for (size_t sent = 0; sent < size;) {
    ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  shutdown(fd, SHUT_WR);
  char buf[4096];
  while (recv(fd, buf, sizeof buf, 0) > 0) {
  }
  close(fd);
  return 0;
}
