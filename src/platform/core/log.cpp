/*
 * Keeps recent log lines in memory under running numbers and echoes them to stderr. Info, Warning
 * and Error all go through Write, which tells the observer, stores the line, lets the oldest go
 * beyond the limit and then echoes. One mutex guards the lines, the base number, the echo switch
 * and the observer, so threads can write and read at the same time.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <deque>

namespace {
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::deque<LogLine>& Lines() {
  static std::deque<LogLine> lines;
  return lines;
}
std::size_t& Base() {  // line number of Lines()[0] after a Clear or once old lines are let go
  static std::size_t base = 0;
  return base;
}
bool& Echo() {
  static bool echo = true;
  return echo;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Info(const std::string& text) { Write(LogLevel::Info, text); }
void Log::Warning(const std::string& text) { Write(LogLevel::Warning, text); }
void Log::Error(const std::string& text) { Write(LogLevel::Error, text); }

namespace {
void (*observer)(LogLevel, const std::string&) = nullptr;
}

void Log::SetObserver(void (*o)(LogLevel, const std::string&)) {
  std::lock_guard<std::mutex> lock(Mutex());
  observer = o;
}

void Log::Write(LogLevel level, const std::string& text) {
  std::lock_guard<std::mutex> lock(Mutex());
  // Runs with the lock held, and std::mutex is not recursive, so an observer must not write to the
  // log or read it back.
  if (observer) observer(level, text);
  auto& lines = Lines();
  lines.push_back({Base() + lines.size(), level, text});
  if (lines.size() > Log::kKeptLines) {
    lines.pop_front();
    ++Base();
  }
  if (Echo()) std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
}

std::vector<LogLine> Log::Since(std::size_t since) {
  std::lock_guard<std::mutex> lock(Mutex());
  std::vector<LogLine> out;
  for (const auto& l : Lines())
    if (l.n >= since) out.push_back(l);
  return out;
}

std::size_t Log::Count() {
  std::lock_guard<std::mutex> lock(Mutex());
  return Base() + Lines().size();
}

bool Log::Contains(const std::string& fragment, std::size_t since) {
  std::lock_guard<std::mutex> lock(Mutex());
  for (const auto& l : Lines())
    if (l.n >= since && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

void Log::SetEcho(bool echo) {
  std::lock_guard<std::mutex> lock(Mutex());
  Echo() = echo;
}

void Log::Clear() {
  std::lock_guard<std::mutex> lock(Mutex());
  // Moving the base on before emptying the list keeps numbers from being reused: after 5 lines and
  // a Clear, the next is number 5.
  Base() += Lines().size();
  Lines().clear();
}
