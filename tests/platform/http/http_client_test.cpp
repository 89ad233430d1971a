// The HTTP client against loopback servers: plain http (cpp-httplib) and https (openssl's own
// test server, with a certificate made for the test).
#include "platform/http/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "services/services_test_bed.h"
#include "support/game_process.h"

namespace {

// Polls every 2 ms and reads the state once more after the loop, so a request that finishes right
// at the deadline still counts as done. The steady clock keeps the limit true if the system time
// is changed.
bool WaitDone(HttpRequest& r, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!r.isDone() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return r.isDone();
}

// Tries one TCP connection and closes it at once; nothing is sent, so this tells only that
// something is listening on the port.
bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// Serves files holding whole HTTP answers over TLS on a loopback port, with a certificate for
// 127.0.0.1 that the client is told to trust.
class TlsServer {
 public:
  explicit TlsServer(const std::string& folder) : folder_(folder) {
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                             "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + folder + "/key.pem -out " +
                             folder + "/cert.pem >/dev/null 2>&1";
    // Without a certificate there is nothing to serve. pid_ stays -1, so started() is false and
    // the destructor has no process to end.
    if (std::system(make.c_str()) != 0) return;
    // Picked before the fork so that parent and child hold the same number.
    port_ = ClosedPort();
    pid_ = fork();
    if (pid_ == 0) {
      // The server looks up requested files in its working directory, and the certificate and key
      // are named relative to it too. _exit leaves the child without running the exit handlers and
      // stream flushes it copied from the test process.
      if (chdir(folder.c_str()) != 0) _exit(127);
      const std::string accept = "127.0.0.1:" + std::to_string(port_);
      execlp("openssl", "openssl", "s_server", "-quiet", "-HTTP", "-cert", "cert.pem", "-key", "key.pem", "-accept",
             accept.c_str(), static_cast<char*>(nullptr));
      // Reached only when openssl could not be run, as a successful exec does not return.
      _exit(127);
    }
    // Ready once it takes connections.
    for (int i = 0; i < 500 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~TlsServer() {
    // The guard matters: kill with a pid of -1 would signal every process the user may signal.
    // waitpid then collects the child so that no zombie is left.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  std::string Url(const std::string& file) const { return "https://127.0.0.1:" + std::to_string(port_) + "/" + file; }
  // A file the server sends as it is, head and body.
  void Answer(const std::string& file, const std::string& wholeAnswer) { std::ofstream(folder_ + "/" + file) << wholeAnswer; }
  std::string certificate() const { return folder_ + "/cert.pem"; }

 private:
  std::string folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

TEST(HttpRedirectTest, AnHttpsRequestFollowsRedirectsOnlyToHttps) {
  TempDir dir;
  TlsServer tls(dir.path());
  ASSERT_TRUE(tls.started()) << "openssl is missing (bash scripts/setup installs it)";

  // Atomic because the handler runs on the server's threads while the test reads the count from
  // its own.
  std::atomic<int> plainHits{0};
  httplib::Server plain;
  plain.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++plainHits;
    res.set_content("plain", "text/plain");
  });
  // Binding comes before the thread starts, so the port is known in time to be written into the
  // redirect below.
  int plainPort = plain.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { plain.listen_after_bind(); });

  tls.Answer("fine.txt", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nsecure");
  tls.Answer("to-https.txt", "HTTP/1.0 302 Found\r\nLocation: " + tls.Url("fine.txt") + "\r\n\r\n");
  tls.Answer("to-http.txt", "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(plainPort) + "/landed\r\n\r\n");
  HttpOptions options;
  options.trustedCertificates = tls.certificate();

  // The allowed case goes first: it shows that the certificate is accepted and redirects are
  // followed, so the error in the second case can't be put down to either.
  auto secure = HttpClient::Get(tls.Url("to-https.txt"), options);
  ASSERT_TRUE(WaitDone(*secure));
  EXPECT_FALSE(secure->isError()) << secure->error();
  EXPECT_EQ(secure->text(), "secure");

  auto downgraded = HttpClient::Get(tls.Url("to-http.txt"), options);
  ASSERT_TRUE(WaitDone(*downgraded));
  EXPECT_TRUE(downgraded->isError());
  EXPECT_EQ(downgraded->text(), "");
  // An error alone could also come after the plain server had answered; the zero count shows the
  // request never reached it.
  EXPECT_EQ(plainHits.load(), 0) << "the plain-http address was never asked";

  // stop() makes listen_after_bind return, which lets join() finish. A thread destroyed while
  // still joinable would end the whole process.
  plain.stop();
  serving.join();
}

}  // namespace
