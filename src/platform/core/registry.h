/*
 * Turns typed C++ members into uniform functions over Value, so that tools can read, write and
 * call them by name. ValueTraits converts one type in both directions: To for results, From for
 * input, where false means the input did not fit. Builder wraps each member in lambdas built on
 * those converters and stores them in the class's member map, from which Registry's static
 * functions fetch and run them. Operations registered by signature go through Apply, which checks
 * and converts the whole argument list before the real function runs.
 */
#pragma once
// The member registry: every scene script registers the fields, statics and operations that
// tools may reach by "Class.member" (the automation driver's get/set/call, Invoke by name).
//
//   static const bool registered = [] {
//     Registry::Class<NewLcManager>("NewLcManager")
//         .Static("inst", &NewLcManager::inst)
//         .Field("lfObj", &NewLcManager::lfObj)
//         .Op("ShowLC", &NewLcManager::ShowLC)
//         .StaticOp("Something", &NewLcManager::Something);
//     return true;
//   }();
//
// Instance members act on the live instance: the first component of that class in hierarchy
// order, preferring active ones.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

// Describes an object the way tools see it: {name, active, activeInHierarchy, position}.
Value DescribeObject(const GameObject* obj);
// A component that shows text describes itself as {text}; others as their object.
Value DescribeComponent(const Component* comp);
// Lets the reference converters below accept an object's name; null when no object is found.
GameObject* FindObjectForTool(const std::string& name);

// Declared without a body, so registering a member whose type has no specialisation fails to
// compile instead of failing when a tool uses it.
template <class T, class = void>
struct ValueTraits;

