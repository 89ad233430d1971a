// Cost of recording a run for the replay: one sample of the driven vehicle and the walking
// character per physics step (the recorder's whole per-frame work while a run is recorded), and
// the size of a one-minute run's replay file.
//   replay_bench [--steps N]   (default 3000: a minute at 50 samples a second)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/render/mesh_renderer.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_manager.h"
#include "replay/replay_marks.h"
#include "run/vehicle_templates.h"

namespace {

using Clock = std::chrono::steady_clock;

long Option(int argc, char** argv, const char* name, long fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::max(1L, std::strtol(argv[i + 1], nullptr, 10));
  return fallback;
}

GameObject* vehicle = nullptr;
GameObject* character = nullptr;

void BuildScene(Scene&) {
  GameObject::Create("ReplayManager")->AddComponent<ReplayManager>();
  vehicle = GameObject::Create("C1");
  VehicleTemplates::Build(*vehicle, VehicleTemplates::LoadSpecs()[0]);
  MarkForReplay(vehicle, true);
  character = GameObject::Create("Char1");
  character->AddComponent<MeshRenderer>()->shape = MeshShape::Capsule;
  GameObject::Create("Head", character)->AddComponent<MeshRenderer>()->shape = MeshShape::Sphere;
  MarkForReplay(character);
}

}  // namespace

int main(int argc, char** argv) {
  const long steps = Option(argc, argv, "--steps", 3000);
  Log::SetEcho(false);
  SceneManager::Register("Bench", 0, BuildScene);
  SceneManager::LoadScene("Bench");
  Engine::Get().Step(1);
  ReplayManager* recorder = ReplayManager::inst.get();
  if (!recorder || !vehicle || !character) {
    std::fprintf(stderr, "the bench scene did not build\n");
    return 1;
  }

  recorder->maxRecordSeconds = 1e9f;
  recorder->Record();
  std::vector<double> us;
  us.reserve(steps);
  for (long i = 0; i < steps; ++i) {
    // The vehicle drives and tumbles, the character walks: every sample differs.
    float t = i * 0.02f;
    vehicle->transform.localPosition = {681 + std::sin(t), 2358 - 3 * t, 410 + 30 * t};
    vehicle->transform.localRotation = Quaternion::Euler(10 * t, 5 * t, 2 * t);
    character->transform.localPosition = {679 + 0.5f * t, 2358, 412};
    auto start = Clock::now();
    recorder->FixedUpdate();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  recorder->Stop();
  // The first sample also copies each object's look; every later one only reads poses.
  double first = us.front();
  us.erase(us.begin());
  std::sort(us.begin(), us.end());
  double mean = 0;
  for (double u : us) mean += u;
  mean /= double(us.size());
  auto pct = [&](double p) { return us[std::min(us.size() - 1, std::size_t(p * double(us.size())))]; };
  std::size_t bytes = ReplayFile::Encode(recorder->recording()).size();

  std::printf("recording, vehicle + character, per physics step (%ld steps)\n", steps);
  std::printf("  mean %.2f us  p50 %.2f us  p99 %.2f us  max %.2f us   (goal: under 20 us a frame)\n", mean, pct(0.5),
              pct(0.99), us.back());
  std::printf("  first sample, with the looks: %.2f us\n", first);
  std::printf("replay file of %.1f s: %zu bytes (%.1f KB; goal: a minute under 200 KB)\n",
              recorder->recording().duration(), bytes, bytes / 1024.0);
  Engine::Get().Reset();
  return 0;
}
