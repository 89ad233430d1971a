#pragma once
// The automation driver: one JSON request per line in, exactly one JSON answer line out.
// Tests, tools and QA scripts in any language play the game through it.
#include <functional>
#include <iosfwd>
#include <string>

#include "platform/core/value.h"

class Automation {
 public:
  // Answers one request line (a JSON object) with one answer line (no newline).
  static std::string Handle(const std::string& requestLine);
  // Reads requests from `in` until end of input or "quit", writing answers to `out`.
  // Returns the process exit code.
  static int Serve(std::istream& in, std::ostream& out);
  // Runs frames until `scene` is active and its components have started; false on time-out.
  static bool RunUntilSceneStarted(const std::string& scene, int maxFrames = 1200);

  // A request the game adds (for example "autopilot"). The handler gets the whole request,
  // fills the answer's fields, and answers false with `error` set to refuse it.
  using CommandHandler = std::function<bool(const Value& request, Value::Record& answer, std::string& error)>;
  static void AddCommand(const std::string& cmd, CommandHandler handler);
};
