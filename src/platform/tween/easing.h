#pragma once
// Named ease curves for tweens. Every curve maps progress 0..1 to 0 at the start and 1 at the
// end (back, elastic and spring overshoot on the way); the punch curve is a decaying wobble that
// starts and ends at 0, used by the punch tweens.
#include <optional>
#include <string_view>

enum class EaseType {
  Linear,
  EaseInSine, EaseOutSine, EaseInOutSine,
  EaseInQuad, EaseOutQuad, EaseInOutQuad,
  EaseInCubic, EaseOutCubic, EaseInOutCubic,
  EaseInQuart, EaseOutQuart, EaseInOutQuart,
  EaseInQuint, EaseOutQuint, EaseInOutQuint,
  EaseInExpo, EaseOutExpo, EaseInOutExpo,
  EaseInCirc, EaseOutCirc, EaseInOutCirc,
  EaseInBack, EaseOutBack, EaseInOutBack,
  EaseInElastic, EaseOutElastic, EaseInOutElastic,
  EaseInBounce, EaseOutBounce, EaseInOutBounce,
  Spring,
  Punch,
};

struct Easing {
  // The curve's value at progress t (clamped to 0..1).
  static float Evaluate(EaseType ease, float t);
  // "easeOutBack", "linear", "spring", "punch", ...; letter case is ignored.
  static std::optional<EaseType> Parse(std::string_view name);
  static std::string_view Name(EaseType ease);
};
