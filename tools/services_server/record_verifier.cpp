/*
 * Runs the game as a child process on one run file and turns its exit status and the first line of
 * its output into a verdict. Verify() prepares arguments and environment, forks, gathers the
 * output until the child ends, the time runs out or the caller cancels, then kills the child's
 * group and reaps it; Read() judges what was gathered. Each call works on its own locals and only
 * reads the verifier's settings, so several workers can share one verifier.
 */
#include "record_verifier.h"
#include "json_depth.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

// The environment of the child: the server's own, with its home and configuration folder moved
// into the verification's folder so the game keeps nothing of it anywhere else.
std::vector<std::string> ChildEnvironment(const std::string& workDir) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    // Dropped rather than left beside the new values, since a lookup could find the first of two
    // entries.
    if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0) continue;
    env.push_back(std::move(entry));
  }
  env.push_back("HOME=" + workDir);
  env.push_back("XDG_CONFIG_HOME=" + workDir + "/config");
  return env;
}

// The pointers lead into `strings`, which must stay alive and unchanged until execve. The closing
// null is how execve finds the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// At most `bytes` of `text`, never cutting a character of UTF-8 in two.
std::string Clip(std::string text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // Example: "aé" is 61 C3 A9; cut to 2 bytes, A9 at index 2 is a continuation byte, so the cut
  // moves back to 1 and leaves "a".
  std::size_t at = bytes;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  text.resize(at);
  return text;
}

bool Exited(pid_t pid) {
  // WNOWAIT only peeks: the child stays unreaped, so its pid and group cannot be reused before the
  // kill in Verify(). info starts zeroed because WNOHANG reports success with no pid while the
  // child still runs.
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

void Limit(int resource, rlim_t value) {
  rlimit r{value, value};
  setrlimit(resource, &r);
}

}  // namespace

RecordVerifier::Verdict RecordVerifier::Verify(const std::string& runPath, const std::string& workDir,
                                               const std::atomic<bool>* cancel) const {
  Verdict verdict;
  std::vector<std::string> args = {game_, "--headless", "--verify", runPath, "--data-dir", workDir};
  std::vector<std::string> env = ChildEnvironment(workDir);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);

  int out[2];
  // O_CLOEXEC keeps these descriptors out of the games that other workers start at the same time.
  if (pipe2(out, O_CLOEXEC) != 0) {
    verdict.reason = "verification failed: no pipe to the game";
    return verdict;
  }
  int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  auto seconds = static_cast<rlim_t>(limits_.seconds) + 1;
  pid_t pid = fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec from here on.
    setpgid(0, 0);
    dup2(devnull, 0);
    dup2(out[1], 1);
    dup2(devnull, 2);
    close_range(3, ~0U, 0);
    Limit(RLIMIT_CPU, seconds);
    Limit(RLIMIT_CORE, 0);
    Limit(RLIMIT_FSIZE, 64u << 20);
    if (limits_.memoryBytes) Limit(RLIMIT_AS, limits_.memoryBytes);
    execve(argv[0], argv.data(), envp.data());
    // _exit skips the exit handlers and buffers copied from the server; Read() takes 127 as a
    // failed start.
    _exit(127);
  }
  // While the server held its own write end, read() could never report the end of the output.
  close(out[1]);
  if (devnull >= 0) close(devnull);
  if (pid < 0) {
    close(out[0]);
    verdict.reason = "verification failed: the game could not be started";
    return verdict;
  }
  setpgid(pid, pid);  // also from this side, so the group exists before any kill below

  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits_.seconds));
  std::string output;
  bool timedOut = false, open = true;
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  while (true) {
    if (open) {
      pollfd p{out[0], POLLIN, 0};
      poll(&p, 1, 20);
      char buf[4096];
      ssize_t n;
      // Output past maxAnswerBytes is still read and thrown away, or the child could block on a
      // full pipe.
      while ((n = read(out[0], buf, sizeof buf)) > 0)
        if (output.size() < limits_.maxAnswerBytes) output.append(buf, static_cast<std::size_t>(std::min<ssize_t>(n, limits_.maxAnswerBytes - output.size())));
      if (n == 0) open = false;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child that has ended is done, even when something it started still holds the pipe.
    if (Exited(pid)) break;
    if (Clock::now() >= deadline || (cancel && cancel->load())) {
      timedOut = true;
      break;
    }
  }
  close(out[0]);
  // Whatever is left of the child's group goes with it; the group lives until the child is reaped.
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  char limitText[64];
  std::snprintf(limitText, sizeof limitText, "%g", limits_.seconds);
  // Tested before the signal, because the SIGKILL sent above would otherwise look like a crash of
  // the game.
  if (timedOut) {
    verdict.reason = std::string("verification took longer than ") + limitText + " s";
    return verdict;
  }
  if (WIFSIGNALED(status)) {
    verdict.reason = "verification failed: the game stopped on signal " + std::to_string(WTERMSIG(status));
    if (limits_.memoryBytes) verdict.reason += " (its bound is " + std::to_string(limits_.memoryBytes >> 20) + " MiB of memory and " + limitText + " s)";
    return verdict;
  }
  return Read(WIFEXITED(status) ? WEXITSTATUS(status) : -1, output);
}

RecordVerifier::Verdict RecordVerifier::Read(int code, const std::string& output) const {
  Verdict verdict;
  char limitText[64];
  std::snprintf(limitText, sizeof limitText, "%g", limits_.seconds);
  if (code == 127) {
    verdict.reason = "verification failed: the game could not be started";
    return verdict;
  }
  std::string line = output.substr(0, output.find('\n'));
  if (!TooDeep(line, 8)) verdict.answer = json::parse(line, nullptr, false);
  // An answer that does not parse becomes null, which the code below reports as no answer.
  if (verdict.answer.is_discarded()) verdict.answer = nullptr;
  const json& a = verdict.answer;
  bool verified = a.is_object() && a.contains("verified") && a["verified"].is_boolean() && a["verified"].get<bool>();
  if (code == 0 && verified) {
    verdict.kind = Verdict::Kind::Agrees;
    return verdict;
  }
  // A disagreement needs both a matching exit status and an object not marked verified. Status 0
  // without "verified": true falls through to the final reason, as does status 1 with it.
  if ((code == 1 || code == 2) && a.is_object() && !verified) {
    verdict.kind = Verdict::Kind::Disagrees;
    verdict.reason = a.contains("reason") && a["reason"].is_string() ? Clip(a["reason"].get<std::string>(), 300) : "the run does not re-create itself";
    return verdict;
  }
  verdict.reason = verdict.answer.is_null()
                       ? "verification failed: the game ended (exit status " + std::to_string(code) + ") without an answer"
                       : "verification failed: the game's answer (exit status " + std::to_string(code) + ") is not understood";
  if (verdict.answer.is_null() && limits_.memoryBytes)
    verdict.reason += " (its bound is " + std::to_string(limits_.memoryBytes >> 20) + " MiB of memory and " + limitText + " s)";
  return verdict;
}
