#include "run/ramp_curve.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/mesh/mesh_builder.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"

namespace {

// The centre line is followed in steps this short, and a piece of road ends where it has run
// this far or turned this much since the last.
constexpr float kStep = 0.25f;
constexpr float kPieceLength = 2.0f;
constexpr float kPieceAngle = 3.0f;  // degrees
// Solid pieces reach this far past their edges, so no crack opens between them; little enough
// that the bump where the road crests stays a few millimetres.
constexpr float kOverlap = 0.05f;
constexpr double kMinSpacing = 0.1;  // metres between control points
// The walls of a profile are laid in facets of this many degrees.
constexpr float kWallFacet = 10.0f;
// A mesh chunk starts before its vertices could pass what 16-bit indices reach.
constexpr std::size_t kChunkVertices = 60000;

struct ProfileKind {
  const char* name;
  float left, right;  // how far the walls turn up, degrees
};
// The cross-sections a track may have; a quarter-pipe's wall is on the right unless told.
constexpr ProfileKind kProfiles[] = {
    {"flat", 0, 0}, {"banked", 30, 30}, {"half-pipe", 90, 90}, {"quarter-pipe", 0, 90}};

const ProfileKind* FindProfile(const std::string& name) {
  for (const ProfileKind& k : kProfiles)
    if (name == k.name) return &k;
  return nullptr;
}

// The control points: each angle (and the side shift) a smooth spline through them.
struct Channels {
  std::vector<float> along;
  std::vector<std::array<float, 4>> values;  // pitch, turn, bank, side

  explicit Channels(const Value& curve) {
    for (const Value& point : curve.AsList()) {
      const auto& v = point.AsList();
      along.push_back(float(v[0].AsDouble()));
      values.push_back({float(v[1].AsDouble()), float(v[2].AsDouble()), float(v[3].AsDouble()),
                        v.size() > 4 ? float(v[4].AsDouble()) : 0.0f});
    }
  }

  // The slope of channel `c` at point `i`: through its neighbours inside, towards its one
  // neighbour at either end, so two points make a steady change (a round loop).
  float Slope(std::size_t i, int c) const {
    std::size_t a = i > 0 ? i - 1 : i, b = i + 1 < along.size() ? i + 1 : i;
    return (values[b][c] - values[a][c]) / (along[b] - along[a]);
  }

  std::array<float, 4> At(float s) const {
    std::size_t i = 0;
    while (i + 2 < along.size() && s > along[i + 1]) ++i;
    float h = along[i + 1] - along[i];
    float t = Mathf::Clamp01((s - along[i]) / h);
    float t2 = t * t, t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    std::array<float, 4> out{};
    for (int c = 0; c < 4; ++c)
      out[c] = h00 * values[i][c] + h10 * h * Slope(i, c) + h01 * values[i + 1][c] + h11 * h * Slope(i + 1, c);
    return out;
  }
};

Vector3 RightOf(float heading) {
  float h = heading * Mathf::Deg2Rad;
  return {std::cos(h), 0, -std::sin(h)};
}

std::vector<Vector2> MakeProfile(const Value& profile, float width) {
  const ProfileKind* kind = &kProfiles[0];
  float radius = 6;
  bool leftWall = false;
  if (profile.IsString()) kind = FindProfile(profile.AsString());
  if (profile.IsRecord()) {
    kind = FindProfile(profile["kind"].AsString());
    if (profile["radius"].IsNumber()) radius = float(profile["radius"].AsDouble());
    leftWall = profile["side"].IsString() && profile["side"].AsString() == "left";
  }
  if (!kind) kind = &kProfiles[0];
  float left = kind->left, right = kind->right;
  if (leftWall) std::swap(left, right);
  float half = width * 0.5f;
  auto wall = [&](float degrees) {
    float a = degrees * Mathf::Deg2Rad;
    return Vector2{half + radius * std::sin(a), radius - radius * std::cos(a)};
  };
  std::vector<Vector2> out;
  int facets = int(std::ceil(left / kWallFacet));
  for (int k = facets; k > 0; --k) {
    Vector2 p = wall(left * float(k) / float(facets));
    out.push_back({-p.x, p.y});
  }
  out.push_back({-half, 0});
  out.push_back({half, 0});
  facets = int(std::ceil(right / kWallFacet));
  for (int k = 1; k <= facets; ++k) out.push_back(wall(right * float(k) / float(facets)));
  return out;
}

// The profile's normal at each of its points, in its own plane: out of the road's surface.
std::vector<Vector2> ProfileNormals(const std::vector<Vector2>& profile) {
  std::vector<Vector2> out(profile.size());
  for (std::size_t i = 0; i < profile.size(); ++i) {
    Vector2 a = profile[i > 0 ? i - 1 : i], b = profile[i + 1 < profile.size() ? i + 1 : i];
    Vector2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    out[i] = len > 0 ? Vector2{-d.y / len, d.x / len} : Vector2{0, 1};
  }
  return out;
}

bool Numbers(const Value& v, std::size_t least, std::size_t most) {
  if (!v.IsList() || v.AsList().size() < least || v.AsList().size() > most) return false;
  for (const Value& e : v.AsList())
    if (!e.IsNumber() || !std::isfinite(e.AsDouble())) return false;
  return true;
}

std::string Whole(double v) { return std::to_string(static_cast<long long>(v)); }

}  // namespace

