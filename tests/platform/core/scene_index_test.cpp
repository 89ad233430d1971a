// The engine answers lookups by name, tag and component type from indexes it keeps as objects
// come and go. These tests hold every answer against a plain walk of the loaded scenes in
// hierarchy order (the active scene first), through creation, destruction (at the end of the
// frame and mid-frame), renaming, retagging, reparenting, reordering, switching on and off,
// keeping across loads and scene loads.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"

namespace {

// Two empty types, one derived from the other, to check that a search for the base also finds the
// derived one.
class Marker : public Component {};
class SubMarker : public Marker {};

// Every object of the loaded scenes, pre-order, the active scene first.
std::vector<GameObject*> Walk() {
  // Leaves nothing out: inactive objects and those being destroyed are listed too, and each lookup
  // below applies its own conditions. A parent comes before its children.
  std::vector<GameObject*> out;
  // A std::function because the lambda has to call itself by name.
  std::function<void(GameObject&)> walk = [&](GameObject& g) {
    out.push_back(&g);
    for (auto& ch : g.children()) walk(*ch);
  };
  for (Scene* s : Engine::Get().LoadedScenes())
    for (auto& r : s->roots()) walk(*r);
  return out;
}

// Needs the object to be on, along with all its parents, and not being destroyed; the first match
// in hierarchy order wins.
GameObject* WalkFind(const std::string& name) {
  for (GameObject* g : Walk())
    if (g->name == name && g->activeInHierarchy() && !g->IsBeingDestroyed()) return g;
  return nullptr;
}

// Unlike WalkFind this takes inactive objects too, and leaves out only those being destroyed.
std::vector<GameObject*> WalkAllByName(const std::string& name) {
  std::vector<GameObject*> out;
  for (GameObject* g : Walk())
    if (g->name == name && !g->IsBeingDestroyed()) out.push_back(g);
  return out;
}

std::vector<GameObject*> WalkWithTag(const std::string& tag) {
  std::vector<GameObject*> out;
  for (GameObject* g : Walk())
    if (g->tag == tag && g->activeInHierarchy() && !g->IsBeingDestroyed()) out.push_back(g);
  return out;
}

// The strict comparison keeps the earlier camera on equal depths: with depths 0, 1 and 1 in
// hierarchy order the second is chosen. There is no test for an object being destroyed here, so
// its camera counts until the frame ends.
Camera* WalkMainCamera() {
  Camera* best = nullptr;
  for (GameObject* g : Walk()) {
    if (!g->activeInHierarchy()) continue;
    for (auto& comp : g->components())
      if (auto* c = dynamic_cast<Camera*>(comp.get()); c && c->enabled() && (!best || c->depth > best->depth)) best = c;
  }
  return best;
}

// The first enabled light on an active object wins; no other property of the light matters.
Light* WalkMainLight() {
  for (GameObject* g : Walk()) {
    if (!g->activeInHierarchy()) continue;
    for (auto& comp : g->components())
      if (auto* l = dynamic_cast<Light*>(comp.get()); l && l->enabled()) return l;
  }
  return nullptr;
}

// Inactive objects count, which matches passing true to FindObjectOfType. Objects being destroyed
// are passed over, while WalkAllMarkers applies no condition at all.
Marker* WalkFirstMarker() {
  for (GameObject* g : Walk())
    if (!g->IsBeingDestroyed())
      if (auto* m = g->GetComponent<Marker>()) return m;
  return nullptr;
}

std::vector<Marker*> WalkAllMarkers() {
  std::vector<Marker*> out;
  for (GameObject* g : Walk())
    for (auto& comp : g->components())
      if (auto* m = dynamic_cast<Marker*>(comp.get())) out.push_back(m);
  return out;
}

// Few names and tags, so that random changes often give several objects the same one and the order
// among them gets tested.
const std::vector<std::string> kNames = {"a", "b", "c", "Canvas"};
const std::vector<std::string> kTags = {"Untagged", "Player", "Home"};

// Every lookup the engine answers against the walk, for every name and tag in play.
void ExpectLookupsMatchTheWalk(const std::string& when) {
  // Adds the step's description to every failure below, which would otherwise not say after which
  // change the answers parted.
  SCOPED_TRACE(when);
  for (const std::string& name : kNames) {
    EXPECT_EQ(GameObject::Find(name), WalkFind(name)) << "Find " << name;
    EXPECT_EQ(GameObject::FindAllByName(name), WalkAllByName(name)) << "FindAllByName " << name;
  }
  for (const std::string& tag : kTags) {
    auto all = WalkWithTag(tag);
    EXPECT_EQ(GameObject::FindWithTag(tag), all.empty() ? nullptr : all.front()) << "FindWithTag " << tag;
    EXPECT_EQ(GameObject::FindGameObjectsWithTag(tag), all) << "FindGameObjectsWithTag " << tag;
  }
  EXPECT_EQ(Camera::main(), WalkMainCamera());
  EXPECT_EQ(Light::main(), WalkMainLight());
  EXPECT_EQ(GameObject::FindObjectOfType<Marker>(true), WalkFirstMarker());
  EXPECT_EQ(GameObject::AllComponentsOfType<Marker>(), WalkAllMarkers());
}

class SceneIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
  }
  void TearDown() override { Engine::Get().Reset(); }
  Engine& engine = Engine::Get();
};

