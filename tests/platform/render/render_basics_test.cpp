// The pieces under the renderer that need no window: matrices, camera projection, the shape
// meshes, quality levels, headless screen capture and particle effects.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/image_file.h"
#include "platform/render/matrix4.h"
#include "platform/render/particle_system.h"
#include "platform/render/quality_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/shadow_fit.h"
#include "platform/render/shape_mesh.h"
#include "support/game_process.h"

namespace {

// Compares each axis separately, so a failure shows which one is off. The tolerance is absolute,
// not relative to the size of the values.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MatrixTest, InverseUndoesATransformAndTheViewLooksDownMinusZ) {
  // Rotation together with uneven scale is the demanding case: transposing the rotation part would
  // not be enough to invert this matrix.
  Matrix4x4 m = Matrix4x4::TRS({3, -2, 5}, Quaternion::Euler(10, 70, -30), {2, 0.5f, 3});
  Vector3 p{1, 2, 3};
  ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
  // A camera at (0, 0, -10) turned to look along +x sees a point 5 m ahead at eye (0, 0, -5).
  Matrix4x4 view = Matrix4x4::View({0, 0, -10}, Quaternion::Euler(0, 90, 0));
  ExpectNear(view.MultiplyPoint3x4({5, 0, -10}), {0, 0, -5});
}

TEST(CameraTest, ScreenPointsAndWorldPointsRoundTrip) {
  Engine::Get().Reset();
  // There is no window to supply a size, so it is set by hand. Half of it, (640, 360), is where a
  // point straight ahead must land.
  Screen::width = 1280;
  Screen::height = 720;
  auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
  cam->transform().localPosition = {10, 5, 0};
  cam->transform().localRotation = Quaternion::Euler(20, 30, 0);
  Vector3 ahead = cam->transform().position() + cam->transform().forward() * 100;
  // The z of a screen point is its depth in front of the camera, in world units.
  ExpectNear(cam->WorldToScreenPoint(ahead), {640, 360, 100});
  // The upper right corner at depth 100, as a pointer there asks for.
  Vector3 corner = cam->ScreenToWorldPoint({1280, 720, 100});
  // The tolerance is wider here because two projections at depth 100 add up more rounding error.
  ExpectNear(cam->WorldToScreenPoint(corner), {1280, 720, 100}, 1e-2f);
  // A point behind the camera gets a negative z, which lets callers tell it from one in front.
  EXPECT_LT(cam->WorldToScreenPoint(cam->transform().position() - cam->transform().forward()).z, 0);
  Engine::Get().Reset();
}

TEST(ShapeMeshTest, EveryMeshFillsTheUnitBoxAndFacesOutwards) {
  for (MeshKind kind : {MeshKind::Box, MeshKind::Wedge, MeshKind::Cylinder, MeshKind::Sphere}) {
    const ShapeMesh& mesh = GetShapeMesh(kind);
    SCOPED_TRACE(static_cast<int>(kind));
    // The limits start outside the unit box, whose coordinates run from -0.5 to 0.5, so the first
    // vertex replaces them all.
    Vector3 lo{1, 1, 1}, hi{-1, -1, -1}, centre;
    for (auto& v : mesh.vertices) {
      lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
      hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
      centre += v.position;
    }
    // The mean of a convex shape's vertices lies inside it, which is all the facing check needs.
    centre = centre / float(mesh.vertices.size());
    ExpectNear(lo, {-0.5f, -0.5f, -0.5f}, 0.02f);
    ExpectNear(hi, {0.5f, 0.5f, 0.5f}, 0.02f);
    // The loop below reads indices in threes and would run past the end if one were left over.
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    // These shapes are convex: every triangle, counter-clockwise seen from outside, faces away
    // from the middle of the shape. (In the scripts' left-handed space that is a negative cross.)
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
      const Vector3& a = mesh.vertices[mesh.indices[i]].position;
      const Vector3& b = mesh.vertices[mesh.indices[i + 1]].position;
      const Vector3& c = mesh.vertices[mesh.indices[i + 2]].position;
      Vector3 facing = -Vector3::Cross(b - a, c - a);
      // The dot product compares the triangle's normal with the direction from the middle of the
      // shape to the triangle's centre; a positive value means it faces outwards.
      ASSERT_GT(Vector3::Dot(facing, (a + b + c) / 3 - centre), 0) << "triangle " << i / 3;
    }
  }
  // The wedge's slope climbs from the floor at -z to the full height at +z.
  float topFront = -1, topBack = -1;
  for (auto& v : GetShapeMesh(MeshKind::Wedge).vertices) {
    // Only vertices at the very end of the shape count, so each maximum is the height of the slope
    // at that end.
    if (v.position.z > 0.49f) topFront = std::max(topFront, v.position.y);
    if (v.position.z < -0.49f) topBack = std::max(topBack, v.position.y);
  }
  EXPECT_FLOAT_EQ(topFront, 0.5f);
  EXPECT_FLOAT_EQ(topBack, -0.5f);
}

