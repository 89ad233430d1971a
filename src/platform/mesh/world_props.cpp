#include "platform/mesh/world_props.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/mesh/mesh_builder.h"
#include "platform/mesh/mesh_cache.h"
#include "platform/render/mesh_renderer.h"

namespace {

// A part of a prop, in metres, placed at `at` and turned `yaw` degrees about its upright:
//   Block   a box of `size`, centred on `at`
//   Column  a round upright standing on `at`: size is (radius, height, top radius; 0 makes a cone)
//   Ball    a low-poly ball centred on `at`: size is its three radii
//   Ridge   a dune's ridge along z standing on `at`: size is (half width, height, half length);
//           a long gentle slope to the windward end, a steep face to the lee
enum class Part { Block, Column, Ball, Ridge };

struct PropPart {
  Part shape;
  Vector3 at;
  Vector3 size;
  Color color;
  int facets = 5;
  bool glow = false;  // drawn unlit: lamps, lava
  float yaw = 0;
};

struct PropKind {
  const char* name;
  std::vector<PropPart> parts;
  float minScale, maxScale;
  float stretch;  // the tallest is this much taller again than it is wide
  float density;  // share of the usual number of props
};

// Sizes read from high above: the ground lies a hundred metres and more under the ramp.
const std::vector<PropKind>& Table() {
  static const std::vector<PropKind> kinds = {
      {"trees",
       {{Part::Column, {0, 0, 0}, {0.6f, 5, 0.45f}, {0.45f, 0.3f, 0.18f}, 4},
        {Part::Ball, {0, 7, 0}, {3.6f, 3.2f, 3.6f}, {0.12f, 0.36f, 0.12f}, 5},
        {Part::Ball, {0.8f, 9.4f, 0.3f}, {2.4f, 2.2f, 2.4f}, {0.2f, 0.46f, 0.14f}, 5}},
       2.0f, 3.6f, 0.3f, 1},
      {"pines",
       {{Part::Column, {0, 0, 0}, {0.5f, 3, 0.4f}, {0.42f, 0.28f, 0.18f}, 4},
        {Part::Column, {0, 2.5f, 0}, {3.6f, 6, 0}, {0.14f, 0.34f, 0.22f}, 6},
        {Part::Column, {0, 6.5f, 0}, {2.7f, 5, 0}, {0.17f, 0.4f, 0.25f}, 6},
        {Part::Column, {0, 10, 0}, {1.7f, 4.5f, 0}, {0.9f, 0.94f, 0.97f}, 6}},
       2.0f, 3.6f, 0.3f, 1},
      {"palms",
       {{Part::Column, {0, 0, 0}, {0.55f, 12, 0.35f}, {0.62f, 0.5f, 0.34f}, 5},
        {Part::Ball, {0, 12.3f, 0}, {5.5f, 1.0f, 5.5f}, {0.18f, 0.55f, 0.2f}, 6},
        {Part::Ball, {0, 11.6f, 0}, {1.2f, 1.0f, 1.2f}, {0.4f, 0.28f, 0.15f}, 4}},
       1.8f, 3.0f, 0.3f, 1},
      {"cacti",
       {{Part::Column, {0, 0, 0}, {0.9f, 9, 0.9f}, {0.3f, 0.56f, 0.3f}, 5},
        {Part::Block, {1.1f, 3.8f, 0}, {1.6f, 1.1f, 1.1f}, {0.28f, 0.52f, 0.28f}},
        {Part::Column, {1.7f, 3.5f, 0}, {0.6f, 3.5f, 0.6f}, {0.3f, 0.56f, 0.3f}, 4},
        {Part::Block, {-1.0f, 5.4f, 0}, {1.5f, 1.0f, 1.0f}, {0.28f, 0.52f, 0.28f}},
        {Part::Column, {-1.6f, 5.1f, 0}, {0.55f, 2.5f, 0.55f}, {0.3f, 0.56f, 0.3f}, 4}},
       2.0f, 3.6f, 0.4f, 0.8f},
      {"rocks",
       {{Part::Ball, {0, 2, 0}, {5, 3.2f, 4}, {0.55f, 0.42f, 0.34f}, 5},
        {Part::Ball, {3.6f, 1.2f, 2}, {2.5f, 1.8f, 2.2f}, {0.5f, 0.38f, 0.3f}, 4},
        {Part::Column, {-3.2f, 0, -1}, {1.6f, 8, 0.9f}, {0.63f, 0.4f, 0.28f}, 5}},
       1.6f, 3.6f, 0.8f, 0.9f},
      {"dunes",
       {{Part::Ridge, {0, 0, 0}, {22, 12, 34}, {0.86f, 0.74f, 0.52f}},
        {Part::Ridge, {26, 0, -14}, {12, 7, 20}, {0.82f, 0.69f, 0.47f}, 5, false, 25}},
       1.0f, 2.2f, 0.2f, 0.45f},
      {"icebergs",
       {{Part::Column, {0, 0, 0}, {9, 14, 5}, {0.86f, 0.93f, 1.0f}, 5},
        {Part::Column, {0, 14, 0}, {4.5f, 9, 0}, {0.95f, 0.98f, 1.0f}, 5},
        {Part::Column, {8, 0, 4}, {4, 6, 2}, {0.72f, 0.86f, 0.96f}, 4}},
       1.0f, 2.4f, 0.5f, 0.8f},
      {"cranes",
       {{Part::Block, {0, 22, 0}, {2.4f, 44, 2.4f}, {0.95f, 0.7f, 0.1f}},
        {Part::Block, {9, 45, 0}, {34, 2, 2}, {0.95f, 0.7f, 0.1f}},
        {Part::Block, {-8, 43.6f, 0}, {4, 3, 2.5f}, {0.45f, 0.45f, 0.5f}},
        {Part::Block, {1.5f, 42, 0}, {3.5f, 3, 3}, {0.92f, 0.92f, 0.9f}},
        {Part::Block, {22, 37, 0}, {0.3f, 14, 0.3f}, {0.2f, 0.2f, 0.22f}},
        {Part::Block, {6, 1.3f, 5}, {12, 2.6f, 2.5f}, {0.8f, 0.22f, 0.16f}},
        {Part::Block, {6, 3.9f, 5}, {12, 2.6f, 2.5f}, {0.2f, 0.42f, 0.75f}},
        {Part::Block, {-5, 1.3f, -6}, {12, 2.6f, 2.5f}, {0.2f, 0.6f, 0.35f}}},
       1.0f, 1.4f, 0.1f, 0.35f},
      {"towers",
       {{Part::Block, {0, 30, 0}, {16, 60, 16}, {0.55f, 0.6f, 0.68f}},
        {Part::Block, {0, 20, 0}, {16.4f, 1.4f, 16.4f}, {0.25f, 0.3f, 0.4f}},
        {Part::Block, {0, 40, 0}, {16.4f, 1.4f, 16.4f}, {0.25f, 0.3f, 0.4f}},
        {Part::Block, {0, 62, 0}, {12, 4, 12}, {0.78f, 0.8f, 0.84f}},
        {Part::Block, {0, 66, 0}, {0.6f, 4, 0.6f}, {0.9f, 0.25f, 0.2f}}},
       0.8f, 1.6f, 1.2f, 0.55f},
      {"lights",
       {{Part::Block, {0, 0.5f, 0}, {2, 1, 2}, {0.4f, 0.4f, 0.45f}},
        {Part::Column, {0, 0, 0}, {0.5f, 30, 0.3f}, {0.55f, 0.55f, 0.6f}, 4},
        {Part::Block, {0, 30, 0}, {6, 0.8f, 0.8f}, {0.55f, 0.55f, 0.6f}},
        {Part::Block, {-2, 29, 0}, {1.8f, 1.4f, 1.2f}, {1, 0.9f, 0.6f}, 5, true},
        {Part::Block, {2, 29, 0}, {1.8f, 1.4f, 1.2f}, {1, 0.9f, 0.6f}, 5, true},
        // the pool of light on the ground round its foot
        {Part::Column, {0, 0, 0}, {9, 0.15f, 9}, {0.36f, 0.3f, 0.18f}, 6, true}},
       1.0f, 1.4f, 0.2f, 0.8f},
      {"lava",
       {{Part::Column, {0, 0, 0}, {12, 1.0f, 11}, {1, 0.38f, 0.05f}, 7, true},
        {Part::Ball, {9, 0.5f, 3}, {3, 2, 3}, {0.18f, 0.12f, 0.11f}, 4},
        {Part::Ball, {-8, 0.5f, -5}, {3.5f, 2.2f, 3}, {0.2f, 0.13f, 0.12f}, 4},
        {Part::Column, {0, 0, -16}, {9, 18, 3}, {0.22f, 0.14f, 0.12f}, 5},
        {Part::Column, {0, 18, -16}, {3, 0.4f, 2.4f}, {1, 0.5f, 0.1f}, 5, true}},
       1.4f, 2.6f, 0.3f, 0.6f},
  };
  return kinds;
}

const PropKind* Find(const std::string& name) {
  for (const PropKind& k : Table())
    if (name == k.name) return &k;
  return nullptr;
}

void Build(MeshBuilder& out, const PropPart& p) {
  MeshBuilder part;
  const Vector3& s = p.size;
  switch (p.shape) {
    case Part::Block: part.Box({0, 0, 0}, s, p.color); break;
    case Part::Column: part.CylinderY({0, 0, 0}, s.x, s.y, p.facets, p.color, s.z); break;
    case Part::Ball: part.Sphere({0, 0, 0}, s, p.facets, std::max(2, p.facets / 2 + 1), p.color); break;
    case Part::Ridge:
      part.Prism({{-s.z, 0}, {s.z, 0}, {0.3f * s.z, s.y}, {-0.2f * s.z, 0.85f * s.y}}, s.x, s.x * 0.3f, p.color);
      break;
  }
  out.Append(part.mesh(), Matrix4x4::TRS(p.at, Quaternion::Euler(0, p.yaw, 0), Vector3::one()));
}

// How far a prop reaches from its upright across the ground, whichever way it is turned, at
// scale one.
float Reach(const PropKind& kind) {
  float reach = 1;
  for (const PropPart& p : kind.parts) {
    float half = p.shape == Part::Block ? 0.5f * std::hypot(p.size.x, p.size.z)
                 : p.shape == Part::Ridge ? std::hypot(p.size.x, p.size.z)
                                          : std::max(p.size.x, p.size.z);  // a column's base or top, a ball's radii
    reach = std::max(reach, std::sqrt(p.at.x * p.at.x + p.at.z * p.at.z) + half);
  }
  return reach;
}

// A small seeded generator of its own, so scattering draws nothing from the game's random source.
struct Draws {
  uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return float((state >> 8) & 0xFFFFFF) / float(0xFFFFFF);
  }
  float Between(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Distance across the ground from `p` to the line.
float FromLine(const Vector3& p, const std::vector<Vector3>& line) {
  if (line.empty()) return 1e9f;
  float best = Flat(p, line[0]);
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    float ax = line[i].x, az = line[i].z, dx = line[i + 1].x - ax, dz = line[i + 1].z - az;
    float len2 = dx * dx + dz * dz;
    float t = len2 > 0 ? Mathf::Clamp01(((p.x - ax) * dx + (p.z - az) * dz) / len2) : 0;
    best = std::min(best, std::hypot(p.x - (ax + dx * t), p.z - (az + dz * t)));
  }
  return best;
}

// The usual numbers of props round the goal, along the ramp and beside the start.
constexpr int kAtGoal = 44, kAlong = 70, kAtStart = 10;
constexpr float kGoalSpread = 420, kSideSpread = 260, kStartSpread = 260;

}  // namespace