TEST_F(SceneIndexTest, LookupsFollowEveryChangeOfTheHierarchy) {
  GameObject* root = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", root);
  GameObject* a2 = GameObject::Create("a", b);
  GameObject* c = GameObject::Create("c");
  GameObject* a3 = GameObject::Create("a");
  ExpectLookupsMatchTheWalk("built");
  EXPECT_EQ(GameObject::FindAllByName("a"), (std::vector<GameObject*>{root, a2, a3})) << "hierarchy order";

  // This also takes out "b" and the "a" beneath it, which leaves a3, a root of its own, as the
  // only "a" to find.
  root->SetActive(false);
  ExpectLookupsMatchTheWalk("root off");
  EXPECT_EQ(GameObject::Find("a"), a3) << "an object under a switched-off parent is not found";
  EXPECT_EQ(GameObject::FindAllByName("b"), (std::vector<GameObject*>{b})) << "inactive objects are listed by name";
  root->SetActive(true);

  a3->transform.SetParent(&c->transform);
  ExpectLookupsMatchTheWalk("reparented");
  // The order is now c with a3 under it, then root with b and a2. Only the order of the siblings
  // changed, yet the first "a" is a different object.
  root->transform.SetAsLastSibling();
  ExpectLookupsMatchTheWalk("root last");
  EXPECT_EQ(GameObject::Find("a"), a3) << "now the first 'a' in hierarchy order";

  // Looks like a plain assignment, but the name index has to follow it: "b" must find nothing
  // afterwards, and the object must show up under "c".
  b->name = "c";
  ExpectLookupsMatchTheWalk("renamed");
  EXPECT_EQ(GameObject::FindAllByName("c"), (std::vector<GameObject*>{c, b}));
  EXPECT_TRUE(GameObject::FindAllByName("b").empty());
  c->name = "Can";
  // Appending is another way to change a name in place, and the index has to notice that as well.
  c->name += "vas";
  EXPECT_EQ(GameObject::Find("Canvas"), c);
  ExpectLookupsMatchTheWalk("appended to");

  a2->tag = "Player";
  c->tag = "Player";
  ExpectLookupsMatchTheWalk("tagged");
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{c, a2}));
  a2->tag = "Untagged";
  ExpectLookupsMatchTheWalk("untagged");

  // The object leaves the active scene and takes its child a3 along, so a3 moves behind the two
  // "a" objects that stay.
  GameObject::DontDestroyOnLoad(c);
  ExpectLookupsMatchTheWalk("kept");
  EXPECT_EQ(GameObject::FindAllByName("a").back(), a3) << "kept objects come after the active scene";
}

