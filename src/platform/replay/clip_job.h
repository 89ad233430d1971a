#pragma once
// Makes a clip of a kept replay in the background: the game executable itself is started with
// --replay FILE --video CLIP (argument by argument, no shell), and Poll tells when it is done.
// The game keeps running meanwhile; the clip needs a display to draw on, as the window does.
#include <string>
#include <sys/types.h>

class ClipJob {
 public:
  enum class State { Idle, Running, Done, Failed };

  ClipJob() = default;
  ~ClipJob();  // a job still running is left to finish on its own
  ClipJob(const ClipJob&) = delete;
  ClipJob& operator=(const ClipJob&) = delete;

  // `program` empty: this game's own executable. `quality` is the graphics quality level the
  // clip is drawn at (the player's; below 0 the replay run's default). False (with `error`) when
  // it cannot start.
  bool Start(const std::string& replay, const std::string& clip, int width, int height, int fps, std::string& error,
             const std::string& program = "", int quality = -1);
  // Checks on the running job without waiting for it.
  State Poll();
  State state() const { return state_; }

 private:
  pid_t pid_ = -1;
  State state_ = State::Idle;
};
