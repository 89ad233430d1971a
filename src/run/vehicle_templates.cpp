/*
 * Turns the vehicle table into specs and the specs into finished vehicles. Specs starts from 33
 * default entries and overlays what the table gives, so a value of the wrong form leaves the
 * default in place. Templates wraps each spec in a build function that runs later, on the object
 * to be filled. Build goes through BuildWithoutDriver, which adds the physics, colliders and sound
 * and calls BuildLook for the visible parts; BuildLook also works alone. LayoutOf feeds both the
 * controller and the look, so the simulated and the drawn wheels share one layout.
 */
#include "run/vehicle_templates.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/json/data_file.h"
#include "platform/physics/rigidbody.h"
#include "platform/mesh/vehicle_model.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_audio.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_effects.h"
#include "run/kerrow_enter_exit_car.h"

namespace {

// Accepts a list of exactly three numbers and checks them all before writing, so on false `out`
// still holds the caller's value. The callers rely on that to keep their defaults.
bool ReadVector(const Value& v, Vector3& out) {
  if (!v.IsList() || v.AsList().size() != 3) return false;
  for (auto& e : v.AsList())
    if (!e.IsNumber()) return false;
  out = {float(v.AsList()[0].AsDouble()), float(v.AsList()[1].AsDouble()), float(v.AsList()[2].AsDouble())};
  return true;
}

// Reads into a spare vector first, so a bad entry leaves the old colour whole. Alpha is set to 1
// and the three parts are not clamped.
bool ReadColor(const Value& v, Color& out) {
  Vector3 c;
  if (!ReadVector(v, c)) return false;
  out = {c.x, c.y, c.z, 1};
  return true;
}

// A missing key keeps the default silently; zero, a negative number or a non-number keeps it too
// but is logged. Zero therefore never comes from the table, which leaves 0 free to mean "not
// given" for wheelRadius.
void ReadNumber(const Value& entry, const char* key, float& out, const std::string& name) {
  const Value& v = entry[key];
  if (v.IsNull()) return;
  if (v.IsNumber() && v.AsDouble() > 0) out = float(v.AsDouble());
  else Log::Error("Vehicle table: " + name + "." + key + " must be a positive number");
}

// The engine voices the synthesiser makes.
bool IsEngineClip(const std::string& clip) {
  // The match is exact. A new voice must be added here as well, or table entries that name it are
  // logged and ignored.
  for (const char* known : {"synth/engine", "synth/engine_sport", "synth/engine_v8", "synth/engine_diesel", "synth/engine_buggy"})
    if (clip == known) return true;
  return false;
}

// The body's engine voice from the table's "engineSounds" (keyed by body); a body it lacks keeps
// the plain four-cylinder.
void ReadEngineSound(const Value& sounds, VehicleSpec& s) {
  // The lookup uses the body, so s.body must be settled before this runs. Vehicles with the same
  // body share one voice entry.
  const Value& e = sounds[s.body];
  if (e.IsNull()) return;
  const std::string where = "Vehicle table: engineSounds." + s.body;
  if (e["clip"].IsString()) {
    if (IsEngineClip(e["clip"].AsString())) s.engineClip = e["clip"].AsString();
    else Log::Error(where + ".clip '" + e["clip"].AsString() + "' is not an engine sound");
  }
  // Both ends of the range are allowed, so a volume of 0 passes here although ReadNumber would
  // refuse it.
  auto number = [&](const char* key, float& out, float least, float most) {
    const Value& v = e[key];
    if (v.IsNull()) return;
    if (v.IsNumber() && v.AsDouble() >= least && v.AsDouble() <= most) out = float(v.AsDouble());
    else Log::Error(where + "." + key + " must be a number from " + std::to_string(least).substr(0, 3) + " to " +
                    std::to_string(most).substr(0, 3));
  };
  number("pitch", s.enginePitch, 0.25f, 4);
  number("volume", s.engineVolume, 0, 2);
}

// Returns the renderer so that the caller can add a far mesh. The mesh is shared, which lets the
// four wheels use a single one.
MeshRenderer* AddMesh(GameObject& g, std::shared_ptr<const ShapeMesh> mesh, const Color& paint) {
  auto* r = g.AddComponent<MeshRenderer>();
  r->shape = MeshShape::Mesh;
  r->mesh = std::move(mesh);
  r->material.color = paint;
  return r;
}

// Past this distance a wheel's rim and spokes are a few pixels: a plain drum stands in.
constexpr float kWheelDetailDistance = 30;
// And a body's lights, bumpers and arches past this one.
constexpr float kBodyDetailDistance = 60;

}  // namespace

