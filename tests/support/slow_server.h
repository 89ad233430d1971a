#pragma once
// An HTTP server on a loopback port that answers late, or not at all until it stops: after
// `delaySeconds` the root page answers 200 and every other path 404 (so the game falls back to
// its packaged copies). With `rootAtOnce` the root page answers without delay. A negative delay
// never answers.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

class SlowServer {
 public:
  SlowServer(double delaySeconds, bool rootAtOnce);
  ~SlowServer();
  std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void Hold(double seconds);
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  int port_ = 0;
};
