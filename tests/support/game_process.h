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
  explicit GameProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool running() const { return pid_ > 0; }
  // Writes one request line and reads one answer line; a null json when the child died.
  nlohmann::json Send(const nlohmann::json& request);
  std::string SendRaw(const std::string& line);
  // Closes stdin and waits for the child; answers its exit status (-1 if killed by a signal).
  int Wait();

 private:
  std::string ReadLine();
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
