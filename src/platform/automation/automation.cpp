#include "platform/automation/automation.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/sdk/game_analytics/analytics_events.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/json/json_value.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/ui/toast.h"
#include "platform/ui/button.h"

using json = nlohmann::json;

namespace {

using JsonValue::FromJson;
using JsonValue::ToJson;

// Thrown from any depth of a request. Handle starts the answer from `seen` and then writes `ok`
// and `error` over it, so those two names are taken.
struct Failure {
  std::string error;
  json seen = json::object();  // further fields of the answer: what a request saw before it failed
};

// The result refers into `req`, so it must not outlive the request. A field holding null counts as
// present, which `axis` relies on.
const json& Need(const json& req, const char* field) {
  if (!req.contains(field)) throw Failure{std::string("missing field '") + field + "'"};
  return req.at(field);
}

std::string NeedString(const json& req, const char* field) {
  const json& f = Need(req, field);
  if (!f.is_string()) throw Failure{std::string("field '") + field + "' must be a string"};
  return f.get<std::string>();
}

double NeedNumber(const json& req, const char* field) {
  const json& f = Need(req, field);
  if (!f.is_number()) throw Failure{std::string("field '") + field + "' must be a number"};
  return f.get<double>();
}

// The most one request may ask of the game: `frames` and `advance` beyond these are refused,
// and a `wait` gives up after at most kMaxSeconds of wall clock.
constexpr int kMaxFrames = Automation::kMaxFrames;
constexpr double kMaxSeconds = Automation::kMaxSeconds;
constexpr double kDefaultWaitSeconds = 30;

// A signal stopped the game in the middle of a request.
void ThrowIfInterrupted() {
  if (Engine::Get().interrupted()) throw Failure{"the game is stopping"};
}

// The range test is written as a negated "inside", so a NaN fails it too. The message cuts `limit`
// to an integer, so limits should be whole seconds.
double NeedSeconds(const json& req, const char* field, double limit) {
  const json& f = Need(req, field);
  if (!f.is_number()) throw Failure{std::string("field '") + field + "' must be a number"};
  double s = f.get<double>();
  if (!(s >= 0 && s <= limit))
    throw Failure{std::string(field) + " must be from 0 to " + std::to_string(static_cast<int>(limit)) + " seconds"};
  return s;
}

// A missing field means 0, the start of the list. The sign is checked before the conversion to an
// unsigned type, where -1 would become a huge index.
std::size_t SinceOf(const json& req) {
  if (!req.contains("since")) return 0;
  if (!req["since"].is_number_integer() || req["since"].get<long long>() < 0)
    throw Failure{"field 'since' must be a non-negative integer"};
  return req["since"].get<std::size_t>();
}

json Vec(const Vector3& v) { return json::array({v.x, v.y, v.z}); }

Vector3 NeedVector(const json& req, const char* field) {
  const json& f = Need(req, field);
  if (!f.is_array() || f.size() != 3 || !f[0].is_number() || !f[1].is_number() || !f[2].is_number())
    throw Failure{std::string("field '") + field + "' must be [x, y, z]"};
  return {f[0].get<float>(), f[1].get<float>(), f[2].get<float>()};
}

// `text` comes from the first component that displays any; the field is absent when none does.
json Describe(GameObject& g) {
  json o = ToJson(DescribeObject(&g));
  o["path"] = g.path();
  for (auto& c : g.components())
    if (auto t = c->DisplayedText()) {
      o["text"] = *t;
      break;
    }
  return o;
}

// An unknown key is an answer, not a failure: `exists` is false and both other fields are null.
json PrefValue(const std::string& key) {
  json o;
  auto type = Prefs::TypeOf(key);
  o["exists"] = type.has_value();
  if (!type) {
    o["type"] = nullptr;
    o["value"] = nullptr;
    return o;
  }
  o["type"] = Prefs::TypeName(*type);
  switch (*type) {
    case PrefType::Int: o["value"] = Prefs::GetInt(key); break;
    case PrefType::Float: o["value"] = Prefs::GetFloat(key); break;
    case PrefType::String: o["value"] = Prefs::GetString(key); break;
  }
  return o;
}

// A static inside the function is built on first use, so a command can be added even while other
// globals are still being initialised.
std::map<std::string, Automation::CommandHandler>& ExtraCommands() {
  static std::map<std::string, Automation::CommandHandler> commands;
  return commands;
}

// Runs frames until the request's condition holds or `timeout` seconds of wall clock have
// passed. Either way the answer carries what was last seen under the condition's own name.
json Wait(const json& req) {
  Engine& engine = Engine::Get();
  const double timeout = req.contains("timeout") ? NeedSeconds(req, "timeout", kMaxSeconds) : kDefaultWaitSeconds;
  // Each answers whether the condition holds, and fills what it saw.
  std::function<bool(json& seen)> holds;
  std::string field;
  std::string why;  // why the last look failed, for the time-out answer
  // The conditions are tried in this order and the first one present decides: a request with both
  // `scene` and `log` waits for the scene alone.
  if (req.contains("scene")) {
    field = "scene";
    std::string scene = NeedString(req, "scene");
    // A name that is not registered is refused at once instead of running until the time-out.
    if (!SceneManager::IsRegistered(scene)) throw Failure{"unknown scene " + scene};
    holds = [scene](json& seen) {
      seen = SceneManager::ActiveSceneName();
      return seen == scene;
    };
  } else if (req.contains("target")) {
    field = "value";
    std::string target = NeedString(req, "target");
    json want = Need(req, "value");
    // A failed lookup does not end the wait, since the target may appear in a later frame. `why`
    // is captured by reference so that the last error reaches the time-out message.
    holds = [target, want, &why](json& seen) {
      auto r = Registry::Get(target);
      if (!r.ok) {
        why = r.error;
        seen = nullptr;
        return false;
      }
      // Once a lookup works, an earlier error must not be blamed for the time-out.
      why.clear();
      seen = ToJson(r.value);
      // JSON equality ignores the kind of number, so 1 matches 1.0, but the text "1" does not
      // match 1.
      return seen == want;
    };
  } else if (req.contains("log")) {
    field = "log";
    std::string text = NeedString(req, "log");
    // Without `since` only lines logged after this point count. To catch a line logged between two
    // requests, send the `next` of an earlier `log` answer.
    std::size_t since = req.contains("since") ? SinceOf(req) : Log::Count();
    holds = [text, since](json& seen) mutable {
      for (const auto& line : Log::Since(since)) {
        since = line.n + 1;
        seen = line.text;
        if (line.text.find(text) != std::string::npos) return true;
      }
      return false;
    };
  } else {
    throw Failure{"wait needs 'scene', 'target' (with 'value') or 'log'"};
  }

  json seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  const long long firstFrame = Time::frameCount;
  // The first look comes before any frame, so a `timeout` of 0 tests the present state and steps
  // nothing.
  bool held = holds(seen);
  while (!held && !engine.quitRequested()) {
    ThrowIfInterrupted();
    if (std::chrono::steady_clock::now() >= deadline) break;
    engine.Step(1);
    held = holds(seen);
  }
  // A scene that became active in the last frame starts its components in the next one.
  if (held && field == "scene" && Time::frameCount != firstFrame) engine.Step(1);
  json a;
  a[field] = seen;
  a["frame"] = Time::frameCount;
  a["time"] = Time::time;
  if (!held) throw Failure{"timed out after " + json(timeout).dump() + " s" + (why.empty() ? "" : " (" + why + ")"), a};
  return a;
}

json Answer(const json& req) {
  Engine& engine = Engine::Get();
  if (!req.is_object()) throw Failure{"request must be a JSON object"};
  std::string cmd = NeedString(req, "cmd");
  json a;

  if (cmd == "frames") {
    double n = NeedNumber(req, "n");
    if (!(n >= 0 && n <= kMaxFrames) || n != std::floor(n))
      throw Failure{"n must be a whole number from 0 to " + std::to_string(kMaxFrames)};
    engine.Step(static_cast<int>(n));
    ThrowIfInterrupted();
    a["time"] = Time::time;
    a["frame"] = Time::frameCount;
  } else if (cmd == "advance") {
    engine.Advance(NeedSeconds(req, "seconds", kMaxSeconds));
    ThrowIfInterrupted();
    a["time"] = Time::time;
    a["frame"] = Time::frameCount;
  } else if (cmd == "wait") {
    a = Wait(req);
  } else if (cmd == "load") {
    std::string scene = NeedString(req, "scene");
    if (!SceneManager::IsRegistered(scene)) throw Failure{"unknown scene " + scene};
    if (std::string why = Automation::WhyNotLoadable(scene); !why.empty()) throw Failure{"scene " + scene + " is not opened by name: " + why};
    SceneManager::LoadScene(scene);
    if (!Automation::RunUntilSceneStarted(scene)) throw Failure{"scene " + scene + " did not become active"};
    a["scene"] = SceneManager::ActiveSceneName();
  } else if (cmd == "scene") {
    a["scene"] = SceneManager::ActiveSceneName();
    a["history"] = SceneManager::History();
  } else if (cmd == "click") {
    std::string name = NeedString(req, "name");
    Button* target = nullptr;
    engine.ForEachObject([&](GameObject& g) {
      if (target) return;
      for (auto* b : g.GetComponents<Button>())
        if (b->IsPressable() && (g.name == name || b->IsBoundTo(name))) {
          target = b;
          return;
        }
    });
    if (!target) throw Failure{"no active, interactable button " + name};
    a["button"] = target->gameObject->path();
    target->Press();
  } else if (cmd == "find") {
    json objects = json::array();
    if (req.contains("name")) {
      std::string name = NeedString(req, "name");
      engine.ForEachObject([&](GameObject& g) {
        if (g.name == name && !g.IsBeingDestroyed()) objects.push_back(Describe(g));
      });
    } else if (req.contains("component")) {
      std::string cls = NeedString(req, "component");
      if (!Registry::IsClass(cls)) throw Failure{"unknown component class " + cls};
      engine.ForEachObject([&](GameObject& g) {
        if (g.IsBeingDestroyed()) return;
        for (auto& c : g.components())
          if (Registry::IsInstance(cls, c.get())) {
            objects.push_back(Describe(g));
            break;
          }
      });
    } else {
      throw Failure{"find needs 'name' or 'component'"};
    }
    a["objects"] = objects;
  } else if (cmd == "get") {
    auto r = Registry::Get(NeedString(req, "target"));
    if (!r.ok) throw Failure{r.error};
    a["value"] = ToJson(r.value);
  } else if (cmd == "set") {
    auto r = Registry::Set(NeedString(req, "target"), FromJson(Need(req, "value")));
    if (!r.ok) throw Failure{r.error};
  } else if (cmd == "call") {
    Value::List args;
    if (req.contains("args")) {
      if (!req["args"].is_array()) throw Failure{"args must be a list"};
      args = FromJson(req["args"]).AsList();
    }
    auto r = Registry::Call(NeedString(req, "target"), args);
    if (!r.ok) throw Failure{r.error};
    a["result"] = ToJson(r.value);
  } else if (cmd == "prefs.get") {
    a = PrefValue(NeedString(req, "key"));
  } else if (cmd == "prefs.set") {
    std::string key = NeedString(req, "key");
    if (req.contains("int") && req["int"].is_number_integer()) Prefs::SetInt(key, req["int"].get<int32_t>());
    else if (req.contains("float") && req["float"].is_number()) Prefs::SetFloat(key, req["float"].get<float>());
    else if (req.contains("string") && req["string"].is_string()) Prefs::SetString(key, req["string"].get<std::string>());
    else throw Failure{"prefs.set needs one of 'int' (integer), 'float' (number) or 'string' (text)"};
  } else if (cmd == "prefs.delete") {
    Prefs::DeleteKey(NeedString(req, "key"));
  } else if (cmd == "prefs.all") {
    json all = json::object();
    for (auto& e : Prefs::All()) {
      json v;
      v["type"] = Prefs::TypeName(e.type);
      if (e.type == PrefType::Int) v["value"] = e.intValue;
      else if (e.type == PrefType::Float) v["value"] = e.floatValue;
      else v["value"] = e.stringValue;
      all[e.key] = v;
    }
    a["prefs"] = all;
  } else if (cmd == "log") {
    std::size_t since = SinceOf(req);
    json lines = json::array();
    for (auto& l : Log::Since(since)) lines.push_back({{"n", l.n}, {"level", Log::LevelName(l.level)}, {"text", l.text}});
    a["lines"] = lines;
    a["next"] = Log::Count();
  } else if (cmd == "events") {
    std::size_t since = SinceOf(req);
    json events = json::array();
    for (auto& e : AnalyticsEvents::Since(since)) events.push_back(ToJson(e));
    a["events"] = events;
    a["next"] = since + events.size();
  } else if (cmd == "toasts") {
    std::size_t since = SinceOf(req);
    a["toasts"] = Toast::Since(since);
    a["next"] = Toast::Count();
  } else if (cmd == "input") {
    // A key or pad button ("PadA") up or down, a pad axis ("PadLeftX") at a value, or a pad
    // plugged in (true) or pulled out (false).
    if (req.contains("pad")) {
      const json& pad = req["pad"];
      if (!pad.is_boolean()) throw Failure{"pad must be true (plugged in) or false (pulled out)"};
      Input::SetPadConnected(pad.get<bool>());
    } else if (req.contains("axis")) {
      std::string axis = NeedString(req, "axis");
      if (axis != "PadLeftX" && axis != "PadLeftY" && axis != "PadLeftTrigger" && axis != "PadRightTrigger")
        throw Failure{"axis must be PadLeftX, PadLeftY, PadLeftTrigger or PadRightTrigger, got " + axis};
      const json& v = Need(req, "value");
      if (!v.is_number()) throw Failure{"value must be a number"};
      Input::SetPadAxis(axis, v.get<float>());
    } else {
      std::string key = NeedString(req, "key");
      const json& down = Need(req, "down");
      if (!down.is_boolean()) throw Failure{"down must be true or false"};
      Input::SetKey(key, down.get<bool>());
    }
  } else if (cmd == "axis") {
    std::string name = NeedString(req, "name");
    const json& v = Need(req, "value");
    if (v.is_null()) Input::ClearAxis(name);
    else if (v.is_number()) Input::SetAxis(name, v.get<float>());
    else throw Failure{"value must be a number or null"};
  } else if (cmd == "teleport") {
    std::string name = NeedString(req, "name");
    GameObject* g = FindObjectForTool(name);
    if (!g) throw Failure{"no object " + name};
    g->transform.SetPosition(NeedVector(req, "position"));
    if (req.contains("rotation")) g->transform.SetEulerAngles(NeedVector(req, "rotation"));
    engine.NotifyTeleported(*g);
    a["position"] = Vec(g->transform.position());
  } else if (cmd == "focus" || cmd == "pause") {
    const json& v = Need(req, "value");
    if (!v.is_boolean()) throw Failure{"value must be true or false"};
    if (cmd == "focus") engine.SendApplicationFocus(v.get<bool>());
    else engine.SendApplicationPause(v.get<bool>());
  } else if (cmd == "quit") {
    Prefs::Save();
    engine.RequestQuit(0);
  } else if (auto it = ExtraCommands().find(cmd); it != ExtraCommands().end()) {
    Value::Record answer;
    std::string error;
    if (!it->second(FromJson(req), answer, error)) throw Failure{error.empty() ? cmd + " failed" : error};
    for (auto& [k, v] : answer) a[k] = ToJson(v);
  } else {
    throw Failure{"unknown cmd " + cmd};
  }
  a["ok"] = true;
  return a;
}

}  // namespace

