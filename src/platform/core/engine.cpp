/*
 * Runs the game world: it owns the scenes with their objects and components, and drives script
 * callbacks, timers, coroutines, destruction and scene loads from one call per frame.
 * Engine::Frame sets the order: starts, fixed steps, updates, timed calls, routines, late updates,
 * rendering, end-of-frame routines, then destroys, loads and the pruning of lists. The state sits
 * in one Engine::Impl, which the GameObject, Component and SceneManager methods reach through
 * Engine::Get. Callbacks may add or destroy things in the middle of a pass, so listed component
 * pointers travel with a shared life flag and dead entries are dropped later. Stamps tell cached
 * poses and sort keys when they are out of date.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>
#include <map>
#include <thread>
#include <typeindex>
#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace {

// Runs one script callback; an exception from game code is logged and the frame goes on.
template <class F>
void Safe(const char* what, Component* c, F&& fn) {
  // The exception must not leave this function: it would unwind through the running pass and skip
  // the lines that restore its state, such as the list cursor in ForEachRunning.
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " of " + (c && c->gameObject ? c->gameObject->name : "?") + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " of " + (c && c->gameObject ? c->gameObject->name : "?") + " failed");
  }
}

// A component pointer that may outlive its component. `life` is shared with the component and
// turns false when it dies, so alive() has to be asked before `ptr` is touched.
struct ComponentSlot {
  Component* ptr;
  std::shared_ptr<bool> life;
  bool alive() const { return *life; }
};

// One timed call. An empty `fn` means the call goes by `name` through the Registry. A cancelled
// entry stays in the list until the sweep at the end of RunInvokes.
struct InvokeEntry {
  Component* owner;
  std::shared_ptr<bool> life;
  std::string name;
  // Game time of the next call; a repeating entry moves it on by `repeat` each time it fires.
  double at;
  double repeat;  // < 0: once
  std::function<void()> fn;
  bool cancelled = false;
};

struct RoutineEntry {
  long long id;
  Component* owner;
  std::shared_ptr<bool> life;
  Routine::Handle handle;
  // True while the coroutine's code is on the call stack; the sweep in RunRoutines must not free
  // its frame then.
  bool running = false;
  bool cancelled = false;
};

// A queued destruction: exactly one of `obj` and `comp` is set, and `life` tells whether it died
// some other way in the meantime.
struct PendingDestroy {
  std::shared_ptr<bool> life;
  GameObject* obj;
  Component* comp;
  double at;  // game time
};

struct SceneEntry {
  std::string name;
  int buildIndex;
  SceneBuilder builder;
};

struct Listener {
  int id;
  std::function<void(Scene&)> fn;
};

// The live components of one exact class, in the order they were added.
struct TypeBucket;
// A class asked for by a lookup, and the exact classes that are, or derive from, it.
struct Kind {
  // Run on one live component per exact class, since the answer is the same for every object of
  // that class.
  bool (*test)(const Component*);
  // Plain pointers that stay good because `byType` holds each bucket by unique_ptr and never
  // removes one, not even in Reset.
  std::vector<TypeBucket*> buckets;
};
struct TypeBucket {
  std::vector<ComponentSlot> items;
  std::vector<Kind*> untested;  // kinds asked for while this class had no live component
};

// Answers for the waits that a clock or a predicate ends. EndOfFrame and Child answer false
// because StepRoutine deals with those two itself. A NextFrame wait begun in frame 10 is over in
// frame 11; an Until wait without a predicate counts as met.
bool ReadyNow(const Routine::promise_type& p) {
  switch (p.wait) {
    case WaitKind::None: return true;
    case WaitKind::NextFrame: return Time::frameCount > p.frame;
    case WaitKind::Seconds: return Time::time >= p.until;
    case WaitKind::Realtime: return Time::unscaledTime >= p.until;
    case WaitKind::Until: return !p.predicate || p.predicate();
    case WaitKind::EndOfFrame: return false;
    case WaitKind::Child: return false;
  }
  return false;
}

// Resumes the routine (or the innermost routine it awaits) when its wait is over.
// Answers whether the routine has finished.
bool StepRoutine(Routine::Handle h, bool endOfFrame) {
  // Goes down the chain of awaited routines first, so only the innermost one is tested. When that
  // one finishes, the routine awaiting it is resumed in the same call and loses no frame.
  auto& p = h.promise();
  if (p.wait == WaitKind::Child) {
    if (StepRoutine(p.child, endOfFrame)) {
      p.child.destroy();
      // Both fields are cleared before the resume, because the resumed code may at once await
      // another routine and write its new wait here.
      p.child = {};
      p.wait = WaitKind::None;
      h.resume();
    }
    return h.done();
  }
  // The two passes of a frame share the waits out: the late one resumes only EndOfFrame waits, the
  // normal one all others. A routine that reaches WaitForEndOfFrame in the normal pass therefore
  // goes on later in the same frame.
  bool ready = endOfFrame ? p.wait == WaitKind::EndOfFrame : (p.wait != WaitKind::EndOfFrame && ReadyNow(p));
  if (ready) {
    // Reset before the resume for the same reason: the code that runs next stores its own wait in
    // these fields.
    p.wait = WaitKind::None;
    p.predicate = nullptr;
    h.resume();
  }
  return h.done();
}

// Frees a coroutine frame and the chain of routines it awaits, innermost first. A null handle is
// ignored.
void DestroyRoutineHandle(Routine::Handle h) {
  if (!h) return;
  if (h.promise().child) DestroyRoutineHandle(h.promise().child);
  h.destroy();
}

}  // namespace

// The state behind the engine. Code that changes the tree or a list here also has to set the
// matching mark: HierarchyChanged for sibling order, SceneChanged for lookups, `deaths` and
// `dormantFound` for the clean-up in Compact.
struct Engine::Impl {
  std::vector<SceneEntry> registered;
  std::unique_ptr<Scene> active;
  // Holds the trees given to DontDestroyOnLoad. It is made on first use, passes untouched through
  // PerformLoad and is emptied by Reset.
  std::unique_ptr<Scene> kept;
  // Set only while a scene builder runs. New parentless objects then go to this scene, and Awake
  // is put off until WakeScene.
  Scene* building = nullptr;
  std::vector<ComponentSlot> components;
  std::vector<InvokeEntry> invokes;
  // Held by pointer so that an entry keeps its address when a running coroutine starts another one
  // and the vector grows.
  std::vector<std::unique_ptr<RoutineEntry>> routines;
  long long nextRoutineId = 1;
  std::vector<PendingDestroy> pendingDestroy;
  // At most one load is waiting: a later LoadScene in the same frame replaces the earlier name.
  std::optional<std::string> pendingLoad;
  std::vector<std::shared_ptr<AsyncOperation>> asyncOps;
  std::vector<std::string> history;
  std::vector<Listener> loaded, unloaded;
  int nextListenerId = 1;
  std::vector<EngineSystem*> systems;
  // Scaled time that has passed but has not yet been used up by fixed steps.
  double fixedAccumulator = 0;

  // The components of every per-frame step, in the order they were added. Only running
  // components are listed: one joins after its Start and whenever it is enabled again later; one
  // that was switched off, or turns out not to have the step, leaves at the end of the frame.
  // While a pass runs, `cursor` and `end` are its place and its end in `slots`.
  struct StepSlot {
    Component* ptr;
    std::shared_ptr<bool> life;
    unsigned long long order;  // attachOrder_
    bool alive() const { return *life; }
  };
  struct StepList {
    unsigned char idleBit;
    std::vector<StepSlot> slots;
    bool idleFound = false;
    std::size_t* cursor = nullptr;
    std::size_t* end = nullptr;
  };
  bool dormantFound = false;  // a listed component was switched off this frame
  void ListForSteps(Component* c);
  StepList fixedUpdaters{Component::kIdleFixedUpdate, {}}, updaters{Component::kIdleUpdate, {}},
      lateUpdaters{Component::kIdleLateUpdate, {}};

  // Components waiting for their Start, by the order they were added in.
  std::map<unsigned long long, ComponentSlot> pendingStarts;
  // The next place to hand out. It only grows, even across Reset; the order of `pendingStarts` and
  // of the step lists rests on it.
  unsigned long long nextAttach = 0;
  bool deaths = false;  // something died this frame: the lists drop it at the end of the frame

  // The lookups' indexes. Objects made by Create are listed by name and by tag; components by
  // their exact class. Hierarchy order is worked out for the few candidates of a lookup, from
  // keys (scene, then the sibling index at every level) kept until the hierarchy changes.
  using LabelIndex = std::unordered_map<std::string, std::vector<GameObject*>>;
  LabelIndex byName, byTag;
  std::unordered_map<std::type_index, std::unique_ptr<TypeBucket>> byType;
  std::unordered_map<std::type_index, std::unique_ptr<Kind>> kinds;
  unsigned long long orderStamp = 1;
  std::unordered_map<const GameObject*, std::vector<int>> orderKeys;  // valid for keysStamp
  unsigned long long keysStamp = 0;

  // Needed whenever sibling indexes shift or an object changes parent or scene. Create does
  // without it: a new object goes to the end of its list, so the keys already worked out stay
  // right.
  void HierarchyChanged() {
    ++orderStamp;
    SceneChanged();
  }
  // Bumped by every change a lookup's answer can depend on (GameObject::SceneStamp).
  unsigned long long sceneStamp = 1;
  void SceneChanged() { ++sceneStamp; }
  const std::vector<int>& OrderKey(const GameObject* g);
  // Climbs to the root, because only roots carry a scene. A root marked `unlisted_` is being torn
  // down, and its whole tree then counts as outside.
  bool InLoadedScene(const GameObject* g) const {
    while (g->parent_) g = g->parent_;
    return !g->unlisted_ && g->scene_ && (g->scene_ == active.get() || g->scene_ == kept.get());
  }
  void SortByHierarchy(std::vector<GameObject*>& objects);
  std::vector<GameObject*> Listed(const LabelIndex& index, const std::string& key, bool activeOnly);
  GameObject* FirstListed(const LabelIndex& index, const std::string& key);
  void List(GameObject* g);
  void Unlist(GameObject* g);
  void Unlist(LabelIndex& index, const std::string& key, GameObject* g);
  void ListComponent(Component* c);
  Kind& KindOf(const std::type_info& kind, bool (*test)(const Component*));

  // Where an object without a parent goes: the scene being built, else the active one, else a
  // nameless scene made on the spot so that objects can exist before the first load.
  Scene* TargetScene() {
    if (building) return building;
    if (!active) active = std::make_unique<Scene>("", -1);
    return active.get();
  }
  Scene* Kept() {
    if (!kept) kept = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    return kept.get();
  }
  // The pointer leads into `registered`, so it holds only until another scene is registered.
  const SceneEntry* FindScene(const std::string& name) const {
    for (auto& s : registered)
      if (s.name == name) return &s;
    return nullptr;
  }
  const SceneEntry* FindScene(int index) const {
    for (auto& s : registered)
      if (s.buildIndex == index) return &s;
    return nullptr;
  }

  void Activate(Component* c);
  void Deactivate(Component* c);
  void StopRoutinesOf(Component* c);
  void CancelInvokesOf(Component* c);
  void DestroyNow(GameObject* obj);
  void DestroyComponentNow(Component* c);
  void ReleaseTree(GameObject* obj);
  void WakeScene(Scene& scene);
  void PerformLoad(const std::string& name);
  void RunStarts();
  template <class F> void ForEachRunning(StepList& list, F&& fn);
  void RunInvokes();
  void RunRoutines(bool endOfFrame);
  void ProcessDestroys(bool all);
  void ProcessLoads();
  void Compact();
};

// ---------------------------------------------------------------------------------------------
// Component activation

void Engine::Impl::Activate(Component* c) {
  if (!c->awoken_) {
    // Set before the call, so an Awake that switches its own object off and on does not get a
    // second Awake.
    c->awoken_ = true;
    Safe("Awake", c, [&] { c->Awake(); });
  }
  // Tested after Awake, which may have disabled the component, switched its object off or asked
  // for its destruction. A disabled component on an active object thus gets its Awake but no
  // OnEnable.
  if (c->IsAlive() && c->enabled_ && !c->enabledState_ && c->gameObject->activeInHierarchy() && !c->destroyRequested_) {
    c->enabledState_ = true;
    // A component switched off and on again before its Start is still waiting under the same key;
    // emplace then changes nothing, so it gets one Start. One that has started goes straight back
    // to the step lists.
    if (!c->started_) pendingStarts.emplace(c->attachOrder_, ComponentSlot{c, c->LifeToken()});
    else ListForSteps(c);
    Safe("OnEnable", c, [&] { c->OnEnable(); });
  }
}

void Engine::Impl::Deactivate(Component* c) {
  // `enabledState_` pairs the callbacks: there is no OnDisable without an OnEnable before it, and
  // no second one in a row.
  if (!c->enabledState_) return;
  c->enabledState_ = false;
  // The slot stays listed until Compact, while ForEachRunning skips it by `enabledState_`. If the
  // component is enabled again within the frame, it simply keeps its slot.
  if (c->listedSteps_) dormantFound = true;
  Safe("OnDisable", c, [&] { c->OnDisable(); });
}

void Engine::Impl::StopRoutinesOf(Component* c) {
  // Only marks the entries. A routine may be stopping itself from its own code, so the frames are
  // freed by the sweep in RunRoutines.
  for (auto& r : routines)
    if (r->owner == c) r->cancelled = true;
}

void Engine::Impl::CancelInvokesOf(Component* c) {
  for (auto& i : invokes)
    if (i.owner == c) i.cancelled = true;
}

void Engine::Impl::DestroyComponentNow(Component* c) {
  if (!c->IsAlive()) return;
  SceneChanged();
  Deactivate(c);
  if (c->awoken_) Safe("OnDestroy", c, [&] { c->OnDestroy(); });
  // Done after OnDestroy so that timers and routines started by that callback are stopped as well.
  StopRoutinesOf(c);
  CancelInvokesOf(c);
  // Must come before the erase below, which frees the component: the slots left in other lists can
  // tell only by the flag that their pointer is no longer good.
  c->MarkDead();
  deaths = true;
  auto& list = c->gameObject->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
}

// Calls OnDisable/OnDestroy on the whole tree and marks it dead; memory is freed by the caller.
void Engine::Impl::ReleaseTree(GameObject* obj) {
  SceneChanged();
  obj->destroyRequested_ = true;
  for (auto& c : obj->components_) {
    // Set before OnDisable runs, so that code called from it cannot enable the component again;
    // Activate refuses one with this mark.
    c->destroyRequested_ = true;
    Deactivate(c.get());
  }
  // A second loop, so every component of the object has had its OnDisable before the first
  // OnDestroy, and all of them are still alive when that runs.
  for (auto& c : obj->components_)
    if (c->awoken_) Safe("OnDestroy", c.get(), [&] { c->OnDestroy(); });
  // The systems hear of the object after its scripts did, but while it is still marked alive.
  for (auto* s : systems) s->OnObjectDestroyed(*obj);
  for (auto& c : obj->components_) {
    StopRoutinesOf(c.get());
    CancelInvokesOf(c.get());
  }
  // Children may be added by OnDestroy code; take the list as it is now.
  for (std::size_t i = 0; i < obj->children_.size(); ++i) ReleaseTree(obj->children_[i].get());
  for (auto& c : obj->components_) c->MarkDead();
  obj->MarkDead();
  deaths = true;
}

void Engine::Impl::DestroyNow(GameObject* obj) {
  if (!obj->IsAlive()) return;
  ReleaseTree(obj);
  std::vector<std::unique_ptr<GameObject>>* owner = nullptr;
  if (obj->parent_) owner = &obj->parent_->children_;
  else if (obj->scene_) owner = &obj->scene_->roots_;
  if (!owner) return;
  auto it = std::find_if(owner->begin(), owner->end(), [&](auto& p) { return p.get() == obj; });
  if (it != owner->end()) {
    // Taken out of the list first and freed when this block ends, so the destructors run with the
    // owner's list already in order and the old sort keys out of date.
    std::unique_ptr<GameObject> dying = std::move(*it);
    owner->erase(it);
    HierarchyChanged();
  }
}

// Wakes every object of a freshly built scene in hierarchy order: Awake then OnEnable per component.
void Engine::Impl::WakeScene(Scene& scene) {
  // The objects are listed with their life flags before the first Awake, since an Awake may
  // destroy or create others. What it creates is not in this list and needs no place there:
  // `building` is null by now, so Attach wakes it at once.
  std::vector<GameObject*> objects;
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    objects.push_back(g);
    for (auto& ch : g->children_) collect(ch.get());
  };
  for (auto& r : scene.roots_) collect(r.get());
  std::vector<std::shared_ptr<bool>> lives;
  for (auto* g : objects) lives.push_back(g->LifeToken());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (!*lives[i] || !objects[i]->activeInHierarchy()) continue;
    auto& comps = objects[i]->components_;
    // Goes by index because an Awake may add components to this object. Attach has already
    // activated those, and a second Activate does nothing to them.
    for (std::size_t k = 0; k < comps.size(); ++k) Activate(comps[k].get());
  }
}

void Engine::Impl::PerformLoad(const std::string& name) {
  const SceneEntry* entry = FindScene(name);
  if (!entry) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return;
  }
  SceneEntry e = *entry;  // the builder may register scenes
  if (active) {
    // Walks a copy, so a listener may remove itself or add others during the call.
    for (auto& l : std::vector<Listener>(unloaded)) l.fn(*active);
    // The roots leave the scene before any script hears of it, so that OnDestroy code looking for
    // objects cannot find members of the scene going away.
    std::vector<std::unique_ptr<GameObject>> roots = std::move(active->roots_);
    active->roots_.clear();
    HierarchyChanged();
    // A loop of its own: all roots are marked before the first OnDestroy, otherwise the first
    // tree's scripts could still find the later trees.
    for (auto& r : roots) r->unlisted_ = true;
    for (auto& r : roots) ReleaseTree(r.get());
    roots.clear();
    // Objects created by OnDestroy code of the old scene go with it.
    while (!active->roots_.empty()) {
      auto more = std::move(active->roots_);
      active->roots_.clear();
      for (auto& r : more) r->unlisted_ = true;
      for (auto& r : more) ReleaseTree(r.get());
    }
    active.reset();
  }
  HierarchyChanged();
  active = std::make_unique<Scene>(e.name, e.buildIndex);
  // From here until the builder returns, parentless objects land in the new scene and components
  // attached there stay asleep, so each Awake sees the finished scene.
  building = active.get();
  SceneChanged();
  try {
    if (e.builder) e.builder(*active);
  } catch (const std::exception& ex) {
    // A builder that fails midway leaves what it has made so far; that much is still woken below,
    // and the scene counts as loaded.
    Log::Error("Building scene " + e.name + " failed: " + ex.what());
  }
  building = nullptr;
  SceneChanged();
  WakeScene(*active);
  history.push_back(e.name);
  Log::Info("Scene loaded: " + e.name);
  // The listeners come after Awake and OnEnable but ahead of the components' Starts, which wait
  // for the RunStarts of the next frame.
  for (auto& l : std::vector<Listener>(loaded))
    if (active) l.fn(*active);
}

// In the order the components were added; one added by a Start waits for the next pass, one
// enabled by a Start further down the list gets its Start in this pass.
void Engine::Impl::RunStarts() {
  const unsigned long long limit = nextAttach;
  auto it = pendingStarts.begin();
  while (it != pendingStarts.end() && it->first < limit) {
    const unsigned long long order = it->first;
    ComponentSlot slot = it->second;
    // Erased before the call and the next one looked up by number afterwards, because a Start may
    // add entries. With 3 and 7 waiting, a Start of 3 that enables component 5 makes
    // upper_bound(3) answer 5, so it runs in this pass; component 2 would wait for the next.
    pendingStarts.erase(it);
    if (slot.alive()) {
      Component* c = slot.ptr;
      // One switched off before its Start loses its entry here. As `started_` is still false, the
      // next Activate puts it back.
      if (c->enabledState_ && !c->started_ && !c->destroyRequested_) {
        c->started_ = true;
        Safe("Start", c, [&] { c->Start(); });
        // A Start that switches its own component off keeps it out of the step lists until it is
        // enabled again.
        if (c->IsAlive() && c->enabledState_) ListForSteps(c);
      }
    }
    it = pendingStarts.upper_bound(order);
  }
}

// A component that joins the list during a pass comes in at its place by the order it was added:
// it is called in this pass when that place is still ahead.
void Engine::Impl::ListForSteps(Component* c) {
  for (StepList* list : {&fixedUpdaters, &updaters, &lateUpdaters}) {
    unsigned char bit = list->idleBit;
    // Passes over a list the component is already in, or whose step an earlier call has shown to
    // be the empty one of the base class.
    if ((c->listedSteps_ & bit) || (c->idleSteps_ & bit)) continue;
    c->listedSteps_ |= bit;
    auto& slots = list->slots;
    auto at = std::upper_bound(slots.begin(), slots.end(), c->attachOrder_,
                               [](unsigned long long order, const StepSlot& s) { return order < s.order; });
    std::size_t place = static_cast<std::size_t>(at - slots.begin());
    slots.insert(at, StepSlot{c, c->LifeToken(), c->attachOrder_});
    if (list->cursor) {
      // Keeps a running pass on its current component. With the cursor at 2 and the end at 5, an
      // insert at 1 moves them to 3 and 6, so nothing is called twice and the newcomer waits for
      // the next pass. An insert at 4 leaves the cursor and moves the end to 6, so the newcomer is
      // still reached.
      if (place <= *list->cursor) ++*list->cursor;
      ++*list->end;
    }
  }
}

template <class F>
void Engine::Impl::ForEachRunning(StepList& list, F&& fn) {
  std::size_t n = list.slots.size();
  std::size_t i = 0;
  // The outer pass's pointers are kept and put back at the end, since a callback may itself run a
  // frame. While this pass runs, ListForSteps changes `i` and `n` through the list's pointers.
  std::size_t* outerCursor = list.cursor;
  std::size_t* outerEnd = list.end;
  list.cursor = &i;
  list.end = &n;
  for (; i < n; ++i) {
    if (!list.slots[i].alive()) continue;
    Component* c = list.slots[i].ptr;
    if (c->idleSteps_ & list.idleBit) continue;
    if (c->enabledState_ && c->started_ && !c->destroyRequested_) {
      fn(c);
      // The call ended in the base class's empty step, which sets this bit. The flag makes Compact
      // take the component off the list.
      if (c->IsAlive() && (c->idleSteps_ & list.idleBit)) list.idleFound = true;
    }
  }
  list.cursor = outerCursor;
  list.end = outerEnd;
}

void Engine::Impl::RunInvokes() {
  // The count is fixed here, so calls added by a call wait for the next frame even when their
  // delay is 0.
  std::size_t n = invokes.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (invokes[i].cancelled || !*invokes[i].life || Time::time < invokes[i].at) continue;
    InvokeEntry e = invokes[i];  // the call may add invokes
    // Marked before the call, so inside it IsInvoking no longer counts this entry, and the
    // function can schedule itself anew under the same name.
    if (e.repeat < 0) invokes[i].cancelled = true;
    else invokes[i].at += std::max(e.repeat, 1e-4);
    if (e.fn) Safe("Invoke", e.owner, [&] { e.fn(); });
    else if (!Registry::CallByName(*e.owner, e.name))
      Log::Error("Trying to Invoke method: " + e.name + " couldn't be called.");
  }
  invokes.erase(std::remove_if(invokes.begin(), invokes.end(), [](auto& e) { return e.cancelled || !*e.life; }),
                invokes.end());
}

void Engine::Impl::RunRoutines(bool endOfFrame) {
  // Routines started during this pass have already run to their first wait in StartCoroutine; they
  // are looked at again in the next pass.
  std::size_t n = routines.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry* r = routines[i].get();
    if (r->cancelled || !*r->life) continue;
    r->running = true;
    bool done = false;
    try {
      done = StepRoutine(r->handle, endOfFrame);
    } catch (...) {
      // Exceptions from a routine's own body end in unhandled_exception. What arrives here comes
      // from outside the body, such as a WaitUntil predicate that throws, and it ends the routine.
      done = true;
    }
    r->running = false;
    if (done) r->cancelled = true;
  }
  routines.erase(std::remove_if(routines.begin(), routines.end(),
                                [](auto& r) {
                                  // An entry that is still running belongs to a pass further up
                                  // the call stack; freeing its frame would pull the code from
                                  // under it.
                                  if (r->running || !(r->cancelled || !*r->life)) return false;
                                  DestroyRoutineHandle(r->handle);
                                  return true;
                                }),
                 routines.end());
}

void Engine::Impl::ProcessDestroys(bool all) {
  // The due ones are set apart first, because OnDestroy code may queue more. Those go into the new
  // `pendingDestroy` and wait for the end of a later frame.
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (auto& p : pendingDestroy) {
    if (!*p.life) continue;
    if (all || Time::time >= p.at) due.push_back(p);
    else later.push_back(p);
  }
  pendingDestroy = std::move(later);
  for (auto& p : due) {
    // Asked again for each one: an object destroyed earlier in this loop takes its children and
    // components with it, and they may be queued too.
    if (!*p.life) continue;
    if (p.comp) DestroyComponentNow(p.comp);
    else DestroyNow(p.obj);
  }
}

void Engine::Impl::ProcessLoads() {
  std::optional<std::string> load = std::move(pendingLoad);
  // Emptied before the load, so a scene whose Awake asks for another scene gets that one at the
  // end of the next frame rather than inside this load.
  pendingLoad.reset();
  for (auto& op : asyncOps) {
    if (op->isDone) continue;
    // Progress goes 0.3, 0.6, 0.9 over three passes and stays at 0.9 until activation is allowed;
    // the fourth pass can switch the scene at the earliest.
    if (op->progress < 0.9f) {
      ++op->framesLoading;
      op->progress = std::min(0.9f, 0.3f * op->framesLoading);
    } else if (op->allowSceneActivation && !load) {
      load = op->sceneName;
      op->progress = 1.0f;
      op->isDone = true;
    }
  }
  asyncOps.erase(std::remove_if(asyncOps.begin(), asyncOps.end(), [](auto& o) { return o->isDone; }), asyncOps.end());
  if (load) PerformLoad(*load);
}

void Engine::Impl::Compact() {
  for (StepList* list : {&fixedUpdaters, &updaters, &lateUpdaters}) {
    // A list is walked only when something in it can have changed, so a quiet frame costs nothing
    // here.
    if (!deaths && !dormantFound && !list->idleFound) continue;
    list->idleFound = false;
    unsigned char bit = list->idleBit;
    auto& slots = list->slots;
    slots.erase(std::remove_if(slots.begin(), slots.end(),
                               [&](const StepSlot& s) {
                                 // Must be the first test: the memory behind a dead slot may be
                                 // gone, and the lines below read the component.
                                 if (!s.alive()) return true;
                                 if (!(s.ptr->idleSteps_ & bit) && s.ptr->enabledState_) return false;
                                 // Without clearing the bit, ListForSteps would take the component
                                 // for listed and it would get no steps after being enabled again.
                                 s.ptr->listedSteps_ &= static_cast<unsigned char>(~bit);
                                 return true;
                               }),
                slots.end());
  }
  dormantFound = false;
  if (!deaths) return;
  deaths = false;
  auto dead = [](const ComponentSlot& s) { return !s.alive(); };
  components.erase(std::remove_if(components.begin(), components.end(), dead), components.end());
  for (auto& [type, bucket] : byType)
    bucket->items.erase(std::remove_if(bucket->items.begin(), bucket->items.end(), dead), bucket->items.end());
  for (auto it = pendingStarts.begin(); it != pendingStarts.end();)
    it = it->second.alive() ? std::next(it) : pendingStarts.erase(it);
}

// ---------------------------------------------------------------------------------------------
// Lookup indexes

// Empty for an object outside the loaded scenes (its root taken out, or never in one).
const std::vector<int>& Engine::Impl::OrderKey(const GameObject* g) {
  static const std::vector<int> none;
  // A change anywhere in the hierarchy drops all the keys at once; they are worked out again one
  // by one as lookups ask for them.
  if (keysStamp != orderStamp) {
    orderKeys.clear();
    keysStamp = orderStamp;
  }
  if (auto it = orderKeys.find(g); it != orderKeys.end()) return it->second;
  // Built from the object upwards and reversed at the end. The second child of the active scene's
  // third root gets {0, 2, 1}, its parent {0, 2}. Vectors compare element by element with the
  // shorter prefix first, so parents come before their children and the kept scene (rank 1) after
  // the active one.
  std::vector<int> key;
  const GameObject* cur = g;
  while (cur->parent_) {
    auto& list = cur->parent_->children_;
    auto at = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == cur; });
    if (at == list.end()) return none;
    key.push_back(static_cast<int>(at - list.begin()));
    cur = cur->parent_;
  }
  if (cur->unlisted_ || !cur->scene_) return none;
  int rank = cur->scene_ == active.get() ? 0 : cur->scene_ == kept.get() ? 1 : -1;
  if (rank < 0) return none;
  auto& roots = cur->scene_->roots_;
  auto at = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == cur; });
  if (at == roots.end()) return none;
  key.push_back(static_cast<int>(at - roots.begin()));
  key.push_back(rank);
  std::reverse(key.begin(), key.end());
  // The reference stays good while another key is added, since an unordered_map leaves its
  // elements in place when it grows. Comparisons such as OrderKey(a) < OrderKey(b) depend on that.
  return orderKeys.emplace(g, std::move(key)).first->second;
}

// Keeps the objects of the loaded scenes, in pre-order (the active scene first).
void Engine::Impl::SortByHierarchy(std::vector<GameObject*>& objects) {
  objects.erase(std::remove_if(objects.begin(), objects.end(), [&](GameObject* g) { return !InLoadedScene(g); }),
                objects.end());
  if (objects.size() > 1)
    std::sort(objects.begin(), objects.end(), [&](GameObject* a, GameObject* b) { return OrderKey(a) < OrderKey(b); });
}

void Engine::Impl::List(GameObject* g) {
  SceneChanged();
  // Tells the destructor and label changes that the indexes hold this object; one not made through
  // Create stays out of them.
  g->indexed_ = true;
  byName[g->name].push_back(g);
  byTag[g->tag].push_back(g);
}

void Engine::Impl::Unlist(LabelIndex& index, const std::string& key, GameObject* g) {
  auto it = index.find(key);
  if (it == index.end()) return;
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), g), list.end());
  // An emptied entry is removed, so names used once don't pile up in the index.
  if (list.empty()) index.erase(it);
}

void Engine::Impl::Unlist(GameObject* g) {
  SceneChanged();
  Unlist(byName, g->name, g);
  Unlist(byTag, g->tag, g);
  // A later object may be given the same address and must not inherit this one's key.
  orderKeys.erase(g);
  g->indexed_ = false;
}

void Engine::Impl::ListComponent(Component* c) {
  auto& bucket = byType[std::type_index(typeid(*c))];
  if (!bucket) {
    bucket = std::make_unique<TypeBucket>();
    // The first component of a new class: none of the kinds asked for so far has been tried on it.
    for (auto& [type, kind] : kinds) bucket->untested.push_back(kind.get());
  }
  bucket->items.push_back({c, c->LifeToken()});
  // `c` serves as the sample for every kind still open. Each is tested once for the class, and the
  // list is then emptied, so later components of the class skip this.
  for (Kind* kind : bucket->untested)
    if (kind->test(c)) kind->buckets.push_back(bucket.get());
  bucket->untested.clear();
}

Kind& Engine::Impl::KindOf(const std::type_info& type, bool (*test)(const Component*)) {
  auto& kind = kinds[std::type_index(type)];
  if (kind) return *kind;
  kind = std::make_unique<Kind>();
  kind->test = test;
  for (auto& [t, bucket] : byType) {
    auto live = std::find_if(bucket->items.begin(), bucket->items.end(), [](auto& s) { return s.alive(); });
    // The test needs a live component. Without one the kind is noted on the bucket, and
    // ListComponent settles it when the class next gets a member; otherwise the lookup would miss
    // that class for good.
    if (live == bucket->items.end()) bucket->untested.push_back(kind.get());
    else if (test(live->ptr)) kind->buckets.push_back(bucket.get());
  }
  return *kind;
}

// ---------------------------------------------------------------------------------------------
// Engine

Engine& Engine::Get() {
  static Engine engine;
  return engine;
}

Engine::Engine() : impl_(new Impl) {}
Engine::~Engine() {
  // Has to come while `impl_` still exists, because the objects' destructors take themselves out
  // of its indexes.
  Reset();
  delete impl_;
}

void Engine::Reset() {
  Impl& m = *impl_;
  m.pendingLoad.reset();
  m.asyncOps.clear();
  for (Scene* s : {m.active.get(), m.kept.get()}) {
    if (!s) continue;
    auto roots = std::move(s->roots_);
    s->roots_.clear();
    m.HierarchyChanged();
    for (auto& r : roots) r->unlisted_ = true;
    // Runs while the systems are still listed, so they hear of each object going away; they are
    // dropped further down.
    for (auto& r : roots) m.ReleaseTree(r.get());
  }
  m.active.reset();
  m.kept.reset();
  for (auto& r : m.routines) DestroyRoutineHandle(r->handle);
  m.routines.clear();
  m.invokes.clear();
  m.pendingDestroy.clear();
  m.components.clear();
  m.pendingStarts.clear();
  for (auto* list : {&m.fixedUpdaters, &m.updaters, &m.lateUpdaters}) list->slots.clear(), list->idleFound = false;
  m.dormantFound = false;
  // Only the contents go. The buckets stay because the kinds hold plain pointers to them.
  for (auto& [type, bucket] : m.byType) bucket->items.clear();
  m.HierarchyChanged();
  // Scenes, listeners and systems are forgotten too and have to be registered again after a Reset.
  // The listener and routine ids keep counting, so an old id does not match a new entry.
  m.registered.clear();
  m.history.clear();
  m.loaded.clear();
  m.unloaded.clear();
  m.systems.clear();
  m.fixedAccumulator = 0;
  m.building = nullptr;
  quitRequested_ = false;
  quitCode_ = 0;
  interrupted_ = false;
  frameTime = 1.0 / 60.0;
  paceWhile = nullptr;
  Time::Reset();
}

void Engine::Frame(double dt) {
  Impl& m = *impl_;
  if (dt < 0) dt = 0;
  Time::frameCount++;
  Time::unscaledDeltaTime = static_cast<float>(dt);
  Time::frameSeconds = dt;
  // The unscaled clock runs on at a time scale of 0, so a paused game still ends its realtime
  // waits.
  Time::unscaledTime += dt;
  Time::realtimeSinceStartup = Time::unscaledTime;
  float scale = Time::timeScale < 0 ? 0 : Time::timeScale;
  float scaledDt = static_cast<float>(dt * scale);

  Input::BeginFrame();
  // The systems are walked as a copy, here and below, so that one may add or remove systems during
  // its call.
  for (auto* s : std::vector<EngineSystem*>(m.systems)) s->BeginFrame();
  m.RunStarts();

  // Fixed steps follow the scaled clock, at most a handful per frame so a stall can't snowball.
  m.fixedAccumulator += scaledDt;
  int steps = 0;
  const float fixedDt = Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02f;
  // With frames of 1/60 s and steps of 0.02 s, the first frame saves up 0.0167 and runs none; the
  // second has 0.0333, runs one step and keeps 0.0133. The 1e-7 stops a rounding error from
  // putting a due step off by a frame.
  while (m.fixedAccumulator >= fixedDt - 1e-7 && steps < 8) {
    m.fixedAccumulator -= fixedDt;
    ++steps;
    ++Time::fixedStepCount;
    Time::inFixedStep = true;
    // Code in a fixed step reads the step's length from the same field that Update uses; the
    // frame's own value is set after the loop.
    Time::deltaTime = fixedDt;
    Time::fixedTime += fixedDt;
    m.ForEachRunning(m.fixedUpdaters, [](Component* c) { Safe("FixedUpdate", c, [&] { c->FixedUpdate(); }); });
    for (auto* s : std::vector<EngineSystem*>(m.systems)) s->FixedStep(fixedDt);
    Time::inFixedStep = false;
    // Components added during this step get their Start before the next step or the updates.
    m.RunStarts();
  }
  // Drops what is still owed. After a frame of 0.5 s, 25 steps are due, 8 run and the other 0.34 s
  // never reach the physics.
  if (steps == 8) m.fixedAccumulator = 0;

  Time::deltaTime = scaledDt;
  // Moves on only after the fixed steps, so during them Time::time still shows the previous
  // frame's value.
  Time::time += scaledDt;
  m.RunStarts();
  m.ForEachRunning(m.updaters, [](Component* c) { Safe("Update", c, [&] { c->Update(); }); });
  m.RunInvokes();
  m.RunRoutines(false);
  m.ForEachRunning(m.lateUpdaters, [](Component* c) { Safe("LateUpdate", c, [&] { c->LateUpdate(); }); });
  for (auto* s : std::vector<EngineSystem*>(m.systems)) s->Render();
  m.RunRoutines(true);
  // Destroys come before loads, so objects that are due go on their own and not as part of the
  // scene's unloading. Compact is last because both of them leave dead slots behind.
  m.ProcessDestroys(false);
  m.ProcessLoads();
  for (auto* s : std::vector<EngineSystem*>(m.systems)) s->EndFrame();
  m.Compact();
}

double Engine::fixedRemainder() const { return impl_->fixedAccumulator; }
// The remainder decides in which frame the next step falls: with 0.015 s left over, a frame of
// 1/60 s runs a step of 0.02 s, with 0 it does not.
void Engine::SetFixedRemainder(double seconds) { impl_->fixedAccumulator = seconds < 0 ? 0 : seconds; }

void Engine::PacedFrame() {
  if (!paceWhile || !paceWhile()) {
    Frame(frameTime);
    return;
  }
  // Taken before the frame runs, so the frame's own work counts towards its time. If the work took
  // longer, sleep_until returns at once. The game clock advances by `frameTime` in either case.
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(frameTime);
  Frame(frameTime);
  std::this_thread::sleep_until(end);
}

void Engine::Step(int frames) {
  for (int i = 0; i < frames && !quitRequested_ && !interrupted(); ++i) PacedFrame();
}

void Engine::Advance(double seconds) {
  // Runs whole frames until the unscaled clock has covered the time: 0.1 s at 1/60 s is six
  // frames. The 1e-9 keeps a sum that falls a hair short from costing a seventh.
  double end = Time::unscaledTime + seconds - 1e-9;
  while (Time::unscaledTime < end && !quitRequested_ && !interrupted()) PacedFrame();
}

void Engine::AddSystem(EngineSystem* system) {
  // Adding a system twice has no effect. The list does not own its systems; they are called in the
  // order they were added.
  if (std::find(impl_->systems.begin(), impl_->systems.end(), system) == impl_->systems.end())
    impl_->systems.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) {
  auto& s = impl_->systems;
  s.erase(std::remove(s.begin(), s.end(), system), s.end());
}

void Engine::SendApplicationFocus(bool hasFocus) {
  // A copy, since a handler may attach components. Disabled components and those on inactive
  // objects are told as well, as long as they have had their Awake.
  std::vector<ComponentSlot> all = impl_->components;
  for (auto& s : all)
    if (s.alive() && s.ptr->awoken_) Safe("OnApplicationFocus", s.ptr, [&] { s.ptr->OnApplicationFocus(hasFocus); });
}

void Engine::SendApplicationPause(bool paused) {
  std::vector<ComponentSlot> all = impl_->components;
  for (auto& s : all)
    if (s.alive() && s.ptr->awoken_) Safe("OnApplicationPause", s.ptr, [&] { s.ptr->OnApplicationPause(paused); });
}

void Engine::NotifyTeleported(GameObject& obj) {
  for (auto* s : std::vector<EngineSystem*>(impl_->systems)) s->OnObjectTeleported(obj);
}

std::vector<Scene*> Engine::LoadedScenes() const {
  // The active scene comes first, which matches the ranks in OrderKey, so path lookups and index
  // lookups agree on the order.
  std::vector<Scene*> out;
  if (impl_->active) out.push_back(impl_->active.get());
  if (impl_->kept) out.push_back(impl_->kept.get());
  return out;
}

namespace {

// Pre-order through every loaded scene; a switched-off object's branch is skipped when asked.
void Walk(const std::vector<Scene*>& scenes, bool activeOnly, const std::function<void(GameObject&)>& fn) {
  std::function<void(GameObject&)> walk = [&](GameObject& g) {
    // The object's own flag is enough here: an inactive parent has already cut off the whole
    // branch.
    if (activeOnly && !g.activeSelf()) return;
    fn(g);
    for (std::size_t i = 0; i < g.children().size(); ++i) walk(*g.children()[i]);
  };
  for (Scene* s : scenes)
    for (std::size_t i = 0; i < s->roots().size(); ++i) walk(*s->roots()[i]);
}

}  // namespace

void Engine::ForEachObject(const std::function<void(GameObject&)>& fn) const { Walk(LoadedScenes(), false, fn); }

void Engine::ForEachActiveObject(const std::function<void(GameObject&)>& fn) const { Walk(LoadedScenes(), true, fn); }


// ---------------------------------------------------------------------------------------------
// GameObject

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(name);
  GameObject* raw = obj.get();
  if (parent) {
    // A child keeps a null `scene_`; only roots hold one, and scene() climbs to it. SetParent
    // keeps to the same rule.
    raw->parent_ = parent;
    parent->children_.push_back(std::move(obj));
  } else {
    Scene* s = Engine::Get().impl_->TargetScene();
    raw->scene_ = s;
    s->roots_.push_back(std::move(obj));
  }
  Engine::Get().impl_->List(raw);
  return raw;
}

GameObject::~GameObject() {
  // Children and components go first so their destructors still see a live parent.
  children_.clear();
  components_.clear();
  if (indexed_) Engine::Get().impl_->Unlist(this);
}

ObjectLabel& ObjectLabel::operator=(const std::string& text) {
  if (static_cast<const std::string&>(*this) == text) return *this;
  // The index files the object under its old text, so that text is needed to take it out once the
  // label has changed.
  std::string before = *this;
  std::string::operator=(text);
  if (owner_ && owner_->indexed_) owner_->Relabel(tag_, before);
  return *this;
}

void GameObject::Relabel(bool isTag, const std::string& before) {
  auto& m = *Engine::Get().impl_;
  auto& index = isTag ? m.byTag : m.byName;
  m.SceneChanged();
  m.Unlist(index, before, this);
  // The place in the new list doesn't matter, because lookups order their candidates by hierarchy.
  index[isTag ? tag : name].push_back(this);
}

// Live components of that kind in the loaded scenes, in the order they were added.
std::vector<Component*> GameObject::ComponentsOfKind(const std::type_info& type, KindTest isKind) {
  auto& m = *Engine::Get().impl_;
  std::vector<Component*> out;
  for (TypeBucket* bucket : m.KindOf(type, isKind).buckets)
    for (auto& slot : bucket->items)
      if (slot.alive() && m.InLoadedScene(slot.ptr->gameObject)) out.push_back(slot.ptr);
  return out;
}

namespace {
std::ptrdiff_t IndexOnObject(const Component* c) {
  auto& list = c->gameObject->components();
  return std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }) - list.begin();
}
}  // namespace

// Hierarchy order of the objects, then the order on each object.
void GameObject::SortByHierarchy(std::vector<Component*>& out) {
  if (out.size() < 2) return;
  auto& m = *Engine::Get().impl_;
  std::sort(out.begin(), out.end(), [&](Component* a, Component* b) {
    if (a->gameObject != b->gameObject) return m.OrderKey(a->gameObject) < m.OrderKey(b->gameObject);
    return IndexOnObject(a) < IndexOnObject(b);
  });
}

Component* GameObject::FirstComponentInHierarchy(const std::vector<Component*>& of) {
  if (of.empty()) return nullptr;
  auto& m = *Engine::Get().impl_;
  // A single walk that keeps the earliest so far, which saves sorting everything when only the
  // first is wanted.
  Component* first = of.front();
  for (std::size_t i = 1; i < of.size(); ++i) {
    Component* c = of[i];
    bool before = c->gameObject != first->gameObject ? m.OrderKey(c->gameObject) < m.OrderKey(first->gameObject)
                                                     : IndexOnObject(c) < IndexOnObject(first);
    if (before) first = c;
  }
  return first;
}

unsigned long long GameObject::SceneStamp() { return Engine::Get().impl_->sceneStamp; }

bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (!g->active_) return false;
  return true;
}

Scene* GameObject::scene() const {
  const GameObject* g = this;
  while (g->parent_) g = g->parent_;
  return g->scene_;
}

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name : std::string(name);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject = this;
  components_.push_back(std::move(c));
  auto& m = *Engine::Get().impl_;
  // Set before Activate, which uses it as the key among the waiting Starts.
  raw->attachOrder_ = m.nextAttach++;
  m.SceneChanged();
  m.components.push_back({raw, raw->LifeToken()});
  m.ListComponent(raw);
  // In a scene under construction the component sleeps until WakeScene. Otherwise Awake and
  // OnEnable run inside this call, before the caller can set any field on the new component.
  bool deferred = m.building && scene() == m.building;
  if (!deferred && activeInHierarchy()) m.Activate(raw);
}

void GameObject::SetActive(bool value) {
  if (active_ == value) return;
  Engine::Get().impl_->SceneChanged();
  bool before = activeInHierarchy();
  active_ = value;
  bool after = activeInHierarchy();
  // Below an inactive parent only the flag changes and no script is called; the state takes effect
  // when the parent is switched on.
  if (before != after) PropagateActivation(after);
}

void GameObject::PropagateActivation(bool becameActive) {
  auto& m = *Engine::Get().impl_;
  if (m.building && scene() == m.building) return;  // the scene wakes as a whole once built
  // A callback may destroy this object, so the loops ask the flag before each turn.
  auto life = LifeToken();
  if (becameActive) {
    // An OnEnable called earlier in this same spread may have switched the object or a parent off
    // again.
    if (!active_ || !activeInHierarchy()) return;
    for (std::size_t i = 0; i < components_.size() && *life; ++i) m.Activate(components_[i].get());
  } else {
    for (std::size_t i = 0; i < components_.size() && *life; ++i) {
      m.Deactivate(components_[i].get());
      // Switching the object off ends its coroutines; disabling just the component, through
      // SetEnabled, lets them go on.
      m.StopRoutinesOf(components_[i].get());
    }
  }
  // Children that are themselves inactive don't change state.
  for (std::size_t i = 0; i < children_.size() && *life; ++i)
    if (children_[i]->active_) children_[i]->PropagateActivation(becameActive);
}

namespace {
// Tries every child with a matching name and backs out of those that lead nowhere: for A/B/C with
// two children B, the second is found when only it has a C.
GameObject* FindByPath(GameObject& root, const std::vector<std::string>& parts, std::size_t i) {
  if (root.name != parts[i]) return nullptr;
  if (i + 1 == parts.size()) return &root;
  for (auto& ch : root.children())
    if (auto* f = FindByPath(*ch, parts, i + 1)) return f;
  return nullptr;
}
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') {
      // Empty parts are dropped, so "/a//b" gives a and b. The loop goes one past the end to close
      // the last part.
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  return parts;
}

}  // namespace

// The objects listed under `key` that are not being destroyed (and active in the hierarchy when
// asked), in hierarchy order.
std::vector<GameObject*> Engine::Impl::Listed(const LabelIndex& index, const std::string& key, bool activeOnly) {
  auto it = index.find(key);
  if (it == index.end()) return {};
  std::vector<GameObject*> out;
  for (GameObject* g : it->second)
    if (!g->IsBeingDestroyed() && (!activeOnly || g->activeInHierarchy())) out.push_back(g);
  SortByHierarchy(out);
  return out;
}

GameObject* Engine::Impl::FirstListed(const LabelIndex& index, const std::string& key) {
  auto it = index.find(key);
  if (it == index.end()) return nullptr;
  GameObject* first = nullptr;
  for (GameObject* g : it->second) {
    if (g->IsBeingDestroyed() || !g->activeInHierarchy() || !InLoadedScene(g)) continue;
    if (!first || OrderKey(g) < OrderKey(first)) first = g;
  }
  return first;
}

GameObject* GameObject::Find(const std::string& name) {
  GameObject* found = nullptr;
  if (name.find('/') != std::string::npos) {
    auto parts = SplitPath(name);
    if (parts.empty()) return nullptr;
    for (Scene* s : Engine::Get().LoadedScenes())
      for (auto& r : s->roots()) {
        if (found) break;
        // Each root offers its first match only. If that one is inactive, the search goes on with
        // the next root.
        if (auto* g = FindByPath(*r, parts, 0); g && g->activeInHierarchy()) found = g;
      }
    return found;
  }
  auto& m = *Engine::Get().impl_;
  return m.FirstListed(m.byName, name);
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
  auto& m = *Engine::Get().impl_;
  return m.FirstListed(m.byTag, tag);
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
  auto& m = *Engine::Get().impl_;
  return m.Listed(m.byTag, tag, true);
}

// Unlike the lookup by tag, this one also returns inactive objects.
std::vector<GameObject*> GameObject::FindAllByName(const std::string& name) {
  auto& m = *Engine::Get().impl_;
  return m.Listed(m.byName, name, false);
}

void GameObject::Destroy(GameObject* obj, float delay) {
  if (!obj || !obj->IsAlive()) return;
  auto& m = *Engine::Get().impl_;
  // Without a delay the object is marked now, which hides it from the name and tag lookups, but
  // its components keep getting their calls until ProcessDestroys at the end of the frame. With a
  // delay of 2 at time 10, it stays unmarked until the first frame at 12 or later.
  if (delay <= 0) obj->destroyRequested_ = true;
  m.SceneChanged();
  m.pendingDestroy.push_back({obj->LifeToken(), obj, nullptr, Time::time + std::max(0.0f, delay)});
}

void GameObject::Destroy(Component* comp, float delay) {
  if (!comp || !comp->IsAlive()) return;
  auto& m = *Engine::Get().impl_;
  // A component marked here gets no further Start, FixedUpdate, Update or LateUpdate, though its
  // OnDestroy comes only at the end of the frame.
  if (delay <= 0) comp->destroyRequested_ = true;
  m.SceneChanged();
  m.pendingDestroy.push_back({comp->LifeToken(), nullptr, comp, Time::time + std::max(0.0f, delay)});
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
  // The whole tree is kept: the lines below climb to the root and move that, because a scene holds
  // only roots.
  if (!obj || !obj->IsAlive()) return;
  while (obj->parent_) obj = obj->parent_;
  auto& m = *Engine::Get().impl_;
  Scene* kept = m.Kept();
  Scene* from = obj->scene_;
  if (from == kept || !from) return;
  auto it = std::find_if(from->roots_.begin(), from->roots_.end(), [&](auto& p) { return p.get() == obj; });
  if (it == from->roots_.end()) return;
  std::unique_ptr<GameObject> moving = std::move(*it);
  from->roots_.erase(it);
  obj->scene_ = kept;
  kept->roots_.push_back(std::move(moving));
  m.HierarchyChanged();
}

// ---------------------------------------------------------------------------------------------
// Transform

Transform* Transform::parent() const {
  return owner_ && owner_->parent_ ? &owner_->parent_->transform : nullptr;
}

namespace {
// Gives every recomputed pose of any transform a number of its own, so a child can tell from its
// parent's number that the parent has changed. 0 means not yet computed.
unsigned long long poseClock = 0;
// The reading pass under way (0: none) and the last one begun.
unsigned long long readingPass = 0;
unsigned long long passesBegun = 0;

// Compares bits rather than values: a NaN then equals itself and does not force a new computation
// each time, and 0 and -0 count as different.
template <class T> bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
}  // namespace

// Each level does what the recursive definitions do, in the same order, so the figures are the
// same to the last bit:
//   position = parent position + parent rotation * (parent scale . local position)
//   rotation = normalised(parent rotation * local rotation), scale = parent scale . local scale
// The root's pose is its local one.
const Transform::PoseCache& Transform::Pose() const {
  PoseCache& c = pose_;
  // Within a reading pass a transform is checked once and then answers without climbing to its
  // parents. A local value changed after that check is not seen until the pass ends.
  if (readingPass != 0 && c.checkedIn == readingPass) return c;
  const Transform* p = parent();
  const PoseCache* up = p ? &p->Pose() : nullptr;
  c.checkedIn = readingPass;
  // The local fields can be written directly, with no call to mark them changed, so the cache
  // compares them with the copies it was computed from. The parent's pose has been brought up to
  // date above, so its stamp covers all the levels over it.
  if (c.stamp != 0 && c.parent == p && c.parentStamp == (up ? up->stamp : 0) && SameBits(c.localPosition, localPosition) &&
      SameBits(c.localRotation, localRotation) && SameBits(c.localScale, localScale))
    return c;
  c.localPosition = localPosition;
  c.localRotation = localRotation;
  c.localScale = localScale;
  c.parent = p;
  c.parentStamp = up ? up->stamp : 0;
  if (up) {
    Vector3 v = up->rotation * Vector3::Scale(up->scale, localPosition);
    c.position = up->position + v;
    c.rotation = (up->rotation * localRotation).Normalized();
    c.scale = Vector3::Scale(up->scale, localScale);
  } else {
    c.position = localPosition;
    c.rotation = localRotation;
    c.scale = localScale;
  }
  c.stamp = ++poseClock;
  return c;
}

// Each pass takes a new number, so checks from earlier passes don't count. A nested pass checks
// everything afresh, and the outer number returns when it ends.
Transform::ReadingPass::ReadingPass() : outer_(readingPass) { readingPass = ++passesBegun; }
Transform::ReadingPass::~ReadingPass() { readingPass = outer_; }

Vector3 Transform::position() const {
  return parent() ? Pose().position : localPosition;
}

void Transform::SetPosition(const Vector3& world) {
  Transform* p = parent();
  localPosition = p ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
  return parent() ? Pose().rotation : localRotation;
}

void Transform::SetRotation(const Quaternion& world) {
  Transform* p = parent();
  // World rotation is parent times local, so the local one is the parent's inverse times the world
  // one.
  localRotation = p ? (p->rotation().Inverse() * world).Normalized() : world.Normalized();
}

void Transform::GetPositionAndRotation(Vector3& world, Quaternion& worldRotation) const {
  if (!parent()) {
    world = localPosition;
    worldRotation = localRotation;
    return;
  }
  const PoseCache& pose = Pose();
  world = pose.position;
  worldRotation = pose.rotation;
}

Vector3 Transform::lossyScale() const {
  return parent() ? Pose().scale : localScale;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  const PoseCache& pose = Pose();
  Vector3 v = pose.rotation * Vector3::Scale(pose.scale, local);
  return pose.position + v;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  // Undoes TransformPoint in reverse order: the offset, then the rotation, then the scale.
  const PoseCache& pose = Pose();
  Vector3 v = pose.rotation.Inverse() * (world - pose.position);
  Vector3 s = pose.scale;
  // An axis scaled to nothing answers 0 instead of infinity; with a scale of 2, a distance of 4
  // becomes 2.
  auto inv = [](float a) { return std::fabs(a) < 1e-9f ? 0.0f : 1.0f / a; };
  return {v.x * inv(s.x), v.y * inv(s.y), v.z * inv(s.z)};
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(const Vector3& e, bool worldSpace) {
  Quaternion q = Quaternion::Euler(e);
  // Multiplying on the left turns about the world's axes, on the right about the object's own.
  if (worldSpace) SetRotation(q * rotation());
  else localRotation = (localRotation * q).Normalized();
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
  Vector3 dir = target - position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (dir.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(dir, up));
}

int Transform::childCount() const { return owner_ ? static_cast<int>(owner_->children_.size()) : 0; }

Transform* Transform::GetChild(int index) const {
  if (!owner_ || index < 0 || index >= childCount()) return nullptr;
  return &owner_->children_[index]->transform;
}

Transform* Transform::Find(const std::string& path) const {
  if (!owner_) return nullptr;
  auto parts = SplitPath(path);
  // The first part names a child, not this object. At each level the first child of that name is
  // taken and no other tried, so for B/C with two children B, a C under the second is not found.
  // An empty path answers null.
  const GameObject* cur = owner_;
  for (auto& part : parts) {
    const GameObject* next = nullptr;
    for (auto& ch : cur->children_)
      if (ch->name == part) { next = ch.get(); break; }
    if (!next) return nullptr;
    cur = next;
  }
  return parts.empty() ? nullptr : const_cast<Transform*>(&cur->transform);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* obj = owner_;
  if (!obj) return;
  GameObject* np = newParent ? newParent->owner_ : nullptr;
  if (np == obj->parent_) return;
  for (GameObject* g = np; g; g = g->parent_)
    if (g == obj) return;  // no cycles
  bool wasActive = obj->activeInHierarchy();
  // The world pose is read before the move; afterwards it would be worked out from the new parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  std::vector<std::unique_ptr<GameObject>>* from = obj->parent_ ? &obj->parent_->children_ : &obj->scene()->roots_;
  auto it = std::find_if(from->begin(), from->end(), [&](auto& p) { return p.get() == obj; });
  if (it == from->end()) return;
  Scene* sceneBefore = obj->scene();
  std::unique_ptr<GameObject> moving = std::move(*it);
  from->erase(it);
  Engine::Get().impl_->HierarchyChanged();
  if (np) {
    // Parent and scene change together: a child has no scene of its own, and an object that
    // becomes a root returns to the scene its old root was in.
    obj->parent_ = np;
    obj->scene_ = nullptr;
    np->children_.push_back(std::move(moving));
  } else {
    obj->parent_ = nullptr;
    obj->scene_ = sceneBefore;
    sceneBefore->roots_.push_back(std::move(moving));
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    // The local scale is the world scale divided by the new parent's: 3 under a parent of 2 gives
    // 1.5. On an axis where the parent's scale is 0 the world value is kept.
    Vector3 ps = parent() ? parent()->lossyScale() : Vector3::one();
    auto div = [](float a, float b) { return std::fabs(b) < 1e-9f ? a : a / b; };
    localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  bool nowActive = obj->activeInHierarchy();
  // Scripts are told last, when the tree and the pose are final. An object that is itself switched
  // off was inactive before and after, so nothing is sent.
  if (wasActive != nowActive && obj->active_) obj->PropagateActivation(nowActive);
}

void Transform::SetAsLastSibling() {
  if (!owner_) return;
  auto* list = owner_->parent_ ? &owner_->parent_->children_ : (owner_->scene_ ? &owner_->scene_->roots_ : nullptr);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == owner_; });
  if (it == list->end()) return;
  // Moves the object to the end and keeps the others in order: A B C D with B chosen becomes A C D
  // B.
  std::rotate(it, it + 1, list->end());
  Engine::Get().impl_->HierarchyChanged();
}

int Transform::GetSiblingIndex() const {
  if (!owner_) return 0;
  auto* list = owner_->parent_ ? &owner_->parent_->children_ : (owner_->scene_ ? &owner_->scene_->roots_ : nullptr);
  if (!list) return 0;
  for (std::size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == owner_) return static_cast<int>(i);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Component

Transform& Component::transform() const { return gameObject->transform; }

const std::string& Component::name() const { return gameObject->name; }

// Answers whether OnEnable has been delivered, not what the flags say, so it is false for
// components of a scene still being built.
bool Component::isActiveAndEnabled() const { return enabledState_; }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  auto& m = *Engine::Get().impl_;
  m.SceneChanged();
  // While the scene is being built only the flag is set; WakeScene acts on it later.
  if (!gameObject || (m.building && gameObject->scene() == m.building)) return;
  if (value) {
    // A component that has not had its Awake is left alone: Activate will see the flag when its
    // object first becomes active.
    if (awoken_ && gameObject->activeInHierarchy()) m.Activate(this);
  } else {
    m.Deactivate(this);
  }
}

void Component::Invoke(const std::string& name, float seconds) { Invoke(name, seconds, nullptr); }

void Component::Invoke(const std::string& name, float seconds, std::function<void()> fn) {
  // The -1 marks a single call. Timed calls run right after the updates, so a delay of 0 set in
  // Update fires in the same frame, and one set in LateUpdate fires in the next.
  Engine::Get().impl_->invokes.push_back({this, LifeToken(), name, Time::time + std::max(0.0f, seconds), -1, std::move(fn)});
}

void Component::InvokeRepeating(const std::string& name, float delay, float rate) {
  InvokeRepeating(name, delay, rate, nullptr);
}

void Component::InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> fn) {
  // The rate is kept from going below 0, because a negative value would read as a single call. A
  // rate of 0 fires once every frame.
  Engine::Get().impl_->invokes.push_back(
      {this, LifeToken(), name, Time::time + std::max(0.0f, delay), std::max(0.0f, rate), std::move(fn)});
}

void Component::CancelInvoke(const std::string& name) {
  // Entries are only marked: this may be called from a timed call, while RunInvokes is walking the
  // same list.
  for (auto& i : Engine::Get().impl_->invokes)
    if (i.owner == this && i.name == name) i.cancelled = true;
}

void Component::CancelInvoke() { Engine::Get().impl_->CancelInvokesOf(this); }

bool Component::IsInvoking(const std::string& name) const {
  for (auto& i : Engine::Get().impl_->invokes)
    if (i.owner == this && i.name == name && !i.cancelled) return true;
  return false;
}

bool Component::IsInvoking() const {
  for (auto& i : Engine::Get().impl_->invokes)
    if (i.owner == this && !i.cancelled) return true;
  return false;
}

RoutineId Component::StartCoroutine(Routine routine) {
  auto& m = *Engine::Get().impl_;
  if (!routine.Valid()) return {};
  // Only the object has to be active; a disabled component may start a coroutine.
  if (!gameObject || !gameObject->activeInHierarchy()) {
    Log::Error("Coroutine couldn't be started because the game object '" + (gameObject ? gameObject->name : std::string("?")) +
               "' is inactive!");
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = m.nextRoutineId++;
  entry->owner = this;
  entry->life = LifeToken();
  // The entry takes over the coroutine frame, which the sweep in RunRoutines or a Reset frees.
  entry->handle = routine.Release();
  RoutineEntry* raw = entry.get();
  m.routines.push_back(std::move(entry));
  // Runs at once up to its first wait.
  raw->running = true;
  try {
    raw->handle.resume();
  } catch (...) {
  }
  raw->running = false;
  // A routine that finished without waiting is left for the next sweep; the caller still gets its
  // id.
  if (raw->handle.done()) raw->cancelled = true;
  return {raw->id};
}

void Component::StopCoroutine(RoutineId id) {
  // Only a routine of this component can be stopped. One that stops itself runs on to its next
  // wait and is not resumed after it.
  for (auto& r : Engine::Get().impl_->routines)
    if (r->id == id.id && r->owner == this) r->cancelled = true;
}

void Component::StopAllCoroutines() { Engine::Get().impl_->StopRoutinesOf(this); }

// ---------------------------------------------------------------------------------------------
// Routine waits

void Routine::promise_type::unhandled_exception() {
  failed = true;
  try {
    // Thrown again only to learn its type. The handler then returns normally, so the coroutine
    // goes to its end and counts as finished.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Coroutine failed: ") + e.what());
  } catch (...) {
    Log::Error("Coroutine failed");
  }
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::Seconds;
  // Measured on the scaled clock, so the wait stands still while the time scale is 0; the realtime
  // wait below does not.
  h.promise().until = Time::time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::Realtime;
  h.promise().until = Time::unscaledTime + seconds;
}

void WaitForNextFrame::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::NextFrame;
  h.promise().frame = Time::frameCount;
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const { h.promise().wait = WaitKind::EndOfFrame; }

void WaitUntil::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::Until;
  h.promise().predicate = predicate;
}

bool ChildAwait::await_suspend(Routine::Handle h) {
  if (!inner) return false;
  // The awaited routine runs at once up to its first wait. If it finishes there, it is freed and
  // the false answer lets the caller go on without suspending.
  inner.resume();
  if (inner.done()) {
    DestroyRoutineHandle(inner);
    inner = {};
    return false;
  }
  h.promise().wait = WaitKind::Child;
  // From here StepRoutine drives the inner routine through this handle and frees it when it is
  // done.
  h.promise().child = inner;
  return true;
}

// ---------------------------------------------------------------------------------------------
// SceneManager

void SceneManager::Register(const std::string& name, int buildIndex, SceneBuilder builder) {
  auto& m = *Engine::Get().impl_;
  for (auto& s : m.registered)
    if (s.name == name) {
      // Registering a known name again replaces its index and builder in place, so a name never
      // appears twice.
      s.buildIndex = buildIndex;
      s.builder = std::move(builder);
      return;
    }
  m.registered.push_back({name, buildIndex, std::move(builder)});
}

bool SceneManager::IsRegistered(const std::string& name) { return Engine::Get().impl_->FindScene(name) != nullptr; }

std::string SceneManager::NameOfBuildIndex(int buildIndex) {
  auto* s = Engine::Get().impl_->FindScene(buildIndex);
  return s ? s->name : "";
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(Engine::Get().impl_->registered.size()); }

void SceneManager::LoadScene(const std::string& name) {
  auto& m = *Engine::Get().impl_;
  if (!m.FindScene(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return;
  }
  // The load happens at the end of the frame, so the code after this call still runs in the old
  // scene. An unknown name was refused above, and a load already waiting then stays as it was.
  m.pendingLoad = name;
}

void SceneManager::LoadScene(int buildIndex) {
  auto* s = Engine::Get().impl_->FindScene(buildIndex);
  if (!s) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it has not been added to the build settings");
    return;
  }
  LoadScene(s->name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto& m = *Engine::Get().impl_;
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = name;
  if (!m.FindScene(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    // The caller has to expect null for an unknown scene.
    return nullptr;
  }
  // Shared with the caller, who reads the progress and can hold the switch back through
  // allowSceneActivation.
  m.asyncOps.push_back(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto* s = Engine::Get().impl_->FindScene(buildIndex);
  if (!s) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it has not been added to the build settings");
    return nullptr;
  }
  return LoadSceneAsync(s->name);
}

Scene* SceneManager::GetActiveScene() { return Engine::Get().impl_->active.get(); }

std::string SceneManager::ActiveSceneName() {
  auto* s = GetActiveScene();
  return s ? s->name() : "";
}

const std::vector<std::string>& SceneManager::History() { return Engine::Get().impl_->history; }

int SceneManager::AddSceneLoaded(std::function<void(Scene&)> fn) {
  auto& m = *Engine::Get().impl_;
  // Both listener lists draw on one counter, so an id names one listener and RemoveListener can
  // simply look in both.
  m.loaded.push_back({m.nextListenerId, std::move(fn)});
  return m.nextListenerId++;
}

int SceneManager::AddSceneUnloaded(std::function<void(Scene&)> fn) {
  auto& m = *Engine::Get().impl_;
  m.unloaded.push_back({m.nextListenerId, std::move(fn)});
  return m.nextListenerId++;
}

void SceneManager::RemoveListener(int id) {
  auto& m = *Engine::Get().impl_;
  auto pred = [&](const Listener& l) { return l.id == id; };
  // A scene change under way walks its own copy of the list, so a listener removed during it may
  // still get that call.
  m.loaded.erase(std::remove_if(m.loaded.begin(), m.loaded.end(), pred), m.loaded.end());
  m.unloaded.erase(std::remove_if(m.unloaded.begin(), m.unloaded.end(), pred), m.unloaded.end());
}
