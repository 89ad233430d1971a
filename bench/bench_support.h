#pragma once
// What the windowed benchmarks share: their flags, their own path, the load average they print
// beside their figures, and running themselves again inside a virtual display when there is none.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The value after `name` on the command line, or `fallback`.
inline const char* Arg(int argc, char** argv, const char* name, const char* fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return fallback;
}

// This executable's path (argv[0] when /proc cannot tell).
inline std::string SelfPath(const char* argv0) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : argv0;
}

// The one-, five- and fifteen-minute load averages, as "1.23 4.56 7.89".
inline std::string LoadAverage() {
  double l[3] = {0, 0, 0};
  if (getloadavg(l, 3) != 3) l[0] = l[1] = l[2] = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", l[0], l[1], l[2]);
  return text;
}

// A new folder of its own under the temporary folder ("jexaro-<name>-XXXXXX"), or "" (said on
// stderr) when none can be made.
inline std::string TempFolder(const std::string& name) {
  std::string dir = (std::filesystem::temp_directory_path() / ("jexaro-" + name + "-XXXXXX")).string();
  if (!mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return "";
  }
  return dir;
}

// Runs this benchmark again inside a virtual display with Mesa's software renderer; returns only
// when xvfb-run cannot be started. A benchmark that `skips` then says so on stdout and answers 0,
// any other one says why on stderr and answers 2.
inline int RerunUnderXvfb(int argc, char** argv, const char* name, bool skips = false) {
  std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24 -nolisten tcp", SelfPath(argv[0])};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  execvp("xvfb-run", cargs.data());
  if (skips) {
    std::printf("%s: skipped: no display and no xvfb-run (install xvfb: scripts/setup)\n", name);
    return 0;
  }
  std::fprintf(stderr, "%s: no display and no xvfb-run (install xvfb: scripts/setup)\n", name);
  return 2;
}

}  // namespace bench