bool WorldProps::IsKnown(const std::string& kind) { return Find(kind) != nullptr; }

std::vector<std::string> WorldProps::Kinds() {
  std::vector<std::string> out;
  for (const PropKind& k : Table()) out.push_back(k.name);
  return out;
}

std::shared_ptr<const ShapeMesh> WorldProps::Mesh(const std::string& kind, bool glow) {
  static MeshCache<std::pair<std::string, bool>> cache;
  const PropKind* k = Find(kind);
  if (!k) return nullptr;
  return cache.Get({kind, glow}, [&]() -> std::shared_ptr<const ShapeMesh> {
    MeshBuilder b;
    for (const PropPart& p : k->parts)
      if (p.glow == glow) Build(b, p);
    return b.mesh().indices.empty() ? nullptr : b.Finish();
  });
}

float WorldProps::Footprint(const std::string& kind) {
  const PropKind* k = Find(kind);
  return k ? Reach(*k) : 0;
}

std::vector<PropSpot> WorldProps::Scatter(const std::string& kind, const PropArea& area, uint32_t seed) {
  std::vector<PropSpot> spots;
  const PropKind* k = Find(kind);
  if (!k || area.line.empty()) return spots;
  float reach = Reach(*k);
  Draws draw{seed * 2654435761u + 12345u};
  std::vector<float> reaches;  // of the spots placed, for spacing
  float length = 0;
  for (std::size_t i = 0; i + 1 < area.line.size(); ++i) length += Flat(area.line[i], area.line[i + 1]);

  // Tries `count` spots from `pick` (a place on the ground for a prop reaching `r`), keeping
  // those clear of the line and of the props already placed.
  auto group = [&](int usual, auto pick) {
    int count = std::max(1, int(std::lround(usual * k->density)));
    for (int tries = 0, placed = 0; placed < count && tries < count * 8; ++tries) {
      float scale = draw.Between(k->minScale, k->maxScale);
      float r = reach * scale;
      Vector3 p = pick(r);
      p.y = area.groundY;
      float yaw = draw.Between(0, 360);
      float tall = 1 + k->stretch * draw.Next();
      bool crowded = !Clear(area, p, r);
      for (std::size_t i = 0; i < spots.size() && !crowded; ++i) crowded = Flat(p, spots[i].position) < 0.8f * (r + reaches[i]);
      if (crowded) continue;
      spots.push_back({p, yaw, {scale, scale * tall, scale}});
      reaches.push_back(r);
      ++placed;
    }
  };
  auto around = [&](const Vector3& centre, float inner, float outer) {
    return [&, centre, inner, outer](float) {
      float a = draw.Between(0, 2 * Mathf::PI);
      float d = std::sqrt(draw.Between(inner * inner, outer * outer));
      return Vector3{centre.x + std::cos(a) * d, 0, centre.z + std::sin(a) * d};
    };
  };
  group(kAtGoal, around(area.goal, 0, kGoalSpread));
  group(kAlong, [&](float r) {
    // A point along the line, then out to one side past the keep-clear band.
    float at = draw.Next() * length;
    std::size_t i = 0;
    while (i + 2 < area.line.size() && at > Flat(area.line[i], area.line[i + 1])) at -= Flat(area.line[i], area.line[i + 1]), ++i;
    Vector3 a = area.line[i], b = area.line[std::min(i + 1, area.line.size() - 1)];
    float seg = Flat(a, b);
    float t = seg > 0 ? Mathf::Clamp01(at / seg) : 0;
    Vector3 dir = seg > 0 ? Vector3{(b.x - a.x) / seg, 0, (b.z - a.z) / seg} : Vector3{0, 0, 1};
    float side = draw.Next() < 0.5f ? -1.0f : 1.0f;
    float out = area.clearance + r + draw.Next() * kSideSpread;
    return Vector3{a.x + (b.x - a.x) * t + dir.z * side * out, 0, a.z + (b.z - a.z) * t - dir.x * side * out};
  });
  group(kAtStart, around(area.start, 40, kStartSpread));
  return spots;
}