RampCurve::RampCurve(const Value& track, const Vector3& start, float heading, float width) {
  Channels keys(track["curve"]);
  length_ = keys.along.back();
  profile_ = MakeProfile(track["profile"], width);
  Vector3 shiftAxis = RightOf(heading);
  // The road may roll about a line above its surface, where a vehicle's body rides, rather than
  // about the surface itself: the body then keeps to a smooth line while the road turns round it.
  float heart = track["heartline"].IsNumber() ? float(track["heartline"].AsDouble()) : 0.0f;
  std::array<float, 4> first = keys.At(0);
  Vector3 up0 = Quaternion::Euler(first[0], heading + first[1], -first[2]) * Vector3::up();
  auto frameAt = [&](float s, const Vector3& base) {
    std::array<float, 4> v = keys.At(s);
    Frame f;
    f.rotation = Quaternion::Euler(v[0], heading + v[1], -v[2]);
    f.point = base + shiftAxis * v[3] + (up0 - f.rotation * Vector3::up()) * heart;
    f.heading = heading + v[1];
    f.along = s;
    return f;
  };
  // The line without its side shift, followed in short steps; a frame is kept wherever the road
  // has run or turned far enough since the last one kept.
  Vector3 base = start;
  frames_.push_back(frameAt(0, base));
  Frame previous = frames_.back();
  int steps = std::max(1, int(std::ceil(length_ / kStep)));
  float ds = length_ / float(steps);
  for (int k = 1; k <= steps; ++k) {
    float s0 = ds * float(k - 1), s = ds * float(k);
    std::array<float, 4> mid = keys.At(s0 + ds * 0.5f);
    base += Quaternion::Euler(mid[0], heading + mid[1], -mid[2]) * Vector3::forward() * ds;
    Frame f = frameAt(s, base);
    const Frame& last = frames_.back();
    bool tooFar = s - last.along > kPieceLength + 1e-3f || Quaternion::Angle(f.rotation, last.rotation) > kPieceAngle;
    if (tooFar && previous.along > last.along) frames_.push_back(previous);
    if (k == steps) frames_.push_back(f);
    previous = f;
  }
}

