/*
 * Holds the input state and answers what is held, pressed or released and how far each axis is
 * pushed. Device code or a test writes through the Set calls at any moment. Key changes gather
 * until BeginFrame publishes them, so the Down and Up answers stay put for one frame, while held
 * keys, axes and the mouse read through at once. One shared State carries all of it without a
 * lock, so writers and readers need to be on the same thread.
 */
#include "platform/core/input.h"

#include <map>
#include <set>

namespace {
struct State {
  std::set<std::string> held, pressed, released;  // pressed/released: changes since last BeginFrame
  std::set<std::string> downThisFrame, upThisFrame;
  // Values forced by SetAxis; an entry here outranks keys and pad in GetAxis.
  std::map<std::string, float> axes;
  // Clamped but otherwise raw readings; the dead zone is applied on reading.
  std::map<std::string, float> pad;
  bool padConnected = false;
  int padChanges = 0;
  float lastRumble = 0;
  Vector2 mouse;
  bool buttons[3] = {false, false, false};
};
State& S() {
  // Built on first use, so a call made during static initialisation still finds it ready.
  static State s;
  return s;
}
// Opposite keys cancel to 0, and two keys for the same side count once.
float KeyAxis(const char* neg1, const char* neg2, const char* pos1, const char* pos2) {
  float v = 0;
  if (Input::GetKey(pos1) || Input::GetKey(pos2)) v += 1;
  if (Input::GetKey(neg1) || Input::GetKey(neg2)) v -= 1;
  return v;
}
// The stick's middle: a resting stick never quite reads 0.
constexpr float kDeadZone = 0.2f;
float Clamp1(float v) { return v < -1 ? -1 : (v > 1 ? 1 : v); }
}  // namespace

bool Input::GetKey(const std::string& key) { return S().held.count(key) > 0; }
bool Input::GetKeyDown(const std::string& key) { return S().downThisFrame.count(key) > 0; }
// Hides the press from later readers in this frame; the key still counts as held.
void Input::UseKeyDown(const std::string& key) { S().downThisFrame.erase(key); }
bool Input::GetKeyUp(const std::string& key) { return S().upThisFrame.count(key) > 0; }

float Input::GetAxis(const std::string& name) {
  auto it = S().axes.find(name);
  // A forced 0 also wins, until ClearAxis hands the axis back to the devices.
  if (it != S().axes.end()) return it->second;
  if (name == "Horizontal") return Clamp1(KeyAxis("LeftArrow", "A", "RightArrow", "D") + GetPadAxis("PadLeftX"));
  // The stick's Y is subtracted, so a negative reading drives forward. W with the left trigger
  // fully down gives 1 - 1 = 0.
  if (name == "Vertical")
    return Clamp1(KeyAxis("DownArrow", "S", "UpArrow", "W") - GetPadAxis("PadLeftY") + GetPadAxis("PadRightTrigger") -
                  GetPadAxis("PadLeftTrigger"));
  return 0;
}

const std::vector<InputAction>& Input::Actions() {
  static const std::vector<InputAction> actions = {
      {"Steer", {"LeftArrow", "RightArrow", "A", "D"}, {"PadLeftX"}, "STEER"},
      {"Throttle", {"UpArrow", "W"}, {"PadRightTrigger", "PadLeftY"}, "DRIVE"},
      {"Brake", {"DownArrow", "S"}, {"PadLeftTrigger"}, "BRAKE"},
      {"Handbrake", {"Space"}, {}, "HANDBRAKE"},
      {"Enter", {"F"}, {"PadA"}, "GET IN / OUT"},
      {"View", {"C"}, {"PadY"}, "VIEW"},
      {"Pause", {"Escape"}, {"PadStart"}, "PAUSE"},
      {"Back", {"Escape"}, {"PadB"}, "BACK"},
      {"FullScreen", {"F11", "Alt+Enter"}, {}, "FULL SCREEN"},  // the window takes both
  };
  return actions;
}

std::string Input::DisplayName(const std::string& key) {
  static const std::map<std::string, std::string> names = {
      {"LeftArrow", "Left"},      {"RightArrow", "Right"},     {"UpArrow", "Up"},
      {"DownArrow", "Down"},      {"Escape", "Esc"},           {"PadA", "A"},
      {"PadB", "B"},              {"PadX", "X"},               {"PadY", "Y"},
      {"PadStart", "Start"},      {"PadBack", "Back"},         {"PadLeftX", "Left stick"},
      {"PadLeftY", "Left stick"}, {"PadLeftTrigger", "LT"},    {"PadRightTrigger", "RT"},
      {"PadLeftShoulder", "LB"},  {"PadRightShoulder", "RB"},
  };
  auto it = names.find(key);
  return it == names.end() ? key : it->second;
}

