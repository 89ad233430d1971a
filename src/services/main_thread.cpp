/*
 * Plain functions and calls with a parameter wait in two static lists, each behind its own mutex.
 * Dispatch loops without end, pausing and then calling Drain, which empties the parameter list
 * before the plain one, so queue order holds within a list but not across the two.
 */
#include "services/main_thread.h"

#include <exception>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {

const bool registered = [] {
  Registry::Class<MainThread>("MainThread").StaticOp("Drain", &MainThread::Drain);
  return true;
}();

// The next entry, taken out under the list's lock so the call itself runs without it and may
// queue more.
template <class T>
std::optional<T> TakeFirst(std::vector<T>& list, std::mutex& lock) {
  std::lock_guard<std::mutex> guard(lock);
  if (list.empty()) return std::nullopt;
  T first = std::move(list.front());
  list.erase(list.begin());
  return first;
}

// An exception from a queued call ends here as a log line, so the remaining entries still run and
// Dispatch keeps looping.
template <class F>
void RunGuarded(F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string("MainThread: a queued call failed: ") + e.what());
  } catch (...) {
    Log::Error("MainThread: a queued call failed");
  }
}

}  // namespace

void MainThread::Call(Func func) {
  std::lock_guard<std::mutex> guard(functionsLock);
  functions.push_back(std::move(func));
}

void MainThread::Call(std::function<void(const Value&)> func, Value parameter) {
  std::lock_guard<std::mutex> guard(callsLock);
  calls.push_back({std::move(func), std::move(parameter)});
}

void MainThread::Start() {
  {
    std::lock_guard<std::mutex> guard(callsLock);
    // Whatever was queued before this component started is dropped, not run.
    calls = {};
  }
  {
    std::lock_guard<std::mutex> guard(functionsLock);
    functions = {};
  }
  StartCoroutine(Dispatch());
}

void MainThread::Drain() {
  while (auto call = TakeFirst(calls, callsLock))
    RunGuarded([&] {
      // Calling an empty std::function would throw, so such entries are skipped.
      if (call->func) call->func(call->parameter);
    });
  while (auto func = TakeFirst(functions, functionsLock))
    RunGuarded([&] {
      if (*func) (*func)();
    });
}

Routine MainThread::Dispatch() {
  for (;;) {
    co_await WaitForSecondsRealtime(0.01f);
    Drain();
  }
}
