/*
 * Starts a child process and follows it by its pid without ever blocking. Start moves the state to
 * Running, and from there only Poll moves it on, so the owner has to keep calling Poll to learn
 * the result. Once the job is Done or Failed, Start may be called again.
 */
#include "platform/replay/clip_job.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

ClipJob::~ClipJob() {
  // Reap it if it has finished; otherwise it ends by itself and init reaps it.
  if (pid_ > 0) waitpid(pid_, nullptr, WNOHANG);
}

bool ClipJob::Start(const std::string& replay, const std::string& clip, int width, int height, int fps,
                    std::string& error, const std::string& program, int quality) {
  if (state_ == State::Running) {
    error = "a clip is being made";
    return false;
  }
  std::error_code ec;
  std::string exe = program.empty() ? std::filesystem::read_symlink("/proc/self/exe", ec).string() : program;
  if (exe.empty()) {
    error = "the game's executable is not found";
    return false;
  }
  std::vector<std::string> args = {exe, "--replay", replay, "--video", clip, "--fps", std::to_string(fps),
                                   "--window", std::to_string(width) + "x" + std::to_string(height)};
  if (quality >= 0) args.insert(args.end(), {"--quality", std::to_string(quality)});
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn
  // returns.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    // posix_spawn returns its error number instead of setting errno.
    error = "cannot start " + exe + ": " + std::strerror(rc);
    state_ = State::Failed;
    return false;
  }
  pid_ = pid;
  state_ = State::Running;
  return true;
}

ClipJob::State ClipJob::Poll() {
  if (state_ != State::Running) return state_;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return state_;
  // The child is reaped, so its pid may be reused; clearing it keeps the destructor from waiting
  // on it.
  pid_ = -1;
  // A failed wait, a death by signal and a non-zero exit code all count as Failed.
  state_ = (r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) ? State::Done : State::Failed;
  return state_;
}