std::string RampCurve::Check(const Value& track, const std::string& at, std::size_t& pieces, std::size_t maxPieces) {
  const Value& curve = track["curve"];
  if (!track["segments"].IsNull()) return at + ".curve: a track is laid by its segments or by a curve, not both";
  if (!curve.IsList() || curve.AsList().size() < 2 || curve.AsList().size() > MaxPoints)
    return at + ".curve: a list of 2 to " + std::to_string(MaxPoints) + " control points is expected";
  const auto& points = curve.AsList();
  double previous = -1;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::string field = at + ".curve[" + std::to_string(i) + "]";
    if (!Numbers(points[i], 4, 5)) return field + ": [along, pitch, turn, bank] or [along, pitch, turn, bank, side] is expected";
    const auto& v = points[i].AsList();
    double along = v[0].AsDouble();
    if (i == 0 && along != 0) return field + ": the first control point is at along 0";
    // Points closer than this would make the spline between them shoot off.
    if (i > 0 && !(along >= previous + kMinSpacing))
      return field + ": along must grow by at least 0.1 m from one control point to the next";
    if (along > MaxLength) return field + ": an along of at most " + Whole(MaxLength) + " m is expected";
    for (std::size_t c = 1; c < 4; ++c)
      if (std::fabs(v[c].AsDouble()) > MaxAngle)
        return field + ": a pitch, turn and bank of at most " + Whole(MaxAngle) + " degrees are expected";
    if (v.size() > 4 && std::fabs(v[4].AsDouble()) > MaxSide) return field + ": a side of at most " + Whole(MaxSide) + " m is expected";
    previous = along;
  }
  const Value& heart = track["heartline"];
  if (!heart.IsNull() && !(heart.IsNumber() && heart.AsDouble() >= 0 && heart.AsDouble() <= MaxHeartline))
    return at + ".heartline: a number from 0 to " + Whole(MaxHeartline) + " m is expected";
  const Value& profile = track["profile"];
  if (!profile.IsNull()) {
    const Value& kind = profile.IsRecord() ? profile["kind"] : profile;
    if (!kind.IsString() || !FindProfile(kind.AsString()))
      return at + ".profile: there is no profile '" + (kind.IsString() ? kind.AsString() : "?") +
             "' (flat, banked, half-pipe or quarter-pipe)";
    if (profile.IsRecord()) {
      const Value& radius = profile["radius"];
      if (!radius.IsNull() && !(radius.IsNumber() && radius.AsDouble() > 0 && radius.AsDouble() <= MaxRadius))
        return at + ".profile.radius: a positive number of at most " + Whole(MaxRadius) + " m is expected";
      const Value& side = profile["side"];
      if (!side.IsNull() && !(side.IsString() && (side.AsString() == "left" || side.AsString() == "right")))
        return at + ".profile.side: \"left\" or \"right\" is expected";
    }
  }
  // Every piece is at most a few metres long: past the bound on that alone, the curve is not
  // followed at all.
  double length = points.back().AsList()[0].AsDouble();
  std::size_t least = std::size_t(std::ceil(length / kPieceLength));
  auto refuse = [&] {
    return at + ".curve: the tracks are laid as more than " + std::to_string(maxPieces) + " pieces (a curve takes one each " +
           Whole(kPieceLength) + " m or " + Whole(kPieceAngle) + " degrees, for every facet of its profile)";
  };
  if (pieces + least > maxPieces) return refuse();
  RampCurve built(track, Vector3::zero(), 0, 16);
  pieces += (built.frames().size() - 1) * (built.profile().size() - 1);
  if (pieces > maxPieces) return refuse();
  return "";
}