std::vector<VehicleSpec> VehicleTemplates::Specs(const Value& table) {
  // All the specs exist and are named before the table is read, so a short table still yields C1
  // to C33.
  std::vector<VehicleSpec> specs(Count);
  for (int i = 0; i < Count; ++i) specs[i].name = std::string("C").append(std::to_string(i + 1));
  const auto& list = table["vehicles"].AsList();
  if (list.size() != std::size_t(Count)) Log::Error("Vehicle table: expected 33 vehicles, found " + std::to_string(list.size()));
  // Entries are matched by position. A wrong name is logged, but the entry's values still go to
  // the spec at that index; entries past the 33rd are ignored.
  for (std::size_t i = 0; i < list.size() && i < std::size_t(Count); ++i) {
    const Value& e = list[i];
    VehicleSpec& s = specs[i];
    if (e["name"].AsString() != s.name) Log::Error("Vehicle table: entry " + std::to_string(i + 1) + " should be " + s.name);
    if (e["kind"].IsString()) s.kind = e["kind"].AsString();
    // The kind picks a fallback body, so this must follow the reading of kind and come before the
    // explicit body. An unknown body name leaves the fallback standing.
    s.body = s.kind == "sport" ? "sports" : s.kind == "truck" ? "pickup" : "saloon";
    if (e["body"].IsString()) {
      if (VehicleModel::IsKnownBody(e["body"].AsString())) s.body = e["body"].AsString();
      else Log::Error("Vehicle table: " + s.name + ".body '" + e["body"].AsString() + "' is not a body type");
    }
    ReadNumber(e, "wheelRadius", s.wheelRadius, s.name);
    if (!e["size"].IsNull() && !ReadVector(e["size"], s.size)) Log::Error("Vehicle table: " + s.name + ".size must be [w, h, l]");
    ReadNumber(e, "mass", s.mass, s.name);
    ReadNumber(e, "engineForce", s.engineForce, s.name);
    ReadNumber(e, "maxSpeed", s.maxSpeed, s.name);
    ReadNumber(e, "grip", s.grip, s.name);
    ReadNumber(e, "suspension", s.suspension, s.name);
    ReadNumber(e, "damping", s.damping, s.name);
    // Takes any number, 0 included; anything else keeps the default without a log line.
    if (e["price"].IsNumber()) s.price = int(e["price"].AsInt());
    if (!e["color"].IsNull() && !ReadColor(e["color"], s.color)) Log::Error("Vehicle table: " + s.name + ".color must be [r, g, b]");
  }
  // Runs after the loop because it needs the final bodies, and it covers the specs the table had
  // no entry for.
  for (VehicleSpec& s : specs) ReadEngineSound(table["engineSounds"], s);
  return specs;
}

std::vector<VehicleSpec> VehicleTemplates::LoadSpecs() { return Specs(DataFile::Load(DataFile::AssetPath("vehicles.json"))); }

