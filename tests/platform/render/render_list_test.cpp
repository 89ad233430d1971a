// What a frame draws: the gathering of visible shapes into batches, culling, composed objects,
// draw order, 3D texts and shadow casters. All of it runs without a window.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_list.h"
#include "platform/render/shadow_fit.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"

namespace {

// Tests place shapes in front of a fixed view at the origin, gather them into the list and inspect
// the batches. Each Gather replaces the previous result, so one list can serve several gathers.
class RenderListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    view.position = {0, 0, 0};
    view.rotation = Quaternion::identity();  // looking along +z
    view.farClip = 500;
  }
  void TearDown() override { Engine::Get().Reset(); }

  // The position is local, so with a parent it is turned, scaled and moved along with that parent.
  MeshRenderer* Shape(const std::string& name, MeshShape shape, const Vector3& at, const Vector3& size = Vector3::one(),
                      GameObject* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform.localPosition = at;
    auto* mr = g->AddComponent<MeshRenderer>();
    mr->shape = shape;
    mr->size = size;
    return mr;
  }
  // Adds up instances over all matching batches, because shapes with the same mesh but different
  // textures are kept in separate ones.
  std::size_t Count(MeshKind kind, bool transparent = false) {
    std::size_t n = 0;
    for (auto& b : list.batches)
      if (b.mesh == kind && b.transparent == transparent) n += b.instances.size();
    return n;
  }
  RenderView view;
  RenderList list;
};

// The model matrix is stored column by column, which puts the translation in elements 12 to 14.
Vector3 Position(const DrawInstance& d) { return {d.model[12], d.model[13], d.model[14]}; }

TEST_F(RenderListTest, OnlyWhatTheCameraCanSeeIsDrawn) {
  struct Case {
    const char* what;
    Vector3 at;
    Vector3 size;
    bool drawn;
  } cases[] = {
      {"in front", {0, 0, 20}, {1, 1, 1}, true},
      {"behind", {0, 0, -20}, {1, 1, 1}, false},
      {"far off to the side", {200, 0, 20}, {1, 1, 1}, false},
      {"beyond the view distance", {0, 0, 600}, {1, 1, 1}, false},
      {"a big block whose near edge is in view", {0, 0, 520}, {60, 60, 60}, true},
      {"a pebble too far to cover a pixel", {0, 0, 400}, {0.2f, 0.2f, 0.2f}, false},
      {"straddling the camera", {0, 0, 0}, {10, 10, 10}, true},
  };
  for (auto& c : cases) {
    // Clears the shape of the previous case, which would otherwise be counted again.
    SetUp();
    Shape("Thing", MeshShape::Box, c.at, c.size);
    list.Gather(view);
    EXPECT_EQ(Count(MeshKind::Box), c.drawn ? 1u : 0u) << c.what;
    EXPECT_EQ(list.shapesCulled, c.drawn ? 0 : 1) << c.what;
  }
}

TEST_F(RenderListTest, HiddenObjectsAndSwitchedOffRenderersAreNotDrawn) {
  GameObject* car = GameObject::Create("Car");
  Shape("Body", MeshShape::Box, {0, 0, 10}, Vector3::one(), car);
  // This switches off the renderer alone while its object stays active; further down the parent
  // object is hidden, which must hide the child too.
  Shape("Off", MeshShape::Box, {0, 0, 10})->SetEnabled(false);
  list.Gather(view);
  EXPECT_EQ(Count(MeshKind::Box), 1u);
  car->SetActive(false);
  list.Gather(view);
  EXPECT_EQ(Count(MeshKind::Box), 0u);
}