template <> struct ValueTraits<bool> {
  static Value To(bool v) { return v; }
  // Numbers are accepted as well as booleans, and out is written only on success.
  static bool From(const Value& v, bool& out) { if (!v.IsBool() && !v.IsNumber()) return false; out = v.AsBool(); return true; }
};
// Excludes bool, which has its own specialisation above. A boolean is still accepted as input for
// an integer.
template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Value To(T v) { return static_cast<int64_t>(v); }
  static bool From(const Value& v, T& out) { if (!v.IsNumber() && !v.IsBool()) return false; out = static_cast<T>(v.AsInt()); return true; }
};
template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static Value To(T v) { return static_cast<double>(v); }
  static bool From(const Value& v, T& out) { if (!v.IsNumber()) return false; out = static_cast<T>(v.AsDouble()); return true; }
};
// Enums travel as their number in both directions. Enumerator names are not accepted, and neither
// are booleans, unlike for integers.
template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static Value To(T v) { return static_cast<int64_t>(v); }
  static bool From(const Value& v, T& out) { if (!v.IsNumber()) return false; out = static_cast<T>(v.AsInt()); return true; }
};
template <> struct ValueTraits<std::string> {
  static Value To(const std::string& v) { return v; }
  static bool From(const Value& v, std::string& out) { if (!v.IsString()) return false; out = v.AsString(); return true; }
};
// An empty optional and a null Value stand for each other, so writing null clears the field. Other
// input must suit T, and if it doesn't, the old content stays.
template <class T> struct ValueTraits<std::optional<T>> {
  static Value To(const std::optional<T>& v) { return v ? ValueTraits<T>::To(*v) : Value(); }
  static bool From(const Value& v, std::optional<T>& out) {
    if (v.IsNull()) { out.reset(); return true; }
    T t{};
    if (!ValueTraits<T>::From(v, t)) return false;
    out = std::move(t);
    return true;
  }
};
template <class T> struct ValueTraits<std::vector<T>> {
  static Value To(const std::vector<T>& v) {
    Value::List l;
    for (const auto& e : v) l.push_back(ValueTraits<T>::To(e));
    return l;
  }
  static bool From(const Value& v, std::vector<T>& out) {
    if (!v.IsList()) return false;
    // Elements gather in a local vector first, so one bad element leaves the caller's vector as it
    // was.
    std::vector<T> r;
    for (auto& e : v.AsList()) { T t{}; if (!ValueTraits<T>::From(e, t)) return false; r.push_back(std::move(t)); }
    out = std::move(r);
    return true;
  }
};
template <class T, std::size_t N> struct ValueTraits<std::array<T, N>> {
  static Value To(const std::array<T, N>& v) {
    Value::List l;
    for (const auto& e : v) l.push_back(ValueTraits<T>::To(e));
    return l;
  }
  static bool From(const Value& v, std::array<T, N>& out) {
    // The length is fixed by the type: a list that is shorter or longer than N is refused before
    // any element is written.
    if (!v.IsList() || v.AsList().size() != N) return false;
    for (std::size_t i = 0; i < N; ++i) if (!ValueTraits<T>::From(v.AsList()[i], out[i])) return false;
    return true;
  }
};
template <> struct ValueTraits<Vector3> {
  static Value To(const Vector3& v) { return Value::List{v.x, v.y, v.z}; }
  static bool From(const Value& v, Vector3& out) {
    if (!v.IsList() || v.AsList().size() != 3) return false;
    out = {float(v.AsList()[0].AsDouble()), float(v.AsList()[1].AsDouble()), float(v.AsList()[2].AsDouble())};
    return true;
  }
};
template <> struct ValueTraits<Color> {
  static Value To(const Color& c) { return Value::List{c.r, c.g, c.b, c.a}; }
  static bool From(const Value& v, Color& out) {
    if (!v.IsList() || v.AsList().size() < 3) return false;
    auto& l = v.AsList();
    // Alpha may be left out and then counts as 1: the list [1, 0, 0] becomes (1, 0, 0, 1).
    // Elements after the fourth are ignored.
    out = {float(l[0].AsDouble()), float(l[1].AsDouble()), float(l[2].AsDouble()), l.size() > 3 ? float(l[3].AsDouble()) : 1.0f};
    return true;
  }
};
// The two directions differ: reading yields a description record, while writing takes an object's
// name or null. A value obtained from Get therefore can't be handed back to Set unchanged, except
// null.
template <> struct ValueTraits<Ref<GameObject>> {
  static Value To(const Ref<GameObject>& r) { return DescribeObject(r.get()); }
  static bool From(const Value& v, Ref<GameObject>& out) {
    if (v.IsNull()) { out = nullptr; return true; }
    if (!v.IsString()) return false;
    GameObject* g = FindObjectForTool(v.AsString());
    if (!g) return false;
    out = g;
    return true;
  }
};
// Same input forms as the Ref version, but here a failed lookup also sets out to null, whereas the
// Ref version keeps its old target.
template <> struct ValueTraits<GameObject*> {
  static Value To(GameObject* g) { return DescribeObject(g); }
  static bool From(const Value& v, GameObject*& out) {
    if (v.IsNull()) { out = nullptr; return true; }
    out = v.IsString() ? FindObjectForTool(v.AsString()) : nullptr;
    return out != nullptr;
  }
};
// A component is written by naming its object: the object is looked up first, then asked for a T.
// Both must be found, or the reference keeps its old target.
template <class T>
struct ValueTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static Value To(const Ref<T>& r) { return DescribeComponent(r.get()); }
  static bool From(const Value& v, Ref<T>& out) {
    if (v.IsNull()) { out = nullptr; return true; }
    if (!v.IsString()) return false;
    GameObject* g = FindObjectForTool(v.AsString());
    T* c = g ? g->GetComponent<T>() : nullptr;
    if (!c) return false;
    out = c;
    return true;
  }
};
// Raw pointer form, which lets operations take component arguments. A failed lookup leaves null in
// out and returns false.
template <class T>
struct ValueTraits<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static Value To(T* c) { return DescribeComponent(c); }
  static bool From(const Value& v, T*& out) {
    if (v.IsNull()) { out = nullptr; return true; }
    GameObject* g = v.IsString() ? FindObjectForTool(v.AsString()) : nullptr;
    out = g ? g->GetComponent<T>() : nullptr;
    return out != nullptr;
  }
};
// Chosen over the general vector converter because it is more specialised. These lists are
// read-only to tools: From refuses all input, so Set reports a wrong type.
template <class T>
struct ValueTraits<std::vector<Ref<T>>> {
  static Value To(const std::vector<Ref<T>>& v) {
    Value::List l;
    for (auto& e : v) l.push_back(ValueTraits<Ref<T>>::To(e));
    return l;
  }
  static bool From(const Value&, std::vector<Ref<T>>&) { return false; }
};