std::vector<std::shared_ptr<const ObjectTemplate>> VehicleTemplates::Templates(const Value& table) {
  Vector3 start = {681, 2358.38f, 471.8f};
  if (!table["startPosition"].IsNull() && !ReadVector(table["startPosition"], start))
    Log::Error("Vehicle table: startPosition must be [x, y, z]");
  // Heading in degrees about the vertical axis; a missing or non-numeric value means 0.
  float yaw = table["startYaw"].IsNumber() ? float(table["startYaw"].AsDouble()) : 0.0f;
  std::vector<std::shared_ptr<const ObjectTemplate>> out;
  for (const VehicleSpec& spec : Specs(table)) {
    auto t = std::make_shared<ObjectTemplate>();
    t->name = spec.name;
    t->position = start;
    t->rotation = Quaternion::Euler(0, yaw, 0);
    // Captures the spec by value: the list from Specs is gone once this function ends, while the
    // template may be built later.
    t->build = [spec](GameObject& root) { Build(root, spec); };
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<std::shared_ptr<const ObjectTemplate>> VehicleTemplates::Load() {
  return Templates(DataFile::Load(DataFile::AssetPath("vehicles.json")));
}

VehicleTemplates::WheelLayout VehicleTemplates::LayoutOf(const VehicleSpec& spec) {
  WheelLayout w;
  w.wheelBase = spec.size.z * 0.62f;
  w.trackWidth = spec.size.x - 0.2f;
  w.radius = spec.wheelRadius > 0 ? spec.wheelRadius : (spec.kind == "truck" ? 0.45f : 0.4f);
  w.width = kTyreWidth;
  return w;
}

std::vector<GameObject*> VehicleTemplates::BuildLook(GameObject& root, const VehicleSpec& spec) {
  const WheelLayout w = LayoutOf(spec);
  VehicleLook look;
  look.body = spec.body;
  look.size = spec.size;
  look.wheelBase = w.wheelBase;
  look.wheelRadius = w.radius;
  MeshRenderer* bodyLook = AddMesh(root, VehicleModel::Body(look), spec.color);
  bodyLook->farMesh = VehicleModel::FarBody(look);
  bodyLook->farDistance = kBodyDetailDistance;

  const char* names[] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
  // Only the drawn wheel widens, to 0.48 for a monster; the controller keeps the layout's width of
  // 0.3.
  float wheelWidth = w.width * (spec.body == "monster" ? 1.6f : 1.0f);
  auto wheelMesh = VehicleModel::Wheel(w.radius, wheelWidth);
  auto farWheel = VehicleModel::FarWheel(w.radius, wheelWidth);
  Color rim = spec.body == "buggy" || spec.body == "monster" ? spec.color : Color{0.78f, 0.79f, 0.82f};
  std::vector<GameObject*> wheels;
  for (int i = 0; i < 4; ++i) {
    GameObject* wheel = GameObject::Create(names[i], &root);
    // Even indices are left and the first two are front, matching the names. With the default
    // size, wheel 0 sits at x -0.8, z 1.302 and wheel 3 at x 0.8, z -1.302.
    wheel->transform.localPosition = {(i % 2 == 0 ? -0.5f : 0.5f) * w.trackWidth, 0, (i < 2 ? 0.5f : -0.5f) * w.wheelBase};
    // The mesh hangs on a child so that the half turn of the left wheels stays apart from the
    // rotation of the wheel object that is returned.
    GameObject* tyreObject = GameObject::Create("Tyre", wheel);
    if (i % 2 == 0) tyreObject->transform.localRotation = Quaternion::Euler(0, 180, 0);  // rim outwards on the left
    MeshRenderer* tyre = AddMesh(*tyreObject, wheelMesh, rim);
    tyre->farMesh = farWheel;
    tyre->farDistance = kWheelDetailDistance;
    wheels.push_back(wheel);
  }
  return wheels;
}

void VehicleTemplates::Build(GameObject& root, const VehicleSpec& spec) {
  BuildWithoutDriver(root, spec);
  // Added last, when the controller, colliders and wheel models are already in place.
  root.AddComponent<Kerrow_EnterExitCar>();
}

void VehicleTemplates::BuildWithoutDriver(GameObject& root, const VehicleSpec& spec) {
  const Vector3 s = spec.size;
  root.tag = "Player";
  auto* rb = root.AddComponent<Rigidbody>();
  rb->mass = spec.mass;
  rb->drag = 0.02f;
  rb->angularDrag = 0.3f;
  rb->interpolate = true;

  const WheelLayout wheels = LayoutOf(spec);
  auto* controller = root.AddComponent<VehicleController>();
  controller->maxEngineForce = spec.engineForce;
  controller->maxSpeed = spec.maxSpeed;
  // The brake below uses this grip but no less than 0.5, so even a tiny value leaves about 4.2
  // m/s^2.
  controller->frictionSlip = spec.grip;
  // Tyres that grip harder also stop harder: the brake follows the tyres' grip, from the
  // starter's 12 m/s^2 at grip 4 to about 15 at the table's best.
  controller->brakeDeceleration = 12.0f * std::sqrt(std::max(0.5f, spec.grip) / 4.0f);
  controller->suspensionStiffness = spec.suspension;
  controller->dampingRelaxation = spec.damping;
  // The default damping of 2.3 gives 4.4 here, and 3 gives about 5.7.
  controller->dampingCompression = spec.damping * (4.4f / 2.3f);  // stiffer on the way in, as the default pair
  controller->wheelBase = wheels.wheelBase;
  controller->trackWidth = wheels.trackWidth;
  controller->wheelRadius = wheels.radius;
  controller->wheelWidth = wheels.width;

  // The origin sits at axle height; the body starts just above it, so the centre of mass is low.
  VehicleLook look;
  // These four fields must match the ones BuildLook fills, or the colliders no longer fit the
  // drawn body.
  look.body = spec.body;
  look.size = s;
  look.wheelBase = wheels.wheelBase;
  look.wheelRadius = wheels.radius;
  auto* body = root.AddComponent<BoxCollider>();
  body->size = s;
  // Raised by half the height, so the box's underside rests at the look's floor: a body 1.0 high
  // is centred 0.5 above it.
  body->center = {0, look.floor + s.y * 0.5f, 0};

  // The roof collider is the cabin's box.
  CabinBox box = VehicleModel::Cabin(look);
  GameObject* cabin = GameObject::Create("Cabin", &root);
  // Tag tests read the object that owns the collider, so the cabin needs the tag as well as the
  // root.
  cabin->tag = "Player";
  cabin->transform.localPosition = box.centre;
  cabin->AddComponent<BoxCollider>()->size = box.size;

  // Emptied first so the list holds just these four, in BuildLook's order: front left, front
  // right, rear left, rear right.
  controller->wheelModels.clear();
  for (GameObject* wheel : BuildLook(root, spec)) controller->wheelModels.push_back(wheel);
  GameObject::Create("All Audio Sources", &root);
  auto* audio = root.AddComponent<VehicleAudio>();
  audio->engineClip = spec.engineClip;
  audio->enginePitch = spec.enginePitch;
  audio->engineVolume = spec.engineVolume;
  root.AddComponent<VehicleEffects>();
}
