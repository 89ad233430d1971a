// jexaro_services_server: the publisher's services server for local play and tests.
//   jexaro_services_server [--host 127.0.0.1] [--port 8765] [--data DIR] [--port-file FILE]
//                          [--time "dd-mm-yyyy#hh:mm:ss"] [--base-url URL] [--store FILE]
// --port 0 picks a free port; --port-file receives the port once the server is listening.
// --base-url is the address written into the served documents (http://HOST:PORT by default;
// give it when listening on 0.0.0.0 or behind another name). --store is the SQLite file of the
// collected analytics, crash reports and push registrations (kept in memory without it).
// Stops on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "services_server.h"

namespace {
// Installed beside the game, the server serves <prefix>/share/jexaro/services_data; from a build
// tree, the source tree's tools/data.
std::string DefaultDataDir() {
  std::error_code ec;
  std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  std::filesystem::path installed = bin.parent_path() / "share" / "jexaro" / "services_data";
  if (bin.filename() == "bin" && std::filesystem::is_directory(installed, ec)) return installed.string();
  return JEXARO_SOURCE_DIR "/tools/data";
}

int Usage(const char* error) {
  std::fprintf(stderr, "jexaro_services_server: %s\n", error);
  std::fprintf(stderr,
               "usage: jexaro_services_server [--host ADDR] [--port N] [--data DIR] [--port-file FILE] [--time TEXT] [--base-url URL] [--store FILE]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1", portFile;
  int port = 8765;
  ServicesServer::Settings settings;
  settings.dataDir = DefaultDataDir();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage(("unknown or incomplete argument " + a).c_str());
    std::string v = argv[++i];
    if (a == "--host") host = v;
    else if (a == "--data") settings.dataDir = v;
    else if (a == "--port-file") portFile = v;
    else if (a == "--time") settings.fixedTime = v;
    else if (a == "--base-url") settings.baseURL = v;
    else if (a == "--store") settings.storePath = v;
    else if (a == "--port") {
      char* end = nullptr;
      long p = std::strtol(v.c_str(), &end, 10);
      if (*end || p < 0 || p > 65535) return Usage("--port needs a number from 0 to 65535");
      port = static_cast<int>(p);
    } else {
      return Usage(("unknown argument " + a).c_str());
    }
  }
  if (!std::filesystem::is_directory(settings.dataDir)) return Usage(("no data folder " + settings.dataDir).c_str());

  // The signals are taken by sigwait below, not by a handler racing the server threads.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  ServicesServer server(settings);
  if (!server.collector().ok()) return 1;
  if (!server.Start(host, port)) {
    std::fprintf(stderr, "jexaro_services_server: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  std::fprintf(stderr, "jexaro_services_server: serving %s on %s\n", settings.dataDir.c_str(), server.BaseURL().c_str());
  if (!portFile.empty()) {
    // Written aside and renamed, so a reader never sees half a number.
    std::string part = portFile + ".part";
    std::ofstream(part) << server.port() << "\n";
    std::filesystem::rename(part, portFile);
  }
  int signal = 0;
  sigwait(&stop, &signal);
  server.Stop();
  return 0;
}
