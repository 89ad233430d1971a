/*
 * Animates an object's position, scale or rotation, or feeds an eased value to a callback, with
 * each tween living as a component on its target. The starters go through Launch, which adds the
 * component, reads the argument table through ArgReader and, for a From tween, records the rest
 * pose and shows the start value. Update then waits out the delay, calls Begin once to settle
 * rivals of the same kind and fix the ends through Resolve, and after that turns the clock into a
 * curve value that Apply writes. EndLeg finishes the tween or sets up its next leg. finished_
 * marks a tween that is over, even while its component can still be found on the object.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"

namespace {

// Entrance moves of buttons, kept for ButtonsArriving; finished ones are dropped as it looks.
std::vector<Ref<Tween>>& Arrivals() {
  static std::vector<Ref<Tween>> list;
  return list;
}

// Frame times add up in floats; a leg that is within this of its end counts as ended.
constexpr double kEps = 1e-5;

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Signed turn from one angle to the other, from -180 up to 180 degrees. From 10 to 350:
// Repeat(520, 360) is 160, less 180 gives -20, so the turn goes back through 0 instead of 340
// degrees forward.
float DeltaAngle(float from, float to) { return Mathf::Repeat(to - from + 180.0f, 360.0f) - 180.0f; }

bool IsPunch(Tween::Kind k) {
  return k == Tween::Kind::PunchPosition || k == Tween::Kind::PunchScale || k == Tween::Kind::PunchRotation;
}

// The key that carries a whole vector for an operation.
const char* VectorKey(Tween::Kind k) {
  switch (k) {
    case Tween::Kind::MoveTo: return "position";
    case Tween::Kind::ScaleTo: return "scale";
    case Tween::Kind::RotateTo: return "rotation";
    default: return "amount";
  }
}

// Entries must be lower case, because the reader lowers a key before looking for it here. The list
// serves every operation, so a key that only another operation reads passes without a warning.
const char* const kKnownKeys[] = {"x",        "y",         "z",          "position",  "scale",   "rotation",
                                  "amount",   "time",      "delay",      "easetype",  "looptype", "islocal",
                                  "space",    "ignoretimescale", "onstart", "oncomplete"};

// Reads a table on behalf of one operation, reporting keys it cannot use.
class ArgReader {
 public:
  ArgReader(const char* op, const TweenArgs& args) : op_(op), args_(args) {
    for (const auto& [key, value] : args) {
      std::string k = Lower(key);
      if (std::find(std::begin(kKnownKeys), std::end(kKnownKeys), k) == std::end(kKnownKeys))
        Log::Warning(Prefix() + "unknown key \"" + key + "\" ignored");
    }
  }

  // An absent key is silent and a wrong type is logged, but both answer nullopt, so the caller
  // keeps its own default.
  std::optional<float> Number(const char* key) const {
    const TweenValue* v = Find(key);
    if (!v) return std::nullopt;
    if (const double* d = v->number()) return static_cast<float>(*d);
    Wrong(key, "a number");
    return std::nullopt;
  }
  std::optional<Vector3> Vector(const char* key) const {
    const TweenValue* v = Find(key);
    if (!v) return std::nullopt;
    if (const Vector3* vec = v->vector()) return *vec;
    Wrong(key, "a Vector3");
    return std::nullopt;
  }
  // Numbers are accepted as flags too: 0 is false and anything else is true.
  bool Flag(const char* key, bool fallback) const {
    const TweenValue* v = Find(key);
    if (!v) return fallback;
    if (const bool* b = v->flag()) return *b;
    if (const double* d = v->number()) return *d != 0;
    Wrong(key, "true or false");
    return fallback;
  }
  EaseType Ease(EaseType fallback) const {
    const TweenValue* v = Find("easetype");
    if (!v) return fallback;
    if (const EaseType* e = v->ease()) return *e;
    if (const std::string* s = v->text()) {
      if (auto e = Easing::Parse(*s)) return *e;
      Log::Error(Prefix() + "unknown ease type \"" + *s + "\", using " + std::string(Easing::Name(fallback)));
      return fallback;
    }
    Wrong("easeType", "an ease name");
    return fallback;
  }
  LoopType Loop() const {
    const TweenValue* v = Find("looptype");
    if (!v) return LoopType::None;
    if (const LoopType* l = v->loop()) return *l;
    if (const std::string* s = v->text()) {
      std::string name = Lower(*s);
      if (name == "none") return LoopType::None;
      if (name == "loop") return LoopType::Loop;
      if (name == "pingpong") return LoopType::PingPong;
      Log::Error(Prefix() + "unknown loop type \"" + *s + "\", playing once");
      return LoopType::None;
    }
    Wrong("loopType", "none, loop or pingPong");
    return LoopType::None;
  }
  bool WorldSpace() const {
    const TweenValue* v = Find("space");
    if (!v) return false;
    if (const std::string* s = v->text()) {
      std::string name = Lower(*s);
      if (name == "world") return true;
      if (name == "self" || name == "local") return false;
    }
    // Reached for a value that is not text as well as for an unknown word; both fall back to the
    // object's own space.
    Wrong("space", "\"self\" or \"world\"");
    return false;
  }
  TweenValue::Callback Callback(const char* key) const {
    const TweenValue* v = Find(key);
    if (!v) return nullptr;
    if (const TweenValue::Callback* cb = v->callback()) return *cb;
    Wrong(key, "a function");
    return nullptr;
  }

 private:
  const TweenValue* Find(const char* key) const {
    auto it = args_.find(std::string_view(key));
    return it == args_.end() ? nullptr : &it->second;
  }
  void Wrong(const char* key, const char* wanted) const {
    Log::Error(Prefix() + "\"" + key + "\" needs " + wanted + ", ignored");
  }
  std::string Prefix() const { return std::string("Tween.") + op_ + ": "; }

  const char* op_;
  // Held by reference, so a reader must not outlive the table it was built on. ReadArgs keeps it
  // as a local and copies out what the tween needs.
  const TweenArgs& args_;
};

// Not clamped: with an ease that overshoots, t passes 1 and a channel can leave the range between
// a and b.
Color LerpColor(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// --- starting tweens ------------------------------------------------------------------------

Tween* Tween::MoveTo(TweenTarget t, const TweenArgs& a) { return Launch("MoveTo", Kind::MoveTo, t, a, false); }
// A From tween shares its Kind with the To version and differs only in the last argument. Begin
// compares kinds, so a MoveFrom and a MoveTo on one object replace each other, while a MoveBy runs
// beside them.
Tween* Tween::MoveFrom(TweenTarget t, const TweenArgs& a) { return Launch("MoveFrom", Kind::MoveTo, t, a, true); }
Tween* Tween::MoveBy(TweenTarget t, const TweenArgs& a) { return Launch("MoveBy", Kind::MoveBy, t, a, false); }
Tween* Tween::ScaleTo(TweenTarget t, const TweenArgs& a) { return Launch("ScaleTo", Kind::ScaleTo, t, a, false); }
Tween* Tween::ScaleFrom(TweenTarget t, const TweenArgs& a) { return Launch("ScaleFrom", Kind::ScaleTo, t, a, true); }
Tween* Tween::ScaleBy(TweenTarget t, const TweenArgs& a) { return Launch("ScaleBy", Kind::ScaleBy, t, a, false); }
Tween* Tween::RotateTo(TweenTarget t, const TweenArgs& a) { return Launch("RotateTo", Kind::RotateTo, t, a, false); }
Tween* Tween::RotateFrom(TweenTarget t, const TweenArgs& a) { return Launch("RotateFrom", Kind::RotateTo, t, a, true); }
Tween* Tween::RotateBy(TweenTarget t, const TweenArgs& a) { return Launch("RotateBy", Kind::RotateBy, t, a, false); }
Tween* Tween::PunchPosition(TweenTarget t, const TweenArgs& a) { return Launch("PunchPosition", Kind::PunchPosition, t, a, false); }
Tween* Tween::PunchScale(TweenTarget t, const TweenArgs& a) { return Launch("PunchScale", Kind::PunchScale, t, a, false); }
Tween* Tween::PunchRotation(TweenTarget t, const TweenArgs& a) { return Launch("PunchRotation", Kind::PunchRotation, t, a, false); }

Tween* Tween::ValueTo(TweenTarget owner, float from, float to, const TweenArgs& args,
                      std::function<void(float)> onUpdate) {
  Tween* t = Launch("ValueTo", Kind::Value, owner, args, false);
  // Set after Launch returns, which is early enough because a Value tween applies nothing until
  // Update. The lambda holds copies of both ends: from 10 to 20 at c = 0.25 it reports 12.5.
  if (t && onUpdate) t->onValue_ = [=](float c) { onUpdate(from + (to - from) * c); };
  return t;
}

Tween* Tween::ValueTo(TweenTarget owner, const Vector3& from, const Vector3& to, const TweenArgs& args,
                      std::function<void(const Vector3&)> onUpdate) {
  Tween* t = Launch("ValueTo", Kind::Value, owner, args, false);
  if (t && onUpdate) t->onValue_ = [=](float c) { onUpdate(Vector3::LerpUnclamped(from, to, c)); };
  return t;
}

Tween* Tween::ValueTo(TweenTarget owner, const Color& from, const Color& to, const TweenArgs& args,
                      std::function<void(const Color&)> onUpdate) {
  Tween* t = Launch("ValueTo", Kind::Value, owner, args, false);
  if (t && onUpdate) t->onValue_ = [=](float c) { onUpdate(LerpColor(from, to, c)); };
  return t;
}

Tween* Tween::Launch(const char* op, Kind kind, TweenTarget target, const TweenArgs& args, bool from) {
  GameObject* obj = target.get();
  if (!obj) {
    Log::Error(std::string("Tween.") + op + ": no target object");
    return nullptr;
  }
  Tween* t = obj->AddComponent<Tween>();
  // The kind must be set before ReadArgs, which uses it to pick the vector key and the ease.
  t->kind_ = kind;
  t->from_ = from;
  t->ReadArgs(op, args);
  // Looping tweens are left out because they do not finish by themselves and would keep
  // ButtonsArriving true. The tween is listed from launch, so its delay counts as arriving too.
  if (!IsPunch(kind) && kind != Kind::Value && t->m_.loop == LoopType::None && obj->GetComponent<Button>())
    Arrivals().push_back(Ref<Tween>(t));
  if (from) {
    // A second From on an object still on its way back returns to the same rest, not to
    // wherever the first one had got to.
    Transform& tr = obj->transform;
    t->restVec_ = kind == Kind::MoveTo ? tr.localPosition : tr.localScale;
    t->restRot_ = tr.localRotation;
    for (Tween* other : obj->GetComponents<Tween>())
      if (other != t && other->from_ && other->kind_ == kind && !other->finished_) {
        t->restVec_ = other->restVec_;
        t->restRot_ = other->restRot_;
      }
    // Only RotateTo uses the rest rotation. A fixed value for the other kinds keeps SameAs from
    // telling two equal moves apart because the object was turned in between.
    if (kind != Kind::RotateTo) t->restRot_ = Quaternion::identity();
    t->Resolve();  // shows the start value during the delay
  }
  return t;
}

void Tween::ReadArgs(const char* op, const TweenArgs& args) {
  ArgReader r(op, args);
  m_.x = r.Number("x");
  m_.y = r.Number("y");
  m_.z = r.Number("z");
  m_.whole = r.Vector(VectorKey(kind_));
  if (auto time = r.Number("time")) m_.time = *time;
  if (auto delay = r.Number("delay")) m_.delay = *delay;
  if (m_.time < 0 || m_.delay < 0) {
    Log::Warning(std::string("Tween.") + op + ": negative time or delay taken as 0");
    m_.time = std::max(0.0f, m_.time);
    m_.delay = std::max(0.0f, m_.delay);
  }
  // Punches do not read the ease key: their curve must come back to 0 for the object to end where
  // it began.
  m_.ease = IsPunch(kind_) ? EaseType::Punch : r.Ease(EaseType::EaseOutExpo);
  m_.loop = r.Loop();
  m_.isLocal = r.Flag("islocal", false);
  m_.worldSpace = r.WorldSpace();
  m_.ignoreTimeScale = r.Flag("ignoretimescale", false);
  onStart_ = r.Callback("onstart");
  onComplete_ = r.Callback("oncomplete");
}

// --- stopping -------------------------------------------------------------------------------

void Tween::Stop(TweenTarget target) {
  if (GameObject* obj = target.get())
    for (Tween* t : obj->GetComponents<Tween>()) t->Stop();
}

bool Tween::ButtonsArriving() {
  auto& list = Arrivals();
  // Dropping dead references first lets the check below dereference each one left. Tweens on
  // inactive objects stay listed and count again once the object is active.
  std::erase_if(list, [](const Ref<Tween>& t) { return !t || t->finished_; });
  return std::any_of(list.begin(), list.end(), [](const Ref<Tween>& t) { return t->gameObject->activeInHierarchy(); });
}

int Tween::Count(TweenTarget target) {
  GameObject* obj = target.get();
  if (!obj) return 0;
  auto tweens = obj->GetComponents<Tween>();
  return static_cast<int>(std::count_if(tweens.begin(), tweens.end(), [](Tween* t) { return !t->finished_; }));
}

// Leaves the object where it is, except that a punch goes back to its start. A punch that has not
// begun has no start_ yet, so nothing is applied. onComplete_ is not called.
void Tween::Stop() {
  if (finished_) return;
  if (begun_ && IsPunch(kind_)) Apply(0);
  Finish();
}

void Tween::Finish() {
  finished_ = true;
  GameObject::Destroy(this);
}

// --- running --------------------------------------------------------------------------------

void Tween::Update() {
  if (finished_) return;
  clock_ += m_.ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime;
  if (clock_ < m_.delay - kEps) return;
  if (!begun_) {
    Begin();
    // Begin may have dropped this tween as a duplicate, or the start callback may have stopped it.
    if (finished_) return;
  }
  double run = clock_ - m_.delay;
  // A time of 0 fails this test, so the tween goes straight to its end and the division never sees
  // 0.
  if (run < m_.time - kEps) {
    Apply(Curve(run / m_.time));
    return;
  }
  Apply(Curve(1));
  // The clock restarts before the delay, so a looping tween waits the delay again before each leg.
  // With delay 0.5 and time 1, a clock of 1.52 gives run 1.02 and leaves 0.02, and the next leg
  // starts at 0.5. At most one leg ends per Update.
  clock_ = std::max(0.0, run - m_.time);  // the rest of this frame counts towards the next leg
  EndLeg();
}

// Callbacks are not compared, so a duplicate with different ones is still dropped and its own are
// never called.
bool Tween::SameAs(const Tween& o) const {
  return kind_ == o.kind_ && from_ == o.from_ && m_ == o.m_ && restVec_ == o.restVec_ && restRot_ == o.restRot_;
}

void Tween::Begin() {
  begun_ = true;
  if (kind_ != Kind::Value) {
    // Rivals are stopped before Resolve reads the object. A running punch is thereby put back
    // first; otherwise the new one would take a mid-wobble pose as its base and the object would
    // drift. An identical running tween wins over this one, so repeated calls do not restart it.
    for (Tween* other : gameObject->GetComponents<Tween>()) {
      if (other == this || other->kind_ != kind_ || !other->isRunning()) continue;
      if (SameAs(*other)) {
        Finish();
        return;
      }
      other->Stop();
    }
  }
  Resolve();
  if (onStart_) {
    auto cb = onStart_;
    cb();
  }
}

// Single axes override the whole vector, and axes given by neither keep their value in v: (1, 2,
// 3) with only x = 9 becomes (9, 2, 3).
Vector3 Tween::Replaced(Vector3 v) const {
  if (m_.whole) v = *m_.whole;
  if (m_.x) v.x = *m_.x;
  if (m_.y) v.y = *m_.y;
  if (m_.z) v.z = *m_.z;
  return v;
}

// The argument is the neutral value for axes not given: 0 where the amount is added, 1 where it
// multiplies. ScaleBy with only x = 2 scales by (2, 1, 1).
Vector3 Tween::Amount(float missing) const { return Replaced({missing, missing, missing}); }

// Fixes the ends of the tween from the object as it is now; a From tween also goes to its start.
void Tween::Resolve() {
  Transform& t = gameObject->transform;
  switch (kind_) {
    case Kind::MoveTo:
      if (from_) {
        // Worked out in the parent's space, so the object still lands on its own place when
        // the parent changed (a page scaled in) during the delay.
        t.localPosition = restVec_;
        if (m_.isLocal) t.localPosition = Replaced(t.localPosition);
        else t.SetPosition(Replaced(t.position()));
        lerpWorld_ = false;
        start_ = t.localPosition;
        end_ = restVec_;
      } else {
        lerpWorld_ = !m_.isLocal;
        start_ = lerpWorld_ ? t.position() : t.localPosition;
        end_ = Replaced(start_);
      }
      break;
    case Kind::MoveBy:
    case Kind::PunchPosition:
      start_ = t.localPosition;
      // Translate does the conversion from the chosen space. The object is moved, its local
      // position is read as the end, and it is then put back.
      t.Translate(Amount(0), m_.worldSpace);
      end_ = t.localPosition;
      t.localPosition = start_;
      break;
    case Kind::ScaleTo:
      if (from_) {
        t.localScale = Replaced(restVec_);
        start_ = t.localScale;
        end_ = restVec_;
      } else {
        start_ = t.localScale;
        end_ = Replaced(start_);
      }
      break;
    case Kind::ScaleBy:
      start_ = t.localScale;
      end_ = Vector3::Scale(start_, Amount(1));
      break;
    case Kind::PunchScale:
      start_ = t.localScale;
      end_ = start_ + Amount(0);
      break;
    case Kind::RotateTo: {
      lerpWorld_ = !m_.isLocal;
      // Back to rest before the angles are read, since the object may already show the start pose
      // from Launch.
      if (from_) t.localRotation = restRot_;
      Vector3 current = lerpWorld_ ? t.eulerAngles() : t.localEulerAngles();
      if (from_) {
        start_ = Replaced(current);
        end_ = current;
      } else {
        start_ = current;
        end_ = Replaced(current);
      }
      // Each axis turns the short way round.
      end_ = {start_.x + DeltaAngle(start_.x, end_.x), start_.y + DeltaAngle(start_.y, end_.y),
              start_.z + DeltaAngle(start_.z, end_.z)};
      // Relies on lerpWorld_, start_ and end_ being set above.
      if (from_) Apply(0);
      break;
    }
    case Kind::RotateBy:
    case Kind::PunchRotation:
      // The turn is kept as a base and angles, not as two end poses, so an amount beyond a full
      // turn such as 720 really spins.
      base_ = m_.worldSpace ? t.rotation() : t.localRotation;
      end_ = Amount(0);
      break;
    case Kind::Value:
      break;
  }
}

float Tween::Curve(double legProgress) const {
  float p = static_cast<float>(legProgress);
  // A reversed leg retraces the same curve backwards: progress 0.25 is evaluated at 0.75.
  return Easing::Evaluate(m_.ease, reverse_ ? 1 - p : p);
}

// Writes the pose for curve value c, where 0 is the start and 1 the end. The blend is unclamped so
// overshooting eases can pass the end: from 0 to 10 at c = 1.1 gives 11.
void Tween::Apply(float c) {
  Transform& t = gameObject->transform;
  Vector3 v = Vector3::LerpUnclamped(start_, end_, c);
  switch (kind_) {
    case Kind::MoveTo:
      if (lerpWorld_) t.SetPosition(v);
      else t.localPosition = v;
      break;
    case Kind::MoveBy:
    case Kind::PunchPosition:
      t.localPosition = v;
      break;
    case Kind::ScaleTo:
    case Kind::ScaleBy:
    case Kind::PunchScale:
      t.localScale = v;
      break;
    case Kind::RotateTo:
      if (lerpWorld_) t.SetRotation(Quaternion::Euler(v));
      else t.localRotation = Quaternion::Euler(v);
      break;
    case Kind::RotateBy:
    case Kind::PunchRotation: {
      Quaternion offset = Quaternion::Euler(end_ * c);
      // A world turn is multiplied on the left of the base and a local one on the right; swapping
      // them would change the axes it turns about.
      if (m_.worldSpace) t.SetRotation(offset * base_);
      else t.localRotation = (base_ * offset).Normalized();
      break;
    }
    case Kind::Value:
      if (onValue_) onValue_(c);
      break;
  }
}

// Runs after the leg's last value is applied. Loop jumps back to the start at once, while PingPong
// only flips direction because its next leg begins where this one ended. The completion callback
// runs after every leg of a looping tween, and for a single play it already finds the tween
// finished.
void Tween::EndLeg() {
  auto done = onComplete_;  // the callback may stop or replace this tween
  switch (m_.loop) {
    case LoopType::None: Finish(); break;
    case LoopType::Loop: Apply(Curve(0)); break;
    case LoopType::PingPong: reverse_ = !reverse_; break;
  }
  if (done) done();
}
