/*
 * Draws a built ramp as one flat picture with a side view above a plan view, sharing a horizontal
 * axis and a scale. The object tree is first flattened into world-space triangles, whose extents
 * choose the viewing axes, then the scale, then the place of each view. Two small projections turn
 * world points into canvas points, and the grid, pieces and goal outlines all rely on those same
 * extents. A layout file can be drawn directly too: it is loaded, built as a temporary object,
 * drawn and destroyed.
 */
#include "run/ramp_overview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shape_mesh.h"
#include "platform/render/soft_canvas.h"
#include "run/ramp_layout.h"

namespace {

const Color kPaper = {0.95f, 0.96f, 0.98f};
const Color kGrid = {0.84f, 0.87f, 0.92f};
const Color kInk = {0.12f, 0.14f, 0.2f};
const Color kGoal = {0.1f, 0.7f, 0.25f};
constexpr float kMargin = 40, kLeft = 110, kTitle = 56, kLabel = 28;  // kLeft leaves room for the heights

struct WorldTriangle {
  Vector3 a, b, c;
  Color colour;
};

// Every drawn triangle of the visible pieces under `root`, in world space.
void Collect(GameObject& g, std::vector<WorldTriangle>& out) {
  // An inactive object hides its whole subtree, whereas a disabled or absent renderer hides only
  // that object, since the recursion below still visits its children.
  if (!g.activeSelf()) return;
  if (auto* r = g.GetComponent<MeshRenderer>(); r && r->enabled()) {
    static constexpr MeshKind kinds[] = {MeshKind::Box, MeshKind::Wedge, MeshKind::Cylinder, MeshKind::Sphere,
                                         MeshKind::Cylinder, MeshKind::Plane};
    // The shape's numeric value indexes the table, so its entries must stay in MeshShape order. A
    // Mesh shape brings its own geometry and is skipped when it has none.
    const ShapeMesh* mesh = r->shape == MeshShape::Mesh ? r->mesh.get() : &GetShapeMesh(kinds[int(r->shape)]);
    if (mesh) {
      auto place = [&](const Vector3& v) { return g.transform.TransformPoint(r->offset + Vector3::Scale(v, r->size)); };
      for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        Color c = r->material.color;
        const MeshVertex& v0 = mesh->vertices[mesh->indices[i]];
        // Custom meshes are tinted by the first vertex of each triangle, so a triangle has one
        // flat colour even where its vertex colours differ.
        if (r->shape == MeshShape::Mesh) c = {c.r * v0.color.r, c.g * v0.color.g, c.b * v0.color.b, 1};
        out.push_back({place(v0.position), place(mesh->vertices[mesh->indices[i + 1]].position),
                       place(mesh->vertices[mesh->indices[i + 2]].position), c});
      }
    }
  }
  for (auto& child : g.children()) Collect(*child, out);
}

// A round length for the scale bar and the grid: about a sixth of `span`.
float Step(float span) {
  float target = std::max(1.0f, span / 6);
  float step = 1;
  // Keeps the largest of 1, 2 or 5 times a power of ten that does not exceed the target. A 400 m
  // span has a target of 66.7, so 50 wins over 20 and 10.
  for (float m : {1.0f, 2.0f, 5.0f})
    for (float p = 1; p <= 1e5f; p *= 10)
      if (m * p <= target) step = std::max(step, m * p);
  return step;
}

std::string Metres(float m) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f m", m);
  return text;
}

}  // namespace

