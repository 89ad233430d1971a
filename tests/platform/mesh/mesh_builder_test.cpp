// Built meshes: every face's stored normal matches its winding and points out of the part it
// belongs to, bounds hold every vertex, and the models built from data are the size of their
// vehicle or person.
#include "platform/mesh/mesh_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/log.h"
#include "platform/mesh/person_model.h"
#include "platform/mesh/pickup_model.h"
#include "platform/mesh/vehicle_model.h"

namespace {

// The face normal of a counter-clockwise triangle seen from outside (left-handed space).
Vector3 Facing(const ShapeMesh& m, std::size_t i) {
  // Three consecutive entries of `indices` name one triangle's corners, and their order is the
  // winding under test.
  const Vector3& a = m.vertices[m.indices[i]].position;
  const Vector3& b = m.vertices[m.indices[i + 1]].position;
  const Vector3& c = m.vertices[m.indices[i + 2]].position;
  // For a = (0,0,0), b = (1,0,0), c = (0,1,0) the cross product is (0,0,1). Negated it is
  // (0,0,-1), towards a viewer at negative z, who sees the corners run counter-clockwise. The
  // length is twice the triangle's area, so a collapsed triangle gives zero.
  return -Vector3::Cross(b - a, c - a);
}

// Winding and stored normals agree on every triangle with area.
void ExpectConsistent(const ShapeMesh& m) {
  // Checked first because the loop reads three indices at a time and would run past the end on a
  // partial triangle.
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    Vector3 f = Facing(m, i);
    // A collapsed triangle has no direction to compare a normal with.
    if (f.magnitude() < 1e-7f) continue;
    for (int k = 0; k < 3; ++k) {
      const Vector3& n = m.vertices[m.indices[i + k]].normal;
      ASSERT_NEAR(n.magnitude(), 1.0f, 1e-3f) << "triangle " << i / 3;
      // With both vectors of unit length the dot product is the cosine of the angle between them.
      // 0.2 lets a smoothed normal lean about 78 degrees off the flat face, but not turn sideways
      // or inwards.
      ASSERT_GT(Vector3::Dot(n, f.normalized()), 0.2f) << "triangle " << i / 3 << " is wound against its normal";
    }
  }
  // This catches only bounds that are too small; loose ones pass here.
  for (const MeshVertex& v : m.vertices) {
    EXPECT_GE(v.position.x, m.boundsMin.x - 1e-5f);
    EXPECT_GE(v.position.y, m.boundsMin.y - 1e-5f);
    EXPECT_GE(v.position.z, m.boundsMin.z - 1e-5f);
    EXPECT_LE(v.position.x, m.boundsMax.x + 1e-5f);
    EXPECT_LE(v.position.y, m.boundsMax.y + 1e-5f);
    EXPECT_LE(v.position.z, m.boundsMax.z + 1e-5f);
  }
}

// A convex part: every triangle faces away from its centre.
void ExpectOutward(const ShapeMesh& m, const Vector3& centre) {
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    Vector3 mid = (m.vertices[m.indices[i]].position + m.vertices[m.indices[i + 1]].position + m.vertices[m.indices[i + 2]].position) / 3;
    // `centre` must lie inside the part. The comparison is strict, so a triangle of zero area
    // fails here although the check above skips it.
    ASSERT_GT(Vector3::Dot(Facing(m, i), mid - centre), 0) << "triangle " << i / 3;
  }
}