// Adding a name again replaces its handler. Built-in commands are matched first, so a handler
// added under "load" would not be reached.
void Automation::AddCommand(const std::string& cmd, CommandHandler handler) { ExtraCommands()[cmd] = std::move(handler); }

namespace {
std::map<std::string, std::string>& KeptFromLoading() {
  static std::map<std::string, std::string> scenes;
  return scenes;
}
}  // namespace

void Automation::KeepFromLoading(const std::string& scene, const std::string& why) { KeptFromLoading()[scene] = why; }

std::string Automation::WhyNotLoadable(const std::string& scene) {
  auto it = KeptFromLoading().find(scene);
  return it == KeptFromLoading().end() ? "" : it->second;
}

// The name alone is not enough: when the active scene is reloaded it matches from the first frame.
// Requiring the history to grow as well, say from 3 entries to 4, tells the new run from the old
// one. `maxFrames` excludes the final extra frame.
bool Automation::RunUntilSceneStarted(const std::string& scene, int maxFrames) {
  Engine& engine = Engine::Get();
  std::size_t before = SceneManager::History().size();
  for (int i = 0; i < maxFrames; ++i) {
    engine.Step(1);
    if (SceneManager::History().size() > before && SceneManager::ActiveSceneName() == scene) {
      engine.Step(1);  // the new scene's Start calls run in this frame
      return true;
    }
  }
  return false;
}

