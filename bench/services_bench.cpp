// The publisher's services server under load on loopback:
//   1. GET of a configuration document: the services server and a bare cpp-httplib server with
//      its thread pool serving the same file, both under the same concurrent clients in turns of
//      the same run; p50, p99 and their ratio.
//   2. POST /analytics/collect: events stored per second with 10 thousand, 100 thousand and
//      1 million events already in the store file.
//   services_bench [--clients 16] [--seconds 2] [--rounds 3] [--sizes 10000,100000,1000000] [--doors N]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <httplib.h>
#include <string>
#include <thread>
#include <vector>

#include "services_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// The adjacent literals are joined at compile time, so JEXARO_SOURCE_DIR has to be a macro that
// expands to a string literal.
std::string DataDir() { return JEXARO_SOURCE_DIR "/tools/data"; }

// One request on a fresh connection; the status line's code, or 0 when the exchange failed.
int Exchange(int port, const std::string& request) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return 0;
  }
  // send may take only part of the request, so the loop goes on from the first unsent byte.
  // MSG_NOSIGNAL turns a connection closed by the peer into an error return; without it SIGPIPE
  // would end the whole benchmark.
  for (std::size_t sent = 0; sent < request.size();) {
    ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      close(fd);
      return 0;
    }
    sent += static_cast<std::size_t>(n);
  }
  std::string got;
  char buf[16384];
  // Reads until the peer closes, which is why the requests carry "Connection: close": on a
  // connection kept open, recv would go on waiting after the full answer.
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  close(fd);
  // "HTTP/1.1 " is 9 characters, so the code starts at offset 9: "HTTP/1.1 200 OK" gives 200, atoi
  // stopping at the space. More than 12 bytes means that all three digits have arrived.
  return got.size() > 12 && got.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(got.c_str() + 9) : 0;
}

// The load averages over 1, 5 and 15 minutes, printed beside the results because other work on the
// machine shifts the latencies. They stay at zero if getloadavg fails.
std::string Load() {
  double l[3] = {0, 0, 0};
  getloadavg(l, 3);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", l[0], l[1], l[2]);
  return buf;
}

// A request answered with anything but 200 counts in `failed` and leaves no latency, so the
// percentiles describe successful requests only.
struct Run {
  std::vector<double> ms;  // latency of each answered request
  long failed = 0;
};

// `clients` threads send `request` again and again for `seconds`.
Run Hammer(int port, const std::string& request, int clients, double seconds) {
  // One slot per thread, sized before the threads start: the vector never grows while they hold
  // references into it, and no two threads write the same slot, so no lock is needed.
  std::vector<Run> each(static_cast<std::size_t>(clients));
  std::vector<std::thread> threads;
  auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      Run& r = each[static_cast<std::size_t>(c)];
      // The deadline is checked only between requests. One begun just before it still runs to its
      // end and is counted.
      while (Clock::now() < end) {
        auto start = Clock::now();
        int status = Exchange(port, request);
        if (status != 200) {
          ++r.failed;
          continue;
        }
        r.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
    });
  // The slots may be read only after every thread has been joined.
  for (auto& t : threads) t.join();
  Run all;
  for (Run& r : each) {
    all.ms.insert(all.ms.end(), r.ms.begin(), r.ms.end());
    all.failed += r.failed;
  }
  return all;
}

// Sorts its own copy, so the caller's order is kept. The index is p times the count, rounded down:
// 5 samples at 0.5 give 2.5, so index 2, the middle one. The min keeps p = 1 inside the vector.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Set from --doors in main before BenchGet copies it into the server's settings.
int doors = 0;

void BenchGet(int clients, double seconds, int rounds) {
  ServicesServer::Settings settings{DataDir(), std::nullopt};
  settings.doors = doors;
  ServicesServer server(settings);
  if (!server.Start()) {
    std::printf("cannot start the services server\n");
    return;
  }
  httplib::Server bare;
  bare.set_mount_point("/config", DataDir() + "/config");
  // Binding comes before the thread starts, so the port is known here without waiting for the
  // thread.
  int barePort = bare.bind_to_any_port("127.0.0.1");
  std::thread bareThread([&] { bare.listen_after_bind(); });
  // The socket listens from bind_to_any_port on; early connections wait in its queue.

  const std::string request = "GET /config/CommonData.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  std::printf("GET /config/CommonData.json, %d clients, %d rounds of %.1f s each, load %s\n", clients, rounds, seconds,
              Load().c_str());
  Run ours, theirs;
  for (int round = 0; round < rounds; ++round) {
    // The two servers take turns within each round, so a change in the machine's load tends to
    // touch both instead of skewing the ratio.
    Run a = Hammer(server.port(), request, clients, seconds);
    Run b = Hammer(barePort, request, clients, seconds);
    ours.ms.insert(ours.ms.end(), a.ms.begin(), a.ms.end());
    ours.failed += a.failed;
    theirs.ms.insert(theirs.ms.end(), b.ms.begin(), b.ms.end());
    theirs.failed += b.failed;
  }
  double p50 = Percentile(ours.ms, 0.5), p99 = Percentile(ours.ms, 0.99);
  double b50 = Percentile(theirs.ms, 0.5), b99 = Percentile(theirs.ms, 0.99);
  std::printf("  services server   %8zu requests (%ld failed)  p50 %.3f ms  p99 %.3f ms\n", ours.ms.size(), ours.failed, p50, p99);
  std::printf("  bare cpp-httplib  %8zu requests (%ld failed)  p50 %.3f ms  p99 %.3f ms\n", theirs.ms.size(), theirs.failed, b50, b99);
  std::printf("  ratio             p50 %.2f  p99 %.2f  (goal: at most 1.5)   load %s\n", p50 / b50, p99 / b99, Load().c_str());
  // stop makes listen_after_bind return; joining first would wait forever.
  bare.stop();
  bareThread.join();
  server.Stop();
}