TEST(MeshBuilderTest, PartsFaceOutwardsWithTheirNormalsAndStayInTheirBounds) {
  struct Case {
    const char* what;
    std::function<void(MeshBuilder&)> build;
    // `centre` is any point inside the part, not always the middle: the cone uses a height of 0.3.
    // `lo` and `hi` are the expected bounds.
    Vector3 centre, lo, hi;
  };
  const Color c = Color::white();
  // A prism's outline points are (z, y) pairs: z from -2 to 2 in the outline returns as the z
  // bounds. The clockwise outline runs the other way round and must still come out facing
  // outwards.
  const Case cases[] = {
      {"box", [&](MeshBuilder& b) { b.Box({1, 2, 3}, {2, 4, 6}, c); }, {1, 2, 3}, {0, 0, 0}, {2, 4, 6}},
      {"prism tapering to the top",
       [&](MeshBuilder& b) { b.Prism({{-2, 0}, {2, 0}, {1, 1}, {-1, 1}}, 1, 0.5f, c); }, {0, 0.5f, 0}, {-1, 0, -2}, {1, 1, 2}},
      {"prism given clockwise", [&](MeshBuilder& b) { b.Prism({{-1, 1}, {1, 1}, {1, 0}, {-1, 0}}, 0.5f, 0.5f, c); },
       {0, 0.5f, 0}, {-0.5f, 0, -1}, {0.5f, 1, 1}},
      {"wheel", [&](MeshBuilder& b) { b.CylinderX({0, 0, 0}, 0.4f, -0.15f, 0.15f, 12, c, c); }, {0, 0, 0}, {-0.15f, -0.4f, -0.4f},
       {0.15f, 0.4f, 0.4f}},
      {"pillar", [&](MeshBuilder& b) { b.CylinderY({0, 0, 0}, 0.5f, 3, 8, c); }, {0, 1.5f, 0}, {-0.5f, 0, -0.5f}, {0.5f, 3, 0.5f}},
      {"cone", [&](MeshBuilder& b) { b.CylinderY({0, 0, 0}, 0.5f, 1, 8, c, 0); }, {0, 0.3f, 0}, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
      {"ball", [&](MeshBuilder& b) { b.Sphere({0, 1, 0}, {0.5f, 0.5f, 0.5f}, 8, 6, c); }, {0, 1, 0}, {-0.5f, 0.5f, -0.5f},
       {0.5f, 1.5f, 0.5f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MeshBuilder b;
    k.build(b);
    auto mesh = b.Finish();
    ASSERT_GT(mesh->triangleCount(), 0);
    ExpectConsistent(*mesh);
    ExpectOutward(*mesh, k.centre);
    // Rounded parts reach their full radius only where a vertex lies on the axis. An 8-sided
    // pillar turned by half a side would reach 0.5 * cos(22.5°) = 0.46 and miss by more than the
    // tolerance.
    for (auto [got, want] : {std::pair{mesh->boundsMin, k.lo}, std::pair{mesh->boundsMax, k.hi}}) {
      EXPECT_NEAR(got.x, want.x, 0.02f);
      EXPECT_NEAR(got.y, want.y, 0.02f);
      EXPECT_NEAR(got.z, want.z, 0.02f);
    }
  }
}

TEST(PickupModelTest, TheStarFacesOutwardsAndReachesAMetreFromItsCentre) {
  auto star = PickupModel::Star();
  ASSERT_TRUE(star);
  EXPECT_EQ(star.get(), PickupModel::Star().get()) << "built once, shared";
  ExpectConsistent(*star);
  ExpectOutward(*star, {0, 0, 0});
  // Point up, a metre high; the lower points at 18 degrees below the horizontal either side.
  EXPECT_NEAR(star->boundsMax.y, 1, 1e-4f);
  // The points are 72 degrees apart, starting from the top. The lowest pair is 144 degrees round,
  // at a height of cos(144°) = -0.81, and the widest pair reaches cos(18°) = 0.95 sideways.
  EXPECT_NEAR(star->boundsMin.y, -std::cos(36 * Mathf::Deg2Rad), 1e-4f);
  EXPECT_NEAR(star->boundsMax.x, std::cos(18 * Mathf::Deg2Rad), 1e-4f);
  EXPECT_NEAR(star->boundsMin.x, -star->boundsMax.x, 1e-4f);
  EXPECT_GT(star->boundsMax.z, 0.1f);
  EXPECT_LT(star->boundsMax.z, 0.5f);
}

TEST(MeshBuilderTest, AppendedPartsMoveWithTheirTransformAndKeepTheirWinding) {
  MeshBuilder part;
  part.Box({0, 0, 0}, {1, 1, 1}, Color::white());
  MeshBuilder b;
  // Half a metre scaled by 2 and moved by 10 spans 9 to 11. A quarter turn leaves a cube's bounds
  // unchanged, so it is the normals that show whether the rotation was applied, and their unit
  // length that the scale was not.
  b.Append(part.mesh(), Matrix4x4::TRS({10, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 2, 2}));
  auto mesh = b.Finish();
  EXPECT_NEAR(mesh->boundsMin.x, 9, 1e-4f);
  EXPECT_NEAR(mesh->boundsMax.x, 11, 1e-4f);
  ExpectConsistent(*mesh);
  ExpectOutward(*mesh, {10, 0, 0});
}

TEST(VehicleModelTest, EveryBodyTypeFitsItsVehicleAndTheCabinSitsOnTheBody) {
  Log::SetEcho(false);
  for (const char* body : {"hatchback", "saloon", "sports", "muscle", "pickup", "van", "buggy", "monster", "bus"}) {
    SCOPED_TRACE(body);
    ASSERT_TRUE(VehicleModel::IsKnownBody(body));
    VehicleLook look;
    look.body = body;
    look.size = {1.8f, 1.0f, 4.2f};
    auto mesh = VehicleModel::Body(look);
    ExpectConsistent(*mesh);
    // As wide and as long as the body (bumpers and lights stand a few centimetres proud), no
    // lower than the floor, and no higher than the cabin's roof.
    EXPECT_NEAR(mesh->boundsMax.x - mesh->boundsMin.x, 1.8f, 0.08f);
    EXPECT_NEAR(mesh->boundsMax.z - mesh->boundsMin.z, 4.2f, 0.2f);
    EXPECT_GE(mesh->boundsMin.y, 0.0f);
    CabinBox cabin = VehicleModel::Cabin(look);
    EXPECT_NEAR(cabin.centre.y - cabin.size.y * 0.5f, 1.1f, 1e-4f) << "the cabin stands on the body's top";
    EXPECT_LE(mesh->boundsMax.y, cabin.centre.y + cabin.size.y * 0.5f + 0.1f);
    // 2.1 is half the length of 4.2, so neither end of the cabin may overhang the body.
    EXPECT_LE(std::fabs(cabin.centre.z) + cabin.size.z * 0.5f, 2.1f + 1e-4f);
    // Compares the pointers, not the contents: a second call with an equal look must return the
    // same mesh.
    EXPECT_EQ(VehicleModel::Body(look), mesh) << "one mesh per look";
    // The far stand-in keeps the outline (same box within the trim that stands proud) with far
    // fewer faces.
    auto far = VehicleModel::FarBody(look);
    ExpectConsistent(*far);
    EXPECT_NEAR(far->boundsMax.z - far->boundsMin.z, 4.2f, 0.2f);
    EXPECT_NEAR(far->boundsMax.y, mesh->boundsMax.y, 0.1f);
    // Less than a third of the full body's triangles.
    EXPECT_LT(far->triangleCount() * 3, mesh->triangleCount());
  }
  EXPECT_FALSE(VehicleModel::IsKnownBody("hovercraft"));
  auto wheel = VehicleModel::Wheel(0.4f, 0.3f);
  ExpectConsistent(*wheel);
  EXPECT_NEAR(wheel->boundsMax.y, 0.4f, 1e-3f);
  // Looser than the height check, so the rim need not have a vertex exactly on the horizontal
  // axis.
  EXPECT_NEAR(wheel->boundsMin.z, -0.4f, 0.02f);
  auto drum = VehicleModel::FarWheel(0.4f, 0.3f);
  ExpectConsistent(*drum);
  EXPECT_NEAR(drum->boundsMax.y, 0.4f, 1e-3f);
  EXPECT_NEAR(drum->boundsMax.x - drum->boundsMin.x, 0.3f, 1e-3f);
  EXPECT_LT(drum->triangleCount() * 4, wheel->triangleCount());
}

TEST(PersonModelTest, EightDistinctOutfitsAndADefaultForAnyOtherNumber) {
  Log::SetEcho(false);
  // Outfits are numbered from 1, and starting `b` after `a` compares each pair once.
  for (int a = 1; a <= PersonModel::Count; ++a)
    for (int b = a + 1; b <= PersonModel::Count; ++b) {
      Outfit x = PersonModel::OutfitOf(a), y = PersonModel::OutfitOf(b);
      // Two outfits may share a shirt, trousers or cap, but not all three.
      EXPECT_FALSE(x.shirt == y.shirt && x.trousers == y.trousers && x.cap == y.cap) << a << " and " << b << " dress alike";
    }
  Outfit fallback = PersonModel::OutfitOf(9);
  EXPECT_EQ(fallback.shirt, Outfit{}.shirt);
}

}  // namespace
