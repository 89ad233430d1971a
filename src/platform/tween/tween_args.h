#pragma once
// The key-value tables tweens are configured with, and the object a tween is aimed at:
//   Tween::MoveTo(obj, {{"y", 10}, {"time", 2}, {"looptype", "pingPong"}, {"islocal", true}});
// Keys are matched without regard to letter case, so "easeType" and "easetype" are one key.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/easing.h"

enum class LoopType { None, Loop, PingPong };

// One value in a tween table: a number, a flag, a name, a vector, an ease or loop type, or a
// callback.
class TweenValue {
 public:
  using Callback = std::function<void()>;

  template <class N>
    requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
  TweenValue(N number) : v_(static_cast<double>(number)) {}
  TweenValue(bool b) : v_(b) {}
  TweenValue(const char* s) : v_(std::string(s ? s : "")) {}
  TweenValue(std::string s) : v_(std::move(s)) {}
  TweenValue(const Vector3& v) : v_(v) {}
  TweenValue(EaseType e) : v_(e) {}
  TweenValue(LoopType l) : v_(l) {}
  template <class F>
    requires(std::is_invocable_v<F&> && !std::is_same_v<std::decay_t<F>, TweenValue>)
  TweenValue(F fn) : v_(Callback(std::move(fn))) {}

  const double* number() const { return std::get_if<double>(&v_); }
  const bool* flag() const { return std::get_if<bool>(&v_); }
  const std::string* text() const { return std::get_if<std::string>(&v_); }
  const Vector3* vector() const { return std::get_if<Vector3>(&v_); }
  const EaseType* ease() const { return std::get_if<EaseType>(&v_); }
  const LoopType* loop() const { return std::get_if<LoopType>(&v_); }
  const Callback* callback() const { return std::get_if<Callback>(&v_); }

 private:
  std::variant<double, bool, std::string, Vector3, EaseType, LoopType, Callback> v_;
};

struct TweenKeyLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

using TweenArgs = std::map<std::string, TweenValue, TweenKeyLess>;

// What a tween acts on: an object, given directly, through a Ref, its transform or any of its
// components (a button, a text...).
class TweenTarget {
 public:
  TweenTarget(std::nullptr_t) {}
  TweenTarget(GameObject* obj) : obj_(obj) {}
  TweenTarget(GameObject& obj) : obj_(&obj) {}
  TweenTarget(Transform* t) : obj_(t ? t->gameObject() : nullptr) {}
  TweenTarget(Transform& t) : obj_(t.gameObject()) {}
  TweenTarget(const Component* c) : obj_(c ? c->gameObject : nullptr) {}
  template <class T>
  TweenTarget(const Ref<T>& ref) : TweenTarget(ref.get()) {}

  GameObject* get() const { return obj_; }

 private:
  GameObject* obj_ = nullptr;
};