Pixels RampOverview::Draw(GameObject& ramp, const std::string& title, int width, int height) {
  SoftCanvas canvas(width, height, kPaper);
  std::vector<WorldTriangle> triangles;
  Collect(ramp, triangles);

  // The ramp's main direction: the world's x or z axis, whichever it reaches further along, so
  // the views read in the file's own coordinates; the start (the first piece built) on the left.
  float inf = std::numeric_limits<float>::infinity();
  float xMin = inf, xMax = -inf, zMin = inf, zMax = -inf;
  for (const WorldTriangle& t : triangles)
    for (const Vector3* p : {&t.a, &t.b, &t.c})
      xMin = std::min(xMin, p->x), xMax = std::max(xMax, p->x), zMin = std::min(zMin, p->z), zMax = std::max(zMax, p->z);
  Vector3 u = xMax - xMin > zMax - zMin ? Vector3{1, 0, 0} : Vector3{0, 0, 1};
  // Flips the axis when the first triangle lies beyond the middle. With x from 0 to 400 the middle
  // is 200, so a first piece at 390 turns u into -x and lands on the left.
  if (!triangles.empty() && Vector3::Dot(triangles.front().a - Vector3{xMin + xMax, 0, zMin + zMax} * 0.5f, u) > 0) u = -u;
  Vector3 v{u.z, 0, -u.x};  // the ramp's right, seen from above with its direction ahead

  // Measured again along u and v, because the flip can swap the signs of the earlier x and z
  // ranges.
  float uMin = inf, uMax = -inf, vMin = inf, vMax = -inf, yMin = inf, yMax = -inf;
  for (const WorldTriangle& t : triangles)
    for (const Vector3* p : {&t.a, &t.b, &t.c}) {
      float pu = Vector3::Dot(*p, u), pv = Vector3::Dot(*p, v);
      uMin = std::min(uMin, pu), uMax = std::max(uMax, pu);
      vMin = std::min(vMin, pv), vMax = std::max(vMax, pv);
      yMin = std::min(yMin, p->y), yMax = std::max(yMax, p->y);
    }
  // With nothing to draw the ranges are still infinite and would spoil every position below, so a
  // 1 m cube stands in.
  if (triangles.empty()) uMin = vMin = yMin = 0, uMax = vMax = yMax = 1;
  float length = std::max(1.0f, uMax - uMin), across = std::max(1.0f, vMax - vMin), tall = std::max(1.0f, yMax - yMin);

  // One scale for both views, as large as fits.
  float roomX = width - kLeft - kMargin, roomY = height - kTitle - 2 * kMargin - 2 * kLabel;
  // The views are stacked, so height and width share the vertical room. At 1600 by 900 the room is
  // 1450 by 708; a ramp 400 m long, 60 high and 40 wide gets min(3.625, 7.08) = 3.625 pixels per
  // metre. The lower limit keeps the scale positive on a tiny canvas.
  float scale = std::max(1e-4f, std::min(roomX / length, roomY / (tall + across)));
  float left = kLeft + (roomX - length * scale) * 0.5f;
  float sideTop = kTitle + kLabel + kMargin * 0.5f;
  float planTop = sideTop + tall * scale + kLabel + kMargin * 0.5f;
  auto side = [&](const Vector3& p) {
    // Canvas y grows downwards, so the highest point sits at sideTop. The third value is depth,
    // growing towards the viewer: to the ramp's left here, upwards in the plan.
    return Vector3{left + (Vector3::Dot(p, u) - uMin) * scale, sideTop + (yMax - p.y) * scale, -Vector3::Dot(p, v)};
  };
  auto plan = [&](const Vector3& p) {
    return Vector3{left + (Vector3::Dot(p, u) - uMin) * scale, planTop + (Vector3::Dot(p, v) - vMin) * scale, p.y};
  };

  // The grid, every step of the scale bar, and the heights along the side view.
  float step = Step(std::max(length, tall));
  float right = left + length * scale;
  // Grid lines counted whole, so far from the origin a step still moves on; a few hundred at most.
  auto lines = [step](float lo, float hi) {
    std::vector<float> at;
    // Lines fall on world multiples of the step, not on the ramp's edge: from -130 with a step of
    // 50 the first is k = -2, at -100.
    for (double k = std::ceil(lo / step); k * step <= hi && at.size() < 200; k += 1) at.push_back(float(k * step));
    return at;
  };
  for (float m : lines(uMin, uMax)) {
    float x = left + (m - uMin) * scale;
    canvas.Line({x, sideTop}, {x, sideTop + tall * scale}, kGrid);
    canvas.Line({x, planTop}, {x, planTop + across * scale}, kGrid);
  }
  for (float m : lines(yMin, yMax)) {
    float y = sideTop + (yMax - m) * scale;
    canvas.Line({left, y}, {right, y}, kGrid);
    canvas.Text(std::max(2.0f, left - SoftCanvas::TextWidth(Metres(m), 1.6f) - 6), y - 6, Metres(m), 1.6f, kInk);
  }
  for (float m : lines(vMin, vMax)) {
    float y = planTop + (m - vMin) * scale;
    canvas.Line({left, y}, {right, y}, kGrid);
  }

  // The pieces, shaded by how squarely they face the light of each view.
  auto shade = [](const WorldTriangle& t, const Vector3& light) {
    Vector3 normal = Vector3::Cross(t.b - t.a, t.c - t.a).normalized();
    // The absolute value makes a triangle's winding irrelevant, and the 0.45 floor keeps faces
    // edge-on to the light from going black.
    float k = 0.45f + 0.55f * std::fabs(Vector3::Dot(normal, light));
    return Color{t.colour.r * k, t.colour.g * k, t.colour.b * k, 1};
  };
  Vector3 sideLight = (Vector3{0, 0.5f, 0} - v).normalized(), planLight = (Vector3{0, 1, 0} - v * 0.35f - u * 0.2f).normalized();
  for (const WorldTriangle& t : triangles) {
    canvas.Triangle(side(t.a), side(t.b), side(t.c), shade(t, sideLight));
    canvas.Triangle(plan(t.a), plan(t.b), plan(t.c), shade(t, planLight));
  }

  // The goal's outline in both views.
  std::vector<GameObject*> goals;
  for (auto& child : ramp.children())
    if (child->name == "Goal") goals.push_back(child.get());
  for (GameObject* goal : goals) {
    auto* box = goal->GetComponent<BoxCollider>();
    if (!box) continue;
    Vector3 lowSide{inf, inf, 0}, highSide{-inf, -inf, 0}, lowPlan = lowSide, highPlan = highSide;
    for (float x : {-0.5f, 0.5f})
      for (float y : {-0.5f, 0.5f})
        for (float z : {-0.5f, 0.5f}) {
          // Corners go through the goal's transform, so a rotated goal is outlined by the upright
          // rectangle enclosing all eight projected corners.
          Vector3 corner = goal->transform.TransformPoint(Vector3::Scale({x, y, z}, box->size));
          Vector3 s = side(corner), p = plan(corner);
          lowSide = {std::min(lowSide.x, s.x), std::min(lowSide.y, s.y), 0};
          highSide = {std::max(highSide.x, s.x), std::max(highSide.y, s.y), 0};
          lowPlan = {std::min(lowPlan.x, p.x), std::min(lowPlan.y, p.y), 0};
          highPlan = {std::max(highPlan.x, p.x), std::max(highPlan.y, p.y), 0};
        }
    for (auto [lo, hi] : {std::pair{lowSide, highSide}, std::pair{lowPlan, highPlan}}) {
      canvas.Line({lo.x, lo.y}, {hi.x, lo.y}, kGoal, 3);
      canvas.Line({hi.x, lo.y}, {hi.x, hi.y}, kGoal, 3);
      canvas.Line({hi.x, hi.y}, {lo.x, hi.y}, kGoal, 3);
      canvas.Line({lo.x, hi.y}, {lo.x, lo.y}, kGoal, 3);
      canvas.Text(lo.x, hi.y + 6, "GOAL", 1.6f, kGoal);
    }
  }

  // The name, what the views are, and the scale bar.
  canvas.Fill(0, 0, float(width), kTitle, {0.16f, 0.2f, 0.3f});
  canvas.Text(kMargin, 12, title, 4, {1, 1, 1});
  char sizeText[96];
  std::snprintf(sizeText, sizeof sizeText, "%.0f m long, %.0f m wide, %.0f m high", length, across, tall);
  canvas.Text(kMargin + SoftCanvas::TextWidth(title, 4) + 30, 24, sizeText, 2, {0.8f, 0.85f, 0.95f});
  canvas.Text(left, sideTop - kLabel + 4, "SIDE (from the left)", 2, kInk);
  canvas.Text(left, planTop - kLabel + 4, "TOP (from above)", 2, kInk);
  // The bar is exactly one grid cell long: 50 m at 3.625 pixels per metre is about 181 pixels.
  float bar = step * scale, barX = width - kMargin - bar, barY = kTitle - 14;
  canvas.Fill(barX, barY, barX + bar, barY + 6, {1, 1, 1});
  canvas.Text(barX - SoftCanvas::TextWidth(Metres(step), 2) - 10, barY - 8, Metres(step), 2, {1, 1, 1});
  return canvas.pixels();
}

// Returns false with `out` untouched when the file cannot be loaded, leaving the reason in
// `error`. A layout without a string "name" is titled with its file path.
bool RampOverview::DrawFile(const std::string& file, Pixels& out, std::string& error, int width, int height) {
  Value layout = RampLayout::LoadFile(file, error);
  if (layout.IsNull()) return false;
  GameObject* ramp = RampLayout::Build(0, layout, nullptr, nullptr);
  std::string title = layout["name"].IsString() ? layout["name"].AsString() : file;
  out = Draw(*ramp, title, width, height);
  // The ramp was built without a parent and belongs to this call, so it is destroyed here, after
  // Draw has finished reading it.
  GameObject::Destroy(ramp);
  return true;
}
