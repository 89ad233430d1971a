#pragma once
// Re-simulates a submitted run with the game itself: `<game> --headless --verify FILE --data-dir
// DIR` as a child process, in a fresh data folder of its own, with a bound on its wall-clock
// time (the child's whole process group is killed past it), its CPU time and its address space.
// The game prints one JSON line and exits 0 when the run re-creates itself, 1 when it diverges,
// 2 when the file is not a run it can verify; anything else (killed, crashed, silent) is a failed
// verification. The child gets no shell, no open descriptors of the server and an empty stdin.
#include <atomic>
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

class RecordVerifier {
 public:
  struct Limits {
    double seconds = 30;                        // wall clock per verification
    std::size_t memoryBytes = 1024ull << 20;    // address space of the child; 0: unbounded
    std::size_t maxAnswerBytes = 64 * 1024;     // of its standard output
  };
  struct Verdict {
    enum class Kind { Agrees, Disagrees, Failed } kind = Kind::Failed;
    nlohmann::json answer;  // the game's JSON line (null when it gave none)
    std::string reason;     // why it disagrees or failed, for the submitter
  };

  RecordVerifier(std::string gamePath, Limits limits) : game_(std::move(gamePath)), limits_(limits) {}

  // `runPath` is the run file; `workDir` an empty folder the child may use as its data folder.
  // A set `cancel` ends the verification at once, as a failed one.
  Verdict Verify(const std::string& runPath, const std::string& workDir, const std::atomic<bool>* cancel = nullptr) const;

  const std::string& gamePath() const { return game_; }

  // What the game's exit status `code` and standard output mean, once it ended by itself.
  Verdict Read(int code, const std::string& output) const;

 private:
  std::string game_;
  Limits limits_;
};
