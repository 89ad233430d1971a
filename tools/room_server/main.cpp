// jexaro_room_server: the room server of the two-player race, for local play and tests.
//   jexaro_room_server [--host 127.0.0.1] [--port 5055] [--port-file FILE] [--version V]
//                      [--threads N] [--redis HOST:PORT] [--advertise HOST]
// --port 0 picks a free port; --port-file receives the port once the server is listening.
// --version is the game version the server accepts (default "1"). --threads runs N hosts, one
// per thread, on the port and the N - 1 ports after it (free ones with --port 0); players ask
// the first and are sent to the one that holds their room. --redis shares the room directory
// with every server that uses the same Redis; without it the rooms are kept in memory.
// --advertise is the address other servers' players are sent to (default: --host).
// Stops on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "room_directory.h"

#include "room_server.h"

namespace {
int Usage(const char* error) {
  std::fprintf(stderr, "jexaro_room_server: %s\n", error);
  std::fprintf(stderr, "usage: jexaro_room_server [--host ADDR] [--port N] [--port-file FILE] [--version V]\n"
                       "                          [--threads N] [--redis HOST:PORT] [--advertise HOST]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1", portFile;
  int port = 5055, threads = 1;
  std::string redis;
  RoomServer::Settings settings;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage(("unknown or incomplete argument " + a).c_str());
    std::string v = argv[++i];
    if (a == "--host") host = v;
    else if (a == "--port-file") portFile = v;
    else if (a == "--version") settings.gameVersion = v;
    else if (a == "--redis") redis = v;
    else if (a == "--advertise") settings.advertiseHost = v;
    else if (a == "--threads") {
      threads = std::atoi(v.c_str());
      if (threads < 1 || threads > 64) return Usage("--threads needs a number from 1 to 64");
    }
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

  std::shared_ptr<RoomDirectory> shared;
  std::string redisHost;
  int redisPort = 0;
  if (!redis.empty()) {
    auto colon = redis.rfind(':');
    redisPort = colon == std::string::npos ? 0 : std::atoi(redis.c_str() + colon + 1);
    if (colon == std::string::npos || redisPort <= 0 || redisPort > 65535) return Usage("--redis needs HOST:PORT");
    redisHost = redis.substr(0, colon);
  } else {
    shared = std::make_shared<MemoryRoomDirectory>();
  }
  std::vector<std::unique_ptr<RoomServer>> servers;
  for (int i = 0; i < threads; ++i) {
    RoomServer::Settings s = settings;
    // One Redis connection per host thread.
    s.directory = shared ? shared : std::make_shared<RedisRoomDirectory>(redisHost, redisPort);
    auto server = std::make_unique<RoomServer>(s);
    int p = port == 0 ? 0 : port + i;
    if (!server->Start(host, p)) {
      std::fprintf(stderr, "jexaro_room_server: cannot listen on %s:%d\n", host.c_str(), p);
      return 1;
    }
    std::fprintf(stderr, "jexaro_room_server: rooms on %s:%d for game version %s%s\n", host.c_str(), server->port(),
                 settings.gameVersion.c_str(), redis.empty() ? "" : (", directory in Redis at " + redis).c_str());
    servers.push_back(std::move(server));
  }
  if (!portFile.empty()) {
    std::string part = portFile + ".part";
    std::ofstream(part) << servers.front()->port() << "\n";
    std::filesystem::rename(part, portFile);
  }
  int signal = 0;
  sigwait(&stop, &signal);
  for (auto& server : servers) server->Stop();
  return 0;
}
