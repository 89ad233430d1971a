// The services server and the game's HTTP client, against each other on a loopback port.
#include "services_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/http/http_client.h"
#include "services/services_test_bed.h"
#include "support/game_process.h"

namespace {

// Binary mode keeps the bytes as they are on disk, so pictures can be compared with it. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits in real time; the client needs no frames.
std::shared_ptr<HttpRequest> Finish(std::shared_ptr<HttpRequest> r, double seconds = 10) {
  // The deadline keeps fractions of a second. Passing it is no failure here: the request comes
  // back unfinished, so a test that depends on completion asserts isDone() itself.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!r->isDone() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return r;
}

// The steady clock does not move when the system time is set, so the time limits below hold.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opens a TCP connection to the loopback address. The caller owns the descriptor and closes it; -1
// means that the connection failed and nothing is left open.
int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads what the server sends until it closes the connection or `seconds` pass.
std::string ReadUntilClosed(int fd, double seconds) {
  std::string got;
  auto start = std::chrono::steady_clock::now();
  while (SecondsSince(start) < seconds) {
    // Waiting at most 50 ms at a time brings the loop back to its time check even when the server
    // says nothing.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    // Zero is an orderly close and a negative value an error. Both end the reading, and what came
    // before is still answered.
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Sends raw bytes on a fresh connection and answers everything the server sent back.
std::string Exchange(int port, const std::string& bytes, double seconds = 5) {
  int fd = Connect(port);
  // A failed connection looks like a server that answered nothing, and the callers' checks on the
  // status line then fail.
  if (fd < 0) return "";
  (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  // The sending side stays open, so the server has to close the connection itself; otherwise this
  // waits for the full `seconds` before it answers.
  std::string answer = ReadUntilClosed(fd, seconds);
  close(fd);
  return answer;
}

// Every test gets a server of its own, started in SetUp, so install counts begin at zero and no
// test sees another's requests.
class ServicesServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<ServicesServer>(ServicesServer::Settings{JEXARO_SOURCE_DIR "/tools/data", std::nullopt});
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
    // listening server.
    ASSERT_TRUE(server->Start());
    base = server->BaseURL();
  }
  std::unique_ptr<ServicesServer> server;
  std::string base;
  TempDir tmp;
};

TEST_F(ServicesServerTest, ServesTheDocumentsWithLinksToItself) {
  auto r = Finish(HttpClient::Get(base + "/config/CommonData.json"));
  ASSERT_TRUE(r->isDone());
  ASSERT_FALSE(r->isError()) << r->error();
  EXPECT_EQ(r->responseCode(), 200);
  // The base address holds the port this server got, so finding it proves that the link was filled
  // in while serving. The next check makes sure that no placeholder was left behind.
  EXPECT_NE(r->text().find("\"" + base + "/ads/velmora_ad.jpg\""), std::string::npos);
  EXPECT_EQ(r->text().find("{{BASE_URL}}"), std::string::npos);
  auto b = Finish(HttpClient::Get(base + "/config/BaseData.json"));
  EXPECT_NE(b->text().find("\"x86\": \"1.0.0\""), std::string::npos);
}

TEST_F(ServicesServerTest, AnswersTheTimeAsDayMonthYearHashClock) {
  auto r = Finish(HttpClient::Get(base + "/time"));
  ASSERT_FALSE(r->isError()) << r->error();
  // regex_match has to cover the whole body, so extra text or a line break at the end fails too,
  // and a single-digit hour must come as 07, not 7.
  EXPECT_TRUE(std::regex_match(r->text(), std::regex(R"(\d{2}-\d{2}-\d{4}#\d{2}:\d{2}:\d{2})"))) << r->text();
}

TEST_F(ServicesServerTest, CountsInstallsPerGame) {
  // The answer includes the request being made: the first one reads "1" and the second "2", each
  // followed by a line break.
  for (int i = 1; i <= 2; ++i) {
    auto r = Finish(HttpClient::Get(base + "/gdgbk/installcount.php?gamesid=com.velmora.jexaro"));
    ASSERT_FALSE(r->isError()) << r->error();
    EXPECT_EQ(r->text(), std::to_string(i) + "\n");
  }
  EXPECT_EQ(server->InstallCount("com.velmora.jexaro"), 2);
  // Asking for a game that never reported reads as zero.
  EXPECT_EQ(server->InstallCount("com.other"), 0);
  // Without a gamesid there is nothing to count. The client reports the 400 as an error and still
  // keeps the response code.
  auto missing = Finish(HttpClient::Get(base + "/gdgbk/installcount.php"));
  EXPECT_TRUE(missing->isError());
  EXPECT_EQ(missing->responseCode(), 400);
}

TEST_F(ServicesServerTest, DownloadsThePictureWholeAndLeavesNothingOnFailure) {
  std::string target = tmp.path() + "/velmora_ad.jpg";
  auto r = Finish(HttpClient::Download(base + "/ads/velmora_ad.jpg", target));
  ASSERT_FALSE(r->isError()) << r->error();
  EXPECT_EQ(ReadAll(target), ReadAll(JEXARO_SOURCE_DIR "/tools/data/ads/velmora_ad.jpg"));
  // A download's body goes to the file only; the request's text stays empty.
  EXPECT_TRUE(r->text().empty());

  std::string missing = tmp.path() + "/missing.jpg";
  auto m = Finish(HttpClient::Download(base + "/ads/missing.jpg", missing));
  EXPECT_TRUE(m->isError());
  EXPECT_EQ(m->error(), "HTTP 404");
  EXPECT_FALSE(std::filesystem::exists(missing));
  // Neither the target nor a partly written file beside it may remain after the 404.
  EXPECT_FALSE(std::filesystem::exists(missing + ".part"));
}

TEST_F(ServicesServerTest, RefusesPathsOutsideItsFolders) {
  // Percent signs hide the path steps: %2e%2e decodes to ".." and %2f to "/". The last two ask for
  // a folder that is not served and for an empty file name.
  for (const char* path : {"/config/%2e%2e", "/config/sub%2fCommonData.json", "/secret/CommonData.json", "/config/"}) {
    auto r = Finish(HttpClient::Get(base + path));
    EXPECT_TRUE(r->isError()) << path;
  }
}

TEST_F(ServicesServerTest, ServesOnlyRegularFilesInsideTheDataFolder) {
  TempDir data, outside;
  // A folder whose name ends like a document's, to show that the name alone is not enough. The
  // call also creates the config folder used below.
  std::filesystem::create_directories(data.path() + "/config/folder.json");
  std::ofstream(data.path() + "/config/inside.json") << "{\"here\": 1}";
  std::ofstream(outside.path() + "/secret.json") << "{\"secret\": 1}";
  // Two links that differ only in where they lead: alias.json stays inside the data folder and is
  // served, leak.json leaves it and must not be.
  std::filesystem::create_symlink(data.path() + "/config/inside.json", data.path() + "/config/alias.json");
  std::filesystem::create_symlink(outside.path() + "/secret.json", data.path() + "/config/leak.json");
  ServicesServer own({data.path(), std::nullopt});
  ASSERT_TRUE(own.Start());

  auto inside = Finish(HttpClient::Get(own.BaseURL() + "/config/inside.json"));
  EXPECT_EQ(inside->text(), "{\"here\": 1}");
  auto alias = Finish(HttpClient::Get(own.BaseURL() + "/config/alias.json"));
  EXPECT_EQ(alias->text(), "{\"here\": 1}");
  for (const char* name : {"leak.json", "folder.json"}) {
    auto r = Finish(HttpClient::Get(own.BaseURL() + "/config/" + name));
    EXPECT_EQ(r->responseCode(), 404) << name;
    // The outside file contains the word "secret", while neither requested name does, so the word
    // in an answer could only come from that file's contents.
    EXPECT_EQ(r->text().find("secret"), std::string::npos) << name;
  }
}

TEST_F(ServicesServerTest, DocumentsNameTheServersOwnAddressNotTheClientsHostHeader) {
  // Written as raw bytes so that the Host header can hold a quote and markup, which would break
  // out of the JSON string if it were copied into the document.
  std::string answer = Exchange(server->port(),
                                "GET /config/CommonData.json HTTP/1.1\r\nHost: evil.example\"><script>x</script>\r\n\r\n");
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
  EXPECT_NE(answer.find("\"" + base + "/ads/velmora_ad.jpg\""), std::string::npos);
  // Searches the whole answer, headers as well as body.
  EXPECT_EQ(answer.find("evil"), std::string::npos);

  ServicesServer::Settings named{JEXARO_SOURCE_DIR "/tools/data", std::nullopt};
  named.baseURL = "http://games.example:9000";
  ServicesServer own(named);
  ASSERT_TRUE(own.Start());
  // The document is fetched over the server's real address but must name the configured one, so
  // the two are shown to be independent.
  auto r = Finish(HttpClient::Get(own.BaseURL() + "/config/CommonData.json"));
  EXPECT_NE(r->text().find("\"http://games.example:9000/ads/velmora_ad.jpg\""), std::string::npos);
}

TEST_F(ServicesServerTest, RequestsPastALimitAreRefusedWithTheirReason) {
  std::string manyHeaders, hugeHeader = "X-Big: " + std::string(20000, 'a') + "\r\n";
  // A hundred short lines come to 990 bytes, far below the 16384 allowed for the head, so this
  // request can only fail on the number of lines.
  for (int i = 0; i < 100; ++i) manyHeaders += "X-H" + std::to_string(i) + ": 1\r\n";
  struct Case {
    std::string request, status, reason;
  } cases[] = {
      {"GET /time HTTP/1.1\r\nHost: a\r\n" + manyHeaders + "\r\n", "431", "more than 64 header lines"},
      {"GET /time HTTP/1.1\r\nHost: a\r\n" + hugeHeader + "\r\n", "431", "request head larger than 16384 bytes"},
      {"POST /time HTTP/1.1\r\nHost: a\r\nContent-Length: 2000000\r\n\r\n", "413", "body larger than 1048576 bytes"},
      {"GET /ads/velmora_ad.jpg HTTP/1.1\r\nHost: a\r\nRange: bytes=0-0,1-1,2-2,3-3,4-4\r\n\r\n", "416", "more than 4 ranges"},
      {"POST /time HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n", "411", "send the body with a Content-Length"},
      // Two lengths that disagree: which one ends the body is not for the server to guess.
      {"POST /time HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nabcdef", "400", "bad Content-Length"},
      {"POST /time HTTP/1.1\r\nHost: a\r\nContent-Length: 6\r\ncontent-length: 5\r\n\r\nabcdef", "400", "bad Content-Length"},
      {"POST /time HTTP/1.1\r\nHost: a\r\nContent-Length: 5, 6\r\n\r\nabcdef", "400", "bad Content-Length"},
      {"POST /time HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\nContent-Length: 1\r\n\r\nx", "400", "bad Content-Length"},
  };
  // Each case uses a new connection. The 413 case announces 2000000 bytes and sends none, so the
  // refusal has to come from the declared length alone.
  for (const Case& c : cases) {
    std::string answer = Exchange(server->port(), c.request);
    // Twelve characters are "HTTP/1.1 " and the three digits of the status.
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + c.status) << c.reason << ": " << answer.substr(0, 100);
    EXPECT_NE(answer.find(c.reason), std::string::npos) << answer;
  }
  // One range is within the limit. Both ends of a range count, so bytes 0 to 9 are ten bytes.
  std::string ranged = Exchange(server->port(), "GET /ads/velmora_ad.jpg HTTP/1.1\r\nHost: a\r\nRange: bytes=0-9\r\n\r\n");
  EXPECT_EQ(ranged.substr(0, 12), "HTTP/1.1 206");
  EXPECT_NE(ranged.find("Content-Length: 10\r\n"), std::string::npos);
}

TEST_F(ServicesServerTest, IdleClientsDoNotLockOthersOut) {
  std::vector<int> idle;
  // These connections stay open and send nothing until the request below has finished.
  for (int i = 0; i < 100; ++i) idle.push_back(Connect(server->port()));
  HttpOptions quick;
  quick.timeoutSeconds = 3;
  auto r = Finish(HttpClient::Get(base + "/time", quick));
  EXPECT_FALSE(r->isError()) << r->error();
  for (int fd : idle) close(fd);
}

TEST(ServicesServerLimitsTest, ADribblingClientIsCutOffAtTheRequestTimeOut) {
  ServicesServer::Settings settings{JEXARO_SOURCE_DIR "/tools/data", std::nullopt};
  settings.limits.requestSeconds = 0.5;
  ServicesServer server(settings);
  ASSERT_TRUE(server.Start());
  int fd = Connect(server.port());
  // The blank line that ends a request head is left out, so the request is never complete. At one
  // byte per 20 ms its 1037 bytes would take about 20 seconds, far beyond the limit of 0.5.
  std::string request = "GET /time HTTP/1.1\r\nHost: a\r\nX-Slow: " + std::string(1000, 'a');
  auto start = std::chrono::steady_clock::now();
  std::string answer;
  for (char ch : request) {  // a byte every 20 ms: each read is quick, the whole never ends
    if (send(fd, &ch, 1, MSG_NOSIGNAL) != 1) break;
    pollfd p{fd, POLLIN, 0};
    // The poll does two jobs: it spaces the bytes out and notices the server's answer as soon as
    // it arrives.
    if (poll(&p, 1, 20) > 0) {
      answer = ReadUntilClosed(fd, 1);
      break;
    }
  }
  EXPECT_LT(SecondsSince(start), 3.0);
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 408");
  close(fd);
}

TEST(ServicesServerLimitsTest, TheInstallTableHoldsABoundedNumberOfGames) {
  ServicesServer::Settings settings{JEXARO_SOURCE_DIR "/tools/data", std::nullopt};
  // Games a and b fill the table. The third is refused with 503 and leaves no entry, while a game
  // already in the table goes on counting.
  settings.maxGames = 2;
  ServicesServer server(settings);
  ASSERT_TRUE(server.Start());
  auto ping = [&](const std::string& game) {
    return Finish(HttpClient::Get(server.BaseURL() + "/gdgbk/installcount.php?gamesid=" + game));
  };
  EXPECT_EQ(ping("a")->text(), "1\n");
  EXPECT_EQ(ping("b")->text(), "1\n");
  EXPECT_EQ(ping("c")->responseCode(), 503);
  EXPECT_EQ(ping("a")->text(), "2\n");
  EXPECT_EQ(server.InstallCount("c"), 0);
  // The table is still full here, so a 400 instead of a 503 shows that an id of 201 characters is
  // refused before the table is consulted.
  EXPECT_EQ(ping(std::string(201, 'x'))->responseCode(), 400);
}

TEST(ServicesServerProcessTest, StopsWithinTwoSecondsOfSigtermWithClientsConnected) {
  TempDir tmp;
  std::string portFile = tmp.path() + "/port";
  pid_t pid = fork();
  if (pid == 0) {
    execl(JEXARO_SERVICES_SERVER_BINARY, JEXARO_SERVICES_SERVER_BINARY, "--port", "0", "--port-file", portFile.c_str(),
          "--data", JEXARO_SOURCE_DIR "/tools/data", static_cast<char*>(nullptr));
    // Reached only when the program could not be started. _exit leaves without running the exit
    // handlers and flushing the buffers that the child inherited from the test process.
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  int port = 0;
  auto start = std::chrono::steady_clock::now();
  // The port stays 0 while the file is absent or holds no number yet, so the loop tries again for
  // up to ten seconds.
  while (!port && SecondsSince(start) < 10) {
    std::ifstream(portFile) >> port;
    if (!port) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(port, 0);
  std::vector<int> clients;
  for (int i = 0; i < 20; ++i) clients.push_back(Connect(port));
  int half = Connect(port);
  (void)!send(half, "GET /time HTTP/1.1\r\nHo", 23, MSG_NOSIGNAL);
  clients.push_back(half);

  kill(pid, SIGTERM);
  auto stopping = std::chrono::steady_clock::now();
  int status = 0;
  pid_t done = 0;
  // With WNOHANG, waitpid answers 0 while the child still runs, which lets the test measure the
  // two seconds itself.
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && SecondsSince(stopping) < 2)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Too late: the child is killed and reaped so that it does not outlive the test. `done` stays 0,
  // which makes the check below fail.
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_EQ(done, pid) << "still running 2 s after SIGTERM";
  // The server has to end by itself with status 0; a process ended by a signal does not count as
  // exited.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : clients) close(fd);
}

TEST(HttpClientTest, ARefusedPortFailsAtOnce) {
  auto started = std::chrono::steady_clock::now();
  auto r = Finish(HttpClient::Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"));
  ASSERT_TRUE(r->isDone());
  EXPECT_TRUE(r->isError());
  // The bound is well below Finish's ten seconds, so a client that merely waited would fail.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 2.0);
}

TEST(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
  // A local file is a URL that some transfer libraries would read; the empty text shows that no
  // contents came through.
  auto r = Finish(HttpClient::Get("file:///etc/hostname"));
  EXPECT_TRUE(r->isError());
  EXPECT_TRUE(r->text().empty());
}

TEST(HttpClientTest, ASilentServerTimesOutAndDisposeEndsATransferEarly) {
  SilentListener silent;
  std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
  HttpOptions quick;
  quick.timeoutSeconds = 0.3;
  auto timedOut = Finish(HttpClient::Get(url, quick));
  ASSERT_TRUE(timedOut->isDone());
  EXPECT_TRUE(timedOut->isError());

  auto disposed = HttpClient::Get(url);
  // Gives the transfer time to get under way, so that Dispose ends a running request and not one
  // that has yet to start.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(disposed->isDone());
  disposed->Dispose();
  // Two seconds are allowed for the transfer to end after Dispose; the "aborted" below then tells
  // this end from a timeout.
  Finish(disposed, 2);
  ASSERT_TRUE(disposed->isDone());
  EXPECT_EQ(disposed->error(), "aborted");
  EXPECT_EQ(HttpClient::InFlight(), 0);
}

}  // namespace