// Result of a tool's access.
struct RegistryResult {
  bool ok = false;
  Value value;
  std::string error;
};

class Registry {
 public:
  using Getter = std::function<Value(Component*)>;
  using Setter = std::function<bool(Component*, const Value&)>;
  using Caller = std::function<bool(Component*, const Value::List&, Value&, std::string&)>;

  // The functions that are filled in define the kind of member: a field has get and set, an
  // operation has only call. Registry's Get, Set and Call test for the empty ones to report a
  // mix-up of the two.
  struct Member {
    bool isStatic = false;
    Getter get;
    Setter set;
    Caller call;
  };

  struct ClassInfo {
    std::string name;
    std::function<Component*(Component*)> cast;  // null for classes with static members only
    std::map<std::string, Member> members;
  };

  // Holds a reference to the table entry and returns itself, so registrations chain. Registering a
  // name twice within a class replaces the earlier member, which also means overloads need
  // different names.
  template <class T>
  class Builder {
   public:
    explicit Builder(ClassInfo& info) : info_(info) {}

    template <class F> Builder& Field(const std::string& name, F T::*field) {
      Member m;
      // The static_cast has no check of its own. It relies on the caller passing a non-null
      // component that has already passed this class's cast, as LiveInstance ensures.
      m.get = [field](Component* c) { return ValueTraits<F>::To(static_cast<T*>(c)->*field); };
      m.set = [field](Component* c, const Value& v) { return ValueTraits<F>::From(v, static_cast<T*>(c)->*field); };
      info_.members[name] = std::move(m);
      return *this;
    }
    // Stores the variable's address, not its value, so each access sees the current content and
    // the variable must live as long as the registry.
    template <class F> Builder& Static(const std::string& name, F* var) {
      Member m;
      m.isStatic = true;
      m.get = [var](Component*) { return ValueTraits<F>::To(*var); };
      m.set = [var](Component*, const Value& v) { return ValueTraits<F>::From(v, *var); };
      info_.members[name] = std::move(m);
      return *this;
    }
    template <class R, class... A> Builder& Op(const std::string& name, R (T::*fn)(A...)) {
      Member m;
      m.call = [fn](Component* c, const Value::List& args, Value& out, std::string& err) {
        // Decaying the parameter types gives Apply values to store: a const std::string& parameter
        // is converted into a std::string that lives until the call returns. The arguments are
        // passed on as lvalues.
        return Apply<R, std::decay_t<A>...>(args, out, err, [&](auto&&... a) { return (static_cast<T*>(c)->*fn)(a...); });
      };
      info_.members[name] = std::move(m);
      return *this;
    }
    // A pointer to a const member function is a distinct type, so const methods need this second
    // overload; the rest works as above.
    template <class R, class... A> Builder& Op(const std::string& name, R (T::*fn)(A...) const) {
      Member m;
      m.call = [fn](Component* c, const Value::List& args, Value& out, std::string& err) {
        return Apply<R, std::decay_t<A>...>(args, out, err, [&](auto&&... a) { return (static_cast<T*>(c)->*fn)(a...); });
      };
      info_.members[name] = std::move(m);
      return *this;
    }
    // Marked static so that Resolve looks for no instance; the component argument is ignored and
    // may be null.
    template <class R, class... A> Builder& StaticOp(const std::string& name, R (*fn)(A...)) {
      Member m;
      m.isStatic = true;
      m.call = [fn](Component*, const Value::List& args, Value& out, std::string& err) {
        return Apply<R, std::decay_t<A>...>(args, out, err, [&](auto&&... a) { return fn(a...); });
      };
      info_.members[name] = std::move(m);
      return *this;
    }
    // A hand-written operation, for signatures the converters don't cover.
    Builder& RawOp(const std::string& name, bool isStatic, Caller call) {
      Member m;
      m.isStatic = isStatic;
      m.call = std::move(call);
      info_.members[name] = std::move(m);
      return *this;
    }

