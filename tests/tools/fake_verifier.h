#pragma once
// A stand-in for the game's verifier, for testing the services server's records: a small script
// that re-simulates a toy run (each step's input moves the car on by its digit; ten or more is
// the goal; a step lasts 0.02 s) and answers in the game's own form, exit status and one JSON
// line. It checks the ramp's digest (64 digits of the ramp's number), every recorded position,
// the ending and the time, in that order, as the game does. A run with "hold=1" waits until the
// folder's "release" file exists, "hang=1" sleeps ten minutes, "hog=1" eats memory. With an
// "agree" file in its folder it agrees with any run, answering that file's line.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace FakeVerifier {

inline const char* kScript = R"(#!/bin/sh
[ "$1" = --headless ] && [ "$2" = --verify ] && [ "$4" = --data-dir ] && [ -d "$5" ] ||
  { echo '{"verified":false,"reason":"called wrongly"}'; exit 2; }
here=$(dirname "$0")
if [ -e "$here/agree" ]; then cat "$here/agree"; exit 0; fi
if grep -q '^hold=1' "$3"; then while [ ! -e "$here/release" ]; do sleep 0.01; done; fi
if grep -q '^hang=1' "$3"; then sleep 600; fi
if grep -q '^hog=1' "$3"; then exec awk 'BEGIN { s = "x"; while (1) s = s s }'; fi
exec awk -f "$here/toy.awk" "$3"
)";

inline const char* kToyGame = R"(BEGIN { FS = "=" }
NR == 1 { if ($0 != "JXRP") bad = "not a run file"; next }
{ v[$1] = substr($0, length($1) + 2) }
END {
  if (bad != "") { print "{\"verified\":false,\"reason\":\"" bad "\"}"; exit 2 }
  if (!("inputs" in v)) { print "{\"verified\":false,\"reason\":\"the run has no inputs\"}"; exit 2 }
  ramp = v["ramp"] + 0
  if (v["digest"] != sprintf("%064d", ramp)) {
    printf "{\"verified\":false,\"step\":0,\"reason\":\"ramp digest does not match ramp %d\"}\n", ramp; exit 1
  }
  n = split(v["positions"], p, ",")
  steps = length(v["inputs"])
  pos = 0
  for (k = 1; k <= steps; k++) {
    pos += substr(v["inputs"], k, 1)
    if (k > n || p[k] + 0 != pos) { printf "{\"verified\":false,\"step\":%d,\"reason\":\"position differs at step %d\"}\n", k, k; exit 1 }
  }
  ending = pos >= 10 ? "complete" : "fail"
  if (v["ending"] != ending) { printf "{\"verified\":false,\"step\":%d,\"reason\":\"ending differs\"}\n", steps; exit 1 }
  t = steps * 0.02
  d = v["time"] - t; if (d < 0) d = -d
  if (d > 0.0201) { printf "{\"verified\":false,\"step\":%d,\"reason\":\"time differs\"}\n", steps; exit 1 }
  printf "{\"verified\":true,\"ramp\":%d,\"digest\":\"%s\",\"vehicle\":\"C7\",\"ending\":\"%s\",\"time\":%.2f,\"steps\":%d}\n", ramp, v["digest"], ending, t, steps
  exit 0
}
)";

// A toy run as the stand-in reads it, true to itself unless a test edits a line.
struct ToyRun {
  int ramp = 3;
  std::string inputs = "2222211";  // ends at 12: the goal
  std::map<std::string, std::string> edits;

  std::string File() const {
    std::map<std::string, std::string> lines;
    char digest[80];
    std::snprintf(digest, sizeof digest, "%064d", ramp);
    lines["ramp"] = std::to_string(ramp);
    lines["digest"] = digest;
    lines["inputs"] = inputs;
    int pos = 0;
    std::string positions;
    for (char c : inputs) positions += (positions.empty() ? "" : ",") + std::to_string(pos += c - '0');
    lines["positions"] = positions;
    lines["ending"] = pos >= 10 ? "complete" : "fail";
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", inputs.size() * 0.02);
    lines["time"] = time;
    for (const auto& [k, v] : edits) lines[k] = v;
    std::string file = "JXRP\n";
    for (const auto& [k, v] : lines) file += k + "=" + v + "\n";
    return file;
  }
};

// Writes the script and its toy game into `dir`; answers the script's path.
inline std::string Write(const std::string& dir) {
  std::ofstream(dir + "/verify") << kScript;
  std::ofstream(dir + "/toy.awk") << kToyGame;
  chmod((dir + "/verify").c_str(), 0755);
  return dir + "/verify";
}

// From now on every run verifies, as a clear of `ramp` in `steps` steps of 0.02 s (for tests
// that send real replay files).
inline void AgreeWithEverything(const std::string& dir, int ramp, int steps) {
  char line[256];
  std::snprintf(line, sizeof line,
                "{\"verified\":true,\"ramp\":%d,\"digest\":\"%064d\",\"vehicle\":\"C7\",\"ending\":\"complete\","
                "\"time\":%.2f,\"steps\":%d}\n",
                ramp, ramp, steps * 0.02, steps);
  std::ofstream(dir + "/agree") << line;
}

// Lets every held verification go on.
inline void Release(const std::string& dir) { std::ofstream(dir + "/release") << "go"; }

}  // namespace FakeVerifier
