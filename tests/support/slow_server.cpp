#include "support/slow_server.h"

#include <httplib.h>

#include <chrono>

SlowServer::SlowServer(double delaySeconds, bool rootAtOnce) : server_(std::make_unique<httplib::Server>()) {
  // One request a connection, so that stopping never waits out an idle keep-alive.
  server_->set_keep_alive_max_count(1);
  server_->Get(".*", [this, delaySeconds, rootAtOnce](const httplib::Request& request, httplib::Response& response) {
    if (request.path != "/" || !rootAtOnce) Hold(delaySeconds);
    if (request.path == "/") response.set_content("ok", "text/plain");
    else response.status = 404;
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Connections queue in the backlog from the bind on, so nothing needs to wait for the loop.
}

SlowServer::~SlowServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void SlowServer::Hold(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto done = [this] { return stopping_; };
  if (seconds < 0) released_.wait(lock, done);
  else released_.wait_for(lock, std::chrono::duration<double>(seconds), done);
}
