#pragma once
// An SDK's event: handlers subscribe and unsubscribe on the main thread while the SDK may raise
// the event from its own thread. Raising copies the handlers under the lock and calls them
// outside it, so a handler may unsubscribe itself.
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

template <class... Args>
class SdkEvent {
 public:
  using Handler = std::function<void(Args...)>;

  int Subscribe(Handler handler) {
    std::lock_guard<std::mutex> guard(lock_);
    handlers_.push_back({++lastId_, std::move(handler)});
    return lastId_;
  }
  void Unsubscribe(int id) {
    std::lock_guard<std::mutex> guard(lock_);
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    handlers_.clear();
  }
  // The handlers subscribed now; a batch of events of one showing is raised to these.
  std::vector<Handler> Snapshot() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Handler> out;
    for (const auto& h : handlers_) out.push_back(h.second);
    return out;
  }
  void Raise(Args... args) const {
    for (const auto& h : Snapshot()) h(args...);
  }
  static void RaiseTo(const std::vector<Handler>& handlers, Args... args) {
    for (const auto& h : handlers) h(args...);
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::pair<int, Handler>> handlers_;
  int lastId_ = 0;
};
