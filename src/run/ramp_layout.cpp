#include "run/ramp_layout.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/json/data_file.h"
#include "platform/render/mesh_renderer.h"
#include "run/ramp_path.h"
#include "run/scenery/scenery_layout.h"
#include "run/zone_kinds.h"

namespace {

// Boxes of a chain reach this far past their joints so no crack opens where the pitch changes.
constexpr float kOverlap = 0.3f;

GameObject* SolidBox(const std::string& name, GameObject* parent, const Vector3& pos, const Vector3& size,
                     const Vector3& euler, const Color& color) {
  GameObject* g = GameObject::Create(name, parent);
  g->tag = "Ramp";
  g->transform.SetPosition(pos);
  g->transform.SetEulerAngles(euler);
  g->AddComponent<BoxCollider>()->size = size;
  auto* r = g->AddComponent<MeshRenderer>();
  r->shape = MeshShape::Box;
  r->size = size;
  r->material.color = color;
  return g;
}

Color ReadColor(const Value& v, Color fallback) {
  Vector3 c;
  return RampLayout::ReadVector(v, c) ? Color(c.x, c.y, c.z, 1) : fallback;
}

}  // namespace

bool RampLayout::ReadVector(const Value& v, Vector3& out) {
  if (!v.IsList() || v.AsList().size() != 3) return false;
  for (auto& e : v.AsList())
    if (!e.IsNumber()) return false;
  out = {float(v.AsList()[0].AsDouble()), float(v.AsList()[1].AsDouble()), float(v.AsList()[2].AsDouble())};
  return true;
}

Value RampLayout::Load(int number) {
  std::string own = DataFile::AssetPath("ramps/ramp_" + std::to_string(number) + ".json");
  Value layout = DataFile::Load(DataFile::Exists(own) ? own : DataFile::AssetPath("ramps/ramp_1.json"));
  // A ramp may be another ramp plus its own additions: "base" names the ramp it builds on, its
  // lists of pieces are added to the base's and its other settings replace the base's.
  if (!layout["base"].IsNumber()) return layout;
  int base = static_cast<int>(layout["base"].AsInt());
  if (base >= number || base < 1) {
    Log::Error("Ramp " + std::to_string(number) + " can't build on ramp " + std::to_string(base));
    return layout;
  }
  Value merged = Load(base);
  for (const auto& [key, value] : layout.AsRecord()) {
    bool piece = key == "tracks" || key == "blocks" || key == "zones" || key == "parked" || key == "scenery";
    if (key == "base") continue;
    if (piece && merged[key].IsList()) {
      for (const Value& v : value.AsList()) merged[key].MutableList().push_back(v);
    } else {
      merged[key] = value;
    }
  }
  return merged;
}

GameObject* RampLayout::Build(int number, const Value& layout, GameObject* parent, const ParkFn& park) {
  GameObject* ramp = GameObject::Create("Ramp" + std::to_string(number), parent);
  if (!layout.IsRecord()) {
    Log::Error("Ramp " + std::to_string(number) + " has no layout");
    return ramp;
  }
  float width = layout["width"].IsNumber() ? float(layout["width"].AsDouble()) : 16.0f;
  float thickness = layout["thickness"].IsNumber() ? float(layout["thickness"].AsDouble()) : 4.0f;
  Color color = ReadColor(layout["color"], {0.8f, 0.6f, 0.3f, 1});

  for (const Value& track : layout["tracks"].AsList()) {
    Vector3 p;
    if (!ReadVector(track["start"], p)) {
      Log::Error("Ramp " + std::to_string(number) + ": a track has no start");
      continue;
    }
    std::string name = track["name"].IsString() ? track["name"].AsString() : "Track";
    int i = 0;
    for (const Value& seg : track["segments"].AsList()) {
      const auto& s = seg.AsList();
      if (s.size() != 2 || !s[0].IsNumber() || !s[1].IsNumber()) continue;
      float length = float(s[0].AsDouble()), pitch = float(s[1].AsDouble());
      float r = pitch * Mathf::Deg2Rad;
      Vector3 along(0, -std::sin(r), std::cos(r)), up(0, std::cos(r), std::sin(r));
      Vector3 centre = p + along * (length * 0.5f) - up * (thickness * 0.5f);
      SolidBox(name + " " + std::to_string(++i), ramp, centre, {width, thickness, length + 2 * kOverlap}, {pitch, 0, 0}, color);
      p += along * length;
    }
  }
  for (const Value& block : layout["blocks"].AsList()) {
    Vector3 pos, size, euler;
    if (!ReadVector(block["position"], pos) || !ReadVector(block["size"], size)) continue;
    ReadVector(block["rotation"], euler);
    SolidBox(block["name"].AsString(), ramp, pos, size, euler, {0.35f, 0.4f, 0.35f, 1});
  }
  for (const Value& zone : layout["zones"].AsList()) {
    Vector3 pos, size;
    if (!ReadVector(zone["position"], pos) || !ReadVector(zone["size"], size)) continue;
    // Zones are invisible: a trigger box for the zone script that the run attaches by name.
    GameObject* z = GameObject::Create(zone["name"].AsString(), ramp);
    z->transform.SetPosition(pos);
    auto* c = z->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = true;
    if (zone["kind"].IsString()) ZoneKinds::Attach(*z, zone["kind"].AsString(), zone);
  }
  for (const Value& spot : layout["parked"].AsList()) {
    Vector3 pos;
    if (!ReadVector(spot["position"], pos) || !spot["name"].IsString()) continue;
    const std::string& name = spot["name"].AsString();
    GameObject* wrapper = GameObject::Create("Parked " + name, ramp);
    wrapper->transform.SetPosition(pos);
    wrapper->transform.SetEulerAngles({0, spot["yaw"].IsNumber() ? float(spot["yaw"].AsDouble()) : 0.0f, 0});
    GameObject* vehicle = GameObject::Create(name, wrapper);
    if (park) park(*vehicle, name);
  }
  SceneryLayout::Build(layout["scenery"], *ramp);
  auto* path = ramp->AddComponent<RampPath>();
  for (const Value& pt : layout["path"].AsList()) {
    Vector3 p;
    if (ReadVector(pt, p)) path->points.push_back(p);
  }
  for (const Value& stage : layout["stagePaths"].AsList()) {
    std::vector<Vector3> route;
    for (const Value& pt : stage.AsList()) {
      Vector3 p;
      if (ReadVector(pt, p)) route.push_back(p);
    }
    if (route.size() >= 2) path->stages.push_back(std::move(route));
  }
  return ramp;
}
