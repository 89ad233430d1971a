#include "platform/mesh/world_look.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/mesh/mesh_builder.h"
#include "platform/mesh/world_ground.h"
#include "platform/mesh/world_props.h"
#include "platform/mesh/world_theme.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/procedural_textures.h"
#include "platform/render/renderer.h"
#include "platform/render/trigger_burst.h"

namespace {

constexpr float kGroundBelow = 120;  // metres from the ramp's lowest point down to the grass
constexpr float kTownRadius = 280;   // metres round the goal the town at the ramp's foot reaches

const Color kConcrete = {0.74f, 0.72f, 0.68f};
const Color kRail = {0.92f, 0.92f, 0.9f};
const Color kRailPost = {0.85f, 0.2f, 0.15f};

MeshRenderer* Look(GameObject* g, std::shared_ptr<const ShapeMesh> mesh, const Vector3& size = Vector3::one()) {
  auto* r = g->AddComponent<MeshRenderer>();
  r->shape = MeshShape::Mesh;
  r->mesh = std::move(mesh);
  r->size = size;
  return r;
}

MeshRenderer* Box(GameObject* parent, const std::string& name, const Vector3& localPos, const Vector3& size, const Color& color) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform.localPosition = localPos;
  auto* r = g->AddComponent<MeshRenderer>();
  r->shape = MeshShape::Box;
  r->size = size;
  r->material.color = color;
  return r;
}

// A unit pillar (1 m across, 1 m tall, standing on its origin), stretched per pillar.
const std::shared_ptr<const ShapeMesh>& PillarMesh() {
  static const std::shared_ptr<const ShapeMesh> mesh = [] {
    MeshBuilder b;
    b.CylinderY({0, 0, 0}, 0.5f, 1, 8, kConcrete);
    return b.Finish();
  }();
  return mesh;
}

const std::shared_ptr<const ShapeMesh>& ConeMesh() {
  static const std::shared_ptr<const ShapeMesh> mesh = [] {
    MeshBuilder b;
    b.Box({0, 0.02f, 0}, {0.5f, 0.04f, 0.5f}, {0.95f, 0.4f, 0.05f});
    b.CylinderY({0, 0.04f, 0}, 0.2f, 0.25f, 8, {0.98f, 0.45f, 0.05f}, 0.13f);
    b.CylinderY({0, 0.29f, 0}, 0.13f, 0.12f, 8, {0.95f, 0.95f, 0.95f}, 0.09f);
    b.CylinderY({0, 0.41f, 0}, 0.09f, 0.3f, 8, {0.98f, 0.45f, 0.05f}, 0.02f);
    return b.Finish();
  }();
  return mesh;
}

const std::shared_ptr<const ShapeMesh>& BarrierMesh() {
  static const std::shared_ptr<const ShapeMesh> mesh = [] {
    MeshBuilder b;
    // A water-filled barrier, 2 m long: a wide foot and a narrower top in alternating colours.
    for (int i = 0; i < 2; ++i) {
      Color c = i == 0 ? Color{0.9f, 0.15f, 0.12f} : Color{0.95f, 0.95f, 0.95f};
      float z0 = -1 + i, z1 = z0 + 1;
      std::vector<Vector2> side = {{z0, 0}, {z1, 0}, {z1, 0.8f}, {z0, 0.8f}};
      b.Prism(side, 0.3f, 0.12f, c);
    }
    return b.Finish();
  }();
  return mesh;
}