std::string Automation::Handle(const std::string& line) {
  json answer;
  try {
    json req;
    std::string error;
    // The carriage return is included so that a blank line ending in CRLF counts as empty too.
    if (line.find_first_not_of(" \t\r") == std::string::npos) throw Failure{"empty request"};
    if (line.size() > kMaxLineBytes) throw Failure{"request longer than " + std::to_string(kMaxLineBytes) + " bytes"};
    if (!JsonValue::Parse(line, req, error)) throw Failure{"bad request: " + error};
    answer = Answer(req);
  } catch (const Failure& f) {
    answer = f.seen;
    answer["ok"] = false;
    answer["error"] = f.error;
  } catch (const json::exception& e) {
    answer = {{"ok", false}, {"error", std::string("bad request: ") + e.what()}};
  } catch (const std::exception& e) {
    answer = {{"ok", false}, {"error", e.what()}};
  }
  // This runs outside the try block, so bytes that are not valid UTF-8 are replaced rather than
  // allowed to throw. Without indentation, and with line breaks in strings escaped, the answer
  // stays on one line.
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

// An interrupt is noticed only between lines here, since getline keeps blocking until input comes;
// LinesFrom is the source that wakes up for it.
int Automation::Serve(std::istream& in, std::ostream& out) {
  return Serve([&](std::string& line) { return static_cast<bool>(std::getline(in, line)); }, out);
}

int Automation::Serve(const LineSource& next, std::ostream& out) {
  std::string line;
  Engine& engine = Engine::Get();
  // Both flags are tested before `next`, so no further line is taken from the source once the game
  // is stopping.
  while (!engine.quitRequested() && !engine.interrupted() && next(line)) {
    out << Handle(line) << '\n';
    // A client may hold back its next request until it has read this answer, so the answer must
    // not linger in the buffer.
    out.flush();
  }
  Prefs::Save();
  return engine.quitCode();
}

Automation::LineSource Automation::LinesFrom(int fd) {
  struct Reader {
    std::string buffer;
    bool skipping = false;  // dropping the rest of a line already answered as too long
  };
  // Shared because a std::function can be copied: all copies then go on from the same buffered
  // input.
  auto r = std::make_shared<Reader>();
  return [fd, r](std::string& line) {
    Engine& engine = Engine::Get();
    std::string* buffer = &r->buffer;
    for (;;) {
      auto nl = buffer->find('\n');
      if (r->skipping) {
        // Drops up to and including the newline: one at index 5 removes 6 bytes, and what follows
        // is kept as the next line.
        buffer->erase(0, nl == std::string::npos ? buffer->size() : nl + 1);
        r->skipping = nl == std::string::npos;
        // Looks at the buffer again before polling, as a complete line may already be waiting in
        // it.
        if (!r->skipping) continue;
      } else if (nl != std::string::npos) {
        line = buffer->substr(0, nl);
        buffer->erase(0, nl + 1);
        return true;
      } else if (buffer->size() > kMaxLineBytes) {
        // Handed on just past the limit, to be refused; the rest of it is dropped as it comes.
        line = buffer->substr(0, kMaxLineBytes + 1);
        // The line handed on has 1048577 bytes, one more than Handle accepts, so the whole
        // overlong line gets a single refusal.
        buffer->clear();
        r->skipping = true;
        return true;
      }
      if (engine.interrupted()) return false;
      // Wakes now and then to notice a stop signal (which may not interrupt the wait itself).
      pollfd p{fd, POLLIN, 0};
      int ready = poll(&p, 1, 100);
      // An interrupted poll also returns a negative value, but it falls through to the next test
      // and goes round again.
      if (ready < 0 && errno != EINTR) return false;
      if (ready <= 0) continue;
      char chunk[4096];
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // End of input: a last line without its newline still counts.
        if (buffer->empty()) return false;
        // The next call finds the buffer empty, reads the end of input again and returns false.
        line.swap(*buffer);
        buffer->clear();
        return true;
      }
      buffer->append(chunk, static_cast<std::size_t>(n));
    }
  };
}
