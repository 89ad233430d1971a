#include "platform/mesh/world_ground.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/mesh/mesh_builder.h"
#include "platform/render/matrix4.h"

namespace {

constexpr float kCell = WorldGround::kCell;
constexpr int kRoadEvery = 4;        // a road along every fourth grid line
constexpr float kRoadWidth = 7;
constexpr std::size_t kMostVertices = 60000;  // a mesh's indices are 16 bits

// A small seeded generator of its own, so nothing is drawn from the game's random source.
struct Draws {
  uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return float((state >> 8) & 0xFFFFFF) / float(0xFFFFFF);
  }
  float Between(float lo, float hi) { return lo + (hi - lo) * Next(); }
  int Below(int n) { return std::min(n - 1, int(Next() * n)); }
};

// A flat quad on the ground at height `y`, x from x0 to x1 and z from z0 to z1, its uv in
// metres / 20 so the texture keeps its grain at every size.
void Patch(MeshBuilder& b, float x0, float z0, float x1, float z1, float y, const Color& c) {
  const Vector3 up = Vector3::up();
  auto v = [&](float x, float z) { return b.Vertex({x, y, z}, up, {x / 20, z / 20}, c); };
  uint16_t p0 = v(x0, z0), p1 = v(x1, z0), p2 = v(x1, z1), p3 = v(x0, z1);
  b.Triangle(p0, p1, p2, up);
  b.Triangle(p0, p2, p3, up);
}

// How far `p` is across the ground from the rectangle x0..x1, z0..z1.
float FromRect(const Vector3& p, float x0, float z0, float x1, float z1) {
  return std::hypot(std::max({x0 - p.x, 0.0f, p.x - x1}), std::max({z0 - p.z, 0.0f, p.z - z1}));
}

Color Times(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }

// Field shades as multiples of the ground's colour: meadow, pasture, wheat, fallow, young crops.
const Color kFieldShades[] = {{1.0f, 1.0f, 1.0f},    {0.74f, 0.82f, 0.7f}, {1.26f, 1.1f, 0.64f},
                              {1.18f, 0.92f, 0.68f}, {0.9f, 1.08f, 0.86f}, {0.66f, 0.74f, 0.62f}};

// A low-poly tree standing on `at`, cheap enough to stand by the hundred: a three-sided trunk
// and a pointed crown (a fir) or a round one (two five-sided pyramids), open underneath.
void Tree(MeshBuilder& b, const Vector3& at, float size, const Color& leaf, bool round) {
  auto ring = [&](float radius, float y, int k, float turn) {
    float a = (k + turn) * 2 * Mathf::PI / 5;
    return at + Vector3{std::cos(a) * radius, y, std::sin(a) * radius};
  };
  const Color bark = {0.42f, 0.3f, 0.2f};
  for (int k = 0; k < 3; ++k) {
    float a0 = k * 2 * Mathf::PI / 3, a1 = (k + 1) * 2 * Mathf::PI / 3, r = 0.35f * size, h = 2.6f * size;
    Vector3 p0 = at + Vector3{std::cos(a0) * r, 0, std::sin(a0) * r}, p1 = at + Vector3{std::cos(a1) * r, 0, std::sin(a1) * r};
    Vector3 out = Vector3{std::cos((a0 + a1) * 0.5f), 0, std::sin((a0 + a1) * 0.5f)};
    b.Quad(p0, p1, p1 + Vector3{0, h, 0}, p0 + Vector3{0, h, 0}, out, bark);
  }
  float radius = (round ? 2.6f : 2.4f) * size, base = (round ? 3.8f : 1.6f) * size;
  Vector3 top = at + Vector3{0, round ? 7.4f * size : 8.1f * size, 0}, bottom = at + Vector3{0, 1.8f * size, 0};
  for (int k = 0; k < 5; ++k) {
    Vector3 a = ring(radius, base, k, 0), c = ring(radius, base, k + 1, 0);
    Vector3 mid = (a + c) * 0.5f;
    b.Face(a, c, top, mid - at - Vector3{0, base, 0} + Vector3{0, 0.5f * radius, 0}, leaf);
    if (round) b.Face(a, c, bottom, mid - at - Vector3{0, base, 0} - Vector3{0, 0.5f * radius, 0}, Times(leaf, 0.8f));
  }
}

