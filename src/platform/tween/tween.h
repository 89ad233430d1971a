#pragma once
// Tweens of an object's position, scale and rotation, and of plain values, configured with
// key-value tables the way the game's scripts are written:
//
//   Tween::ScaleFrom(title, {{"x", 0}, {"y", 0}, {"time", 0.5}, {"easeType", "easeInOutBounce"},
//                            {"delay", 0.5}});
//   Tween::RotateTo(arm, {{"z", 30}, {"easetype", "easeInOutSine"}, {"looptype", "pingPong"},
//                         {"time", 1}, {"islocal", true}});
//   Tween::PunchScale(button, {{"x", 0.35}, {"y", 0.35}, {"time", 0.5}});
//   Tween::ValueTo(page, 0.0f, 1.0f, {{"time", 0.3}}, [label](float a) { label->color.a = a; });
//
// Keys (letter case ignored):
//   "x", "y", "z"      To: the target value per axis, an axis left out keeps its current value.
//                      From: the value to start from; the tween returns to the current one.
//                      By and punches: the offset per axis, 0 when left out (ScaleBy: the
//                      factor per axis, 1 when left out).
//   "position", "scale", "rotation" (To/From of move, scale, rotate), "amount" (By, punches):
//                      a whole Vector3 in place of the axes; given axes override its parts.
//   "time"             seconds per leg, default 1.
//   "delay"            seconds before the tween starts; a looping tween waits it before every leg.
//   "easeType"         an ease name ("easeOutBack", "linear", ...) or an EaseType, default
//                      easeOutExpo. Punches always use the punch curve.
//   "loopType"         "none" (default), "loop" (jump back and play again), "pingPong" (play back
//                      and forth), or a LoopType. Looping tweens run until stopped.
//   "islocal"          Move/Rotate To and From: values in the parent's space instead of the
//                      world's. Scale is always local.
//   "space"            By and punches: "self" (default, the object's own axes) or "world".
//   "ignoretimescale"  run on the unscaled clock, delay included, for screens that animate
//                      while the game is paused (time scale 0).
//   "onstart"          called once, when the delay has passed.
//   "oncomplete"       called at the end of every leg (once, for a tween that does not loop).
//
// Angles are degrees, also for RotateBy. A From tween puts the object at its start value at
// once, so it shows there during the delay.
//
// A tween is a component on its target object: it pauses while the object is inactive and ends
// when the object is destroyed. When a tween starts (after its delay), any running tween of the
// same operation (a From counts as its To) on the object stops where it is (a punch goes back to rest first); a new tween
// identical to the running one is dropped instead, so repeating a call does not restart it.
// Value tweens never replace each other.
#include <functional>
#include <optional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween_args.h"

class Tween : public Component {
 public:
  enum class Kind {
    MoveTo, MoveBy, ScaleTo, ScaleBy, RotateTo, RotateBy, PunchPosition, PunchScale, PunchRotation, Value
  };

  // Each returns the new tween, or null (with an error in the log) when there is no target.
  static Tween* MoveTo(TweenTarget target, const TweenArgs& args);
  static Tween* MoveFrom(TweenTarget target, const TweenArgs& args);
  static Tween* MoveBy(TweenTarget target, const TweenArgs& args);
  static Tween* ScaleTo(TweenTarget target, const TweenArgs& args);
  static Tween* ScaleFrom(TweenTarget target, const TweenArgs& args);
  static Tween* ScaleBy(TweenTarget target, const TweenArgs& args);
  static Tween* RotateTo(TweenTarget target, const TweenArgs& args);
  static Tween* RotateFrom(TweenTarget target, const TweenArgs& args);
  static Tween* RotateBy(TweenTarget target, const TweenArgs& args);
  static Tween* PunchPosition(TweenTarget target, const TweenArgs& args);
  static Tween* PunchScale(TweenTarget target, const TweenArgs& args);
  static Tween* PunchRotation(TweenTarget target, const TweenArgs& args);

  // Eases a value from `from` to `to` and hands every step to `onUpdate` (fades, counters). The
  // tween lives on `owner` and ends with it, so `onUpdate` may safely touch owner's widgets.
  static Tween* ValueTo(TweenTarget owner, float from, float to, const TweenArgs& args,
                        std::function<void(float)> onUpdate);
  static Tween* ValueTo(TweenTarget owner, const Vector3& from, const Vector3& to, const TweenArgs& args,
                        std::function<void(const Vector3&)> onUpdate);
  static Tween* ValueTo(TweenTarget owner, const Color& from, const Color& to, const TweenArgs& args,
                        std::function<void(const Color&)> onUpdate);

  // Stops every tween on the object where it stands, without their completion callbacks.
  static void Stop(TweenTarget target);
  // Tweens on the object that are waiting or running.
  static int Count(TweenTarget target);
  // True while a shown button is still on its way in (a move or scale that ends, waiting or
  // running): a page whose buttons have not arrived yet.
  static bool ButtonsArriving();

  void Stop();
  Kind kind() const { return kind_; }
  bool isRunning() const { return begun_ && !finished_; }  // past its delay, not yet done
  bool finished() const { return finished_; }

  void Update() override;

 private:
  // The table, read once.
  struct Motion {
    std::optional<float> x, y, z;
    std::optional<Vector3> whole;
    float time = 1;
    float delay = 0;
    EaseType ease = EaseType::EaseOutExpo;
    LoopType loop = LoopType::None;
    bool isLocal = false;
    bool worldSpace = false;
    bool ignoreTimeScale = false;
    bool operator==(const Motion&) const = default;
  };

  static Tween* Launch(const char* op, Kind kind, TweenTarget target, const TweenArgs& args, bool from);
  void ReadArgs(const char* op, const TweenArgs& args);
  Vector3 Replaced(Vector3 current) const;
  Vector3 Amount(float missing) const;
  bool SameAs(const Tween& other) const;
  void Begin();
  void Resolve();
  float Curve(double legProgress) const;
  void Apply(float c);
  void EndLeg();
  void Finish();

  Kind kind_ = Kind::Value;
  Motion m_;
  bool from_ = false;
  Vector3 restVec_;        // From tweens: the position or scale they return to (local)
  Quaternion restRot_;     // From rotations: the local rotation they return to
  Vector3 start_, end_;    // the leg's ends, fixed when the tween begins
  Quaternion base_;        // By and punch rotations: the rotation the offset is applied to
  bool lerpWorld_ = false;
  std::function<void(float)> onValue_;
  TweenValue::Callback onStart_, onComplete_;
  double clock_ = 0;       // seconds into the current leg, its delay included
  bool begun_ = false;
  bool finished_ = false;
  bool reverse_ = false;
};
