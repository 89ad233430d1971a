#pragma once
// Shell scripts for the tests that play the real game in a window under a virtual display.
#include <chrono>
#include <string>

// Whether `tool` is a command on the PATH.
bool OnPath(const std::string& tool);
// Runs `script` with /bin/sh in its own process group; kills the group after `timeout`.
// Answers the exit status (-1 killed by a signal, -2 timed out).
int RunScript(const std::string& script, std::chrono::seconds timeout);
std::string ReadFile(const std::string& path);

// A command line run to its end through the shell, with what it printed (stdout and stderr).
struct CommandOutput {
  int status = -1;  // the exit status, -1 when it did not exit (a signal, or no shell)
  std::string text;
};
CommandOutput RunLine(const std::string& line);