const std::shared_ptr<const ShapeMesh>& FlagMesh(int variant) {
  static const std::vector<std::shared_ptr<const ShapeMesh>> meshes = [] {
    const Color colours[] = {{0.95f, 0.2f, 0.15f}, {0.15f, 0.45f, 0.95f}, {0.98f, 0.8f, 0.1f}, {0.2f, 0.8f, 0.35f}};
    std::vector<std::shared_ptr<const ShapeMesh>> out;
    for (const Color& c : colours) {
      MeshBuilder b;
      b.CylinderY({0, 0, 0}, 0.06f, 6, 6, {0.85f, 0.85f, 0.88f});
      // A pennant: a thin wedge flying along +x from the top of the pole.
      b.Prism({{-0.02f, 4.6f}, {0.02f, 4.6f}, {0.02f, 5.9f}, {-0.02f, 5.9f}}, 0.01f, 0.01f, c);
      b.Face({0, 5.9f, 0.03f}, {0, 4.6f, 0.03f}, {2.2f, 5.25f, 0.03f}, {0, 0, 1}, c);
      b.Face({0, 5.9f, -0.03f}, {0, 4.6f, -0.03f}, {2.2f, 5.25f, -0.03f}, {0, 0, -1}, c);
      out.push_back(b.Finish());
    }
    return out;
  }();
  return meshes[std::size_t(variant) % meshes.size()];
}

struct Piece {
  GameObject* object;
  Vector3 size;
  // Deck pieces are as wide as the lane and longer than wide; the rest are blocks.
  bool deck() const { return size.z >= size.x * 0.2f && size.x <= 40; }
};

// The solid boxes of a ramp: its deck pieces and blocks.
std::vector<Piece> Pieces(GameObject& ramp) {
  std::vector<Piece> out;
  for (auto& child : ramp.children()) {
    GameObject* g = child.get();
    auto* box = g->GetComponent<BoxCollider>();
    auto* r = g->GetComponent<MeshRenderer>();
    if (box && !box->isTrigger && r && r->shape == MeshShape::Box && g->tag == "Ramp") out.push_back({g, r->size});
  }
  return out;
}

// The pillars and cross beams under a deck piece, added to the ramp's one structure mesh (in
// the ramp's space, which is the world's).
void Pillars(MeshBuilder& structure, const Piece& p, float groundY) {
  const Transform& t = p.object->transform;
  int count = std::max(1, int(p.size.z / 40.0f));
  for (int i = 0; i < count; ++i) {
    float z = -p.size.z * 0.5f + p.size.z * (i + 0.5f) / count;
    for (float side : {-0.32f, 0.32f}) {
      Vector3 under = t.TransformPoint({side * p.size.x, -p.size.y * 0.5f, z});
      float h = under.y - groundY;
      if (h >= 3) structure.CylinderY({under.x, groundY, under.z}, 1.1f, h + 0.5f, 8, kConcrete);
    }
    // Cross beams tie each pair together every 30 metres of height.
    Vector3 mid = t.TransformPoint({0, -p.size.y * 0.5f, z});
    for (float y = mid.y - 30; y > groundY + 10; y -= 30) structure.Box({mid.x, y, mid.z}, {p.size.x * 0.64f, 1.2f, 1.2f}, kConcrete);
  }
}

// Rails with posts along both edges of a deck piece: one mesh per piece size.
const std::shared_ptr<const ShapeMesh>& RailMesh(const Vector3& size) {
  static std::map<std::tuple<float, float, float>, std::shared_ptr<const ShapeMesh>> cache;
  auto& mesh = cache[{size.x, size.y, size.z}];
  if (mesh) return mesh;
  MeshBuilder b;
  for (float side : {-1.0f, 1.0f}) {
    float x = side * (size.x * 0.5f - 0.15f);
    b.Box({x, size.y * 0.5f + 0.75f, 0}, {0.25f, 0.18f, size.z}, kRail);
    int posts = std::max(1, int(size.z / 4));
    for (int i = 0; i <= posts; ++i) b.Box({x, size.y * 0.5f + 0.38f, -size.z * 0.5f + size.z * i / posts}, {0.15f, 0.75f, 0.15f}, kRailPost);
  }
  mesh = b.Finish();
  return mesh;
}

void Rails(const Piece& p) { Look(GameObject::Create("Rails", p.object), RailMesh(p.size))->castShadows = false; }

