// Curved tracks: a loop closes on itself, the road's frame turns smoothly along every shape, the
// solid pieces lie on the surface the player sees, and a vehicle goes round a loop at speed on
// its wheels but falls off the top when it comes too slowly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/json/json.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shape_mesh.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/ramp_curve.h"
#include "run/ramp_layout.h"
#include "run/ramp_path.h"
#include "run/vehicle_templates.h"
#include "support/log_watch.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

Value Track(const std::string& text) {
  Value out;
  std::string error;
  EXPECT_TRUE(Json::Parse(text, out, error)) << error;
  return out;
}

Vector3 Up(const RampCurve::Frame& f) { return f.rotation * Vector3::up(); }
Vector3 Forward(const RampCurve::Frame& f) { return f.rotation * Vector3::forward(); }

TEST(RampCurveTest, ALoopOfSteadyPitchClosesOnItselfAndClimbsItsDiameter) {
  // Pitch through a whole turn over the circumference of a 10 m circle.
  const float radius = 10, length = kTwoPi * radius;
  Value track = Track(R"({"width": 8, "curve": [[0, 0, 0, 0], [)" + std::to_string(length) + R"(, -360, 0, 0]]})");
  std::size_t pieces = 0;
  ASSERT_EQ(RampCurve::Check(track, "tracks[0]", pieces, 10000), "");
  const Vector3 start{5, 100, -20};
  RampCurve loop(track, start, 0, 8);
  const auto& frames = loop.frames();
  ASSERT_GT(frames.size(), 100u) << "a piece turns by 3 degrees at most";
  EXPECT_LT(Vector3::Distance(frames.back().point, start), 0.05f) << "the loop ends where it began";
  EXPECT_LT(Quaternion::Angle(frames.back().rotation, frames.front().rotation), 0.5f) << "facing the way it began";
  float top = start.y, farthest = 0;
  for (const auto& f : frames) {
    top = std::max(top, f.point.y);
    farthest = std::max(farthest, f.point.z - start.z);
    // The road's up points at the loop's middle, 10 m above the start.
    Vector3 towardsMiddle = (start + Vector3(0, radius, 0) - f.point).normalized();
    EXPECT_GT(Vector3::Dot(Up(f), towardsMiddle), 0.999f) << "at " << f.along << " m";
  }
  EXPECT_NEAR(top - start.y, 2 * radius, 0.05f);
  EXPECT_NEAR(farthest, radius, 0.05f);
}

// The shapes a designer builds, each with the frame turning smoothly along it: from one frame
// to the next the road runs a few metres at most and turns a few degrees at most, its forward
// direction is the way the line runs, and a side shift only moves the line.
TEST(RampCurveTest, TheFrameTurnsSmoothlyAlongEveryShape) {
  struct Case {
    const char* name;
    const char* track;
    float endPitch, endTurn, endBank;  // degrees: the frame at the end
    bool bendsTowardsItsUp;            // a vehicle on it is pressed into the road all along
  } cases[] = {
      {"a loop with its exit beside its entry",
       R"({"curve": [[0, 0, 0, 0, 0], [10, -25, 0, 0, 0.5], [56, -335, 0, 0, 9.5], [66, -360, 0, 0, 10]]})", 0, 0, 0, true},
      {"a corkscrew", R"({"curve": [[0, 0, 0, 0], [10, -5, 2, 22], [30, -25, 18, 112], [50, 0, 36, 202], [70, 25, 18, 292], [90, 5, 2, 338], [100, 0, 0, 360]]})", 0, 0, 360, true},
      {"a banked wall ride", R"({"profile": "flat", "curve": [[0, 5, 0, 0], [30, 5, 20, 60], [90, 5, 100, 60], [120, 5, 120, 0]]})", 5, 120, 0, false},
      {"a half-pipe", R"({"profile": {"kind": "half-pipe", "radius": 5}, "curve": [[0, 8, 0, 0], [200, 8, 0, 0]]})", 8, 0, 0, false},
  };
  for (const Case& c : cases) {
    Value track = Track(c.track);
    std::size_t pieces = 0;
    ASSERT_EQ(RampCurve::Check(track, "tracks[0]", pieces, 10000), "") << c.name;
    RampCurve curve(track, {0, 500, 0}, 30, 10);
    const auto& frames = curve.frames();
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      const auto &a = frames[i], &b = frames[i + 1];
      Vector3 chord = b.point - a.point;
      EXPECT_LE(chord.magnitude(), 2.05f) << c.name << " at " << a.along << " m";
      EXPECT_LE(Quaternion::Angle(a.rotation, b.rotation), 4.5f) << c.name << " at " << a.along << " m";
      // The line runs along the road, leaning off it only as far as the side shift asks.
      float lean = std::acos(std::clamp(Vector3::Dot(chord.normalized(), (Forward(a) + Forward(b)).normalized()), -1.0f, 1.0f));
      EXPECT_LT(lean * Mathf::Rad2Deg, 15.0f) << c.name << " at " << a.along << " m";
    }
    if (c.bendsTowardsItsUp)
      for (std::size_t i = 1; i + 1 < frames.size(); ++i) {
        Vector3 bend = (frames[i + 1].point - frames[i].point).normalized() - (frames[i].point - frames[i - 1].point).normalized();
        if (bend.magnitude() > 0.01f) {
          EXPECT_GT(Vector3::Dot(bend.normalized(), Up(frames[i])), 0.5f) << c.name << " at " << frames[i].along << " m";
        }
      }
    Quaternion end = Quaternion::Euler(c.endPitch, 30 + c.endTurn, -c.endBank);
    EXPECT_LT(Quaternion::Angle(frames.back().rotation, end), 0.5f) << c.name;
    EXPECT_NEAR(frames.back().along, curve.length(), 1e-3f) << c.name;
  }
}

