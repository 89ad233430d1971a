/*
 * Turns a layout's scenery entries into game objects under the ramp, in two passes. The first
 * creates each object and its children, with shape, collider and keyframes, and records it by name
 * and beside its entry. The second looks up each entry's kind in a table and runs the setup that
 * adds its script. Splitting the passes lets a script refer to an object listed after it. Bad
 * names and kinds are logged, and the rest is still built.
 */
#include "run/scenery/scenery_layout.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "run/ramp_layout.h"
#include "run/scenery/axis_rotator.h"
#include "run/scenery/base_mouse_look.h"
#include "run/scenery/cloud_move.h"
#include "run/scenery/follow_ship.h"
#include "run/scenery/heli_movement.h"
#include "run/scenery/inert_scenery.h"
#include "run/scenery/make_animtrue1.h"
#include "run/scenery/material_change.h"
#include "run/scenery/random_selector.h"
#include "run/scenery/rotate_object.h"
#include "run/scenery/uv_mapping.h"

namespace {

using Names = std::map<std::string, GameObject*>;

// A missing key or a value that is not a number gives the fallback.
float Number(const Value& v, const char* key, float fallback) {
  return v[key].IsNumber() ? static_cast<float>(v[key].AsDouble()) : fallback;
}

Vector3 VectorOr(const Value& v, Vector3 fallback) {
  // `fallback` is a local copy that the read may overwrite, so it comes back unchanged when
  // nothing is read into it.
  RampLayout::ReadVector(v, fallback);
  return fallback;
}

MeshShape ShapeOf(const std::string& name) {
  static const std::map<std::string, MeshShape> shapes = {{"Box", MeshShape::Box},           {"Wedge", MeshShape::Wedge},
                                                          {"Cylinder", MeshShape::Cylinder}, {"Sphere", MeshShape::Sphere},
                                                          {"Capsule", MeshShape::Capsule},   {"Plane", MeshShape::Plane}};
  auto it = shapes.find(name);
  // An unknown shape name becomes a box without a message.
  return it == shapes.end() ? MeshShape::Box : it->second;
}

Material MaterialOf(const Value& v) {
  Material m;
  // White is the default, and alpha is always 1. An empty texture name matters to MaterialChange,
  // which then keeps the surface's own texture.
  Vector3 c{1, 1, 1};
  RampLayout::ReadVector(v["color"], c);
  m.color = {c.x, c.y, c.z, 1};
  m.texture = v["texture"].AsString();
  return m;
}

// Resolves names in list order. A name that is not found is logged and left out, so the result can
// be shorter than the list but holds no null entries for the scripts.
std::vector<Ref<GameObject>> Named(const Value& list, const Names& names, const std::string& owner) {
  std::vector<Ref<GameObject>> out;
  for (const Value& n : list.AsList()) {
    auto it = names.find(n.AsString());
    if (it == names.end()) Log::Error("Scenery " + owner + ": no object named '" + n.AsString() + "'");
    else out.emplace_back(it->second);
  }
  return out;
}

GameObject* One(const Value& name, const Names& names, const std::string& owner) {
  // Wraps the single name in a list to share the lookup and its error message. The scripts given
  // the result check for null before using it.
  auto found = Named(Value::List{name}, names, owner);
  return found.empty() ? nullptr : found.front().get();
}

// Every surface the vehicle drives on shares the chosen material.
std::vector<Ref<GameObject>> RampSurfaces(GameObject& ramp) {
  std::vector<Ref<GameObject>> out;
  // Looks at the ramp's direct children only. Since all scenery exists by now, a top-level solid
  // piece with a shape is included and gets the chosen material, while one nested in another entry
  // is not.
  for (auto& child : ramp.children())
    if (child->tag == "Ramp" && child->GetComponent<MeshRenderer>()) out.emplace_back(child.get());
  return out;
}

using Setup = std::function<void(GameObject&, const Value&, const Names&, GameObject& ramp)>;

// Maps a kind name to the function that adds and fills its script, built once on first use. A new
// scripted kind needs an entry here, or Build logs it as unknown.
const std::map<std::string, Setup>& Kinds() {
  static const std::map<std::string, Setup> kinds = {
      {"RotateObject",
       [](GameObject& g, const Value& s, const Names&, GameObject&) {
         auto* r = g.AddComponent<RotateObject>();
         // Anything but "Pendulum" means rotation, just as any axis other than "X" or "Y" means Z
         // below.
         r->r_type = s["type"].AsString() == "Pendulum" ? Typee::Pendulum : Typee::Rotation;
         const std::string& axis = s["axis"].AsString();
         r->axis = axis == "X" ? RotationAxis::X : axis == "Y" ? RotationAxis::Y : RotationAxis::Z;
         r->speed = Number(s, "speed", 0);
         r->pendulum_dist = Number(s, "distance", 1);
         r->pendumum_time = Number(s, "time", 1);
       }},
      {"AxisRotator",
       [](GameObject& g, const Value& s, const Names&, GameObject&) {
         auto* r = g.AddComponent<AxisRotator>();
         r->Axis = VectorOr(s["axis"], {});
         r->smooth = Number(s, "smooth", 1);
       }},
      {"HeliMovement",
       [](GameObject& g, const Value& s, const Names& names, GameObject&) {
         auto* h = g.AddComponent<HeliMovement>();
         // The defaults here win over those in the class: a helicopter without a speed gets 0.1,
         // not 0.
         h->speed = Number(s, "speed", 0.1f);
         h->toleranceY = Number(s, "tolerance", 10);
         h->topHelix = One(s["rotor"], names, g.name);
       }},
      {"CloudMove", [](GameObject& g, const Value& s, const Names&, GameObject&) { g.AddComponent<CloudMove>()->Speed = Number(s, "speed", 1); }},
      {"UVMapping",
       [](GameObject& g, const Value& s, const Names&, GameObject&) { g.AddComponent<UVMapping>()->speedOfMapping = Number(s, "speed", 0.5f); }},
      {"MaterialChange",
       [](GameObject& g, const Value& s, const Names& names, GameObject& ramp) {
         auto* m = g.AddComponent<MaterialChange>();
         for (const Value& mat : s["materials"].AsList()) m->matAll.push_back(MaterialOf(mat));
         // The surfaces come from the ramp itself rather than from names in the entry.
         m->rampAll = RampSurfaces(ramp);
         m->themes = Named(s["themes"], names, g.name);
       }},
      {"RandomSelector",
       [](GameObject& g, const Value& s, const Names& names, GameObject&) { g.AddComponent<RandomSelector>()->pipes = Named(s["pipes"], names, g.name); }},
      {"FollowShip",
       [](GameObject& g, const Value& s, const Names& names, GameObject&) { g.AddComponent<FollowShip>()->target = One(s["target"], names, g.name); }},
      {"MouseLookPlayer", [](GameObject& g, const Value&, const Names&, GameObject&) { g.AddComponent<MouseLookPlayer>(); }},
      {"BaseMouseLook", [](GameObject& g, const Value&, const Names&, GameObject&) { g.AddComponent<BaseMouseLook>(); }},
      {"MakeAnimtrue1",
       [](GameObject& g, const Value& s, const Names& names, GameObject&) {
         // The entry becomes the zone: its box is a trigger, so the vehicle passes through it and
         // sets off the script instead of hitting it.
         auto* box = g.AddComponent<BoxCollider>();
         box->size = VectorOr(s["zone"], {16, 8, 8});
         box->isTrigger = true;
         g.AddComponent<MakeAnimtrue1>()->animtoObj = One(s["target"], names, g.name);
       }},
      {"CloudMov", [](GameObject& g, const Value&, const Names&, GameObject&) { g.AddComponent<CloudMov>(); }},
      {"Re", [](GameObject& g, const Value&, const Names&, GameObject&) { g.AddComponent<Re>(); }},
      {"GravityController", [](GameObject& g, const Value&, const Names&, GameObject&) { g.AddComponent<GravityController>(); }},
  };
  return kinds;
}

// A keyframe is [seconds, [x, y, z], [pitch, yaw, roll]] in the parent's space.
void AddAnimator(GameObject& g, const Value& s) {
  auto* a = g.AddComponent<Animator>();
  for (const Value& k : s["keyframes"].AsList()) {
    const auto& f = k.AsList();
    // A keyframe without exactly three parts or with a time that is not a number is skipped, and
    // the others are kept.
    if (f.size() != 3 || !f[0].IsNumber()) continue;
    a->keyframes.push_back({float(f[0].AsDouble()), VectorOr(f[1], {}), Quaternion::Euler(VectorOr(f[2], {}))});
  }
  a->loop = s["loop"].AsBool();
  // The track plays unless "playing" is given as false, so the key's presence is tested first.
  // False suits a target that a MakeAnimtrue1 zone starts later.
  a->SetEnabled(!s.Has("playing") || s["playing"].AsBool());
}

// Builds one entry and then, by recursion, its children. An entry without a name is dropped
// together with everything under it.
void Create(const Value& entry, GameObject* parent, Names& names, std::vector<std::pair<GameObject*, const Value*>>& built) {
  if (!entry["name"].IsString()) return;
  GameObject* g = GameObject::Create(entry["name"].AsString(), parent);
  // Position and rotation are relative to the parent, so children move with the object that holds
  // them.
  g->transform.localPosition = VectorOr(entry["position"], {});
  g->transform.SetLocalEulerAngles(VectorOr(entry["rotation"], {}));
  if (entry.Has("shape")) {
    auto* look = g->AddComponent<MeshRenderer>();
    look->shape = ShapeOf(entry["shape"].AsString());
    look->size = VectorOr(entry["size"], Vector3::one());
    look->offset = VectorOr(entry["offset"], {});
    look->material = MaterialOf(entry);
  }
  // A solid piece is something to drive on or against (a carrier's deck and rails): its box is
  // its collider, a ramp surface to the vehicle.
  if (entry["solid"].AsBool()) {
    g->tag = "Ramp";
    // The collider is a box of the entry's "size" whatever the shape, and it is added even when no
    // shape is drawn.
    g->AddComponent<BoxCollider>()->size = VectorOr(entry["size"], Vector3::one());
  }
  if (entry.Has("keyframes")) AddAnimator(*g, entry);
  // Names share one map across all levels, so a repeated name refers to the object created last.
  names[g->name] = g;
  // Keeps the address of the entry, not a copy, so the layout must stay unchanged until the second
  // pass is over.
  built.emplace_back(g, &entry);
  for (const Value& child : entry["children"].AsList()) Create(child, g, names, built);
  // Hiding comes after the children are built and the name is recorded, so a hidden theme can
  // still be found and shown by MaterialChange.
  if (entry["hidden"].AsBool()) g->SetActive(false);
}

}  // namespace

void SceneryLayout::Build(const Value& scenery, GameObject& ramp) {
  Names names;
  std::vector<std::pair<GameObject*, const Value*>> built;
  for (const Value& entry : scenery.AsList()) Create(entry, &ramp, names, built);
  // Scripts are set up in the order their objects were created, parents before children.
  for (auto& [g, entry] : built) {
    const std::string& kind = (*entry)["kind"].AsString();
    // An entry without a kind is complete already: a plain shape, perhaps with a keyframe track.
    if (kind.empty()) continue;
    auto it = Kinds().find(kind);
    if (it == Kinds().end()) Log::Error("Scenery " + g->name + " has an unknown kind '" + kind + "'");
    else it->second(*g, *entry, names, ramp);
  }
}