void Paint(MeshRenderer& r, const std::string& texture, const Vector3& size, float across) {
  r.material.texture = texture;
  r.material.color = Color::white();
  r.material.textureScale = {across, std::max(1.0f, size.z / (size.x / across))};
}

// Confetti in four colours shot up over the goal when the vehicle arrives in it.
// (Beside the goal rather than in it: the goal's script hides it once the vehicle arrives.)
void Confetti(GameObject& ramp, const GameObject& goal, const Vector3& size) {
  GameObject* holder = GameObject::Create("GoalConfetti", &ramp);
  holder->transform.SetPosition(goal.transform.position());
  auto* trigger = holder->AddComponent<BoxCollider>();
  trigger->size = size;
  trigger->isTrigger = true;
  auto* burst = holder->AddComponent<TriggerBurst>();
  const Color colours[] = {{1, 0.85f, 0.1f}, {1, 0.25f, 0.45f}, {0.2f, 0.6f, 1}, {0.3f, 0.9f, 0.4f}};
  int i = 0;
  for (const Color& c : colours) {
    GameObject* e = GameObject::Create("Confetti", holder);
    e->transform.localPosition = {(i % 2 == 0 ? -0.35f : 0.35f) * size.x, -size.y * 0.5f, (i < 2 ? -0.2f : 0.2f) * size.z};
    auto* p = e->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->loop = false;
    p->duration = 2.5f;
    p->emissionRate = 60;
    p->burst = 90;
    p->startSpeed = 9;  // up to about 7 m, in view of the chase camera
    p->spreadAngle = 55;
    p->gravity = 6;
    p->lifetime = 3.5f;
    p->startSize = 0.28f;
    p->endSize = 0.24f;
    p->startColor = c;
    p->endColor = {c.r, c.g, c.b, 0};
    p->maxParticles = 400;
    p->texture = "";
    burst->effects.emplace_back(p);
    ++i;
  }
}

// The material colour that gives `texture` the average colour `colour` (the grass texture
// painted in the theme's ground colour, its pattern kept).
Color TintFor(const std::string& texture, const Color& colour) {
  static std::map<std::string, Color> means;
  auto found = means.find(texture);
  if (found == means.end()) {
    Pixels px;
    double sum[3] = {0, 0, 0};
    if (ProceduralTextures::Paint(texture, px))
      for (std::size_t i = 0; i + 3 < px.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) sum[c] += px.rgba[i + c] / 255.0;
    double n = std::max<double>(1, px.rgba.size() / 4.0);
    Color mean = {float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)};
    if (mean.r <= 0 || mean.g <= 0 || mean.b <= 0) mean = Color::white();
    found = means.emplace(texture, mean).first;
  }
  const Color& m = found->second;
  return {colour.r / m.r, colour.g / m.g, colour.b / m.b};
}