// A house of `w` x `d` metres and `h` high, turned `yaw` degrees, with a pitched roof along its
// length overhanging the walls.
void House(MeshBuilder& b, const Vector3& at, float w, float d, float h, float yaw, const Color& wall, const Color& roof) {
  MeshBuilder part;
  part.Box({0, h * 0.5f, 0}, {w, h, d}, wall);
  float ridge = 0.45f * std::min(w, d) + 1;
  part.Prism({{-d * 0.5f - 0.6f, h}, {d * 0.5f + 0.6f, h}, {0, h + ridge}}, w * 0.5f + 0.5f, w * 0.5f + 0.5f, roof);
  b.Append(part.mesh(), Matrix4x4::TRS(at, Quaternion::Euler(0, yaw, 0), Vector3::one()));
}

// A block of flats: a box with bands of windows and a flat roof with a plant room.
void Flats(MeshBuilder& b, const Vector3& at, float w, float d, float h, const Color& wall) {
  b.Box(at + Vector3{0, h * 0.5f, 0}, {w, h, d}, wall);
  for (float y = 3; y < h - 1; y += 3.2f) b.Box(at + Vector3{0, y, 0}, {w + 0.1f, 1.2f, d + 0.1f}, {0.3f, 0.42f, 0.55f});
  b.Box(at + Vector3{0, h + 0.15f, 0}, {w - 0.4f, 0.3f, d - 0.4f}, {0.45f, 0.45f, 0.48f});
  b.Box(at + Vector3{w * 0.2f, h + 1.5f, -d * 0.15f}, {w * 0.3f, 2.4f, d * 0.3f}, {0.7f, 0.7f, 0.72f});
}

// A spectator sitting or standing at `at`: a body and a head, open underneath (never seen).
void Person(MeshBuilder& b, const Vector3& at, float tall, const Color& shirt, const Color& skin) {
  auto block = [&](const Vector3& c, const Vector3& size, const Color& colour) {
    Vector3 h = size * 0.5f;
    auto P = [&](float x, float y, float z) { return Vector3{c.x + x * h.x, c.y + y * h.y, c.z + z * h.z}; };
    b.Quad(P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1), {0, 0, -1}, colour);
    b.Quad(P(1, -1, 1), P(-1, -1, 1), P(-1, 1, 1), P(1, 1, 1), {0, 0, 1}, colour);
    b.Quad(P(-1, -1, 1), P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1), {-1, 0, 0}, colour);
    b.Quad(P(1, -1, -1), P(1, -1, 1), P(1, 1, 1), P(1, 1, -1), {1, 0, 0}, colour);
    b.Quad(P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1), {0, 1, 0}, colour);
  };
  block(at + Vector3{0, tall * 0.5f, 0}, {0.42f, tall, 0.5f}, shirt);
  block(at + Vector3{-0.02f, tall + 0.17f, 0}, {0.28f, 0.32f, 0.28f}, skin);
}

}  // namespace

std::shared_ptr<const ShapeMesh> WorldGround::Fields(const Vector3& centre, float half, uint32_t seed, const Vector3& clearAt,
                                                     float clearRadius) {
  MeshBuilder b;
  Draws draw{seed * 747796405u + 2891336453u};
  int cells = std::max(1, int(std::ceil(2 * half / kCell - 1e-3f)));
  float x0 = centre.x - half, z0 = centre.z - half;
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) {
      // Each cell between the grid lines is one to three fields side by side, with a narrow
      // strip of the grass below showing between them like a hedge.
      float cx0 = x0 + i * kCell, cz0 = z0 + j * kCell;
      if (FromRect(clearAt, cx0, cz0, cx0 + kCell, cz0 + kCell) < clearRadius) continue;
      float inset = (i % kRoadEvery == 0 ? kRoadWidth : 2.5f);
      float jnset = (j % kRoadEvery == 0 ? kRoadWidth : 2.5f);
      int strips = 1 + draw.Below(3);
      bool alongX = draw.Next() < 0.5f;
      for (int s = 0; s < strips; ++s) {
        float a = float(s) / strips, c = float(s + 1) / strips;
        float fx0 = cx0 + inset, fx1 = cx0 + kCell - 1.5f, fz0 = cz0 + jnset, fz1 = cz0 + kCell - 1.5f;
        if (alongX) fz0 = cz0 + jnset + (fz1 - cz0 - jnset) * a + (s > 0 ? 1.5f : 0), fz1 = cz0 + jnset + (fz1 - cz0 - jnset) * c;
        else fx0 = cx0 + inset + (fx1 - cx0 - inset) * a + (s > 0 ? 1.5f : 0), fx1 = cx0 + inset + (fx1 - cx0 - inset) * c;
        Color shade = kFieldShades[draw.Below(6)];
        Patch(b, fx0, fz0, fx1, fz1, centre.y, Times(shade, draw.Between(0.94f, 1.06f)));
      }
    }
  return b.Finish();
}

