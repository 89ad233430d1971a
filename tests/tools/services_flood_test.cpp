// The services server under floods from one client address: whatever it sends, up to its caps and
// a little past them, the server's memory and store stay under their caps and a good client is
// still served. The flooding client sends from 127.0.0.2, which the server counts as a client of
// its own (and not as local); the good client comes from 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "services_server.h"
#include "support/game_process.h"
#include "tools/fake_verifier.h"

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kFlooder = "127.0.0.2", kGood = "127.0.0.1";

// One request from `source` on a fresh connection; everything the server answered.
std::string Send(const std::string& source, int port, const std::string& request) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(static_cast<uint16_t>(port));
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return "";
  }
  for (std::size_t sent = 0; sent < request.size();) {
    ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string got;
  char buf[16384];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return got;
}

std::string Request(const std::string& method, const std::string& path, const std::string& body = "",
                    const std::string& headers = "") {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

int Status(const std::string& answer) { return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0; }
std::string Body(const std::string& answer) {
  std::size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? "" : answer.substr(at + 4);
}
std::string Bearer(const std::string& token) { return "Authorization: Bearer " + token + "\r\n"; }

std::string SignIn(const std::string& source, int port, const std::string& account) {
  std::string answer = Send(source, port, Request("POST", "/playgames/signin", json{{"account", account}, {"secret", "a-secret-of-the-player"}}.dump()));
  json body = json::parse(Body(answer), nullptr, false);
  return Status(answer) == 200 && body.is_object() ? body.value("token", "") : "";
}

// The real server binary as a child on a free loopback port, with its store in a temporary folder.
class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> flags) {
    store_ = dir_.path() + "/collected.db";
    std::string portFile = dir_.path() + "/port";
    std::vector<std::string> args = {JEXARO_SERVICES_SERVER_BINARY, "--port", "0", "--port-file", portFile, "--data",
                                     JEXARO_SOURCE_DIR "/tools/data", "--store", store_};
    args.insert(args.end(), flags.begin(), flags.end());
    pid_ = fork();
    if (pid_ == 0) {
      // A sanitized build keeps freed memory aside for a while; a small quarantine keeps what the
      // test reads as the server's memory close to what the server holds.
      std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
      setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "quarantine_size_mb=8").c_str(), 1);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      std::ifstream in(portFile);
      if (in >> port_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }
  // Resident memory of the server process in MiB.
  double ResidentMiB() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
  }
  std::uintmax_t StoreBytes() const {
    std::error_code ec;
    std::uintmax_t n = std::filesystem::file_size(store_, ec);
    return ec ? 0 : n;
  }

 private:
  TempDir dir_;
  std::string store_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Runs `flood` from the flooding address again and again; counts answers per status. It goes on
// for half a second past the first answer of `full` (the cap reached), at most `seconds` in all.
std::map<int, int> Flood(double seconds, const std::function<int(long n)>& flood, int full = 507) {
  std::map<int, int> statuses;
  auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  bool reached = false;
  for (long n = 0; Clock::now() < end; ++n) {
    int status = flood(n);
    ++statuses[status];
    if (status == full && !reached) {
      reached = true;
      end = std::min(end, Clock::now() + std::chrono::milliseconds(500));
    }
  }
  return statuses;
}

void ExpectStillServed(const ServerProcess& server) {
  std::string config = Send(kGood, server.port(), Request("GET", "/config/CommonData.json"));
  EXPECT_EQ(Status(config), 200) << config.substr(0, 200);
  EXPECT_NE(Body(config).find("velmora_ad.jpg"), std::string::npos);
}

constexpr double kMiB = 1024.0 * 1024.0;

TEST(ServicesFloodTest, AnalyticsBatchesFromEverNewInstallationsStopAtTheStoreCap) {
  ServerProcess server({"--max-store-bytes", "4194304", "--max-new-installations", "1000000"});
  ASSERT_GT(server.port(), 0);
  std::string events;
  for (int i = 0; i < 500; ++i) events += std::string(i ? "," : "") + R"({"name":"LC:Play","pad":")" + std::string(400, 'x') + R"("})";
  std::string reason;
  auto statuses = Flood(20, [&](long n) {
    std::string body = R"({"sink":"GameAnalytics","installation":"flood-)" + std::to_string(n) + R"(","events":[)" + events + "]}";
    std::string answer = Send(kFlooder, server.port(), Request("POST", "/analytics/collect", body));
    if (Status(answer) == 507) reason = Body(answer);
    return Status(answer);
  });
  EXPECT_GT(statuses[200], 0);
  EXPECT_GT(statuses[507], 0) << "the flood never reached the store's cap: " << statuses[200] << " taken";
  for (const auto& [status, count] : statuses) EXPECT_TRUE(status == 200 || status == 507) << count << " answered " << status;
  EXPECT_NE(reason.find("the store is full (cap of 4194304 bytes)"), std::string::npos) << reason;
  EXPECT_LE(server.StoreBytes(), 4u * 1024 * 1024);
  EXPECT_LT(server.ResidentMiB(), 150.0);
  ExpectStillServed(server);
}