// Seeds a ramp's props from its name, so each ramp has its own scatter and keeps it.
uint32_t SeedOf(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// Where the ground's dressing may stand round a ramp: out of a band either side of its deck
// pieces, in build order (the line the vehicle drives and flies), and off the ground under its
// blocks; gathered round its start and its goal.
PropArea AreaOf(const std::vector<Piece>& pieces, const std::vector<GameObject*>& goals, float groundY) {
  PropArea area;
  area.groundY = groundY;
  float widest = 0;
  for (const Piece& p : pieces) {
    const Transform& t = p.object->transform;
    if (!p.deck()) {
      // The ground under a block (a catch floor, a wall) stays clear too.
      PropArea::Box box{t.position(), t.position()};
      for (float x : {-0.5f, 0.5f})
        for (float z : {-0.5f, 0.5f}) {
          Vector3 c = t.TransformPoint({x * p.size.x, 0, z * p.size.z});
          box.low = {std::min(box.low.x, c.x), 0, std::min(box.low.z, c.z)};
          box.high = {std::max(box.high.x, c.x), 0, std::max(box.high.z, c.z)};
        }
      area.keepOut.push_back(box);
      continue;
    }
    area.line.push_back(t.TransformPoint({0, 0, -p.size.z * 0.5f}));
    area.line.push_back(t.TransformPoint({0, 0, p.size.z * 0.5f}));
    widest = std::max(widest, p.size.x);
  }
  if (area.line.empty()) return area;
  area.clearance = widest * 0.5f + 25;
  area.start = area.line.front();
  area.goal = goals.empty() ? area.line.back() : goals.front()->transform.position();
  return area;
}

// The themed props round a ramp; the ground under each is kept clear of what is laid after them.
void Props(GameObject& ramp, const std::string& kind, PropArea& area) {
  GameObject* holder = GameObject::Create("Props", &ramp);
  float reach = WorldProps::Footprint(kind);
  for (const PropSpot& spot : WorldProps::Scatter(kind, area, SeedOf(ramp.name))) {
    WorldProps::Add(*holder, kind, spot);
    float r = reach * spot.scale.x;
    area.keepOut.push_back({spot.position - Vector3{r, 0, r}, spot.position + Vector3{r, 0, r}});
  }
}

MeshRenderer* Lay(GameObject& ramp, const std::string& name, std::shared_ptr<const ShapeMesh> mesh) {
  if (!mesh) return nullptr;
  auto* r = Look(GameObject::Create(name, &ramp), std::move(mesh));
  r->castShadows = false;
  return r;
}

// The ground far below, so it reads as far below: farmland with roads and woods, a town at the
// ramp's foot, and clouds under the start of a ramp that starts high in the sky.
void Ground(GameObject& ramp, const PropArea& area, const PropArea* townArea, const Vector3& centre, const Color& tint,
            MeshRenderer& grass) {
  constexpr float kSkyStart = 400;  // metres above the ground from which the start is in the clouds
  uint32_t seed = SeedOf(ramp.name);
  // The grass plane reaches to the horizon under the fields.
  grass.gameObject->transform.SetPosition(grass.gameObject->transform.position() - Vector3{0, 3, 0});
  // Untextured, in the colour the fields' texture averages to.
  Color unit = TintFor("gen/grass", Color::white());
  Color ground = {tint.r / unit.r, tint.g / unit.g, tint.b / unit.b};
  auto* theme = ramp.GetComponent<WorldTheme>();
  std::string kind = theme ? theme->props : "";
  Vector3 foot = {area.goal.x, area.groundY, area.goal.z};
  float townRadius = townArea ? kTownRadius : 0;
  bool green = kind.empty() || kind == "trees" || kind == "pines" || kind == "palms" || kind == "lights" || kind == "towers";
  Color leaf = kind == "pines" ? Color{0.12f, 0.3f, 0.2f} : Color{0.16f, 0.4f, 0.15f};
  // The farmland in tiles, so what is behind the camera or past the view is not drawn; the
  // grass plane under it only shows far off, where its texture's grain would not.
  constexpr int kTiles = 3;
  float tile = 2 * WorldGround::kFarmland / kTiles;
  for (int i = 0; i < kTiles; ++i)
    for (int j = 0; j < kTiles; ++j) {
      Vector3 middle = {centre.x - WorldGround::kFarmland + (i + 0.5f) * tile, area.groundY,
                        centre.z - WorldGround::kFarmland + (j + 0.5f) * tile};
      uint32_t tileSeed = seed + uint32_t(i * kTiles + j) * 7919u;
      if (auto* fields = Lay(ramp, "Fields", WorldGround::Fields(middle, tile * 0.5f, tileSeed, foot, townRadius))) {
        fields->material.texture = "gen/grass";
        fields->material.color = tint;
      }
      Lay(ramp, "Roads", WorldGround::Roads(middle, tile * 0.5f, foot, townRadius));
      if (green) Lay(ramp, "Woods", WorldGround::Woods(area, middle, tile * 0.5f, leaf, tileSeed));
    }
  grass.material.texture = "";
  grass.material.color = ground;
  if (townArea) Lay(ramp, "Town", WorldGround::Town(*townArea, foot, kTownRadius, seed));
  if (!area.line.empty() && area.start.y - area.groundY >= kSkyStart)
    Lay(ramp, "Clouds", WorldGround::Clouds(area, area.groundY + 0.6f * (area.start.y - area.groundY), seed));
}

// A grandstand full of spectators on each side of the goal, on pillars down to the ground.
const std::shared_ptr<const ShapeMesh>& StandMesh(float length, bool crowd) {
  static std::map<std::pair<float, bool>, std::shared_ptr<const ShapeMesh>> cache;
  auto& mesh = cache[{length, crowd}];
  if (!mesh) mesh = Grandstand::Mesh(length, crowd);
  return mesh;
}

void Stands(MeshBuilder& structure, const Piece& p, float alongZ, float length, float groundY) {
  for (float side : {-1.0f, 1.0f}) {
    GameObject* stand = GameObject::Create("Grandstand", p.object);
    stand->transform.localPosition = {side * (p.size.x * 0.5f + 1.2f), p.size.y * 0.5f, alongZ};
    stand->transform.SetLocalEulerAngles({0, side < 0 ? 180.0f : 0.0f, 0});
    auto* r = Look(stand, StandMesh(length, true));
    r->farMesh = StandMesh(length, false);
    r->farDistance = 140;
    for (float z : {-0.4f, 0.0f, 0.4f}) {
      Vector3 under = stand->transform.TransformPoint({Grandstand::kDepth * 0.5f, 0, z * length});
      if (under.y - groundY >= 3) structure.CylinderY({under.x, groundY, under.z}, 1.0f, under.y - groundY, 8, kConcrete);
    }
  }
}

// A few of a themed ramp's props on the top deck, along both sides clear of the parked rows,
// at a size that fits there: what the player sees of the theme before the run.
// Grass far below, to the edge of the view, centred on `at`.
MeshRenderer* Grass(GameObject& parent, const Vector3& at) {
  GameObject* ground = GameObject::Create("Ground", &parent);
  ground->transform.SetPosition(at);
  auto* g = ground->AddComponent<MeshRenderer>();
  g->shape = MeshShape::Plane;
  g->size = {6000, 1, 6000};
  g->material.texture = "gen/grass";
  g->material.textureScale = {300, 300};
  g->castShadows = false;
  return g;
}

void DeckProps(GameObject& ramp, const std::string& kind, GameObject& deck) {
  auto* top = deck.GetComponent<MeshRenderer>();
  if (!top) return;
  const Vector3& size = top->size;
  float scale = std::min(0.8f, 5.0f / std::max(1.0f, WorldProps::Footprint(kind)));
  GameObject* holder = GameObject::Create("DeckThemeProps", &ramp);
  int i = 0;
  for (float side : {-1.0f, 1.0f})
    for (float z : {-0.45f, -0.1f, 0.3f}) {
      PropSpot spot;
      spot.position = deck.transform.TransformPoint({side * (size.x * 0.5f - 7), size.y * 0.5f, z * size.z});
      spot.yaw = float(++i) * 67.0f;
      spot.scale = {scale, scale, scale};
      WorldProps::Add(*holder, kind, spot);
    }
}

}  // namespace

