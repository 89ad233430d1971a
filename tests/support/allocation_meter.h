#pragma once
// The largest single block of memory the current thread asks for while a meter is live, seen
// through the address sanitizer's allocation hooks (the test suite is built with it). Without a
// sanitizer the meter cannot see allocations and `available()` is false.
#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

class AllocationMeter {
 public:
  AllocationMeter() : outer_(live_) {
    Install();
    live_ = this;
  }
  ~AllocationMeter() { live_ = outer_; }
  AllocationMeter(const AllocationMeter&) = delete;
  AllocationMeter& operator=(const AllocationMeter&) = delete;

  static bool available() { return Install(); }
  std::size_t largest() const { return largest_; }

 private:
  static bool Install() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                  __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    return installed;
  }
  static void OnMalloc(const volatile void*, std::size_t size) {
    for (AllocationMeter* m = live_; m; m = m->outer_)
      if (size > m->largest_) m->largest_ = size;
  }
  static void OnFree(const volatile void*) {}

  static inline thread_local AllocationMeter* live_ = nullptr;
  AllocationMeter* outer_;
  std::size_t largest_ = 0;
};