TEST(RampCurveTest, ProfilesRiseIntoWallsOnTheSidesTheyName) {
  struct Case {
    const char* profile;
    float leftTop, rightTop;  // height of the profile's ends above the road, metres
  } cases[] = {
      {R"("flat")", 0, 0},
      {R"("banked")", 6 - 6 * 0.8660254f, 6 - 6 * 0.8660254f},  // walls of 6 m radius up to 30 degrees
      {R"("half-pipe")", 6, 6},
      {R"("quarter-pipe")", 0, 6},
      {R"({"kind": "quarter-pipe", "side": "left", "radius": 4})", 4, 0},
  };
  for (const Case& c : cases) {
    Value track = Track(std::string(R"({"curve": [[0, 0, 0, 0], [10, 0, 0, 0]], "profile": )") + c.profile + "}");
    std::size_t pieces = 0;
    ASSERT_EQ(RampCurve::Check(track, "tracks[0]", pieces, 10000), "") << c.profile;
    RampCurve curve(track, {}, 0, 10);
    const auto& p = curve.profile();
    EXPECT_NEAR(p.front().y, c.leftTop, 1e-3f) << c.profile;
    EXPECT_NEAR(p.back().y, c.rightTop, 1e-3f) << c.profile;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) EXPECT_LT(p[i].x, p[i + 1].x + 1e-3f) << c.profile << " runs left to right";
    EXPECT_EQ(pieces, (curve.frames().size() - 1) * (p.size() - 1)) << "one solid piece per facet and piece";
  }
}

// A ramp with a loop and a half-pipe, built whole as the game builds it.
const char* kCurveRamp = R"({
  "width": 8, "thickness": 1,
  "tracks": [
    {"name": "Approach", "start": [0, 200, -80], "pace": 30, "segments": [[80, 0]]},
    {"name": "Loop", "after": "Approach", "pace": 30,
     "curve": [[0, 0, 0, 0, 0], [25, -35, 0, 0, 0.5], [50, -150, 0, 0, 5], [60, -210, 0, 0, 7], [85, -325, 0, 0, 11.5],
               [110, -360, 0, 0, 12]]},
    {"name": "Exit", "after": "Loop", "pace": 30, "segments": [[120, 0]]},
    {"name": "Pipe", "start": [200, 200, 0], "onPath": false, "width": 6, "profile": {"kind": "half-pipe", "radius": 4},
     "curve": [[0, 5, 0, 0], [40, 5, 20, 0], [80, 5, 0, 0]]}
  ],
  "zones": [{"name": "CatchVolume", "kind": "CatchVolume"}]
})";

class RampCurveWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    Physics::gravity = Physics::defaultGravity();
    VehicleSettings::Get().ResetToDefaults();
    VehicleSettings::Get().autoReset = false;
    Engine::Get().frameTime = Time::fixedDeltaTime;
    logs.Start();
    Value layout = Track(kCurveRamp);
    std::string error;
    ASSERT_TRUE(RampLayout::Check(layout, "curves.json", error)) << error;
    ramp = RampLayout::Build(3, layout, nullptr, {});
    Engine::Get().Step(1);
  }
  void TearDown() override {
    logs.Check();
    Engine::Get().Reset();
    VehicleSettings::Get().ResetToDefaults();
  }
  GameObject* ramp = nullptr;
  LogWatch logs;
};

// Every facet of the drawn road has solid ground right under it: a ray cast onto the middle of
// each, along its normal, meets a solid piece within a few centimetres of the facet.
TEST_F(RampCurveWorldTest, TheSolidRoadLiesOnTheDrawnSurface) {
  int facets = 0, chunks = 0;
  for (auto& child : ramp->children()) {
    auto* r = child->GetComponent<MeshRenderer>();
    if (!r || r->shape != MeshShape::Mesh || !r->mesh) continue;
    ++chunks;
    const auto& v = r->mesh->vertices;
    EXPECT_LE(v.size(), 65536u);
    Vector3 origin = child->transform.position();
    // The road's top facets are the light quads; the structure under them is darker.
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
      if (v[i].color.r < 0.8f) continue;
      Vector3 middle = origin + (v[i].position + v[i + 1].position + v[i + 2].position + v[i + 3].position) * 0.25f;
      Vector3 n = v[i].normal;
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast(middle + n * 1.0f, -n, hit, 3.0f)) << "no road under the facet at " << middle.x << ", "
                                                                      << middle.y << ", " << middle.z;
      EXPECT_NEAR(hit.distance, 1.0f, 0.03f) << "at " << middle.x << ", " << middle.y << ", " << middle.z;
      EXPECT_GT(Vector3::Dot(hit.normal, n), 0.99f);
      ++facets;
    }
  }
  EXPECT_GE(chunks, 2) << "the loop and the half-pipe each";
  EXPECT_GT(facets, 500);
}