TEST_F(SceneIndexTest, DestroyedObjectsLeaveTheLookupsAsTheWalkSaysMidFrameToo) {
  GameObject* parent = GameObject::Create("a");
  GameObject* child = GameObject::Create("b", parent);
  GameObject* later = GameObject::Create("c");
  // Only the object asked for counts as being destroyed. Its child goes with it at the end of the
  // frame but can be found until then.
  GameObject::Destroy(parent);
  GameObject::Destroy(later, 1.0f);
  ExpectLookupsMatchTheWalk("destroy asked");
  EXPECT_EQ(GameObject::Find("a"), nullptr) << "an object being destroyed is not found";
  EXPECT_EQ(GameObject::Find("b"), child) << "its child is, until the frame ends";
  EXPECT_EQ(GameObject::Find("c"), later) << "a delayed destruction has not started";
  engine.Step(1);
  ExpectLookupsMatchTheWalk("frame ended");
  EXPECT_EQ(GameObject::Find("b"), nullptr);
  // 1.1 s is more than the delay of one second, whatever the frame above added.
  engine.Advance(1.1);
  ExpectLookupsMatchTheWalk("delay over");
  EXPECT_EQ(GameObject::Find("c"), nullptr);
}

// Looks itself up by name and renames others while its object is being destroyed.
class Farewell : public Component {
 public:
  // Static, so the answers can still be read when the component that wrote them is gone.
  static inline std::vector<std::string> seen;
  void OnDestroy() override {
    seen.push_back(GameObject::Find("a") ? "a found" : "a gone");
    seen.push_back(GameObject::Find("b") ? "b found" : "b gone");
    // Renames an object while the engine is in the middle of removing another, so the name index
    // changes during its own upkeep.
    if (GameObject* other = GameObject::Find("c")) other->name = "a";
  }
};

TEST_F(SceneIndexTest, LookupsDuringDestructionAndSceneLoadsMatchTheWalk) {
  Farewell::seen.clear();
  SceneManager::Register("One", 0, [](Scene&) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Farewell>();
    GameObject::Create("b", a);
    GameObject::Create("c");
  });
  SceneManager::Register("Two", 1, [](Scene&) { GameObject::Create("b"); });
  SceneManager::LoadScene("One");
  engine.Step(1);
  ExpectLookupsMatchTheWalk("scene one");

  GameObject::Destroy(GameObject::Find("a"));
  engine.Step(1);
  // "a" is already being destroyed and so is hidden from Find, while its child "b" hasn't been
  // removed yet when OnDestroy runs.
  EXPECT_EQ(Farewell::seen, (std::vector<std::string>{"a gone", "b found"}));
  ExpectLookupsMatchTheWalk("after the destruction");
  ASSERT_NE(GameObject::Find("a"), nullptr) << "'c' was renamed while 'a' was going";
  // The former "c" now carries the component, so that the scene load below destroys an object that
  // makes lookups too.
  GameObject::Find("a")->AddComponent<Farewell>();

  Farewell::seen.clear();
  SceneManager::LoadScene("Two");
  engine.Step(1);
  // The new scene has a "b" of its own, so "b gone" also shows that it can't be found yet while
  // the old scene is taken down.
  EXPECT_EQ(Farewell::seen, (std::vector<std::string>{"a gone", "b gone"})) << "the old scene is out of reach";
  ExpectLookupsMatchTheWalk("scene two");
  EXPECT_NE(GameObject::Find("b"), nullptr);
}

TEST_F(SceneIndexTest, ComponentLookupsKeepHierarchyOrderAndTheOldChoices) {
  GameObject* first = GameObject::Create("a");
  GameObject* second = GameObject::Create("b");
  // The second object gets its camera first, so the order of adding and the order of the hierarchy
  // disagree, and only the latter may decide.
  auto* low = second->AddComponent<Camera>();
  auto* high = first->AddComponent<Camera>();
  high->depth = 1;
  auto* tie = second->AddComponent<Camera>();
  tie->depth = 1;
  ExpectLookupsMatchTheWalk("two cameras of depth 1");
  EXPECT_EQ(Camera::main(), high) << "the first in hierarchy order wins a tie";
  high->SetEnabled(false);
  EXPECT_EQ(Camera::main(), tie);
  // Both remaining cameras, the one of depth 0 and the one of depth 1, sit on this object, so none
  // is left.
  second->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  ExpectLookupsMatchTheWalk("no camera on");
  (void)low;

  auto* sub = second->AddComponent<SubMarker>();
  auto* plain = first->AddComponent<Marker>();
  ExpectLookupsMatchTheWalk("markers");
  EXPECT_EQ(GameObject::FindObjectOfType<Marker>(true), plain);
  EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), plain);
  // Destroys the component, not its object. A search for one marker passes over it at once, before
  // the frame ends.
  GameObject::Destroy(plain);
  ExpectLookupsMatchTheWalk("marker being destroyed");
  EXPECT_EQ(GameObject::FindObjectOfType<Marker>(true), sub) << "a derived class counts";
  EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), nullptr) << "its object is switched off";
  engine.Step(1);
  ExpectLookupsMatchTheWalk("marker gone");

  // Added before the lamp, but to the later object, which is also switched off at this point.
  auto* sun = second->AddComponent<Light>();
  auto* lamp = first->AddComponent<Light>();
  EXPECT_EQ(Light::main(), lamp);
  second->SetActive(true);
  // As a child of the first object it still comes after it, so the lamp stays the main light until
  // it is disabled.
  second->transform.SetParent(&first->transform);
  EXPECT_EQ(Light::main(), lamp);
  lamp->SetEnabled(false);
  EXPECT_EQ(Light::main(), sun);
  ExpectLookupsMatchTheWalk("lights");
}

