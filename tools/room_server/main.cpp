// jexaro_room_server: the room server of the two-player race, for local play and tests.
//   jexaro_room_server [--host 127.0.0.1] [--port 5055] [--port-file FILE] [--version V]
// --port 0 picks a free port; --port-file receives the port once the server is listening.
// --version is the game version the server accepts (default "1"). Stops on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "room_server.h"

namespace {
int Usage(const char* error) {
  std::fprintf(stderr, "jexaro_room_server: %s\n", error);
  std::fprintf(stderr, "usage: jexaro_room_server [--host ADDR] [--port N] [--port-file FILE] [--version V]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1", portFile;
  int port = 5055;
  RoomServer::Settings settings;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage(("unknown or incomplete argument " + a).c_str());
    std::string v = argv[++i];
    if (a == "--host") host = v;
    else if (a == "--port-file") portFile = v;
    else if (a == "--version") settings.gameVersion = v;
    else if (a == "--port") {
      char* end = nullptr;
      long p = std::strtol(v.c_str(), &end, 10);
      if (*end || p < 0 || p > 65535) return Usage("--port needs a number from 0 to 65535");
      port = static_cast<int>(p);
    } else {
      return Usage(("unknown argument " + a).c_str());
    }
  }

  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  RoomServer server(settings);
  if (!server.Start(host, port)) {
    std::fprintf(stderr, "jexaro_room_server: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  std::fprintf(stderr, "jexaro_room_server: rooms on %s:%d for game version %s\n", host.c_str(), server.port(),
               settings.gameVersion.c_str());
  if (!portFile.empty()) {
    std::string part = portFile + ".part";
    std::ofstream(part) << server.port() << "\n";
    std::filesystem::rename(part, portFile);
  }
  int signal = 0;
  sigwait(&stop, &signal);
  server.Stop();
  return 0;
}