// Fills a new store file with `events` events of `events / 1000` installations.
bool FillStore(const std::string& path, long events) {
  {
    // The collector creates the tables that the inserts below name. The inner scope destroys it
    // before the plain connection opens the same file.
    Collector schema(path, {});
    if (!schema.ok()) return false;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  // One transaction holds all the inserts. Otherwise each would commit on its own, which is far
  // slower for a million rows.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *ev = nullptr, *inst = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO events (sink, installation, name, event, received) VALUES ('GameAnalytics', ?, 'LC:Play', ?, 0)", -1, &ev, nullptr);
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO installations (installation) VALUES (?)", -1, &inst, nullptr);
  for (long i = 0; i < events; ++i) {
    // Integer division groups the events by thousands: event 2345 belongs to "filled-2". The
    // installation row is written once, at the group's first event.
    std::string installation = "filled-" + std::to_string(i / 1000);
    std::string event = R"({"name":"LC:Play","level":)" + std::to_string(i % 40) + R"(,"seconds":)" + std::to_string(i) + "}";
    if (i % 1000 == 0) {
      sqlite3_bind_text(inst, 1, installation.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(inst);
      sqlite3_reset(inst);
    }
    // SQLITE_TRANSIENT has SQLite copy the text, since both strings are rebuilt on each pass.
    sqlite3_bind_text(ev, 1, installation.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ev, 2, event.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ev);
    // A stepped statement must be reset before it can be bound again.
    sqlite3_reset(ev);
  }
  // Statements are finalized before the close, because sqlite3_close refuses a connection that
  // still has some.
  sqlite3_finalize(ev);
  sqlite3_finalize(inst);
  bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

void BenchCollect(int clients, double seconds, const std::vector<long>& sizes) {
  constexpr int kBatch = 100;
  std::string events;
  for (int i = 0; i < kBatch; ++i) events += std::string(i ? "," : "") + R"({"name":"LC:Play","level":)" + std::to_string(i) + R"(,"seconds":12.5})";
  std::printf("POST /analytics/collect, batches of %d events, %d clients, %.1f s per store size, load %s\n", kBatch, clients,
              seconds, Load().c_str());
  for (long size : sizes) {
    // The process id keeps benchmarks running at the same time out of each other's store.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("services_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "collected.db").string();
    if (!FillStore(path, size)) {
      std::printf("  cannot fill a store of %ld events\n", size);
      continue;
    }
    ServicesServer::Settings settings{DataDir(), std::nullopt};
    settings.storePath = path;
    // The limits are raised so that the run measures storing, not refusals. The store limit is 2
    // to the 40th bytes; shifting a plain int that far would be undefined.
    settings.collectorLimits.maxInstallations = 1000000;
    settings.collectorLimits.maxStoreBytes = std::size_t{1} << 40;
    settings.collectorLimits.maxNewInstallationsPerMinute = 1000000;
    ServicesServer server(settings);
    if (!server.collector().ok() || !server.Start()) continue;

    // Each client moves to a new installation every 100 batches, well within its cap.
    std::atomic<long> stored{0}, refused{0};
    std::vector<std::thread> threads;
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        // `n` counts this client's batches: 0 to 99 go to "bench-3-0" for client 3, and batch 100
        // starts "bench-3-1". One installation thus gets at most 10,000 events.
        for (long n = 0; Clock::now() < end; ++n) {
          std::string body = R"({"sink":"GameAnalytics","installation":"bench-)" + std::to_string(c) + "-" +
                             std::to_string(n / 100) + R"(","events":[)" + events + "]}";
          std::string request = "POST /analytics/collect HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
          // A 200 counts the whole batch as stored; any other outcome, a failed connection
          // included, adds one refusal.
          if (Exchange(server.port(), request) == 200) stored += kBatch;
          else ++refused;
        }
      });
    for (auto& t : threads) t.join();
    // The rate uses the measured time, since the last requests finish after `end`.
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("  %8ld stored before: %9.0f events/s  (%ld batches refused, goal: at least 10000/s)   load %s\n", size,
                static_cast<double>(stored) / took, refused.load(), Load().c_str());
    server.Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int clients = 16, rounds = 3;
  double seconds = 2;
  std::vector<long> sizes = {10000, 100000, 1000000};
  // Arguments are read in pairs of flag and value. A last flag without a value is ignored, and an
  // unknown flag is skipped with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--clients") clients = std::max(1, std::atoi(v.c_str()));
    else if (a == "--seconds") seconds = std::max(0.1, std::atof(v.c_str()));
    else if (a == "--doors") doors = std::atoi(v.c_str());
    else if (a == "--rounds") rounds = std::max(1, std::atoi(v.c_str()));
    else if (a == "--sizes") {
      sizes.clear();
      // For "10,200" the first pass takes "10" and moves to index 3; the second finds no comma, so
      // substr runs to the end and the loop stops.
      for (std::size_t at = 0; at < v.size();) {
        std::size_t comma = v.find(',', at);
        sizes.push_back(std::atol(v.substr(at, comma - at).c_str()));
        at = comma == std::string::npos ? v.size() : comma + 1;
      }
    }
  }
  BenchGet(clients, seconds, rounds);
  BenchCollect(clients, seconds, sizes);
  return 0;
}
