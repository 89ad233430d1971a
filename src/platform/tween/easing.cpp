/*
 * Maps a progress value from 0 to 1 to an eased value, and converts ease types to and from names.
 * Evaluate handles linear, spring and punch directly and splits the other types into a family and
 * a mode. Shape then builds the three modes from the one ease-in curve that In gives for the
 * family. Name uses the same split, and Parse searches through Name.
 */
#include "platform/tween/easing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace {

constexpr float kPi = 3.14159265358979f;

// The order matters: Evaluate casts index / 3 to a Family and index % 3 to a Mode, and the name
// tables below follow the same order.
enum class Family { Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce };
enum class Mode { In, Out, InOut };

// Four parabolas with floors at 0, 0.75, 0.9375 and 0.984375 that meet at height 1. At t = 1/d the
// first gives 7.5625 / 7.5625 = 1; there the second has t = -0.5/d and gives 0.25 + 0.75 = 1.
float BounceOut(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The ease-in shape of a family; the out and in-out shapes mirror it. Back and elastic use a
// softer overshoot and a longer wobble when both ends are eased, as the usual curves do.
float In(Family f, float t, bool bothEnds) {
  switch (f) {
    case Family::Sine: return 1 - std::cos(t * kPi / 2);
    case Family::Quad: return t * t;
    case Family::Cubic: return t * t * t;
    case Family::Quart: return t * t * t * t;
    case Family::Quint: return t * t * t * t * t;
    // The power alone would give 2^-10, about 0.001, at t = 0, so the start is pinned to 0.
    case Family::Expo: return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    // The max keeps rounding from handing sqrt a negative number.
    case Family::Circ: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case Family::Back: {
      float c = bothEnds ? 1.70158f * 1.525f : 1.70158f;
      return (c + 1) * t * t * t - c * t * t;
    }
    case Family::Elastic: {
      if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
      if (bothEnds) return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 11.125f) * (2 * kPi / 4.5f));
      return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPi / 3));
    }
    case Family::Bounce: return 1 - BounceOut(1 - t);
  }
  return t;
}

// Out is the ease-in curve turned half round; InOut joins a half-size copy of each at 0.5. For
// Quad, t = 0.25 gives 0.5 * 0.5 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
float Shape(Family f, Mode m, float t) {
  switch (m) {
    case Mode::In: return In(f, t, false);
    case Mode::Out: return 1 - In(f, 1 - t, false);
    case Mode::InOut: return t < 0.5f ? In(f, 2 * t, true) / 2 : 1 - In(f, 2 - 2 * t, true) / 2;
  }
  return t;
}

// Overshoots, swings back and settles on 1 like a released spring.
float Spring(float t) { return 1 - std::pow(1 - t, 2.2f) * std::cos(kPi * t * (0.5f + 2.5f * t * t)); }

// A kick out and a few shrinking swings back through the rest value, ending exactly at rest.
float Punch(float t) {
  // The decaying sine is only close to 0 at t = 1 in floats, so both ends are pinned.
  if (t <= 0 || t >= 1) return 0;
  return std::pow(2.0f, -10 * t) * std::sin(6 * kPi * t);
}

constexpr std::array<std::string_view, 10> kFamilyNames = {"Sine", "Quad",  "Cubic", "Quart",   "Quint",
                                                           "Expo", "Circ", "Back",  "Elastic", "Bounce"};
constexpr std::array<std::string_view, 3> kModeNames = {"easeIn", "easeOut", "easeInOut"};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

float Easing::Evaluate(EaseType ease, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  switch (ease) {
    case EaseType::Linear: return t;
    case EaseType::Spring: return Spring(t);
    case EaseType::Punch: return Punch(t);
    default: break;
  }
  // Needs the enum to run In, Out, InOut for each family from EaseInSine on. Index 7 gives family
  // 2, Cubic, and mode 1, Out.
  int index = static_cast<int>(ease) - static_cast<int>(EaseType::EaseInSine);
  return Shape(static_cast<Family>(index / 3), static_cast<Mode>(index % 3), t);
}

std::string_view Easing::Name(EaseType ease) {
  // Built once and kept for the whole run, so the returned views stay valid.
  static const std::array<std::string, 30> names = [] {
    std::array<std::string, 30> n;
    for (std::size_t i = 0; i < n.size(); ++i)
      n[i] = std::string(kModeNames[i % 3]) + std::string(kFamilyNames[i / 3]);
    return n;
  }();
  switch (ease) {
    case EaseType::Linear: return "linear";
    case EaseType::Spring: return "spring";
    case EaseType::Punch: return "punch";
    default: return names[static_cast<int>(ease) - static_cast<int>(EaseType::EaseInSine)];
  }
}

// Ignores case and tries each value from Linear to Punch, which must therefore bound the enum.
std::optional<EaseType> Easing::Parse(std::string_view name) {
  std::string wanted = Lower(name);
  for (int e = static_cast<int>(EaseType::Linear); e <= static_cast<int>(EaseType::Punch); ++e)
    if (Lower(Name(static_cast<EaseType>(e))) == wanted) return static_cast<EaseType>(e);
  return std::nullopt;
}