// Random changes of every kind, checked after each one; seeded, so a failure repeats.
TEST_F(SceneIndexTest, RandomChangesNeverPartTheIndexFromTheWalk) {
  std::mt19937 random(7);
  // Gives 0 to n - 1. Needs n above zero, since it takes a remainder.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Refs rather than pointers: entries whose object has been destroyed turn empty, and live()
  // skips them.
  std::vector<Ref<GameObject>> made;
  auto live = [&] {
    std::vector<GameObject*> out;
    for (auto& r : made)
      if (r) out.push_back(r.get());
    return out;
  };
  for (int step = 0; step < 400; ++step) {
    std::vector<GameObject*> objects = live();
    GameObject* any = objects.empty() ? nullptr : objects[pick(int(objects.size()))];
    // May be the same object as `any` or one beneath it, so the reparent case also asks for
    // parents that would close a loop.
    GameObject* other = objects.empty() ? nullptr : objects[pick(int(objects.size()))];
    std::string what;
    // With no object left the only choice is to create one. Creation has two of the 13 cases,
    // which helps to make up for destruction.
    switch (objects.empty() ? 0 : pick(13)) {
      case 0:
      case 1:
        made.emplace_back(GameObject::Create(kNames[pick(int(kNames.size()))], pick(2) ? any : nullptr));
        what = "create";
        break;
      case 2: any->name = kNames[pick(int(kNames.size()))], what = "rename"; break;
      case 3: any->tag = kTags[pick(int(kTags.size()))], what = "retag"; break;
      case 4: any->SetActive(!any->activeSelf()), what = "switch"; break;
      case 5: any->transform.SetParent(pick(3) ? &other->transform : nullptr), what = "reparent"; break;
      case 6: any->transform.SetAsLastSibling(), what = "last sibling"; break;
      // Half of the destructions are delayed, so objects also go through the other changes while
      // their end is still pending.
      case 7: GameObject::Destroy(any, pick(2) ? 0.0f : 0.05f), what = "destroy"; break;
      case 8:
        // Half of the additions are cameras, a quarter lights and a quarter markers. Depths run
        // from 0 to 2 only, so ties are common.
        if (pick(2)) any->AddComponent<Camera>()->depth = pick(3);
        else if (pick(2)) any->AddComponent<Light>();
        else any->AddComponent<SubMarker>();
        what = "add component";
        break;
      case 9: GameObject::DontDestroyOnLoad(any), what = "keep"; break;
      case 10: engine.Step(1), what = "frame"; break;
      case 11:
        // A camera's depth is a plain field: no call tells the engine it changed.
        if (auto* camera = any->GetComponent<Camera>()) camera->depth = pick(3);
        what = "depth";
        break;
      case 12:
        // An object without components is left alone, as pick(0) would divide by zero.
        if (!any->components().empty()) {
          Component* c = any->components()[pick(int(any->components().size()))].get();
          c->SetEnabled(!c->enabled());
        }
        what = "enable";
        break;
    }
    ExpectLookupsMatchTheWalk("step " + std::to_string(step) + " " + what);
    // Once the two have parted, later steps would mostly report the same difference again, so the
    // first one ends the test.
    if (HasFailure()) return;
  }
}