TEST_F(RenderListTest, ComposedObjectsFollowTheirParentsAndShareOneBatchPerMeshAndTexture) {
  GameObject* car = GameObject::Create("Car");
  car->transform.localPosition = {0, 0, 30};
  car->transform.localRotation = Quaternion::Euler(0, 90, 0);
  car->transform.localScale = {2, 2, 2};
  for (int i = 0; i < 4; ++i) Shape("Wheel", MeshShape::Cylinder, {1, 0, float(i)}, Vector3::one(), car);
  auto* body = Shape("Body", MeshShape::Box, {0, 1, 0}, {2, 1, 4}, car);
  auto* striped = Shape("Roof", MeshShape::Box, {0, 2, 0}, Vector3::one(), car);
  // The texture alone separates the roof from the body, as both are boxes.
  striped->material.texture = "stripes.png";
  list.Gather(view);

  EXPECT_EQ(list.batches.size(), 3u);  // wheels, plain boxes, striped boxes
  EXPECT_EQ(Count(MeshKind::Cylinder), 4u);
  // The parent turns the wheel at local (1, 0, 0) a quarter turn to (0, 0, -1), doubled.
  for (auto& b : list.batches)
    if (b.mesh == MeshKind::Cylinder) {
      // The first instance has to be wheel 0. The others land at x = 2, 4 and 6, since their local
      // z is turned into x and doubled.
      Vector3 p = Position(b.instances[0]);
      EXPECT_NEAR(p.x, 0, 1e-4f);
      // The wheel's offset of -1 is doubled to -2 and added to the car's z of 30.
      EXPECT_NEAR(p.z, 28, 1e-4f);
    }
  (void)body;
}

TEST_F(RenderListTest, CapsulesAreACylinderBetweenTwoSpheres) {
  // At 3 m high and 1 m wide, half a metre at each end is cap. That leaves a 2 m cylinder with
  // sphere centres at y = 1 and -1.
  Shape("Player", MeshShape::Capsule, {0, 0, 10}, {1, 3, 1});
  list.Gather(view);
  ASSERT_EQ(Count(MeshKind::Cylinder), 1u);
  ASSERT_EQ(Count(MeshKind::Sphere), 2u);
  for (auto& b : list.batches) {
    if (b.mesh != MeshKind::Sphere) continue;
    for (auto& s : b.instances) EXPECT_NEAR(std::fabs(Position(s).y), 1.0f, 1e-4f);  // caps at the ends of a 2 m body
  }
}

// Drawing opaque shapes nearest first lets the depth test skip hidden pixels, while blending needs
// the farthest transparent shape first. The shapes are created out of order so that only sorting
// can give the expected result.
TEST_F(RenderListTest, OpaqueShapesComeNearToFarThenTransparentOnesFarToNear) {
  for (float z : {40.0f, 10.0f, 25.0f}) Shape("Box", MeshShape::Box, {0, 0, z});
  // An alpha below 1 is enough to move a shape into the transparent batch.
  for (float z : {12.0f, 30.0f}) Shape("Glass", MeshShape::Box, {0, 0, z})->material.color.a = 0.5f;
  list.Gather(view);
  ASSERT_EQ(list.batches.size(), 2u);
  EXPECT_FALSE(list.batches[0].transparent);
  EXPECT_TRUE(list.batches[1].transparent);
  auto zs = [](const DrawBatch& b) {
    std::vector<float> out;
    for (auto& i : b.instances) out.push_back(Position(i).z);
    return out;
  };
  EXPECT_EQ(zs(list.batches[0]), (std::vector<float>{10, 25, 40}));
  EXPECT_EQ(zs(list.batches[1]), (std::vector<float>{30, 12}));
}

