#pragma once
// Timed routines as C++20 coroutines. A component starts one with StartCoroutine(MyRoutine());
// the routine runs at once up to its first co_await and is then resumed by the engine:
//   co_await WaitForSeconds(1.5f);          // scaled game time (stops while timeScale is 0)
//   co_await WaitForSecondsRealtime(1.5f);  // unscaled time
//   co_await WaitForNextFrame();            // the next frame's update
//   co_await WaitForEndOfFrame();           // after this frame's late update
//   co_await WaitUntil([&] { return ready; });
//   co_await OtherRoutine();                // runs the inner routine to its end first
// A routine ends with its object (destroyed or deactivated) or by StopCoroutine.
#include <coroutine>
#include <functional>
#include <memory>

enum class WaitKind { None, NextFrame, Seconds, Realtime, EndOfFrame, Until, Child };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;            // clock value to wake at (Seconds / Realtime)
    long long frame = 0;         // frame the wait began (NextFrame)
    std::function<bool()> predicate;
    std::coroutine_handle<promise_type> child;  // inner routine being awaited
    bool failed = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // Awaiting another routine runs it as a child of this one.
    auto await_transform(Routine&& inner);
    template <class A> A&& await_transform(A&& a) { return std::forward<A>(a); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { Destroy(); h_ = o.h_; o.h_ = nullptr; }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  Handle Release() { Handle h = h_; h_ = nullptr; return h; }
  bool Valid() const { return static_cast<bool>(h_); }

 private:
  void Destroy() { if (h_) { h_.destroy(); h_ = nullptr; } }
  Handle h_;
};

struct WaitAwaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

struct WaitForSeconds : WaitAwaitBase {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const;
};

struct WaitForSecondsRealtime : WaitAwaitBase {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const;
};

struct WaitForNextFrame : WaitAwaitBase {
  void await_suspend(Routine::Handle h) const;
};

struct WaitForEndOfFrame : WaitAwaitBase {
  void await_suspend(Routine::Handle h) const;
};

struct WaitUntil : WaitAwaitBase {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  void await_suspend(Routine::Handle h) const;
};

struct ChildAwait : WaitAwaitBase {
  Routine::Handle inner;
  bool await_suspend(Routine::Handle h);  // false: the inner routine finished at once
};

inline auto Routine::promise_type::await_transform(Routine&& inner) {
  return ChildAwait{{}, inner.Release()};
}

// Opaque handle to a started routine, for StopCoroutine.
struct RoutineId {
  long long id = 0;
  explicit operator bool() const { return id != 0; }
};