// Start in the order components were added; one switched on by a Start further down gets its
// Start in the same pass, one added by a Start waits for the next.
class Starter : public Component {
 public:
  static inline std::vector<std::string> order;
  std::function<void()> onStart;
  void Start() override {
    order.push_back(name() + ".Start");
    if (onStart) onStart();
  }
};

TEST_F(SceneIndexTest, StartsRunInTheOrderComponentsWereAdded) {
  Starter::order.clear();
  // Switched off before the component is added, so its Start isn't due until the object is
  // switched on, though its place in the order is already taken.
  GameObject* earlier = GameObject::Create("earlier");
  earlier->SetActive(false);
  earlier->AddComponent<Starter>();
  auto* first = GameObject::Create("first")->AddComponent<Starter>();
  GameObject* later = GameObject::Create("later");
  later->SetActive(false);
  later->AddComponent<Starter>();
  GameObject::Create("second")->AddComponent<Starter>();
  // The places are earlier, first, later, second. When "first" starts, the pass has gone by
  // "earlier" but has not reached "later", so only "later" is still in time for it.
  first->onStart = [&] {
    earlier->SetActive(true);
    later->SetActive(true);
    GameObject::Create("added")->AddComponent<Starter>();
  };
  engine.frameTime = 0.01;  // no fixed step: the next pass is the one before Update
  engine.Step(1);
  EXPECT_EQ(Starter::order,
            (std::vector<std::string>{"first.Start", "later.Start", "second.Start", "earlier.Start", "added.Start"}))
      << "'later' comes after 'first' and starts in the same pass; 'earlier' was passed already and 'added' is new:"
         " both wait for the next pass";
}

// Update reaches a class that has it, however the classes above it are built.
class OnlyLate : public Component {
 public:
  int late = 0;
  // The only step this class has; the engine must call it although Update and FixedUpdate are left
  // out.
  void LateUpdate() override { ++late; }
};
class Base : public Component {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};
// Has no Update of its own, so the engine must recognise the one inherited from Base.
class Derived : public Base {};

TEST_F(SceneIndexTest, StepsReachEveryClassThatHasThem) {
  auto* late = GameObject::Create("late")->AddComponent<OnlyLate>();
  auto* derived = GameObject::Create("derived")->AddComponent<Derived>();
  engine.Step(3);
  EXPECT_EQ(late->late, 3);
  EXPECT_EQ(derived->updates, 3);
  late->SetEnabled(false);
  engine.Step(1);
  late->SetEnabled(true);
  engine.Step(2);
  // Three frames, none while it was off, then two more. Switching back on has to put it into the
  // LateUpdate pass again.
  EXPECT_EQ(late->late, 5);
}

// The world pose is kept between asks; a change anywhere above must show at once, and the figures
// are those of the parent-by-parent definition.
Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// Works from the root down and normalizes after each product, but leaves a root's rotation as it
// is. The exact comparison below depends on these same steps, since rounding differs with any
// other order.
Quaternion ReferenceRotation(const Transform& t) {
  return t.parent() ? (ReferenceRotation(*t.parent()) * t.localRotation).Normalized() : t.localRotation;
}
// Multiplies axis by axis and ignores rotation, so a turned child under an uneven scale gets only
// an approximation of its true size.
Vector3 ReferenceScale(const Transform& t) {
  return t.parent() ? Scale(ReferenceScale(*t.parent()), t.localScale) : t.localScale;
}
Vector3 ReferencePosition(const Transform& t) {
  const Transform* p = t.parent();
  if (!p) return t.localPosition;
  // The parent's scale goes on before its rotation. Without rotation, a parent at x = 10 with
  // scale 2 puts a child at local x = 1 at 12.
  Vector3 v = ReferenceRotation(*p) * Scale(ReferenceScale(*p), t.localPosition);
  return ReferencePosition(*p) + v;
}
// Compares the bits, not the values: 0.0 and -0.0 count as different. No tolerance is wanted, so a
// kept pose that was worked out in another way also fails.
bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }

