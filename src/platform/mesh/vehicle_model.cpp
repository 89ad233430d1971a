#include "platform/mesh/vehicle_model.h"

#include <cmath>
#include <sstream>
#include <tuple>

#include "platform/mesh/mesh_builder.h"
#include "platform/mesh/mesh_cache.h"

namespace {

// A body type as proportions of the vehicle's length (z, from the rear at 0 to the nose at 1)
// and of the lower body's height.
struct BodyShape {
  const char* name;
  float noseDrop;     // how far the bonnet's front edge drops, of the body height
  float tailDrop;     // same at the rear
  float cabinRear;    // where the cabin starts and ends along the length
  float cabinFront;
  float roofRear;     // the flat roof between these (the windscreens slope outside them)
  float roofFront;
  float cabinHeight;  // metres above the body
  float cabinTaper;   // the roof's half-width as a share of the body's
  bool bed;           // an open load bed behind the cabin
  bool cage;          // an open roll cage instead of a glass cabin
  bool stripes;
};

const BodyShape kShapes[] = {
    {"hatchback", 0.35f, 0.05f, 0.04f, 0.62f, 0.1f, 0.5f, 0.62f, 0.86f, false, false, false},
    {"saloon", 0.3f, 0.2f, 0.2f, 0.7f, 0.3f, 0.58f, 0.6f, 0.86f, false, false, false},
    {"sports", 0.55f, 0.3f, 0.28f, 0.68f, 0.36f, 0.55f, 0.5f, 0.8f, false, false, true},
    {"muscle", 0.2f, 0.15f, 0.24f, 0.62f, 0.3f, 0.52f, 0.55f, 0.84f, false, false, true},
    {"pickup", 0.2f, 0.0f, 0.42f, 0.74f, 0.45f, 0.66f, 0.66f, 0.9f, true, false, false},
    {"van", 0.45f, 0.0f, 0.02f, 0.82f, 0.02f, 0.72f, 0.85f, 0.94f, false, false, false},
    {"buggy", 0.5f, 0.3f, 0.25f, 0.7f, 0.3f, 0.62f, 0.7f, 0.8f, false, true, true},
    {"monster", 0.2f, 0.0f, 0.42f, 0.74f, 0.45f, 0.66f, 0.66f, 0.9f, true, false, true},
    {"bus", 0.15f, 0.0f, 0.01f, 0.96f, 0.02f, 0.92f, 0.95f, 0.97f, false, false, true},
};

const BodyShape& ShapeOf(const std::string& body) {
  for (const BodyShape& s : kShapes)
    if (body == s.name) return s;
  return kShapes[1];
}

Color Shade(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

const Color kGlass = {0.18f, 0.24f, 0.32f};
const Color kDark = {0.1f, 0.1f, 0.11f};
const Color kChrome = {0.75f, 0.76f, 0.8f};
const Color kHeadlight = {1.0f, 0.97f, 0.8f};
const Color kTaillight = {0.85f, 0.05f, 0.05f};
const Color kStripe = {0.96f, 0.96f, 0.94f};

}  // namespace

bool VehicleModel::IsKnownBody(const std::string& body) {
  for (const BodyShape& s : kShapes)
    if (body == s.name) return true;
  return false;
}

CabinBox VehicleModel::Cabin(const VehicleLook& look) {
  const BodyShape& s = ShapeOf(look.body);
  float l = look.size.z, top = look.floor + look.size.y;
  float z0 = -l * 0.5f + s.cabinRear * l, z1 = -l * 0.5f + s.cabinFront * l;
  return {{0, top + s.cabinHeight * 0.5f, (z0 + z1) * 0.5f}, {look.size.x * (1 + s.cabinTaper) * 0.5f, s.cabinHeight, z1 - z0}};
}

namespace {

std::string KeyOf(const VehicleLook& look) {
  std::ostringstream key;
  key << look.body << ' ' << look.size.x << ' ' << look.size.y << ' ' << look.size.z << ' ' << look.floor << ' '
      << look.wheelBase << ' ' << look.wheelRadius;
  return key.str();
}

// The lower body: a side profile with a sloping nose and tail, rounded off at the bottom.
void LowerBody(MeshBuilder& b, const VehicleLook& look, const BodyShape& s) {
  const float h = look.size.y, l = look.size.z, hw = look.size.x * 0.5f;
  const float y0 = look.floor, y1 = look.floor + h;
  const float zr = -l * 0.5f, zf = l * 0.5f;
  float bevel = std::min(0.12f, h * 0.2f);
  std::vector<Vector2> profile = {{zr + bevel, y0},
                                  {zf - bevel, y0},
                                  {zf, y0 + bevel + 0.1f * h},
                                  {zf, y1 - s.noseDrop * h * 0.6f},
                                  {zf - 0.12f * l, y1},
                                  {zr + 0.06f * l, y1},
                                  {zr, y1 - s.tailDrop * h},
                                  {zr, y0 + bevel}};
  if (s.bed) {
    // The bed's floor sits low behind the cabin; its walls are drawn below.
    float cabinFront = zr + s.cabinFront * l;
    profile[4] = {cabinFront + 0.05f * l + (zf - cabinFront) * 0.3f, y1};
  }
  b.Prism(profile, hw, hw * 0.97f, Color::white());
}

}  // namespace

std::shared_ptr<const ShapeMesh> VehicleModel::Body(const VehicleLook& look) {
  static MeshCache<std::string> cache;
  return cache.Get(KeyOf(look), [&] {

    const BodyShape& s = ShapeOf(look.body);
    const float w = look.size.x, h = look.size.y, l = look.size.z, hw = w * 0.5f;
    const float y0 = look.floor, y1 = look.floor + h;
    const float zr = -l * 0.5f, zf = l * 0.5f;
    auto Z = [&](float share) { return zr + share * l; };
    MeshBuilder b;
    const Color paint = Color::white(), trim = {0.55f, 0.55f, 0.58f};  // shades of the material's colour

    LowerBody(b, look, s);

    // Stripes along the bonnet and roof, bumpers, grille and lights keep their colours.
    b.SetPainted(false);
    if (s.stripes) b.Box({0, y1 + 0.004f, (Z(s.cabinFront) + zf) * 0.5f}, {w * 0.22f, 0.01f, zf - Z(s.cabinFront) - 0.1f}, kStripe);
    b.Box({0, y0 + 0.12f, zf + 0.03f}, {w * 1.02f, 0.2f, 0.12f}, kDark);
    b.Box({0, y0 + 0.12f, zr - 0.03f}, {w * 1.02f, 0.2f, 0.12f}, kDark);
    float lightY = y1 - s.noseDrop * h * 0.6f - 0.12f;
    b.Box({0, lightY - 0.02f, zf + 0.005f}, {w * 0.4f, 0.12f, 0.02f}, kDark);
    for (float side : {-1.0f, 1.0f}) {
      b.Box({side * hw * 0.72f, lightY, zf + 0.01f}, {w * 0.2f, 0.12f, 0.03f}, kHeadlight);
      b.Box({side * hw * 0.74f, y1 - s.tailDrop * h - 0.12f, zr - 0.01f}, {w * 0.18f, 0.1f, 0.03f}, kTaillight);
    }

    // Dark arches over the wheels on both sides, just proud of the body.
    float arch = look.wheelRadius + 0.09f;
    for (float axle : {-0.5f, 0.5f})
      for (float side : {-1.0f, 1.0f}) {
        float x = side * (hw + 0.006f);
        Vector3 c{x, 0, axle * look.wheelBase};
        const int n = 8;
        for (int i = 0; i < n; ++i) {
          float a0 = Mathf::PI * float(i) / n, a1 = Mathf::PI * float(i + 1) / n;
          Vector3 p0{x, std::max(y0, std::sin(a0) * arch), c.z + std::cos(a0) * arch};
          Vector3 p1{x, std::max(y0, std::sin(a1) * arch), c.z + std::cos(a1) * arch};
          Vector3 q0{x, y0, p0.z}, q1{x, y0, p1.z};
          b.Quad(q0, p0, p1, q1, {side, 0, 0}, kDark);
        }
      }

    // The cabin: glass all round under a painted roof, or an open cage of tubes.
    float c0 = Z(s.cabinRear), c1 = Z(s.cabinFront), r0 = Z(s.roofRear), r1 = Z(s.roofFront);
    float top = y1 + s.cabinHeight;
    if (s.cage) {
      for (float side : {-1.0f, 1.0f}) {
        float x = side * hw * s.cabinTaper;
        b.Box({x, top, (r0 + r1) * 0.5f}, {0.08f, 0.08f, r1 - r0}, kDark);
        for (float z : {r0, r1}) b.Box({x, (y1 + top) * 0.5f, z}, {0.08f, top - y1, 0.08f}, kDark);
      }
      for (float z : {r0, r1}) b.Box({0, top, z}, {w * s.cabinTaper, 0.08f, 0.08f}, kDark);
      b.SetPainted(true);
      b.Box({0, y1 + 0.25f, (c0 + c1) * 0.5f}, {w * 0.5f, 0.5f, 0.5f}, trim);  // the seat
    } else {
      std::vector<Vector2> glass = {{c0, y1}, {c1, y1}, {r1, top}, {r0, top}};
      b.Prism(glass, hw * 0.95f, hw * s.cabinTaper, kGlass);
      b.SetPainted(true);
      b.Box({0, top + 0.03f, (r0 + r1) * 0.5f}, {w * s.cabinTaper * 1.02f, 0.06f, (r1 - r0) + 0.06f}, look.body == "bus" ? paint : trim);
      // Pillars between the side windows.
      for (float side : {-1.0f, 1.0f}) {
        float lean = (hw * 0.95f - hw * s.cabinTaper);
        float x = side * (hw * 0.95f - lean * 0.5f + 0.01f);
        int pillars = look.body == "bus" ? 5 : 1;
        for (int p = 1; p <= pillars; ++p) {
          float z = r0 + (r1 - r0) * float(p) / float(pillars + 1);
          b.Box({x, (y1 + top) * 0.5f, z}, {0.04f, top - y1, 0.1f}, paint);
        }
      }
    }
    b.SetPainted(true);
    if (s.bed) {
      float bz0 = zr + 0.05f, bz1 = c0 - 0.02f;
      for (float side : {-1.0f, 1.0f}) b.Box({side * (hw - 0.05f), y1 + 0.18f, (bz0 + bz1) * 0.5f}, {0.1f, 0.36f, bz1 - bz0}, paint);
      b.Box({0, y1 + 0.18f, bz0}, {w, 0.36f, 0.1f}, paint);
      b.Box({0, y1 + 0.01f, (bz0 + bz1) * 0.5f}, {w - 0.2f, 0.02f, bz1 - bz0}, Shade(trim, 0.6f));
    }
    return b.Finish();
  });
}

std::shared_ptr<const ShapeMesh> VehicleModel::FarBody(const VehicleLook& look) {
  static MeshCache<std::string> cache;
  return cache.Get(KeyOf(look), [&] {
    const BodyShape& s = ShapeOf(look.body);
    const float l = look.size.z, hw = look.size.x * 0.5f, y1 = look.floor + look.size.y, top = y1 + s.cabinHeight;
    MeshBuilder b;
    LowerBody(b, look, s);
    auto Z = [&](float share) { return -l * 0.5f + share * l; };
    std::vector<Vector2> cabin = {{Z(s.cabinRear), y1}, {Z(s.cabinFront), y1}, {Z(s.roofFront), top}, {Z(s.roofRear), top}};
    b.SetPainted(s.cage);
    b.Prism(cabin, hw * 0.95f, hw * s.cabinTaper, s.cage ? Color{0.55f, 0.55f, 0.58f} : kGlass);
    return b.Finish();
  });
}

std::shared_ptr<const ShapeMesh> VehicleModel::Wheel(float radius, float width) {
  static MeshCache<std::pair<float, float>> cache;
  return cache.Get(std::make_pair(radius, width), [&] {
    MeshBuilder b;
    const Color rim = Color::white();
    float hw = width * 0.5f;
    b.SetPainted(false);
    b.CylinderX({0, 0, 0}, radius, -hw, hw, 14, {0.09f, 0.09f, 0.1f}, {0.14f, 0.14f, 0.15f});
    b.SetPainted(true);
    // The rim on the outer face (+x), with five spokes so the wheel's turning shows; the inner
    // face looks at the body and stays a plain tyre.
    float face = hw + 0.015f;
    b.CylinderX({0, 0, 0}, radius * 0.62f, hw, face, 10, rim, rim);
    for (int i = 0; i < 5; ++i) {
      float a = 2 * Mathf::PI * float(i) / 5.0f;
      Vector3 dir{0, std::cos(a), std::sin(a)};
      Vector3 c = dir * (radius * 0.3f);
      c.x = hw + 0.025f;
      MeshBuilder spoke;
      spoke.Box({0, 0, 0}, {0.02f, radius * 0.55f, 0.06f}, Shade(rim, 0.55f));
      b.Append(spoke.mesh(), Matrix4x4::TRS(c, Quaternion::Euler(a * Mathf::Rad2Deg, 0, 0), Vector3::one()));
    }
    b.CylinderX({0, 0, 0}, radius * 0.14f, face, hw + 0.04f, 6, kChrome, kChrome);
    return b.Finish();
  });
}

std::shared_ptr<const ShapeMesh> VehicleModel::FarWheel(float radius, float width) {
  static MeshCache<std::pair<float, float>> cache;
  return cache.Get(std::make_pair(radius, width), [&] {
    MeshBuilder b;
    b.SetPainted(false);
    b.CylinderX({0, 0, 0}, radius, -width * 0.5f, width * 0.5f, 10, {0.09f, 0.09f, 0.1f}, {0.5f, 0.5f, 0.52f});
    return b.Finish();
  });
}