void RampCurve::Build(GameObject& parent, const std::string& name, float thickness, const Material& material) const {
  const std::vector<Vector2> normals = ProfileNormals(profile_);
  std::vector<Vector2> under(profile_.size());
  for (std::size_t j = 0; j < profile_.size(); ++j) under[j] = profile_[j] - normals[j] * thickness;
  auto place = [](const Frame& f, const Vector2& p) {
    return f.point + f.rotation * Vector3::right() * p.x + f.rotation * Vector3::up() * p.y;
  };
  auto direction = [](const Frame& f, const Vector2& d) {
    return f.rotation * Vector3::right() * d.x + f.rotation * Vector3::up() * d.y;
  };
  const std::size_t n = profile_.size();
  const Color top = Color::white(), stripe{0.9f, 0.9f, 0.9f, 1}, structure{0.62f, 0.62f, 0.66f, 1};

  MeshBuilder mesh;
  Vector3 origin = frames_.front().point;
  int chunk = 0;
  auto finishChunk = [&] {
    if (mesh.mesh().vertices.empty()) return;
    GameObject* g = GameObject::Create(name + " curve " + std::to_string(++chunk), &parent);
    g->tag = "Ramp";
    g->transform.SetPosition(origin);
    auto* r = g->AddComponent<MeshRenderer>();
    r->shape = MeshShape::Mesh;
    r->mesh = mesh.Finish();
    r->material = material;
  };
  // Every piece adds its top and underside facets and its two edges; the ends add their caps.
  const std::size_t perPiece = (2 * (n - 1) + 2) * 4 + 2 * (n - 1) * 4;
  int solid = 0;
  for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
    const Frame &a = frames_[i], &b = frames_[i + 1];
    if (mesh.mesh().vertices.size() + perPiece > kChunkVertices) {
      finishChunk();
      origin = a.point;
    }
    auto at = [&](const Frame& f, const Vector2& p) { return place(f, p) - origin; };
    Color road = int(a.along / 4.0f) % 2 == 0 ? top : stripe;
    for (std::size_t j = 0; j + 1 < n; ++j) {
      Vector3 outward = direction(a, normals[j] + normals[j + 1]);
      mesh.Quad(at(a, profile_[j]), at(a, profile_[j + 1]), at(b, profile_[j + 1]), at(b, profile_[j]), outward, road);
      mesh.Quad(at(a, under[j]), at(a, under[j + 1]), at(b, under[j + 1]), at(b, under[j]), -outward, structure);

      // The solid piece under this facet: its top on the facet, as thick as the road.
      Vector3 p0 = place(a, profile_[j]), p1 = place(a, profile_[j + 1]), p2 = place(b, profile_[j + 1]),
              p3 = place(b, profile_[j]);
      Vector3 forward = (p2 + p3 - p0 - p1) * 0.5f, across = (p1 + p2 - p0 - p3) * 0.5f;
      Vector3 up = Vector3::Cross(forward, across).normalized();
      if (Vector3::Dot(up, outward) < 0) up = -up;
      Quaternion rotation = Quaternion::LookRotation(forward.normalized(), up);
      Vector3 centre = (p0 + p1 + p2 + p3) * 0.25f - up * (thickness * 0.5f);
      GameObject* box = GameObject::Create(name + " " + std::to_string(++solid), &parent);
      box->tag = "Ramp";
      box->transform.SetPosition(centre);
      box->transform.SetRotation(rotation);
      box->AddComponent<BoxCollider>()->size = {across.magnitude() + 2 * kOverlap, thickness, forward.magnitude() + 2 * kOverlap};
    }
    for (std::size_t j : {std::size_t{0}, n - 1}) {
      Vector2 edge = j == 0 ? profile_[0] - profile_[1] : profile_[n - 1] - profile_[n - 2];
      mesh.Quad(at(a, profile_[j]), at(a, under[j]), at(b, under[j]), at(b, profile_[j]), direction(a, edge), structure);
    }
    for (auto [f, sign] : {std::pair{&a, -1.0f}, std::pair{&b, 1.0f}}) {
      if ((sign < 0 && i != 0) || (sign > 0 && i + 2 != frames_.size())) continue;
      Vector3 outward = f->rotation * Vector3::forward() * sign;
      for (std::size_t j = 0; j + 1 < n; ++j)
        mesh.Quad(at(*f, profile_[j]), at(*f, profile_[j + 1]), at(*f, under[j + 1]), at(*f, under[j]), outward, structure);
    }
  }
  finishChunk();
}
