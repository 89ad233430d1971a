#pragma once
// Scene objects: a name, a tag, an active flag, a transform in a parent/child hierarchy and
// the components that give the object its behaviour.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class Scene;
class GameObject;

// The name or the tag of a scene object. It reads as a std::string; writing it goes through the
// object, so the engine's lookups by name and by tag know at once.
class ObjectLabel : public std::string {
 public:
  ObjectLabel(GameObject* owner, bool isTag, std::string text) : std::string(std::move(text)), owner_(owner), tag_(isTag) {}
  // A copy, or a label made from a text, belongs to no object: it is only text.
  ObjectLabel(const ObjectLabel& other) : std::string(other), owner_(nullptr), tag_(other.tag_) {}
  ObjectLabel(const char* text) : std::string(text), owner_(nullptr), tag_(false) {}
  ObjectLabel& operator=(const ObjectLabel& other) { return *this = static_cast<const std::string&>(other); }
  ObjectLabel& operator=(const std::string& text);
  ObjectLabel& operator=(const char* text) { return *this = std::string(text); }
  ObjectLabel& operator+=(const std::string& more) { return *this = static_cast<const std::string&>(*this) + more; }
  ObjectLabel& operator+=(const char* more) { return *this = static_cast<const std::string&>(*this) + more; }
  ObjectLabel& operator+=(char more) { return *this = static_cast<const std::string&>(*this) + more; }

  // Reading only: every change is an assignment.
  char operator[](std::size_t i) const { return std::string::operator[](i); }
  const char* data() const { return std::string::data(); }
  const_iterator begin() const { return std::string::begin(); }
  const_iterator end() const { return std::string::end(); }
  void clear() = delete;
  void push_back(char) = delete;
  void pop_back() = delete;
  template <class... A> void append(A&&...) = delete;
  template <class... A> void assign(A&&...) = delete;
  template <class... A> void insert(A&&...) = delete;
  template <class... A> void erase(A&&...) = delete;
  template <class... A> void replace(A&&...) = delete;
  template <class... A> void resize(A&&...) = delete;
  void swap(std::string&) = delete;

 private:
  GameObject* owner_;
  bool tag_;
};

class Transform {
 public:
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale = Vector3::one();

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;

  Vector3 position() const;
  void SetPosition(const Vector3& world);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& world);
  // Both at once, as position() and rotation() answer them, working out the world pose once.
  void GetPositionAndRotation(Vector3& world, Quaternion& worldRotation) const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { localRotation = Quaternion::Euler(e); }
  Vector3 lossyScale() const;

  // The world axes are the fixed unit axes turned by the world rotation, so they keep length one
  // while that rotation is a unit quaternion.
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
  // Undoes the rotation alone: position and scale play no part. Inverse() is a plain conjugate, so
  // the world rotation has to be of unit length.
  Vector3 InverseTransformDirection(const Vector3& world) const { return rotation().Inverse() * world; }

  void Translate(const Vector3& delta, bool worldSpace = false);
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
  void LookAt(const Vector3& worldTarget, const Vector3& up = Vector3::up());

  int childCount() const;
  Transform* GetChild(int index) const;
  // Child by name, or by path "a/b/c" below this transform; active or not.
  Transform* Find(const std::string& path) const;
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  void SetAsLastSibling();
  int GetSiblingIndex() const;

  // For a pass that reads many poses and writes none (the physics world reading those of its
  // bodies): while one lives, a pose checked once is not checked again, so the parents the
  // objects share are looked at once for all of them. Nothing may write a transform meanwhile.
  class ReadingPass {
   public:
    ReadingPass();
    ~ReadingPass();
    ReadingPass(const ReadingPass&) = delete;
    ReadingPass& operator=(const ReadingPass&) = delete;

   private:
    unsigned long long outer_;
  };

 private:
  friend class GameObject;
  // The world pose as last worked out, with what it was worked out from: this transform's local
  // values and the parent's pose (by its stamp). While those stay the same it is the answer.
  struct PoseCache {
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale;
    const Transform* parent = nullptr;
    unsigned long long parentStamp = 0;
    unsigned long long stamp = 0;  // 0: nothing worked out yet
    unsigned long long checkedIn = 0;  // the reading pass that last checked it
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  const PoseCache& Pose() const;
  GameObject* owner_ = nullptr;
  mutable PoseCache pose_;
};

class GameObject : public Object {
 public:
  // Creates an active object in the scene being built or the active scene, under `parent` if given.
  static GameObject* Create(const std::string& name, GameObject* parent = nullptr);

  GameObject() { transform.owner_ = this; }
  explicit GameObject(std::string n) : name(this, false, std::move(n)) { transform.owner_ = this; }