TEST(QualitySettingsTest, HigherLevelsShowMoreAndCostMore) {
  Log::SetEcho(false);
  const QualityProfile& low = QualitySettings::Profile(2);
  const QualityProfile& medium = QualitySettings::Profile(3);
  const QualityProfile& high = QualitySettings::Profile(4);
  EXPECT_LT(low.renderScale, medium.renderScale);
  // Medium and high may share the same render scale, while the distances below must strictly grow.
  EXPECT_LE(medium.renderScale, high.renderScale);
  EXPECT_LT(medium.shadowDistance, high.shadowDistance);
  EXPECT_LT(low.viewDistance, medium.viewDistance);
  EXPECT_LT(medium.viewDistance, high.viewDistance);
  EXPECT_FALSE(low.shadows);
  EXPECT_TRUE(high.shadows);
  QualitySettings::SetQualityLevel(4);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
  QualitySettings::SetQualityLevel(9);  // a level this build lacks
  // A level past the end falls back to the highest one and leaves a message in the log.
  EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::kLevelCount - 1);
  EXPECT_TRUE(Log::Contains("Quality level 9 does not exist"));
  // The level is global, so it is put back for the tests that follow.
  QualitySettings::Reset();
}

TEST(ShadowFitTest, TheShadowMapHoldsTheNearSliceOfTheViewWhereverTheCameraLooks) {
  RenderView view;
  view.position = {10, 30, -40};
  view.aspect = 16.0f / 9;
  // This is the direction the light travels, here downwards, so subtracting it from a point moves
  // towards the sun.
  Vector3 sun = Vector3{0.3f, -1, 0.4f}.normalized();
  for (Vector3 euler : {Vector3{20, 0, 0}, Vector3{5, 135, 0}, Vector3{60, -70, 0}}) {
    view.rotation = Quaternion::Euler(euler);
    Matrix4x4 m = FitShadowMap(view, sun, 60, 1024);
    Vector3 f = view.rotation * Vector3::forward(), r = view.rotation * Vector3::right(), u = view.rotation * Vector3::up();
    // At depth d the view is d * t high and d * t * aspect wide, each measured from its centre
    // line. The signs sx and sy then pick the four corners.
    float t = std::tan(view.fieldOfView * Mathf::Deg2Rad * 0.5f);
    // Tests the near plane, the middle and the far limit of the slice passed to the fit.
    for (float d : {view.nearClip, 30.0f, 60.0f})
      for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
          Vector3 p = view.position + f * d + r * (sx * d * t * view.aspect) + u * (sy * d * t);
          // Whatever the map holds lands between -1 and 1 on each axis; the extra 0.0001 allows
          // for rounding.
          Vector3 c = m.MultiplyPoint(p);
          EXPECT_LE(std::fabs(c.x), 1.0001f);
          EXPECT_LE(std::fabs(c.y), 1.0001f);
          EXPECT_LE(std::fabs(c.z), 1.0001f);
          // A tower 100 m up-sun of the slice still lands in the map's depth range.
          EXPECT_LE(std::fabs(m.MultiplyPoint(p - sun * 100).z), 1.0001f);
        }
  }
}

TEST(ScreenCaptureTest, HeadlessCaptureIsAPictureOfTheBackground) {
  Engine::Get().Reset();
  TempDir dir;
  auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
  cam->backgroundColor = {1, 0, 0, 1};
  // Makes sure the capture takes the path without a window; with a real renderer the picture would
  // come from elsewhere.
  ASSERT_TRUE(Renderer::Current().isNull());
  for (const char* name : {"/screenshot.jpg", "/shot.png"}) {
    ScreenCapture::CaptureScreenshot(dir.path() + name);
    Pixels px;
    ASSERT_TRUE(ImageFile::Load(dir.path() + name, px)) << name;
    EXPECT_EQ(px.width, Screen::width);
    EXPECT_EQ(px.height, Screen::height);
    // JPEG is lossy, so the red background is checked with margins instead of exactly 255 and 0.
    EXPECT_GT(px.rgba[0], 240);
    EXPECT_LT(px.rgba[1], 15);
  }
  Engine::Get().Reset();
}

TEST(ParticleSystemTest, EmitsWhilePlayingAndLetsParticlesLiveOutTheirLifetime) {
  Engine::Get().Reset();
  auto* fx = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
  fx->emissionRate = 30;
  fx->lifetime = 0.5f;
  fx->loop = false;
  fx->duration = 1;
  Engine::Get().Advance(0.5);
  EXPECT_NEAR(fx->particleCount(), 15, 1);  // half a second at 30 a second, none expired yet
  EXPECT_TRUE(fx->isEmitting());
  // At 1.1 s the duration of 1 s is over and emission has stopped, but particles born after 0.6 s
  // are still alive.
  Engine::Get().Advance(0.6);
  EXPECT_FALSE(fx->isEmitting());
  EXPECT_GT(fx->particleCount(), 0);
  Engine::Get().Advance(0.6);
  EXPECT_EQ(fx->particleCount(), 0);
  // The last particles were born at about 1 s and expired by 1.5 s. The system counts as playing
  // until they are gone, not just until emission ends.
  EXPECT_FALSE(fx->isPlaying());
  for (auto& p : fx->particles()) EXPECT_GT(p.velocity.y, 0);
  Engine::Get().Reset();
}

}  // namespace