void WorldLook::Dress(GameObject& ramps, GameObject& deck) {
  // Only a drawn world is dressed: a run without a screen keeps the plain boxes and pays nothing.
  if (Renderer::Current().isNull()) return;
  float lowest = deck.transform.position().y;
  for (auto& ramp : ramps.children()) {
    ramp->AddComponent<RampLook>()->deck = &deck;
    if (ramp->name == "Ramp1")
      for (const Piece& p : Pieces(*ramp)) lowest = std::min(lowest, p.object->transform.position().y);
  }
  DressDeck(deck, lowest - kGroundBelow);
}

void RampLook::OnEnable() {
  if (dressed_) return;
  dressed_ = true;
  WorldLook::DressRamp(*gameObject);
  GameObject* top = deck.get();
  if (auto* theme = gameObject->GetComponent<WorldTheme>(); top && theme && WorldProps::IsKnown(theme->props))
    DeckProps(*gameObject, theme->props, *top);
}

void WorldLook::DressRamp(GameObject& ramp) {
  if (Renderer::Current().isNull()) return;
  std::vector<Piece> pieces = Pieces(ramp);
  if (pieces.empty()) return;
  float lowest = pieces[0].object->transform.position().y;
  Vector3 centre;
  for (const Piece& p : pieces) {
    lowest = std::min(lowest, p.object->transform.position().y - p.size.y);
    centre += p.object->transform.position();
  }
  centre = centre / float(pieces.size());
  float groundY = lowest - kGroundBelow;

  MeshBuilder structure;
  for (const Piece& p : pieces) {
    auto* r = p.object->GetComponent<MeshRenderer>();
    bool deckPiece = p.deck();
    float pitch = p.object->transform.eulerAngles().x;
    bool kicker = deckPiece && pitch > 180 && pitch < 359;  // the pieces that climb again
    if (kicker) Paint(*r, "gen/chevrons", p.size, 1);
    else if (deckPiece) Paint(*r, "gen/asphalt", p.size, 1);
    else Paint(*r, "gen/rock", p.size, std::max(1.0f, p.size.x / 16));
    if (deckPiece) {
      Rails(p);
      Pillars(structure, p, groundY);
    }
  }

  // The goal's checkered square, laid on the deck piece under the goal zone, its flags, and the
  // stands either side of it.
  std::vector<GameObject*> goals;
  for (auto& child : ramp.children())
    if (child->name == "Goal") goals.push_back(child.get());
  for (GameObject* child : goals) {
    Vector3 goal = child->transform.position();
    auto* zone = child->GetComponent<BoxCollider>();
    for (const Piece& p : pieces) {
      Vector3 local = p.object->transform.InverseTransformPoint(goal);
      if (std::fabs(local.x) > p.size.x * 0.5f || std::fabs(local.z) > p.size.z * 0.5f || local.y < 0 || local.y > 20) continue;
      Vector3 size = zone ? zone->size : Vector3{p.size.x, 1, 20};
      auto* checker = Box(p.object, "GoalChecker", {0, p.size.y * 0.5f + 0.02f, local.z}, {p.size.x - 0.6f, 0.04f, size.z}, Color::white());
      checker->material.texture = "gen/checker";
      checker->material.textureScale = {4, 4 * size.z / (p.size.x - 0.6f)};
      checker->castShadows = false;
      Confetti(ramp, *child, size);
      for (float side : {-1.0f, 1.0f}) {
        GameObject* flag = GameObject::Create("GoalFlag", p.object);
        flag->transform.localPosition = {side * (p.size.x * 0.5f + 0.6f), p.size.y * 0.5f, local.z - size.z * 0.5f};
        Look(flag, FlagMesh(side < 0 ? 0 : 2), {1.4f, 1.4f, 1.4f});
      }
      // Stands along the goal, no longer than the piece under it.
      float length = std::round(std::min(std::max(30.0f, size.z * 1.5f), p.size.z));
      Stands(structure, p, std::clamp(local.z, -p.size.z * 0.5f + length * 0.5f, p.size.z * 0.5f - length * 0.5f), length, groundY);
      break;
    }
  }
  if (!structure.mesh().indices.empty()) Look(GameObject::Create("Structure", &ramp), structure.Finish());

  // Grass far below, to the edge of the view; a themed ramp's ground takes the theme's colour,
  // and its props stand on it.
  MeshRenderer* g = Grass(ramp, {centre.x, groundY, centre.z});
  auto* theme = ramp.GetComponent<WorldTheme>();
  Color tint = theme ? TintFor("gen/grass", theme->ground) : Color::white();
  g->material.color = tint;
  std::string kind = theme && WorldProps::IsKnown(theme->props) ? theme->props : "";
  PropArea area = AreaOf(pieces, goals, groundY);
  // The town at the ramp's foot has the ground round the goal to itself: the props stand about it.
  PropArea townArea = area;
  bool town = kind != "lava" && kind != "icebergs" && !area.line.empty();
  if (town) {
    Vector3 reach = {kTownRadius * 0.8f, 0, kTownRadius * 0.8f};
    area.keepOut.push_back({area.goal - reach, area.goal + reach});
  }
  if (!kind.empty() && !area.line.empty()) Props(ramp, kind, area);
  Ground(ramp, area, town ? &townArea : nullptr, centre, tint, *g);
}

