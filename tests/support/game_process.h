#pragma once
// Runs the real game executable as a child with pipes on stdin/stdout, for driver tests:
//   GameProcess game({"--headless", "--automation", "--data-dir", dir});
//   nlohmann::json answer = game.Send({{"cmd", "scene"}});
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class GameProcess {
 public:
  // `stderrFile`, when given, receives the child's standard error instead of the test's.
  explicit GameProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                       const std::string& stderrFile = "");
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool running() const { return pid_ > 0; }
  // Writes one request line and reads one answer line; a null json when the child died or gave
  // no answer within `readTimeoutSeconds`.
  nlohmann::json Send(const nlohmann::json& request);
  std::string SendRaw(const std::string& line);
  // Writes a line without reading its answer, and reads one answer line.
  bool Write(const std::string& line);
  std::string ReadLine();
  // Error lines the game logged from line `since` on, other than those containing one of
  // `expected`.
  std::vector<std::string> UnexpectedErrors(const std::vector<std::string>& expected = {}, std::size_t since = 0);
  void Signal(int signal);
  // Closes stdin and waits for the child; answers its exit status (-1 if killed by a signal,
  // -2 if it had not ended within `seconds`, after which it is killed).
  int Wait(double seconds = 120);

  double readTimeoutSeconds = 60;

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
};

// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