TEST_F(RenderListTest, TextsSpritesAndParticlesAreGathered) {
  auto* sign = GameObject::Create("Sign")->AddComponent<Text>();
  sign->is3D = true;
  sign->text = "RAMP 1";
  sign->transform().localPosition = {0, 2, 20};
  auto* label = GameObject::Create("Label")->AddComponent<Text>();  // a UI text is not in the world
  label->text = "Cash";
  GameObject::Create("Poster")->AddComponent<SpriteRenderer>()->transform().localPosition = {0, 0, 10};
  auto* fx = GameObject::Create("Dust")->AddComponent<ParticleSystem>();
  fx->transform().localPosition = {0, 0, 15};
  // With the emission rate at zero, the burst is the only source, so the particle count is exactly
  // five.
  fx->burst = 5;
  fx->emissionRate = 0;
  fx->Play();
  // Particles are emitted as the engine runs, so some frames must pass before gathering.
  Engine::Get().Step(2);
  list.Gather(view);
  ASSERT_EQ(list.texts.size(), 1u);
  EXPECT_EQ(list.texts[0].text, "RAMP 1");
  // The sign is 2 m up, so its straight-line distance would be about 20.1; the expected 20 is the
  // depth along the view direction.
  EXPECT_NEAR(list.texts[0].distance, 20, 1e-3f);
  EXPECT_EQ(Count(MeshKind::Quad, true), 6u);  // the poster and five particles
}

TEST_F(RenderListTest, ShadowCastersAreTheShapesInTheSunsBoxEvenOutOfView) {
  // The sun straight overhead; shadows fall on the first 50 m of the view.
  Matrix4x4 box = FitShadowMap(view, {0, -1, 0}, 50, 1024);
  Shape("Near", MeshShape::Box, {0, 0, 10});
  Shape("Overhead", MeshShape::Box, {0, 60, 20});  // above the view: its shadow falls into it
  Shape("Behind", MeshShape::Box, {0, 0, -30});
  Shape("Far", MeshShape::Box, {0, 0, 200});
  Shape("NoShadow", MeshShape::Box, {0, 0, 12})->castShadows = false;
  list.Gather(view, &box);
  // Near and Overhead are the two. Behind and Far lie outside the fitted box, and NoShadow opts
  // out.
  EXPECT_EQ(list.shadowCasters[static_cast<int>(MeshKind::Box)].size(), 2u);
  // Without a shadow box no casters are collected, and those of the previous gather must be gone.
  list.Gather(view);
  EXPECT_TRUE(list.shadowCasters[static_cast<int>(MeshKind::Box)].empty());
}

}  // namespace

namespace {

// The three low bits of i choose the sign of x, y and z: i = 5 gives (half, -half, half). Two
// triangles on the -z side are enough here, and the bounds are filled in by hand to match the
// vertices.
std::shared_ptr<const ShapeMesh> Cube(float half) {
  auto m = std::make_shared<ShapeMesh>();
  for (int i = 0; i < 8; ++i)
    m->vertices.push_back({{(i & 1 ? half : -half), (i & 2 ? half : -half), (i & 4 ? half : -half)}, {0, 1, 0}, {0, 0}});
  m->indices = {0, 1, 2, 1, 3, 2};
  m->boundsMin = {-half, -half, -half};
  m->boundsMax = {half, half, half};
  return m;
}

TEST_F(RenderListTest, APlainerStandInIsDrawnFarAwayAndCastsTheShadow) {
  // The two meshes have equal contents but are separate objects, so comparing pointers shows which
  // one was picked.
  auto detailed = Cube(1), plain = Cube(1);
  struct Case {
    float distance;
    // The distances 29 and 31 lie just on either side of the switch at 30.
    bool plainDrawn;
  } cases[] = {{10, false}, {29, false}, {31, true}, {150, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Engine::Get().Reset();
    MeshRenderer* mr = Shape("Wheel", MeshShape::Mesh, {0, 0, c.distance});
    mr->mesh = detailed;
    mr->farMesh = plain;
    mr->farDistance = 30;
    // The shadowed slice reaches 10 m past the wheel, so the wheel is a caster at each distance
    // tested.
    Matrix4x4 box = FitShadowMap(view, {0, -1, 0}, c.distance + 10, 1024);
    list.Gather(view, &box);
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].custom, c.plainDrawn ? plain : detailed);
    ASSERT_EQ(list.customShadowCasters.size(), 1u);
    // Casters are grouped by mesh, so the key tells which mesh throws the shadow, even at 10 m
    // where the detailed one is drawn.
    EXPECT_EQ(list.customShadowCasters.begin()->first, plain) << "the shadow never needs the detail";
  }
}

}  // namespace
