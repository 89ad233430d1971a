#pragma once
// The engine's log: every line goes to stderr and into an in-memory list that tests and the
// automation driver read back by line number. The list keeps the last kKeptLines lines (hours of
// play), so a long session's log does not grow without end; line numbers go on counting.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  std::size_t n = 0;  // 0-based line number since start-up
  LogLevel level = LogLevel::Info;
  std::string text;
};

class Log {
 public:
  static constexpr std::size_t kKeptLines = 20000;
  static void Info(const std::string& text);
  static void Warning(const std::string& text);
  static void Error(const std::string& text);
  static void Write(LogLevel level, const std::string& text);

  // Kept lines from number `since` on, in order.
  static std::vector<LogLine> Since(std::size_t since);
  static std::size_t Count();
  // True when a line containing `fragment` was written at or after line `since`.
  static bool Contains(const std::string& fragment, std::size_t since = 0);
  // Tests and quiet tools turn the stderr echo off; the list keeps every line regardless.
  static void SetEcho(bool echo);
  static void Clear();

  static const char* LevelName(LogLevel level);
  // Also hands every line to `observer` (one at most; null to stop), under the log's lock.
  static void SetObserver(void (*observer)(LogLevel level, const std::string& text));
};
