// jexaro_services_server: the publisher's services server for local play and tests.
//   jexaro_services_server [--host 127.0.0.1] [--port 8765] [--data DIR] [--port-file FILE]
//                          [--time "dd-mm-yyyy#hh:mm:ss"] [--base-url URL] [--store FILE]
// --port 0 picks a free port; --port-file receives the port once the server is listening.
// --base-url is the address written into the served documents (http://HOST:PORT by default;
// give it when listening on 0.0.0.0 or behind another name). --store is the SQLite file of the
// collected analytics, crash reports and push registrations (kept in memory without it).
// The caps on what clients can make the server keep (defaults in brackets):
//   --max-store-bytes N          the store, in memory or in its file [67108864]
//   --max-crash-bytes N          crash reports of all installations together [16777216]
//   --max-new-installations N    new installations per client address a minute [60]
//   --max-players N              Play Games players [10000]
//   --max-saved-games N          saved-game names per player [16]
//   --max-saved-game-bytes N     saved games of all players together, in memory [33554432]
// Records are verified by re-simulating each run with the game, one child process per run:
//   --verifier PATH              the game executable [jexaro beside this program]
//   --verify-seconds N           wall-clock bound of one verification [30]
//   --verify-memory-mb N         address-space bound of one verification, 0 for none [1024]
//   --verify-workers N           verifications at once [2]
//   --max-queued-records N       runs waiting or being verified, in all [16]
//   --max-queued-records-per-client N   the same per client address, and per player [2]
//   --max-record-bytes N         one run file [1048576]
//   --max-records-per-ramp N     records kept per ramp, the fastest [1000]
//   --max-record-players N       players with records [10000]
// --admin-token-file FILE (or --admin-token TOKEN, which other users of the machine can see in
// the process list) opens the development endpoints to requests with "Authorization: Bearer
// TOKEN", and closes them to everyone else; without it they answer 127.0.0.1 and ::1 only.
// Stops on SIGINT or SIGTERM.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <algorithm>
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
               "usage: jexaro_services_server [--host ADDR] [--port N] [--data DIR] [--port-file FILE] [--time TEXT] [--base-url URL] [--store FILE]\n"
               "         [--max-store-bytes N] [--max-crash-bytes N] [--max-new-installations N] [--max-players N]\n"
               "         [--max-saved-games N] [--max-saved-game-bytes N] [--admin-token-file FILE | --admin-token TOKEN]\n"
               "         [--verifier PATH] [--verify-seconds N] [--verify-memory-mb N] [--verify-workers N]\n"
               "         [--max-queued-records N] [--max-queued-records-per-client N] [--max-record-bytes N]\n"
               "         [--max-records-per-ramp N] [--max-record-players N]\n");
  return 2;
}

// A whole number of at least 1, or nothing.
bool Count(const std::string& text, std::size_t& out) {
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || text[0] == '-' || *end || errno || v < 1) return false;
  out = static_cast<std::size_t>(v);
  return true;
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
    else if (a == "--admin-token") settings.adminToken = v;
    else if (a == "--verifier") settings.recordLimits.verifier = v;
    else if (a == "--verify-memory-mb") {
      std::size_t n = 0;
      if (v != "0" && !Count(v, n)) return Usage("--verify-memory-mb needs a whole number");
      settings.recordLimits.verify.memoryBytes = n << 20;
    } else if (a == "--verify-seconds" || a == "--verify-workers" || a == "--max-queued-records" ||
               a == "--max-queued-records-per-client" || a == "--max-record-bytes" || a == "--max-records-per-ramp" ||
               a == "--max-record-players") {
      std::size_t n = 0;
      if (!Count(v, n)) return Usage((a + " needs a whole number of at least 1").c_str());
      auto& r = settings.recordLimits;
      if (a == "--verify-seconds") r.verify.seconds = static_cast<double>(n);
      else if (a == "--verify-workers") r.workers = static_cast<int>(std::min<std::size_t>(n, 64));
      else if (a == "--max-queued-records") r.maxQueued = n;
      else if (a == "--max-queued-records-per-client") r.maxQueuedPerClient = r.maxQueuedPerPlayer = n;
      else if (a == "--max-record-bytes") r.maxRecordBytes = n;
      else if (a == "--max-records-per-ramp") r.store.maxRecordsPerRamp = n;
      else r.store.maxPlayers = n;
    }
    else if (a == "--admin-token-file") {
      std::ifstream in(v);
      std::getline(in, settings.adminToken);
      if (!in && settings.adminToken.empty()) return Usage(("cannot read the admin token from " + v).c_str());
    } else if (a == "--max-store-bytes" || a == "--max-crash-bytes" || a == "--max-new-installations" ||
               a == "--max-players" || a == "--max-saved-games" || a == "--max-saved-game-bytes") {
      std::size_t n = 0;
      if (!Count(v, n)) return Usage((a + " needs a whole number of at least 1").c_str());
      if (a == "--max-store-bytes") settings.collectorLimits.maxStoreBytes = n;
      else if (a == "--max-crash-bytes") settings.collectorLimits.maxCrashStoreBytes = n;
      else if (a == "--max-new-installations") settings.collectorLimits.maxNewInstallationsPerMinute = n;
      else if (a == "--max-players") settings.socialLimits.maxPlayers = n;
      else if (a == "--max-saved-games") settings.socialLimits.maxSavedGamesPerPlayer = n;
      else settings.socialLimits.maxSavedGameBytes = n;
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
  if (!std::filesystem::is_directory(settings.dataDir)) return Usage(("no data folder " + settings.dataDir).c_str());

  // The signals are taken by sigwait below, not by a handler racing the server threads.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  ServicesServer server(settings);
  if (!server.collector().ok() || !server.records().ok()) return 1;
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
