// How each vehicle of the table handles, headless on flat ground at the fixed physics step:
//   grip    lateral g at the limit on a skidpad of 30 m radius (the fastest steady lap it holds)
//   brake   metres to stop from 30 m/s under full brake
//   0-30    seconds from rest to 30 m/s at full throttle
// then the same per kind (the three vehicle classes) and the spread between the classes.
//   handling_bench [--vehicles C1,C26|all]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"
#include "run/vehicle_templates.h"
#include "bench_support.h"

namespace {

constexpr float kSkidpadRadius = 30;

struct Figures {
  float grip = 0, brake = 0, toThirty = 0;
};

GameObject* vehicle = nullptr;  // the one on the ground now

// The vehicle alone on the wide flat ground, level, at rest, driven.
VehicleController* Fresh(const VehicleSpec& spec, const Vector3& at, float yaw) {
  if (vehicle) {
    GameObject::Destroy(vehicle);
    Engine::Get().Step(1);
  }
  GameObject* root = GameObject::Create(spec.name);
  root->transform.SetPosition(at + Vector3(0, 0.6f, 0));
  root->transform.SetRotation(Quaternion::Euler(0, yaw, 0));
  VehicleTemplates::BuildWithoutDriver(*root, spec);
  vehicle = root;
  auto* car = root->GetComponent<VehicleController>();
  car->SetCanControl(true);
  car->externalInput = true;
  car->StartEngine();
  Engine::Get().Step(50);  // settled on its springs
  return car;
}

float ToThirty(const VehicleSpec& spec) {
  VehicleController* car = Fresh(spec, {0, 0, -1400}, 0);
  car->throttleInput = 1;
  for (int step = 1; step <= 3000; ++step) {
    Engine::Get().Step(1);
    if (car->speed() >= 30) return step * Time::fixedDeltaTime;
  }
  return INFINITY;
}

float BrakingDistance(const VehicleSpec& spec) {
  VehicleController* car = Fresh(spec, {0, 0, -1400}, 0);
  auto* rb = car->GetComponent<Rigidbody>();
  rb->SetVelocity(car->transform().forward() * 30.0f);
  Engine::Get().Step(1);
  Vector3 from = rb->position();
  car->throttleInput = 0;
  car->brakeInput = 1;
  for (int step = 0; step < 1500 && rb->velocity().magnitude() > 0.3f; ++step) Engine::Get().Step(1);
  Vector3 to = rb->position();
  return Vector3::Distance({from.x, 0, from.z}, {to.x, 0, to.z});
}

// Laps a circle about the origin anticlockwise, steering for a point on it ahead, at a pace that
// rises by 0.25 m/s every second; the grip is the largest lateral acceleration (speed times
// yaw rate) held over a whole second while the vehicle stayed within 2 m of the circle.
float SkidpadGrip(const VehicleSpec& spec) {
  VehicleController* car = Fresh(spec, {kSkidpadRadius, 0, 0}, 0);
  auto* rb = car->GetComponent<Rigidbody>();
  float pace = 8, best = 0, held = 0, lateral = 0;
  int inSecond = 0;
  float lastYaw = 0;
  bool first = true;
  const float dt = Time::fixedDeltaTime;
  for (int step = 0; step < 60 * 50 * 4; ++step) {
    if (step % 50 == 49) pace += 0.25f;
    Vector3 p = rb->position();
    float angle = std::atan2(p.z, p.x);
    float ahead = angle + 12.0f / kSkidpadRadius;
    Vector3 aim{kSkidpadRadius * std::cos(ahead), 0, kSkidpadRadius * std::sin(ahead)};
    Vector3 forward = rb->rotation() * Vector3::forward();
    Vector3 to = aim - p;
    float want = std::atan2(to.x, to.z), have = std::atan2(forward.x, forward.z);
    float turn = std::remainder(want - have, 2 * Mathf::PI);
    car->steerInput = Mathf::Clamp(turn * Mathf::Rad2Deg / 10.0f, -1.0f, 1.0f);
    float v = Vector3::Dot(rb->velocity(), forward);
    car->throttleInput = v < pace ? 1.0f : 0.0f;
    car->brakeInput = v > pace + 1.5f ? 0.3f : 0.0f;
    Engine::Get().Step(1);
    float yaw = have;
    if (!first) {
      float rate = std::remainder(yaw - lastYaw, 2 * Mathf::PI) / dt;
      float off = std::fabs(std::sqrt(p.x * p.x + p.z * p.z) - kSkidpadRadius);
      if (off < 2.0f) {
        lateral += std::fabs(v * rate);
        if (++inSecond == 50) {
          held = lateral / 50;
          best = std::max(best, held);
          inSecond = 0;
          lateral = 0;
        }
      } else {
        inSecond = 0;
        lateral = 0;
        if (off > 8) break;  // it has run wide: past its limit
      }
    }
    lastYaw = yaw;
    first = false;
  }
  return best / 9.81f;
}

// One vehicle's figures, printed as "grip brake toThirty" (the --row mode of a child process).
Figures Measure(const VehicleSpec& spec) { return {SkidpadGrip(spec), BrakingDistance(spec), ToThirty(spec)}; }

}  // namespace