std::shared_ptr<const ShapeMesh> WorldGround::Roads(const Vector3& centre, float half, const Vector3& clearAt, float clearRadius) {
  MeshBuilder b;
  int cells = std::max(1, int(std::ceil(2 * half / kCell - 1e-3f)));
  float x0 = centre.x - half, z0 = centre.z - half, y = centre.y + 1;
  const Color asphalt = {0.36f, 0.36f, 0.38f}, verge = {0.62f, 0.58f, 0.5f};
  // A cell's length of road at a time, so none crosses the town.
  for (int k = 0; k <= cells; k += kRoadEvery)
    for (int c = 0; c < cells; ++c) {
      float at = k * kCell, from = c * kCell, to = from + kCell;
      if (FromRect(clearAt, x0 + at - 1, z0 + from, x0 + at + kRoadWidth + 1, z0 + to) >= clearRadius) {
        Patch(b, x0 + at - 1, z0 + from, x0 + at + kRoadWidth + 1, z0 + to, y - 0.3f, verge);
        Patch(b, x0 + at, z0 + from, x0 + at + kRoadWidth, z0 + to, y, asphalt);
      }
      if (FromRect(clearAt, x0 + from, z0 + at - 1, x0 + to, z0 + at + kRoadWidth + 1) >= clearRadius) {
        Patch(b, x0 + from, z0 + at - 1, x0 + to, z0 + at + kRoadWidth + 1, y - 0.2f, verge);
        Patch(b, x0 + from, z0 + at, x0 + to, z0 + at + kRoadWidth, y + 0.1f, asphalt);
      }
    }
  return b.mesh().indices.empty() ? nullptr : b.Finish();
}

std::shared_ptr<const ShapeMesh> WorldGround::Woods(const PropArea& area, const Vector3& centre, float half, const Color& leaf,
                                                    uint32_t seed) {
  MeshBuilder b;
  Draws draw{seed * 2654435761u + 97u};
  int cells = std::max(1, int(std::ceil(2 * half / kCell - 1e-3f)));
  float x0 = centre.x - half, z0 = centre.z - half;
  for (int clump = 0; clump < cells && b.mesh().vertices.size() < kMostVertices - 400; ++clump) {
    // Along a cell's edge, a row of trees a few dozen metres long.
    int i = draw.Below(cells), j = draw.Below(cells);
    bool alongX = draw.Next() < 0.5f;
    Vector3 from = {x0 + i * kCell + 3, centre.y, z0 + j * kCell + 3};
    float length = draw.Between(25, 90), offset = draw.Between(0, kCell - length);
    Color shade = Times(leaf, draw.Between(0.8f, 1.15f));
    for (float t = 0; t < length; t += draw.Between(6, 11)) {
      Vector3 p = from + (alongX ? Vector3{offset + t, 0, draw.Between(-2, 2)} : Vector3{draw.Between(-2, 2), 0, offset + t});
      float size = draw.Between(0.8f, 1.4f);
      if (!WorldProps::Clear(area, p, 4 * size)) continue;
      Tree(b, p, size, shade, draw.Next() < 0.6f);
    }
  }
  return b.mesh().indices.empty() ? nullptr : b.Finish();
}