TEST(ServicesFloodTest, CrashReportsFromEverNewInstallationsStopAtTheCrashCap) {
  ServerProcess server({"--max-crash-bytes", "8388608", "--max-store-bytes", "33554432", "--max-new-installations", "1000000"});
  ASSERT_GT(server.port(), 0);
  const std::string report(255 * 1024, 'r');
  std::string reason;
  auto statuses = Flood(20, [&](long n) {
    std::string answer = Send(kFlooder, server.port(), Request("POST", "/crashes?installation=crash-" + std::to_string(n), report));
    if (Status(answer) == 507) reason = Body(answer);
    return Status(answer);
  });
  EXPECT_EQ(statuses[200], 32);  // 32 reports of 255 KiB fit in 8 MiB
  EXPECT_GT(statuses[507], 0);
  EXPECT_NE(reason.find("crash reports full (cap of 8388608 bytes)"), std::string::npos) << reason;
  EXPECT_LE(server.StoreBytes(), 32u * 1024 * 1024);
  EXPECT_LT(server.ResidentMiB(), 150.0);
  ExpectStillServed(server);
}

TEST(ServicesFloodTest, SavedGamesUnderEverNewNamesStopAtTheCapsPerPlayerAndInAll) {
  ServerProcess server({"--max-saved-games", "16", "--max-saved-game-bytes", "8388608"});
  ASSERT_GT(server.port(), 0);
  std::string good = SignIn(kGood, server.port(), "good.player");
  ASSERT_FALSE(good.empty());
  ASSERT_EQ(Status(Send(kGood, server.port(), Request("PUT", "/playgames/savedgames/GameName", R"({"isRated":true})", Bearer(good)))), 204);

  const std::string save(64 * 1024, 's');
  // One player's ever-new names: 16 are kept.
  std::string one = SignIn(kFlooder, server.port(), "flood.player");
  ASSERT_FALSE(one.empty());
  std::string reason;
  auto statuses = Flood(20, [&](long n) {
    std::string answer = Send(kFlooder, server.port(), Request("PUT", "/playgames/savedgames/save" + std::to_string(n), save, Bearer(one)));
    if (Status(answer) == 507) reason = Body(answer);
    return Status(answer);
  });
  EXPECT_EQ(statuses[204], 16);
  EXPECT_NE(reason.find("at most 16 saved games"), std::string::npos) << reason;
  // Ever-new players, each with its 16: the saved games of all stop at 8 MiB (128 of 64 KiB).
  int taken = 0;
  auto players = Flood(20, [&](long n) {
    std::string token = SignIn(kFlooder, server.port(), "flood" + std::to_string(n));
    int last = 0;
    for (int i = 0; i < 16 && !token.empty(); ++i) {
      std::string answer = Send(kFlooder, server.port(), Request("PUT", "/playgames/savedgames/s" + std::to_string(i), save, Bearer(token)));
      last = Status(answer);
      if (last == 204) ++taken;
      if (last == 507) reason = Body(answer);
    }
    return last;
  });
  // 8 MiB hold 128 saves of 64 KiB; the good player's few bytes leave room for 127, the first
  // flooding player holds 16 of them.
  EXPECT_EQ(taken, 127 - 16);
  EXPECT_NE(reason.find("saved games full (cap of 8388608 bytes)"), std::string::npos) << reason;
  EXPECT_LT(server.ResidentMiB(), 150.0);
  ExpectStillServed(server);
  std::string mine = Send(kGood, server.port(), Request("GET", "/playgames/savedgames/GameName", "", Bearer(good)));
  EXPECT_EQ(Body(mine), R"({"isRated":true})");
}

TEST(ServicesFloodTest, TokenGuessesFromOneAddressAreSlowedAndOthersAreNot) {
  ServerProcess server({});
  ASSERT_GT(server.port(), 0);
  std::string good = SignIn(kGood, server.port(), "good.player");
  ASSERT_FALSE(good.empty());
  std::string reason;
  auto statuses = Flood(3, [&](long n) {
    std::string answer = Send(kFlooder, server.port(), Request("GET", "/playgames/savedgames/GameName", "", Bearer("guess" + std::to_string(n))));
    if (Status(answer) == 429) reason = Body(answer);
    return Status(answer);
  });
  // Five free guesses, then waits of 0.1, 0.2, 0.4, 0.8 and 1.6 s: a handful looked at in 3 s.
  EXPECT_GE(statuses[401], 6);
  EXPECT_LE(statuses[401], 11);
  EXPECT_GT(statuses[429], 0);
  EXPECT_NE(reason.find("too many failed sign-ins from this address: try again in"), std::string::npos) << reason;
  // The good client is answered at once.
  std::string mine = Send(kGood, server.port(), Request("GET", "/playgames/savedgames/GameName", "", Bearer(good)));
  EXPECT_EQ(Status(mine), 200) << mine;
  EXPECT_LT(server.ResidentMiB(), 150.0);
}

