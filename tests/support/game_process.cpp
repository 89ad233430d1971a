/*
 * Starts a game binary as a child process and talks to it one line at a time over two pipes,
 * mostly JSON requests and answers. Requests go out through Write and answers come back through
 * ReadLine, which keeps in buffer_ whatever arrived beyond the line it returns. The child's pid
 * and the two pipe ends are the shared state, with -1 marking each as absent. Wait ends the
 * conversation by closing the child's input, so requests have to come before it. TempDir supplies
 * a folder that lives as long as its object.
 */
#include "support/game_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

GameProcess::GameProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::string& stderrFile) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // Were the child to keep this write end of its own input, it would never see end of file when
    // the parent closes its copy in Wait.
    close(toChild[1]);
    close(fromChild[0]);
    if (!stderrFile.empty()) {
      int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, 2);
    }
    // putenv keeps the pointer rather than a copy; the strings in `env` stay alive until execv
    // replaces the process.
    for (auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    std::string bin = JEXARO_BINARY;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
    // from the test process, and Wait then answers 127.
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  // With SIGPIPE ignored, writing to a child that has gone makes Write return false instead of
  // ending the test process.
  signal(SIGPIPE, SIG_IGN);
}

GameProcess::~GameProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

std::string GameProcess::ReadLine() {
  // The deadline is fixed once, so output trickling in without a newline can't extend the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(readTimeoutSeconds);
  for (;;) {
    auto nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      // After "a\nb\n" arrives in one read, this call returns "a" and the next takes "b" from the
      // buffer without polling.
      buffer_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (out_ < 0 || left.count() <= 0) return "";
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return "";
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

bool GameProcess::Write(const std::string& line) {
  if (in_ < 0) return false;
  std::string l = line + "\n";
  return write(in_, l.data(), l.size()) == static_cast<ssize_t>(l.size());
}

std::string GameProcess::SendRaw(const std::string& line) {
  if (!Write(line)) return "";
  return ReadLine();
}

nlohmann::json GameProcess::Send(const nlohmann::json& request) {
  std::string line = SendRaw(request.dump());
  if (line.empty()) return nullptr;
  // Without exceptions, text that isn't JSON gives a discarded value, which fails the is_object
  // test in UnexpectedErrors.
  return nlohmann::json::parse(line, nullptr, false);
}

std::vector<std::string> GameProcess::UnexpectedErrors(const std::vector<std::string>& expected, std::size_t since) {
  nlohmann::json answer = Send({{"cmd", "log"}, {"since", since}});
  // A dead or silent game yields one entry, so it can't pass for a log without errors.
  if (!answer.is_object() || !answer["lines"].is_array()) return {"no answer to the log request"};
  std::vector<std::string> unexpected;
  for (const auto& line : answer["lines"]) {
    if (line["level"] != "error") continue;
    const std::string text = line["text"];
    bool known = false;
    for (const auto& fragment : expected) known = known || text.find(fragment) != std::string::npos;
    if (!known) unexpected.push_back(text);
  }
  return unexpected;
}

void GameProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int GameProcess::Wait(double seconds) {
  if (in_ >= 0) {
    close(in_);
    in_ = -1;
  }
  if (pid_ <= 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  for (;;) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      // The child is reaped by now; clearing the pid keeps Signal and the destructor from hitting
      // a process that reuses the number.
      pid_ = -1;
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "jexaro-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so the name is taken afterwards; on failure path_ stays
  // empty and the destructor removes nothing.
  if (mkdtemp(tmpl.data())) path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}