bool WorldProps::Clear(const PropArea& area, const Vector3& p, float r) {
  if (FromLine(p, area.line) < area.clearance + r) return false;
  for (const PropArea::Box& box : area.keepOut)
    if (p.x > box.low.x - r && p.x < box.high.x + r && p.z > box.low.z - r && p.z < box.high.z + r) return false;
  return true;
}

float WorldProps::LineHeightNear(const PropArea& area, const Vector3& p, float* distance) {
  float best = 1e9f, height = area.groundY;
  for (std::size_t i = 0; i + 1 < area.line.size(); ++i) {
    const Vector3 &a = area.line[i], &b = area.line[i + 1];
    float dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
    float t = len2 > 0 ? Mathf::Clamp01(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2) : 0;
    float d = std::hypot(p.x - (a.x + dx * t), p.z - (a.z + dz * t));
    if (d < best) best = d, height = a.y + (b.y - a.y) * t;
  }
  if (area.line.size() == 1) best = Flat(p, area.line[0]), height = area.line[0].y;
  if (distance) *distance = best;
  return height;
}

GameObject* WorldProps::Place(GameObject& parent, const std::string& kind, const PropArea& area, uint32_t seed) {
  GameObject* holder = GameObject::Create("Props", &parent);
  for (const PropSpot& spot : Scatter(kind, area, seed)) Add(*holder, kind, spot);
  return holder;
}

GameObject* WorldProps::Add(GameObject& parent, const std::string& kind, const PropSpot& spot) {
  auto body = Mesh(kind), glow = Mesh(kind, true);
  GameObject* prop = GameObject::Create("Prop", &parent);
  prop->transform.SetPosition(spot.position);
  prop->transform.SetEulerAngles({0, spot.yaw, 0});
  for (const auto& mesh : {body, glow}) {
    if (!mesh) continue;
    auto* r = prop->AddComponent<MeshRenderer>();
    r->shape = MeshShape::Mesh;
    r->mesh = mesh;
    r->size = spot.scale;
    r->castShadows = false;
    r->material.unlit = mesh == glow;
  }
  return prop;
}