std::shared_ptr<const ShapeMesh> WorldGround::Town(const PropArea& area, const Vector3& centre, float radius, uint32_t seed) {
  MeshBuilder b;
  Draws draw{seed * 1103515245u + 12345u};
  constexpr float kBlock = 44, kStreet = 9;
  const Color walls[] = {{0.95f, 0.92f, 0.85f}, {0.92f, 0.82f, 0.66f}, {0.85f, 0.88f, 0.9f},
                         {0.96f, 0.86f, 0.78f}, {0.8f, 0.72f, 0.62f},  {0.9f, 0.9f, 0.82f}};
  const Color roofs[] = {{0.72f, 0.26f, 0.18f}, {0.55f, 0.22f, 0.16f}, {0.38f, 0.38f, 0.42f},
                         {0.62f, 0.36f, 0.2f},  {0.28f, 0.32f, 0.42f}};
  const Color street = {0.4f, 0.4f, 0.42f}, pavement = {0.7f, 0.68f, 0.64f}, park = {0.34f, 0.56f, 0.26f};
  int blocks = std::max(1, int(radius / (kBlock + kStreet)));
  float pitch = kBlock + kStreet, y = centre.y;
  for (int i = -blocks; i <= blocks; ++i)
    for (int j = -blocks; j <= blocks; ++j) {
      Vector3 c = {centre.x + i * pitch, y, centre.z + j * pitch};
      float fromCentre = std::hypot(c.x - centre.x, c.z - centre.z);
      if (fromCentre > radius || !WorldProps::Clear(area, c, kBlock * 0.75f)) continue;
      if (b.mesh().vertices.size() > kMostVertices - 800) break;
      // The streets round the block and its pavement.
      float e = kBlock * 0.5f;
      Patch(b, c.x - e - kStreet, c.z - e - kStreet, c.x + e, c.z - e, y + 0.6f, street);
      Patch(b, c.x + e, c.z - e - kStreet, c.x + e + kStreet, c.z + e, y + 0.6f, street);
      Patch(b, c.x - e, c.z - e, c.x + e, c.z + e, y + 0.7f, pavement);
      float roll = draw.Next();
      if (roll < 0.14f) {
        // A park: lawn and trees.
        Patch(b, c.x - e + 2, c.z - e + 2, c.x + e - 2, c.z + e - 2, y + 0.8f, park);
        for (int t = 0; t < 7; ++t)
          Tree(b, {c.x + draw.Between(-e + 5, e - 5), y + 0.8f, c.z + draw.Between(-e + 5, e - 5)}, draw.Between(0.7f, 1.1f),
               {0.16f, 0.42f, 0.16f}, true);
      } else if (roll < 0.3f && fromCentre < radius * 0.45f) {
        // Near the middle, a block of flats.
        Flats(b, {c.x, y + 0.7f, c.z}, kBlock - 10, kBlock - 14, draw.Between(12, 30), walls[draw.Below(6)]);
      } else {
        // Four houses, one to each corner, on a lawn inside the pavement.
        Patch(b, c.x - e + 3, c.z - e + 3, c.x + e - 3, c.z + e - 3, y + 0.8f, {0.4f, 0.6f, 0.3f});
        for (float sx : {-1.0f, 1.0f})
          for (float sz : {-1.0f, 1.0f}) {
            float w = draw.Between(8, 12), d = draw.Between(9, 14), h = draw.Between(4, 7.5f);
            Vector3 at = {c.x + sx * e * 0.5f, y + 0.8f, c.z + sz * e * 0.5f};
            House(b, at, w, d, h, (draw.Next() < 0.5f ? 0.0f : 90.0f) + draw.Between(-4, 4), walls[draw.Below(6)], roofs[draw.Below(5)]);
          }
        // Gardens between them, with a tree or two; trees along the street.
        if (draw.Next() < 0.7f) Tree(b, {c.x, y + 0.8f, c.z}, draw.Between(0.8f, 1.1f), {0.2f, 0.45f, 0.18f}, true);
        for (float t = -e + 4; t < e - 2; t += 14)
          if (draw.Next() < 0.6f) Tree(b, {c.x + t, y + 0.7f, c.z - e + 1.5f}, draw.Between(0.75f, 0.95f), {0.18f, 0.42f, 0.16f}, true);
      }
    }
  return b.mesh().indices.empty() ? nullptr : b.Finish();
}

