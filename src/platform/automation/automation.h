#pragma once
// The automation driver: one JSON request per line in, exactly one JSON answer line out.
// Tests, tools and QA scripts in any language play the game through it.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

#include "platform/core/value.h"

class Automation {
 public:
  // The most one request may ask: `frames` up to kMaxFrames frames, `advance` and a `wait`'s
  // `timeout` up to kMaxSeconds seconds (ten minutes of play at 60 frames a second).
  static constexpr int kMaxFrames = 36000;
  static constexpr double kMaxSeconds = 600;
  // A request line longer than this is refused.
  static constexpr std::size_t kMaxLineBytes = 1 << 20;

  // Answers one request line (a JSON object) with one answer line (no newline).
  static std::string Handle(const std::string& requestLine);
  // Reads requests from `in` until end of input, "quit" or Engine::Interrupt, writing answers to
  // `out`, then flushes the preference store. Returns the process exit code.
  static int Serve(std::istream& in, std::ostream& out);
  // One request line at a time; false at the end of input.
  using LineSource = std::function<bool(std::string& line)>;
  static int Serve(const LineSource& next, std::ostream& out);
  // Lines read from a file descriptor (stdin), giving up at Engine::Interrupt even while no
  // input comes.
  static LineSource LinesFrom(int fd);
  // Runs frames until `scene` is active and its components have started; false on time-out.
  static bool RunUntilSceneStarted(const std::string& scene, int maxFrames = 1200);

  // A request the game adds (for example "autopilot"). The handler gets the whole request,
  // fills the answer's fields, and answers false with `error` set to refuse it.
  using CommandHandler = std::function<bool(const Value& request, Value::Record& answer, std::string& error)>;
  static void AddCommand(const std::string& cmd, CommandHandler handler);

  // A scene that is not opened by name (it needs what the command line gives it): "load" and
  // --scene refuse it, saying `why`.
  static void KeepFromLoading(const std::string& scene, const std::string& why);
  // Why `scene` is not opened by name; "" when it may be.
  static std::string WhyNotLoadable(const std::string& scene);
};