   private:
    ClassInfo& info_;
  };

  // Calling this again with the same name extends the existing entry. The cast uses dynamic_cast,
  // so an instance of a class derived from T matches too, and a component can belong to several
  // registered names.
  template <class T> static Builder<T> Class(const std::string& name) {
    ClassInfo& info = Info(name);
    // Types that are not components get no cast, so LiveInstance finds nothing for them and only
    // their static members can be reached.
    if constexpr (std::is_base_of_v<Component, T>)
      info.cast = [](Component* c) -> Component* { return dynamic_cast<T*>(c); };
    return Builder<T>(info);
  }

  // "Class.member" access for tools.
  static RegistryResult Get(const std::string& target);
  static RegistryResult Set(const std::string& target, const Value& value);
  static RegistryResult Call(const std::string& target, const Value::List& args);
  // Calls operation `op` (no arguments) of `comp`'s class, as a timed call or a button does.
  static bool CallByName(Component& comp, const std::string& op, const Value::List& args = {});
  // True only for operations; a field with this name doesn't count.
  static bool HasOp(const Component& comp, const std::string& op);
  // Whether `comp` is an instance of the registered class `className`.
  static bool IsInstance(const std::string& className, Component* comp);
  static bool IsClass(const std::string& className);
  static Component* LiveInstance(const std::string& className);
  // Registered class names of a component, most recently registered first.
  static std::vector<std::string> ClassNamesOf(Component* comp);

 private:
  // Finds the entry or adds an empty one, so it never fails. Lookups use FindClass instead, which
  // adds nothing.
  static ClassInfo& Info(const std::string& name);

  template <class R, class... A, class F>
  static bool Apply(const Value::List& args, Value& out, std::string& err, F&& f) {
    // The count must match exactly. Default arguments of the C++ function don't apply here,
    // because a function pointer doesn't carry them.
    if (args.size() != sizeof...(A)) {
      err = "expects " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size());
      return false;
    }
    // Value-initialised and then filled by ConvertAll, so each parameter type must be
    // default-constructible.
    std::tuple<A...> converted{};
    bool ok = true;
    std::size_t bad = 0;
    ConvertAll(args, converted, ok, bad, std::index_sequence_for<A...>{});
    if (!ok) {
      // The position counts from zero: a bad first argument is reported as "argument 0".
      err = "argument " + std::to_string(bad) + " has the wrong type";
      return false;
    }
    // A void result can't be converted, so it is reported as a default Value.
    if constexpr (std::is_void_v<R>) {
      std::apply(f, converted);
      out = Value();
    } else {
      out = ValueTraits<std::decay_t<R>>::To(std::apply(f, converted));
    }
    return true;
  }
  // Converts left to right and stops converting at the first failure. For three int parameters and
  // the arguments 5, "x", 7, the first converts, the second sets bad to 1 and ok to false, and the
  // third is skipped because ok is tested first.
  template <class Tuple, std::size_t... I>
  static void ConvertAll(const Value::List& args, Tuple& t, bool& ok, std::size_t& bad, std::index_sequence<I...>) {
    ((ok = ok && (ValueTraits<std::tuple_element_t<I, Tuple>>::From(args[I], std::get<I>(t)) || ((bad = I), false))), ...);
  }
};
