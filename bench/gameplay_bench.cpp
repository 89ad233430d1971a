// Cost of one frame of the gameplay scene, headless: scripts plus one 0.02 s physics step, with
// the 33 parked vehicles on the top platform, the driven copy and every zone of ramp 1. The
// autopilot walks to C1 and drives the whole run; only the driving frames are measured.
//   gameplay_bench [--frames N]   (default 2250: 45 s of driving, start to runout)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/prefs.h"
#include "platform/core/scene_manager.h"
#include "run/autopilot.h"
#include "run/kerrow_enter_exit_car.h"
#include "scenes/gameplay_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0.0;
  std::size_t rank = static_cast<std::size_t>(p * static_cast<double>(sorted.size()) + 0.999999);
  return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 2250;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));

  Log::SetEcho(false);
  Engine& engine = Engine::Get();
  engine.Reset();
  engine.frameTime = 0.02;  // one physics step in every frame measured
  for (auto [key, value] : {std::pair{"IsTutorialDone", 1}, {"SelectedRamp", 1}, {"SelectedChar", 1}, {"TotalRampsUnlocked", 1}})
    Prefs::SetInt(key, value);
  SceneManager::Register("GamePlay", 10, BuildGameplayScene);
  SceneManager::LoadScene("GamePlay");
  engine.Step(2);
  Autopilot::inst->SetOn(true);
  int walking = 0;
  while (!(Kerrow_EnterExitCar::obj && Kerrow_EnterExitCar::obj->isPlayerIn) && walking < 3000) engine.Step(1), ++walking;
  if (walking >= 3000) {
    std::fprintf(stderr, "gameplay_bench: the autopilot never got into a vehicle\n");
    return 1;
  }

  std::vector<double> ms;
  ms.reserve(frames);
  int activeMax = 0;
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    engine.Step(1);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    activeMax = std::max(activeMax, PhysicsWorld::Get().activeBodyCount());
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("gameplay frame (scripts + one physics step), %d frames after %d walking frames\n", frames, walking);
  std::printf("  bodies %d, most awake at once %d\n", PhysicsWorld::Get().bodyCount(), activeMax);
  std::printf("  mean %.4f ms  p50 %.4f ms  p90 %.4f ms  p99 %.4f ms  max %.4f ms\n", sum / frames, Percentile(sorted, 0.5),
              Percentile(sorted, 0.9), Percentile(sorted, 0.99), sorted.back());
  std::printf("  goal: p99 under 0.5 ms -> %s\n", Percentile(sorted, 0.99) < 0.5 ? "met" : "NOT met");
  engine.Reset();
  return 0;
}