std::string Input::DisplayNames(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) {
    std::string name = DisplayName(k);
    if (out.find(name) != std::string::npos) continue;  // the stick's two axes are one stick
    out += (out.empty() ? "" : " / ") + name;
  }
  // An action without bindings on this device shows as a dash.
  return out.empty() ? "-" : out;
}

const InputAction* Input::FindAction(const std::string& name) {
  for (const InputAction& a : Actions())
    if (a.name == name) return &a;
  return nullptr;
}

bool Input::GetActionDown(const std::string& name) {
  const InputAction* action = FindAction(name);
  // An unknown name reads as not pressed.
  if (!action) return false;
  for (const std::string& k : action->keys)
    if (GetKeyDown(k)) return true;
  for (const std::string& b : action->pad)
    if (GetKeyDown(b)) return true;
  return false;
}

Vector2 Input::mousePosition() { return S().mouse; }
bool Input::GetMouseButton(int button) { return button >= 0 && button < 3 && S().buttons[button]; }

void Input::SetKey(const std::string& key, bool down) {
  auto& s = S();
  if (key == "PadB") SetKey("Escape", down);  // the pad's back key
  // Repeated downs of a held key add no new press. A tap that starts and ends between two
  // BeginFrame calls still reports both down and up, though GetKey never sees it.
  if (down && !s.held.count(key)) { s.held.insert(key); s.pressed.insert(key); }
  if (!down && s.held.count(key)) { s.held.erase(key); s.released.insert(key); }
}

void Input::SetAxis(const std::string& name, float value) { S().axes[name] = value < -1 ? -1 : (value > 1 ? 1 : value); }
void Input::ClearAxis(const std::string& name) { S().axes.erase(name); }
void Input::SetMousePosition(const Vector2& p) { S().mouse = p; }
void Input::SetMouseButton(int button, bool down) { if (button >= 0 && button < 3) S().buttons[button] = down; }

void Input::SetPadAxis(const std::string& name, float value) {
  bool trigger = name == "PadLeftTrigger" || name == "PadRightTrigger";
  value = trigger ? (value < 0 ? 0 : (value > 1 ? 1 : value)) : Clamp1(value);
  S().pad[name] = value;
}

float Input::GetPadAxis(const std::string& name) {
  auto it = S().pad.find(name);
  if (it == S().pad.end()) return 0;
  float v = it->second;
  // With a zone of 0.2, a reading of 0.6 gives 0.4 / 0.8 = 0.5, and 1 still gives 1. Triggers go
  // through the same zone.
  if (v > -kDeadZone && v < kDeadZone) return 0;
  // Past the dead zone the reading starts from 0 again, so a light push is a light steer.
  return (v > 0 ? v - kDeadZone : v + kDeadZone) / (1 - kDeadZone);
}

void Input::SetPadConnected(bool connected) {
  auto& s = S();
  // Counts every call, even one that repeats the current state.
  ++s.padChanges;
  s.padConnected = connected;
  if (!connected) {
    // A pulled pad lets go of everything it held.
    s.pad.clear();
    for (const char* b : {"PadA", "PadB", "PadX", "PadY", "PadStart", "PadBack", "PadLeftShoulder", "PadRightShoulder", "PadUp",
                          "PadDown", "PadLeft", "PadRight"})
      SetKey(b, false);
  }
}

bool Input::padConnected() { return S().padConnected; }
int Input::padChanges() { return S().padChanges; }

void Input::Rumble(float strength, int milliseconds) {
  strength = strength < 0 ? 0 : (strength > 1 ? 1 : strength);
  if (strength <= 0 || milliseconds <= 0) return;
  // Kept even when no pad is there to shake; a zero strength or duration leaves the previous
  // value.
  S().lastRumble = strength;
  if (rumbler && S().padConnected) rumbler(strength, milliseconds);
}

float Input::lastRumble() { return S().lastRumble; }

void Input::BeginFrame() {
  auto& s = S();
  s.downThisFrame = std::move(s.pressed);
  s.upThisFrame = std::move(s.released);
  // A moved-from set has no guaranteed contents, so it is emptied before new changes gather.
  s.pressed.clear();
  s.released.clear();
}

// Held keys vanish without an up being reported, and the pad counts as unplugged. The rumbler lies
// outside State and stays set.
void Input::Reset() { S() = State{}; }