void WorldLook::DressDeck(GameObject& deck, float groundY) {
  if (Renderer::Current().isNull()) return;
  auto* top = deck.GetComponent<MeshRenderer>();
  if (!top) return;
  Vector3 size = top->size;
  Paint(*top, "gen/asphalt", {size.z, size.y, size.x}, 1);
  top->material.textureScale = {10, 7};
  float surface = size.y * 0.5f;
  GameObject* props = GameObject::Create("DeckProps", &deck);
  // Barriers along both long sides, flags at the corners, cones lining the way to the ramp.
  for (float side : {-1.0f, 1.0f}) {
    for (float z = -size.z * 0.5f + 2; z < size.z * 0.5f - 1; z += 2.2f) {
      GameObject* b = GameObject::Create("Barrier", props);
      b->transform.localPosition = {side * (size.x * 0.5f - 0.6f), surface, z};
      Look(b, BarrierMesh());
    }
    for (float end : {-1.0f, 1.0f}) {
      GameObject* f = GameObject::Create("Flag", props);
      f->transform.localPosition = {side * (size.x * 0.5f - 1.5f), surface, end * (size.z * 0.5f - 1.5f)};
      Look(f, FlagMesh(int(side + 1) + int(end + 1) / 2));
    }
    for (float z = size.z * 0.5f - 22; z < size.z * 0.5f - 0.5f; z += 3) {
      GameObject* c = GameObject::Create("Cone", props);
      c->transform.localPosition = {side * 9.0f, surface, z};
      Look(c, ConeMesh())->castShadows = false;
    }
  }
  // The deck stands on pillars too.
  for (float x : {-0.4f, 0.0f, 0.4f})
    for (float z : {-0.35f, 0.35f}) {
      Vector3 under = deck.transform.TransformPoint({x * size.x, -size.y * 0.5f, z * size.z});
      float h = under.y - groundY;
      GameObject* pillar = GameObject::Create("Pillar", &deck);
      pillar->transform.SetPosition({under.x, groundY, under.z});
      Look(pillar, PillarMesh(), {4, h, 4});
    }
}

void WorldLook::DressArena(GameObject& arena, const Color& floorTint) {
  constexpr float kTile = 4;  // metres across a floor tile
  std::vector<Piece> pieces = Pieces(arena);
  if (pieces.empty()) return;
  auto footprint = [](const Piece& p) { return p.size.x * p.size.z; };
  const Piece* floor = &pieces.front();
  for (const Piece& p : pieces)
    if (footprint(p) > footprint(*floor)) floor = &p;
  for (const Piece& p : pieces) {
    auto* r = p.object->GetComponent<MeshRenderer>();
    if (&p == floor) {
      r->material.texture = "gen/tiles";
      r->material.color = floorTint;
      // The texture holds two tiles each way.
      r->material.textureScale = {p.size.x / (2 * kTile), p.size.z / (2 * kTile)};
    } else {
      // One stripe cell as wide as the wall is high, along its length.
      r->material.texture = "gen/stripes";
      r->material.color = Color::white();
      float length = std::max(p.size.x, p.size.z);
      r->material.textureScale = {std::max(1.0f, length / std::max(0.5f, p.size.y)), 1};
    }
  }
  const Transform& t = floor->object->transform;
  Grass(arena, t.position() - Vector3(0, kGroundBelow, 0));
}
