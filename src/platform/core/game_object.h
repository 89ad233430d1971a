/*
 * Ownership runs down the tree: an object holds its children and components by unique_ptr, so
 * deleting it deletes everything beneath it, while the links back to parent, scene and owner are
 * plain pointers. AddComponent builds a component and passes it to Attach. The lookup templates
 * read components_ in stored order, skip components whose destruction has been requested, and
 * recurse through children_ or climb parent_ when a wider search is asked for. Pointers they
 * return are borrowed and last only as long as the component does.
 */
#pragma once
// Scene objects: a name, a tag, an active flag, a transform in a parent/child hierarchy and
// the components that give the object its behaviour.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class Scene;
class GameObject;

// Stores local values only. No world value is cached here, so the world getters have to work from
// these fields and the hierarchy, and a direct write to a local field needs no follow-up call.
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

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

class GameObject : public Object {
 public:
  // Creates an active object in the scene being built or the active scene, under `parent` if given.
  static GameObject* Create(const std::string& name, GameObject* parent = nullptr);

  // The transform points back at its object, so the object must stay at one address. Holding
  // children by unique_ptr lets a children_ vector grow without moving the objects themselves.
  GameObject() { transform.owner_ = this; }
  explicit GameObject(std::string n) : name(std::move(n)) { transform.owner_ = this; }

  std::string name;
  std::string tag = "Untagged";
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

  // First active object of that name in any loaded scene ("a/b" finds by path).
  static GameObject* Find(const std::string& name);
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
  // Every object of that name, active or not, in hierarchy order.
  static std::vector<GameObject*> FindAllByName(const std::string& name);
  // Destruction takes effect at the end of the frame (or after `delay` seconds of game time).
  static void Destroy(GameObject* obj, float delay = 0);
  static void Destroy(Component* comp, float delay = 0);
  static void DontDestroyOnLoad(GameObject* obj);

  ~GameObject() override;

 private:
  friend class Transform;
  friend class Engine;
  friend class Scene;
  void Attach(std::unique_ptr<Component> c);
  void PropagateActivation(bool becameActive);
  // Appends to one shared vector, giving an object's own components before those of its children,
  // in the same order in which GetComponentInChildren searches.
  template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
  }

  // The object's own switch only. It can be true while an ancestor is off, which is why the
  // searches ask activeInHierarchy() instead.
  bool active_ = true;
  bool destroyRequested_ = false;
  // Not owning, and null at a root, which is what ends the climb in GetComponentInParent.
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Defined here because the body needs the complete GameObject type. A component without an object
// gets null.
template <class T> T* Component::GetComponent() const { return gameObject ? gameObject->GetComponent<T>() : nullptr; }