std::shared_ptr<const ShapeMesh> WorldGround::Clouds(const PropArea& area, float height, uint32_t seed) {
  if (area.line.empty()) return nullptr;
  MeshBuilder b;
  Draws draw{seed * 22695477u + 1u};
  const Vector3& start = area.line.front();
  for (int tries = 0, placed = 0; placed < 36 && tries < 300; ++tries) {
    float a = draw.Between(0, 2 * Mathf::PI), d = std::sqrt(draw.Between(0, 1)) * 700;
    Vector3 p = {start.x + std::cos(a) * d, height, start.z + std::sin(a) * d};
    float size = draw.Between(0.7f, 1.6f), reach = 45 * size;
    // Under the start the road is high above the clouds; further on they keep off its line.
    float across = 0, road = WorldProps::LineHeightNear(area, p, &across);
    if (across < area.clearance + reach && road < height + 80) continue;
    for (int puff = 0; puff < 4; ++puff) {
      Vector3 at = p + Vector3{draw.Between(-30, 30) * size, draw.Between(-3, 6) * size, draw.Between(-20, 20) * size};
      float r = draw.Between(14, 24) * size;
      float white = draw.Between(0.94f, 1.0f);
      b.Sphere(at, {r * 1.4f, r * 0.5f, r}, 8, 4, {white, white, white});
    }
    ++placed;
  }
  return b.mesh().indices.empty() ? nullptr : b.Finish();
}

std::shared_ptr<const ShapeMesh> Grandstand::Mesh(float length, bool crowd) {
  MeshBuilder b;
  constexpr int kTiers = 4;
  constexpr float kRise = 0.9f, kRun = 1.5f, kSeat = 0.95f;
  const Color concrete = {0.72f, 0.72f, 0.74f}, steel = {0.85f, 0.86f, 0.9f}, canopy = {0.2f, 0.4f, 0.75f};
  // The floor, the tiers, the back wall and the roof on its posts.
  b.Box({kDepth * 0.5f, 0.15f, 0}, {kDepth, 0.3f, length}, concrete);
  for (int t = 0; t < kTiers; ++t) {
    float front = 1 + t * kRun, top = (t + 1) * kRise;
    b.Box({(front + kDepth) * 0.5f, top * 0.5f, 0}, {kDepth - front, top, length}, t % 2 ? concrete : Color{0.66f, 0.66f, 0.7f});
  }
  float wall = kTiers * kRise + 4.5f;
  b.Box({kDepth - 0.2f, wall * 0.5f, 0}, {0.4f, wall, length}, concrete);
  b.Box({kDepth * 0.5f, wall + 0.2f, 0}, {kDepth + 1.5f, 0.4f, length + 1}, canopy);
  for (float z = -length * 0.5f + 1; z <= length * 0.5f - 1; z += 10) b.Box({0.6f, wall * 0.5f, z}, {0.25f, wall, 0.25f}, steel);
  b.Box({0.2f, 0.8f, 0}, {0.12f, 1.0f, length}, steel);  // the rail along the front
  if (!crowd) {
    // From afar the crowd is a coloured band on every tier.
    for (int t = 0; t < kTiers; ++t) {
      float front = 1 + t * kRun;
      b.Box({front + 0.5f, (t + 1) * kRise + 0.5f, 0}, {0.5f, 1.0f, length - 0.6f}, t % 2 ? Color{0.8f, 0.35f, 0.3f} : Color{0.3f, 0.45f, 0.8f});
    }
    return b.Finish();
  }
  const Color shirts[] = {{0.9f, 0.2f, 0.15f}, {0.15f, 0.4f, 0.9f}, {0.98f, 0.85f, 0.15f}, {0.2f, 0.7f, 0.3f},
                          {0.95f, 0.95f, 0.95f}, {0.95f, 0.5f, 0.1f}, {0.55f, 0.25f, 0.7f}, {0.15f, 0.15f, 0.18f}};
  const Color skins[] = {{0.96f, 0.8f, 0.66f}, {0.82f, 0.62f, 0.45f}, {0.55f, 0.38f, 0.25f}, {0.36f, 0.24f, 0.16f}};
  Draws draw{uint32_t(length * 100) + 7u};
  for (int t = 0; t < kTiers; ++t) {
    float x = 1 + t * kRun + 0.5f, floor = (t + 1) * kRise;
    for (float z = -length * 0.5f + 0.6f; z < length * 0.5f - 0.5f; z += kSeat) {
      if (draw.Next() < 0.12f) continue;  // an empty seat
      float jz = z + draw.Between(-0.12f, 0.12f), standing = draw.Next() < 0.3f ? 0.35f : 0;
      Person(b, {x, floor, jz}, 0.9f + standing, shirts[draw.Below(8)], skins[draw.Below(4)]);
    }
  }
  return b.Finish();
}
