/*
 * Turns a numbered entry of the people table into an outfit, and an outfit into a jointed figure
 * under a given object. Outfits start from the defaults, and only usable table values replace
 * them. The figure hangs from a body object at hip height, so part positions are measured from the
 * hips. Each limb mesh extends down from its own origin, which lets the walk cycle swing it by
 * turning its object.
 */
#include "platform/mesh/person_model.h"

#include <string>

#include "platform/character/walk_cycle.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/data_file.h"
#include "platform/mesh/mesh_builder.h"
#include "platform/render/mesh_renderer.h"

namespace {

// Writes `out` only once all three numbers are confirmed, so a bad or absent colour keeps the
// default. Alpha is set to 1.
bool ReadColor(const Value& v, Color& out) {
  if (!v.IsList() || v.AsList().size() != 3) return false;
  for (auto& e : v.AsList())
    if (!e.IsNumber()) return false;
  out = {float(v.AsList()[0].AsDouble()), float(v.AsList()[1].AsDouble()), float(v.AsList()[2].AsDouble()), 1};
  return true;
}

GameObject* Part(const std::string& name, GameObject* parent, const Vector3& pivot, std::shared_ptr<const ShapeMesh> mesh) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform.localPosition = pivot;
  auto* r = g->AddComponent<MeshRenderer>();
  r->shape = MeshShape::Mesh;
  r->mesh = std::move(mesh);
  return g;
}

}  // namespace

Outfit PersonModel::OutfitOf(int person) {
  // Loaded on the first call and kept, so later edits to the file are not seen while the program
  // runs.
  static const Value table = DataFile::Load(DataFile::AssetPath("people.json"));
  Outfit o;
  const auto& list = table["people"].AsList();
  if (person < 1 || person > int(list.size())) {
    Log::Warning("No outfit for person " + std::to_string(person) + "; using the default");
    return o;
  }
  const Value& e = list[std::size_t(person - 1)];
  ReadColor(e["skin"], o.skin);
  ReadColor(e["hair"], o.hair);
  ReadColor(e["shirt"], o.shirt);
  ReadColor(e["trousers"], o.trousers);
  ReadColor(e["shoes"], o.shoes);
  // The colour doubles as the switch: a person wears a cap only if a valid one is given.
  o.cap = ReadColor(e["cap"], o.capColor);
  if (e["height"].IsNumber()) o.height = Mathf::Clamp(float(e["height"].AsDouble()), 0.8f, 1.2f);
  if (e["shoulders"].IsNumber()) o.shoulders = Mathf::Clamp(float(e["shoulders"].AsDouble()), 0.8f, 1.2f);
  return o;
}

WalkCycle* PersonModel::Dress(GameObject& root, const Outfit& o) {
  const float k = o.height, sw = o.shoulders;
  // Heights above the ground. Their difference, 0.5 at normal height, places the arm pivots
  // relative to the body.
  const float hip = 0.92f * k, shoulder = 1.42f * k;
  GameObject* body = GameObject::Create("Figure", &root);
  body->transform.localPosition = {0, hip, 0};

  MeshBuilder torso;
  // Chest tapering to the waist, a belt, then the neck and head with hair.
  std::vector<Vector2> chest = {{-0.11f * k, 0}, {0.11f * k, 0}, {0.13f * k, 0.5f * k}, {-0.12f * k, 0.52f * k}};
  torso.Prism(chest, 0.17f * sw * k, 0.22f * sw * k, o.shirt);
  torso.Box({0, 0.02f * k, 0}, {0.36f * sw * k, 0.06f * k, 0.24f * k}, {0.15f, 0.12f, 0.1f});
  torso.CylinderY({0, 0.5f * k, 0}, 0.055f * k, 0.08f * k, 6, o.skin);
  Vector3 head{0, 0.7f * k, 0.01f};
  torso.Sphere(head, Vector3{0.12f, 0.14f, 0.13f} * k, 8, 5, o.skin);
  // The hair sits higher and further back than the head. At scale 1 it tops the skin by 0.855 to
  // 0.84, but its front stops at 0.125 against 0.14, leaving the face showing.
  torso.Sphere(head + Vector3{0, 0.035f * k, -0.015f}, Vector3{0.128f, 0.12f, 0.13f} * k, 8, 4, o.hair);
  for (float side : {-1.0f, 1.0f}) torso.Box(head + Vector3{side * 0.045f * k, 0.02f * k, 0.12f * k}, Vector3{0.025f, 0.03f, 0.02f} * k, {0.1f, 0.08f, 0.08f});
  if (o.cap) {
    torso.CylinderY(head + Vector3{0, 0.07f * k, 0}, 0.135f * k, 0.08f * k, 8, o.capColor, 0.12f * k);
    torso.Box(head + Vector3{0, 0.08f * k, 0.15f * k}, Vector3{0.2f, 0.02f, 0.12f} * k, o.capColor);
  }
  Part("Torso", body, {0, 0, 0}, torso.Finish());

  MeshBuilder leg;
  leg.Box({0, -0.42f * k, 0}, Vector3{0.13f, 0.84f, 0.15f} * k, o.trousers);
  // At scale 1 the shoe reaches 0.91 below a hip that is 0.92 up, so the sole ends 0.01 above the
  // root's origin. The forward offset makes the toes point to +z.
  leg.Box({0, -0.87f * k, 0.04f * k}, Vector3{0.13f, 0.08f, 0.25f} * k, o.shoes);
  // Finished once and shared by both legs, as the arm mesh is by both arms; only the pivots
  // differ.
  auto legMesh = leg.Finish();
  MeshBuilder arm;
  arm.Box({0, -0.16f * k, 0}, Vector3{0.1f, 0.32f, 0.11f} * k, o.shirt);
  arm.Box({0, -0.44f * k, 0}, Vector3{0.085f, 0.26f, 0.09f} * k, o.skin);
  arm.Sphere({0, -0.6f * k, 0}, Vector3{0.055f, 0.06f, 0.055f} * k, 6, 3, o.skin);
  auto armMesh = arm.Finish();

  auto* walk = root.AddComponent<WalkCycle>();
  walk->body = body;
  walk->leftLeg = Part("Leg L", body, {-0.09f * k, 0, 0}, legMesh);
  walk->rightLeg = Part("Leg R", body, {0.09f * k, 0, 0}, legMesh);
  // Only the 0.17 part widens with the shoulders: at height 1, a shoulder scale of 1.2 moves the
  // pivot from 0.23 to 0.264.
  walk->leftArm = Part("Arm L", body, {-(0.17f * sw + 0.06f) * k, shoulder - hip, 0}, armMesh);
  walk->rightArm = Part("Arm R", body, {(0.17f * sw + 0.06f) * k, shoulder - hip, 0}, armMesh);
  walk->strideLength = 1.4f * k;
  return walk;
}