  ObjectLabel name{this, false, ""};
  ObjectLabel tag{this, true, "Untagged"};
  int layer = 0;
  Transform transform;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool value);

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Scene* scene() const;
  std::string path() const;  // "Root/Child/Grandchild"
  bool IsBeingDestroyed() const { return destroyRequested_; }

  template <class T, class... Args> T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    // Taken before the move, which leaves c empty. The object owns the component from then on, so
    // the caller must not delete the returned pointer.
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // The dynamic_cast lets T be a base class or an interface as well as the exact type. With
  // several matches the one stored first wins, and null means no match.
  template <class T> T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) out.push_back(t);
    return out;
  }
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
    // Tested again at each level of the recursion, so an inactive object hides its own components
    // and its whole branch.
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    // Depth first: if the first child has a match only in a grandchild and the second child has
    // one itself, the grandchild's is returned.
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // The search starts at this object and then climbs to the root. Active flags are not looked at,
  // so a component on a switched-off ancestor is found too.
  template <class T> T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }

  // Lookups answer from the engine's indexes, never by a walk of the scene; what they return, and
  // in which order, is what a walk in hierarchy order (the active scene first) would find.
  // First active object of that name in any loaded scene ("a/b" finds by path).
  static GameObject* Find(const std::string& name);
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
  // Every object of that name, active or not, in hierarchy order.
  static std::vector<GameObject*> FindAllByName(const std::string& name);
  // Changes whenever an object or a component is created, destroyed or asked to be, renamed,
  // re-tagged, re-parented, moved between scenes, switched on or off, or a scene is loaded: an
  // answer worked out from those alone stays right while the stamp is the same.
  static unsigned long long SceneStamp();
  // Destruction takes effect at the end of the frame (or after `delay` seconds of game time).
  static void Destroy(GameObject* obj, float delay = 0);
  static void Destroy(Component* comp, float delay = 0);
  static void DontDestroyOnLoad(GameObject* obj);

  // Every live component of type T (or derived) in the loaded scenes, in hierarchy order and, on
  // one object, in the order they were added; active or not, being destroyed or not.
  template <class T> static std::vector<T*> AllComponentsOfType() {
    std::vector<Component*> all = ComponentsOfKind(typeid(T), IsA<T>);
    SortByHierarchy(all);
    std::vector<T*> out;
    for (Component* c : all) out.push_back(static_cast<T*>(c));
    return out;
  }
  // The same in no particular order: for a lookup that keeps a few and then asks which of them
  // comes first (FirstInHierarchy).
  template <class T> static std::vector<T*> ComponentsOfType() {
    std::vector<T*> out;
    for (Component* c : ComponentsOfKind(typeid(T), IsA<T>))
      out.push_back(static_cast<T*>(c));
    return out;
  }
  template <class T> static T* FirstInHierarchy(const std::vector<T*>& of) {
    std::vector<Component*> all(of.begin(), of.end());
    return static_cast<T*>(FirstComponentInHierarchy(all));
  }
  // The first component of type T, not being destroyed, of an object active in the hierarchy
  // (or of any object with includeInactive) and not itself being destroyed.
  // The answer is kept while the scene stays as it was.
  template <class T> static T* FindObjectOfType(bool includeInactive = false) {
    static unsigned long long stamp[2] = {0, 0};
    static T* kept[2] = {nullptr, nullptr};
    int k = includeInactive ? 1 : 0;
    if (stamp[k] == SceneStamp()) return kept[k];
    stamp[k] = SceneStamp();
    kept[k] = FirstObjectOfType<T>(includeInactive);
    return kept[k];
  }

  ~GameObject() override;

 private:
  template <class T> static T* FirstObjectOfType(bool includeInactive) {
    std::vector<T*> found;
    for (T* c : ComponentsOfType<T>())
      if (c->gameObject && !c->gameObject->destroyRequested_ && (includeInactive || c->gameObject->activeInHierarchy()) &&
          c->gameObject->template GetComponent<T>() == c)
        found.push_back(c);
    return FirstInHierarchy(found);
  }
  friend class Transform;
  friend class Engine;
  friend class Scene;
  friend class ObjectLabel;
  using KindTest = bool (*)(const Component*);
  template <class T> static bool IsA(const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }
  static std::vector<Component*> ComponentsOfKind(const std::type_info& kind, KindTest isKind);
  static void SortByHierarchy(std::vector<Component*>& components);
  static Component* FirstComponentInHierarchy(const std::vector<Component*>& components);
  void Relabel(bool isTag, const std::string& before);
  void Attach(std::unique_ptr<Component> c);
  void PropagateActivation(bool becameActive);
  template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
  }

  bool active_ = true;
  bool destroyRequested_ = false;
  bool indexed_ = false;    // listed in the engine's lookups (made by Create)
  bool unlisted_ = false;   // a root taken out of its scene while its tree is released
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Defined here because the body needs the complete GameObject type. A component without an object
// gets null.
template <class T> T* Component::GetComponent() const { return gameObject ? gameObject->GetComponent<T>() : nullptr; }
