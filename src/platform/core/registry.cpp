/*
 * Reads, sets and calls class members by name, from text targets of the form Class.member. Info
 * adds a class on first use and hands out its entry; Get, Set and Call then share Resolve, which
 * splits the target, finds the member and picks a live instance. HasOp and CallByName start from a
 * given component instead and search the classes it casts to. Failures come back as an error text,
 * a null or false.
 */
#include "platform/core/registry.h"

#include <deque>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {
// A deque, because adding at its end leaves references to earlier entries valid, and Info and
// FindClass hand such references out.
std::deque<Registry::ClassInfo>& Classes() {
  static std::deque<Registry::ClassInfo> classes;
  return classes;
}

Registry::ClassInfo* FindClass(const std::string& name) {
  for (auto& c : Classes())
    if (c.name == name) return &c;
  return nullptr;
}

bool SplitTarget(const std::string& target, std::string& cls, std::string& member) {
  // Splits at the first dot, so "A.b.c" gives class A and member b.c. A target with no dot, or
  // with nothing before or after it, is refused.
  auto dot = target.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == target.size()) return false;
  cls = target.substr(0, dot);
  member = target.substr(dot + 1);
  return true;
}

struct Resolved {
  Registry::ClassInfo* cls = nullptr;
  const Registry::Member* member = nullptr;
  Component* instance = nullptr;
  std::string error;
};

// A non-empty error is the sign of failure, so callers test it before they touch member. For a
// static member the instance stays null and no live object is needed.
Resolved Resolve(const std::string& target) {
  Resolved r;
  std::string cls, member;
  if (!SplitTarget(target, cls, member)) {
    r.error = "target must be Class.member: " + target;
    return r;
  }
  r.cls = FindClass(cls);
  if (!r.cls) {
    r.error = "unknown class " + cls;
    return r;
  }
  auto it = r.cls->members.find(member);
  if (it == r.cls->members.end()) {
    r.error = "unknown member " + target;
    return r;
  }
  r.member = &it->second;
  if (!r.member->isStatic) {
    r.instance = Registry::LiveInstance(cls);
    if (!r.instance) r.error = "no live instance of " + cls;
  }
  return r;
}
}  // namespace

Value DescribeObject(const GameObject* obj) {
  if (!obj || !obj->IsAlive()) return Value();
  Value::Record r;
  r["name"] = obj->name;
  r["active"] = obj->activeSelf();
  r["activeInHierarchy"] = obj->activeInHierarchy();
  r["position"] = ValueTraits<Vector3>::To(obj->transform.position());
  // Euler angles in degrees and the world up of the object, so a script tells a vehicle upside
  // down in a loop from one lying on its roof.
  r["rotation"] = ValueTraits<Vector3>::To(obj->transform.eulerAngles());
  r["up"] = ValueTraits<Vector3>::To(obj->transform.up());
  return r;
}

Value DescribeComponent(const Component* comp) {
  if (!comp || !comp->IsAlive()) return Value();
  // Displayed text wins: a component that has it is described by the text alone, without its
  // object's name or position.
  if (auto text = comp->DisplayedText()) return Value::Record{{"text", *text}};
  return DescribeObject(comp->gameObject);
}

GameObject* FindObjectForTool(const std::string& name) {
  if (auto* g = GameObject::Find(name)) return g;
  auto all = GameObject::FindAllByName(name);
  return all.empty() ? nullptr : all.front();
}

Registry::ClassInfo& Registry::Info(const std::string& name) {
  if (auto* c = FindClass(name)) return *c;
  // A new class starts without a cast, and until one is set it matches no component.
  Classes().push_back(ClassInfo{name, nullptr, {}});
  return Classes().back();
}

bool Registry::IsClass(const std::string& className) { return FindClass(className) != nullptr; }

bool Registry::IsInstance(const std::string& className, Component* comp) {
  auto* c = FindClass(className);
  return c && c->cast && comp && c->cast(comp) != nullptr;
}

Component* Registry::LiveInstance(const std::string& className) {
  auto* cls = FindClass(className);
  if (!cls || !cls->cast) return nullptr;
  Component* active = nullptr;
  Component* any = nullptr;
  Engine::Get().ForEachObject([&](GameObject& g) {
    // Returning ends only this object's turn, not the walk, so once an active match is found the
    // remaining objects are passed over here.
    if (active || g.IsBeingDestroyed()) return;
    for (auto& c : g.components()) {
      if (!cls->cast(c.get())) continue;
      // The first match of all is remembered as the fallback for when no active object has one.
      if (!any) any = c.get();
      if (g.activeInHierarchy()) { active = c.get(); return; }
    }
  });
  return active ? active : any;
}

std::vector<std::string> Registry::ClassNamesOf(Component* comp) {
  std::vector<std::string> out;
  // Latest registered first, so a class registered after its base is named before it.
  for (auto it = Classes().rbegin(); it != Classes().rend(); ++it)
    if (it->cast && it->cast(comp)) out.push_back(it->name);
  return out;
}

RegistryResult Registry::Get(const std::string& target) {
  RegistryResult res;
  Resolved r = Resolve(target);
  if (!r.error.empty()) { res.error = r.error; return res; }
  if (!r.member->get) { res.error = target + " is an operation, not a field"; return res; }
  res.value = r.member->get(r.instance);
  res.ok = true;
  return res;
}

RegistryResult Registry::Set(const std::string& target, const Value& value) {
  RegistryResult res;
  Resolved r = Resolve(target);
  if (!r.error.empty()) { res.error = r.error; return res; }
  if (!r.member->set) { res.error = target + " is an operation, not a field"; return res; }
  if (!r.member->set(r.instance, value)) { res.error = "value has the wrong type for " + target; return res; }
  res.ok = true;
  return res;
}

RegistryResult Registry::Call(const std::string& target, const Value::List& args) {
  RegistryResult res;
  Resolved r = Resolve(target);
  if (!r.error.empty()) { res.error = r.error; return res; }
  if (!r.member->call) { res.error = target + " is a field, not an operation"; return res; }
  try {
    // The operation writes its result and its own message straight into res; when it refuses, the
    // target is put in front of that message.
    if (!r.member->call(r.instance, args, res.value, res.error)) {
      res.error = target + ": " + res.error;
      return res;
    }
  } catch (const std::exception& e) {
    res.error = target + " failed: " + e.what();
    return res;
  }
  res.ok = true;
  return res;
}

namespace {
const Registry::Member* FindOpOf(const Component& comp, const std::string& op) {
  auto* c = const_cast<Component*>(&comp);
  // Searches from the latest class back, so where two classes of the component both have the op,
  // the later one wins. An entry of that name that can't be called does not end the search.
  for (auto it = Classes().rbegin(); it != Classes().rend(); ++it) {
    if (!it->cast || !it->cast(c)) continue;
    auto m = it->members.find(op);
    if (m != it->members.end() && m->second.call) return &m->second;
  }
  return nullptr;
}
}  // namespace

bool Registry::HasOp(const Component& comp, const std::string& op) { return FindOpOf(comp, op) != nullptr; }

bool Registry::CallByName(Component& comp, const std::string& op, const Value::List& args) {
  const Member* m = FindOpOf(comp, op);
  // A component without the op gives false with no log line, while an op that refuses its
  // arguments is logged as an error.
  if (!m) return false;
  Value out;
  std::string err;
  try {
    if (!m->call(&comp, args, out, err)) {
      Log::Error("Calling " + op + " failed: " + err);
      return false;
    }
  } catch (const std::exception& e) {
    Log::Error("Calling " + op + " failed: " + e.what());
  }
  return true;
}