TEST(ServicesFloodTest, RunsFromManyAddressesStopAtTheVerificationQueuesCapAndAGoodPlayerIsStillServed) {
  TempDir verifierDir;
  std::string verifier = FakeVerifier::Write(verifierDir.path());
  ServerProcess server({"--verifier", verifier, "--max-queued-records", "8", "--max-queued-records-per-client", "2",
                        "--verify-workers", "2"});
  ASSERT_GT(server.port(), 0);
  std::string good = SignIn(kGood, server.port(), "good.player");
  ASSERT_FALSE(good.empty());
  double before = server.ResidentMiB();

  // Every verification waits for the release below, so the queue fills and stays full.
  FakeVerifier::ToyRun held;
  held.edits = {{"hold", "1"}, {"pad", std::string(900 * 1024, 'p')}};
  const std::string file = held.File();
  std::map<int, int> statuses;
  std::size_t mostWaiting = 0;
  std::map<int, std::string> reasons;
  for (int a = 0; a < 40; ++a) {
    std::string source = "127.0.1." + std::to_string(a + 1);
    std::string token = SignIn(source, server.port(), "flood" + std::to_string(a));
    ASSERT_FALSE(token.empty()) << source;
    for (int i = 0; i < 5; ++i) {
      std::string answer = Send(source, server.port(), Request("POST", "/records", file, Bearer(token)));
      json body = json::parse(Body(answer), nullptr, false);
      ++statuses[Status(answer)];
      if (Status(answer) == 202) mostWaiting = std::max<std::size_t>(mostWaiting, body.value("waiting", 0));
      else if (body.is_object()) reasons[Status(answer)] = body.value("error", "");
    }
    // Meanwhile a good client is served at once, the records' own pages too.
    if (a % 10 == 0) {
      ExpectStillServed(server);
      EXPECT_EQ(Status(Send(kGood, server.port(), Request("GET", "/records/3"))), 200);
    }
  }
  EXPECT_EQ(statuses[202], 8);
  EXPECT_EQ(statuses[202] + statuses[429] + statuses[503], 200) << "answers other than taken, 429 and 503";
  EXPECT_LE(mostWaiting, 8u);
  EXPECT_EQ(reasons[429], "this address already has 2 runs waiting for verification");
  EXPECT_EQ(reasons[503], "the verification queue is full (8 runs waiting): try again later");
  // 200 runs of 900 KiB went by: the server held at most the queue's eight, and those on disk.
  EXPECT_LT(server.ResidentMiB() - before, 48.0) << before << " MiB before the flood";
  EXPECT_LT(server.ResidentMiB(), 150.0);

  FakeVerifier::Release(verifierDir.path());
  // Once the queue drains, the good player's run is taken and listed.
  std::string ticket;
  auto deadline = Clock::now() + std::chrono::seconds(60);
  while (ticket.empty() && Clock::now() < deadline) {
    std::string answer = Send(kGood, server.port(), Request("POST", "/records", FakeVerifier::ToyRun().File(), Bearer(good)));
    if (Status(answer) == 202) ticket = json::parse(Body(answer)).value("ticket", "");
    else std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(ticket.empty());
  json state;
  while (Clock::now() < deadline) {
    state = json::parse(Body(Send(kGood, server.port(), Request("GET", "/records/tickets/" + ticket))), nullptr, false);
    if (state.is_object() && state.value("state", "") != "queued" && state.value("state", "") != "verifying") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(state.value("state", ""), "listed") << state.dump();
  json list = json::parse(Body(Send(kGood, server.port(), Request("GET", "/records/3"))), nullptr, false);
  // The queue's eight were two each of the first four flooders, and the good player's.
  EXPECT_EQ(list.value("count", 0), 5) << list.dump();
}

class ServicesServerAddressTest : public ::testing::Test {
 protected:
  void Start(ServicesServer::Settings settings) {
    server = std::make_unique<ServicesServer>(settings);
    ASSERT_TRUE(server->Start());
  }
  static ServicesServer::Settings Defaults() { return {JEXARO_SOURCE_DIR "/tools/data", std::nullopt}; }
  std::unique_ptr<ServicesServer> server;
};

TEST_F(ServicesServerAddressTest, NewInstallationsAreCappedPerClientAddressAMinute) {
  auto settings = Defaults();
  settings.collectorLimits.maxNewInstallationsPerMinute = 3;
  Start(settings);
  auto collect = [&](const std::string& source, const std::string& installation) {
    return Send(source, server->port(),
                Request("POST", "/analytics/collect", R"({"sink":"Facebook","installation":")" + installation + R"(","events":[{"name":"e"}]})"));
  };
  for (const char* id : {"n1", "n2", "n3"}) EXPECT_EQ(Status(collect(kFlooder, id)), 200) << id;
  std::string refused = collect(kFlooder, "n4");
  EXPECT_EQ(Status(refused), 429);
  EXPECT_NE(Body(refused).find("more than 3 new installations a minute from this address"), std::string::npos) << refused;
  EXPECT_EQ(Status(Send(kFlooder, server->port(), Request("POST", "/crashes?installation=n5", "report"))), 429);
  EXPECT_EQ(Status(collect(kFlooder, "n1")), 200) << "a known installation is still heard";
  EXPECT_EQ(Status(collect(kGood, "g1")), 200) << "another address has its own count";
  EXPECT_EQ(server->collector().Events("Facebook").size(), 5u);
}

TEST_F(ServicesServerAddressTest, WrongSecretsAndUnknownTokensMakeOnlyTheirAddressWait) {
  auto settings = Defaults();
  settings.socialLimits.firstFailureWait = 600;
  settings.socialLimits.maxFailureWait = 600;
  Start(settings);
  auto signIn = [&](const std::string& source, const std::string& secret) {
    return Send(source, server->port(), Request("POST", "/playgames/signin", json{{"account", "the.player"}, {"secret", secret}}.dump()));
  };
  ASSERT_EQ(Status(signIn(kGood, "the-players-own-secret")), 200);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Status(signIn(kFlooder, "a-guessed-secret-" + std::to_string(i))), 403) << i;
  EXPECT_EQ(Status(Send(kFlooder, server->port(), Request("GET", "/playgames/achievements", "", Bearer("guessed")))), 401);
  // The sixth failure makes the address wait: nothing it sends is looked at, the right secret neither.
  EXPECT_EQ(Status(signIn(kFlooder, "a-guessed-secret-5")), 403);
  std::string waiting = signIn(kFlooder, "the-players-own-secret");
  EXPECT_EQ(Status(waiting), 429);
  EXPECT_NE(Body(waiting).find("try again in 600 s"), std::string::npos) << waiting;
  EXPECT_EQ(Status(Send(kFlooder, server->port(), Request("GET", "/playgames/achievements", "", Bearer("guessed")))), 429);
  EXPECT_EQ(Status(signIn(kGood, "the-players-own-secret")), 200);
}

TEST_F(ServicesServerAddressTest, DevelopmentEndpointsAnswerLocalClientsOrTheAdminTokenOnly) {
  const std::string config = R"({"networks":{}})";
  struct Case {
    std::string adminToken, source, headers;
    int status;
  } cases[] = {
      {"", kGood, "", 200},
      {"", kFlooder, "", 403},
      {"", "127.0.0.3", Bearer("anything"), 403},
      {"an-admin-token-of-the-server", kGood, "", 403},
      {"an-admin-token-of-the-server", kGood, Bearer("an-admin-token-of-the-serveR"), 403},
      {"an-admin-token-of-the-server", kGood, Bearer("an-admin-token-of-the-serve"), 403},
      {"an-admin-token-of-the-server", kFlooder, Bearer("an-admin-token-of-the-server"), 200},
  };
  for (const Case& c : cases) {
    auto settings = Defaults();
    settings.adminToken = c.adminToken;
    Start(settings);
    std::string what = c.source + " " + c.headers + " with token '" + c.adminToken + "'";
    EXPECT_EQ(Status(Send(c.source, server->port(), Request("PUT", "/adnetworks/config", config, c.headers))), c.status) << what;
    EXPECT_EQ(Status(Send(c.source, server->port(), Request("DELETE", "/adnetworks/config", "", c.headers))), c.status) << what;
    EXPECT_EQ(Status(Send(c.source, server->port(), Request("GET", "/analytics", "", c.headers))), c.status) << what;
    EXPECT_EQ(Status(Send(c.source, server->port(), Request("GET", "/analytics.json", "", c.headers))), c.status) << what;
    // What the game reads stays open to everyone.
    EXPECT_EQ(Status(Send(c.source, server->port(), Request("GET", "/adnetworks/config"))), 200) << what;
  }
  std::string refused = Send(kFlooder, server->port(), Request("GET", "/analytics"));
  EXPECT_NE(Body(refused).find("needs the admin token"), std::string::npos) << refused;
}

}  // namespace
