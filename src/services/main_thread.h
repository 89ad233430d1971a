#pragma once
// Hands work from other threads (ad SDK callbacks, downloads, crash reports) to the main thread.
// Any thread may queue; the component's dispatcher runs the queued calls on the main thread
// every 0.01 s of real time, in the order they were queued, so it keeps running while the game
// is paused at time scale 0.
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/value.h"

class MainThread : public Component {
 public:
  using Func = std::function<void()>;
  struct CallInfo {
    std::function<void(const Value&)> func;
    Value parameter;
  };

  static inline std::vector<CallInfo> calls;
  static inline std::vector<Func> functions;
  static inline std::mutex callsLock;
  static inline std::mutex functionsLock;

  static void Call(Func func);
  static void Call(std::function<void(const Value&)> func, Value parameter);

  void Start() override;

  // Runs everything queued so far, and whatever those calls queue in turn.
  static void Drain();

 private:
  Routine Dispatch();
};
