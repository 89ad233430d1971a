#pragma once
// Base of every engine object (game objects and components) and the weak handle `Ref<T>`.
// A destroyed object turns every Ref to it false, so a static `inst` that outlived its scene
// reads as "no instance" instead of dangling.
#include <memory>
#include <string>

class Object {
 public:
  Object() : life_(std::make_shared<bool>(true)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { *life_ = false; }

  bool IsAlive() const { return *life_; }
  const std::shared_ptr<bool>& LifeToken() const { return life_; }

 protected:
  void MarkDead() { *life_ = false; }

 private:
  std::shared_ptr<bool> life_;
  friend class GameObject;
  friend class Engine;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.ptr_), life_(o.life_) {}

  Ref& operator=(T* p) { Reset(p); return *this; }
  Ref& operator=(std::nullptr_t) { ptr_ = nullptr; life_.reset(); return *this; }

  T* get() const { return (ptr_ && life_ && *life_) ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  void Reset(T* p) {
    ptr_ = p;
    if (p) life_ = static_cast<const Object*>(p)->LifeToken();
    else life_.reset();
  }
  template <class U> friend class Ref;
  T* ptr_ = nullptr;
  std::shared_ptr<bool> life_;
};