TEST_F(SceneIndexTest, WorldPosesFollowEveryChangeAboveThem) {
  GameObject* top = GameObject::Create("top");
  GameObject* mid = GameObject::Create("mid", top);
  GameObject* low = GameObject::Create("low", mid);
  GameObject* other = GameObject::Create("other");
  std::mt19937 random(3);
  // Whole numbers from -1000 to 1000 divided by 137, so roughly -7.3 to 7.3, with fractions that
  // bring out rounding.
  auto value = [&] { return static_cast<float>(static_cast<int>(random() % 2001) - 1000) / 137.0f; };
  std::vector<GameObject*> all = {top, mid, low, other};
  for (int step = 0; step < 300; ++step) {
    GameObject* g = all[random() % all.size()];
    switch (random() % 5) {
      case 0: g->transform.localPosition = {value(), value(), value()}; break;
      case 1: g->transform.localRotation = Quaternion::Euler({value() * 30, value() * 30, value() * 30}); break;
      // Stays between about 0.27 and 1.73, so no scale becomes zero or negative.
      case 2: g->transform.localScale = {1 + value() / 10, 1 + value() / 10, 1 + value() / 10}; break;
      // Only `mid` changes parents, and both candidates stay roots, so no loop can arise. `low`
      // moves along and must show the new poses.
      case 3: mid->transform.SetParent(random() % 2 ? &other->transform : &top->transform, random() % 2 == 0); break;
      case 4: g->transform.Rotate({value(), value(), value()}); break;
    }
    // Looks at all four objects, not just the changed one. Reading them also fills in the kept
    // poses, so the next step's change has something stale to replace.
    for (GameObject* o : all) {
      const Transform& t = o->transform;
      ASSERT_TRUE(SameBits(t.position(), ReferencePosition(t))) << o->name << " at step " << step;
      ASSERT_TRUE(SameBits(t.rotation(), ReferenceRotation(t))) << o->name << " at step " << step;
      ASSERT_TRUE(SameBits(t.lossyScale(), ReferenceScale(t))) << o->name << " at step " << step;
    }
  }
}

// A pass that only reads poses looks at the parents the objects share once; it still answers
// every object's own pose, and a change made after it is seen.
TEST_F(SceneIndexTest, PosesReadInOnePassMatchThePosesReadOneByOne) {
  GameObject* top = GameObject::Create("top");
  GameObject* mid = GameObject::Create("mid", top);
  std::vector<GameObject*> leaves;
  for (int i = 0; i < 4; ++i) {
    // Leaves 1 and 3 go under `mid`, 0 and 2 directly under `top`, so the pass meets shared
    // parents at two depths.
    leaves.push_back(GameObject::Create("leaf", i % 2 ? mid : top));
    leaves.back()->transform.localPosition = {float(i), 1.5f * float(i), -2.0f};
    leaves.back()->transform.localRotation = Quaternion::Euler({10.0f * float(i), 35.0f, 0});
  }
  std::mt19937 random(11);
  auto value = [&] { return static_cast<float>(static_cast<int>(random() % 2001) - 1000) / 137.0f; };
  for (int step = 0; step < 100; ++step) {
    // Takes turns: `top` moves every leaf, `mid` only its own two, and a leaf only itself. What
    // one pass worked out for the parents must not leak into the next.
    GameObject* g = step % 3 == 0 ? top : step % 3 == 1 ? mid : leaves[random() % leaves.size()];
    g->transform.localPosition = {value(), value(), value()};
    g->transform.localRotation = Quaternion::Euler({value() * 30, value() * 30, value() * 30});
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
    {
      // Lasts for this block only, which just reads. The results are copied out and compared after
      // it has ended, and the next change is also made outside it.
      Transform::ReadingPass reading;
      for (GameObject* leaf : leaves) {
        Vector3 p;
        Quaternion r;
        leaf->transform.GetPositionAndRotation(p, r);
        positions.push_back(p);
        rotations.push_back(r);
      }
    }
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      ASSERT_TRUE(SameBits(positions[i], ReferencePosition(leaves[i]->transform))) << "leaf " << i << " at step " << step;
      ASSERT_TRUE(SameBits(rotations[i], ReferenceRotation(leaves[i]->transform))) << "leaf " << i << " at step " << step;
    }
  }
}

}  // namespace