TEST_F(RampCurveWorldTest, TheAutopilotsLineRunsRoundTheLoop) {
  auto* path = ramp->GetComponent<RampPath>();
  ASSERT_NE(path, nullptr);
  float top = 0;
  for (const Vector3& p : path->points) top = std::max(top, p.y);
  // A teardrop: wide at the foot, tight at the top, 28 m high and 40 m long.
  EXPECT_NEAR(top, 200 + 28.1f, 1.0f) << "over the top of the loop";
  // It goes on along the exit, beside the approach, at the tracks' pace.
  EXPECT_NEAR(path->points.back().x, 12, 0.05f);
  EXPECT_NEAR(path->points.back().z, 39.8f + 120, 1.0f);
  EXPECT_FLOAT_EQ(path->PaceAt(path->points.size() / 2), 30);
}

// A vehicle from the table driven into the loop at `speed`, with the throttle held or rolling
// on without it, steered along the ramp's line: how it went.
struct LoopRun {
  bool overTheTopOnItsWheels = false;  // upside down at the top with its wheels on the road
  bool fellFromTheTop = false;         // in the loop's upper half with no wheel on the road
  bool reachedTheExit = false;         // on the exit, upright
};

class LoopTest : public RampCurveWorldTest {
 protected:
  LoopRun Drive(const std::string& name, float speed, float throttle) {
    VehicleSpec spec;
    for (const VehicleSpec& s : VehicleTemplates::LoadSpecs())
      if (s.name == name) spec = s;
    EXPECT_EQ(spec.name, name);
    GameObject* root = GameObject::Create(name);
    root->transform.SetPosition({0, 200.6f, -30});
    VehicleTemplates::Build(*root, spec);
    auto* car = root->GetComponent<VehicleController>();
    auto* rb = root->GetComponent<Rigidbody>();
    root->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn = true;
    car->SetCanControl(true);
    car->StartEngine();
    car->externalInput = true;
    rb->SetVelocity({0, 0, speed});
    auto* path = ramp->GetComponent<RampPath>();
    LoopRun out;
    for (int step = 0; step < 50 * 12; ++step) {
      // Aim at the line 10 m ahead, in the vehicle's own frame.
      Vector3 pos = root->transform.position(), aim;
      if (!path->PointAhead(pos, 10, 30, aim)) aim = pos + root->transform.forward();
      Vector3 to = aim - pos;
      float yaw = std::atan2(Vector3::Dot(to, root->transform.right()), Vector3::Dot(to, root->transform.forward()));
      car->steerInput = std::clamp(yaw * Mathf::Rad2Deg / 15.0f, -1.0f, 1.0f);
      car->throttleInput = throttle;
      Engine::Get().Step(1);
      pos = root->transform.position();
      float up = Vector3::Dot(root->transform.up(), Vector3::up());
      bool inLoop = pos.z > 0 && pos.z < 45 && pos.y > 214;
      if (inLoop && up < -0.9f && car->groundedWheels() >= 2) out.overTheTopOnItsWheels = true;
      if (inLoop && car->groundedWheels() == 0 && rb->velocity().y < -2) out.fellFromTheTop = true;
      if (pos.z > 60 && std::fabs(pos.x - 12) < 4 && pos.y > 200 && pos.y < 202 && up > 0.95f) out.reachedTheExit = true;
      if (out.reachedTheExit || pos.y < 150) break;
    }
    GameObject::Destroy(root);
    Engine::Get().Step(1);
    return out;
  }
};

TEST_F(LoopTest, AVehicleAtSpeedGoesRoundTheLoopOnItsWheelsAndASlowOneFallsOffTheTop) {
  for (const char* name : {"C1", "C33"}) {
    // From about the least speed that carries it round to a fast one, where the foot of the
    // loop presses it hard into its springs.
    for (float speed : {27.0f, 31.0f}) {
      LoopRun fast = Drive(name, speed, 1);
      EXPECT_TRUE(fast.overTheTopOnItsWheels) << name << " at " << speed << " m/s";
      EXPECT_FALSE(fast.fellFromTheTop) << name << " at " << speed << " m/s";
      EXPECT_TRUE(fast.reachedTheExit) << name << " at " << speed << " m/s";
    }

    // Rolling in at 24 m/s it climbs past the loop's side but not round its top.
    LoopRun slow = Drive(name, 24, 0);
    EXPECT_TRUE(slow.fellFromTheTop) << name;
    EXPECT_FALSE(slow.overTheTopOnItsWheels) << name;
    EXPECT_FALSE(slow.reachedTheExit) << name;
  }
}

}  // namespace