// Each vehicle is measured in a process of its own (this program with --row NAME), so every
// one starts from a fresh engine and physics world.
int main(int argc, char** argv) {
  std::vector<std::string> names;
  const char* row = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--row") && i + 1 < argc) row = argv[++i];
    else if (!std::strcmp(argv[i], "--vehicles") && i + 1 < argc && std::strcmp(argv[i + 1], "all")) {
      std::stringstream list(argv[++i]);
      for (std::string n; std::getline(list, n, ',');) names.push_back(n);
    }
  }
  std::vector<VehicleSpec> specs = VehicleTemplates::LoadSpecs();
  if (row) {
    Log::SetEcho(false);
    Physics::gravity = Physics::defaultGravity();
    VehicleSettings::Get().ResetToDefaults();
    Engine::Get().frameTime = Time::fixedDeltaTime;  // one physics step a frame
    GameObject* ground = GameObject::Create("Ground");
    ground->transform.SetPosition({0, -1, 0});
    ground->AddComponent<BoxCollider>()->size = {3000, 2, 3000};
    for (const VehicleSpec& spec : specs)
      if (spec.name == row) {
        Figures f = Measure(spec);
        std::printf("%.4f %.4f %.4f\n", f.grip, f.brake, f.toThirty);
        std::fflush(stdout);
        // The figures are out: the teardown is not what is measured (and a monster truck's
        // crashes the optimised build, to be looked into), so the child leaves at once.
        std::_Exit(0);
      }
    return 1;
  }
  std::printf("handling_bench: flat ground, %.0f m skidpad, fixed step %.3f s; load average %s\n", kSkidpadRadius,
              Time::fixedDeltaTime, bench::LoadAverage().c_str());
  std::printf("%-5s %-6s %-10s %8s %9s %8s\n", "car", "kind", "body", "grip g", "brake m", "0-30 s");
  std::map<std::string, std::vector<Figures>> byKind;
  const std::string self = bench::SelfPath(argv[0]);
  for (const VehicleSpec& spec : specs) {
    if (!names.empty() && std::find(names.begin(), names.end(), spec.name) == names.end()) continue;
    std::string command = "'" + self + "' --row " + spec.name;
    Figures f;
    FILE* child = popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%f %f %f", &f.grip, &f.brake, &f.toThirty) != 3) {
      std::printf("%-5s measuring failed\n", spec.name.c_str());
      if (child) pclose(child);
      continue;
    }
    pclose(child);
    byKind[spec.kind].push_back(f);
    std::printf("%-5s %-6s %-10s %8.2f %9.1f %8.2f\n", spec.name.c_str(), spec.kind.c_str(), spec.body.c_str(), f.grip, f.brake,
                f.toThirty);
    std::fflush(stdout);
  }
  std::printf("\n%-6s %4s %8s %9s %8s   (means; fastest and slowest 0-30)\n", "kind", "cars", "grip g", "brake m", "0-30 s");
  for (auto& [kind, list] : byKind) {
    Figures mean;
    float fastest = INFINITY, slowest = 0;
    for (const Figures& f : list) {
      mean.grip += f.grip / float(list.size());
      mean.brake += f.brake / float(list.size());
      mean.toThirty += f.toThirty / float(list.size());
      fastest = std::min(fastest, f.toThirty);
      slowest = std::max(slowest, f.toThirty);
    }
    std::printf("%-6s %4zu %8.2f %9.1f %8.2f   (%.2f .. %.2f)\n", kind.c_str(), list.size(), mean.grip, mean.brake, mean.toThirty,
                fastest, slowest);
  }
  return 0;
}
