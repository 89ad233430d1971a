// Write and read latency of the preference store on a real file: SetInt in a burst, SetInt paced
// at 60 a second (a game writing once a frame), and GetInt.
//   prefs_bench [--burst N] [--paced N] [--reads N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/storage/prefs.h"

namespace {

using Clock = std::chrono::steady_clock;

// One line of the results table. The samples stay in call order until the print loop sorts them in
// place.
struct Row {
  const char* name;
  std::vector<double> us;  // one sample per call, microseconds
};

// Nearest-rank percentile of an ascending list. Adding 0.999999 before the cast rounds the rank
// up: 600 samples at p 0.99 give rank 594, index 593. The clamps keep the index inside the list.
double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0.0;
  std::size_t rank = static_cast<std::size_t>(p * static_cast<double>(sorted.size()) + 0.999999);
  return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

template <typename F>
double TimeUs(F&& call) {
  const auto start = Clock::now();
  call();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The first match wins, and the loop stops one short so that a value always follows the name.
// Clamping to 1 gives every row a sample, which the max column's back() needs; text that is no
// number parses as 0 and becomes 1.
long Option(int argc, char** argv, const char* name, long fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::max(1L, std::strtol(argv[i + 1], nullptr, 10));
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const long burst = Option(argc, argv, "--burst", 20000);
  const long paced = Option(argc, argv, "--paced", 600);
  const long reads = Option(argc, argv, "--reads", 100000);

  std::string dir = (std::filesystem::temp_directory_path() / "jexaro-prefs-bench-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs the string's own buffer.
  if (!mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  if (!Prefs::Open(dir)) {
    std::fprintf(stderr, "cannot open a store in %s\n", dir.c_str());
    return 1;
  }
  // Distinct values every time: the store skips a write that changes nothing.
  std::vector<std::string> keys;
  for (int i = 0; i < 64; ++i) keys.push_back("bench.key." + std::to_string(i));
  const auto key = [&](long i) -> const std::string& { return keys[static_cast<std::size_t>(i) % keys.size()]; };
  // Shared by both write rows, so the paced writes carry on from the burst's last value and repeat
  // none of it.
  int32_t value = 0;

  Row burstRow{"SetInt, burst", {}};
  for (long i = 0; i < burst; ++i) burstRow.us.push_back(TimeUs([&] { Prefs::SetInt(key(i), ++value); }));

  Row pacedRow{"SetInt, 60 per second", {}};
  auto next = Clock::now();
  for (long i = 0; i < paced; ++i) {
    // Counting from the previous deadline, not from now, keeps a slow write from shifting the
    // later ones.
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
    pacedRow.us.push_back(TimeUs([&] { Prefs::SetInt(key(i), ++value); }));
  }

  Row readRow{"GetInt", {}};
  // Volatile, so the compiler cannot drop the reads as unused.
  volatile int32_t sink = 0;
  for (long i = 0; i < reads; ++i) readRow.us.push_back(TimeUs([&] { sink = sink + Prefs::GetInt(key(i)); }));

  Prefs::Close();
  // With an error code, a failed cleanup does not throw and the table is still printed.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);

  std::printf("preference store latency (microseconds per call, clock overhead included)\n");
  std::printf("%-24s %8s %10s %10s %10s %10s\n", "operation", "calls", "p50", "p99", "max", "> 1 ms");
  for (Row* row : {&burstRow, &pacedRow, &readRow}) {
    std::sort(row->us.begin(), row->us.end());
    const long over = std::count_if(row->us.begin(), row->us.end(), [](double us) { return us > 1000.0; });
    std::printf("%-24s %8zu %10.2f %10.2f %10.2f %10ld\n", row->name, row->us.size(), Percentile(row->us, 0.50),
                Percentile(row->us, 0.99), row->us.back(), over);
  }
  return 0;
}
