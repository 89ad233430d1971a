// Which ramps a vehicle clears: the autopilot drives each ramp with it (C1, the slowest, unless
// told) and a table shows the ending, the game time, the top speed and what the run cost.
//   ramp_clear_bench [--vehicle C1] [--ramps 1,5,18] [--find]
// --find tries the vehicles from slowest to fastest on each ramp and names the first that clears.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "run/ramp_trial.h"
#include "run/vehicle_templates.h"
#include "scenes/gameplay_scene.h"

namespace {

// The vehicle names from slowest to fastest (by the table's top speed).
std::vector<std::string> BySpeed() {
  std::vector<VehicleSpec> specs = VehicleTemplates::LoadSpecs();
  std::stable_sort(specs.begin(), specs.end(), [](const VehicleSpec& a, const VehicleSpec& b) { return a.maxSpeed < b.maxSpeed; });
  std::vector<std::string> names;
  for (auto& s : specs) names.push_back(s.name);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  std::string vehicle = "C1";
  std::vector<int> ramps;
  bool find = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--vehicle") == 0 && i + 1 < argc) vehicle = argv[++i];
    else if (std::strcmp(argv[i], "--ramps") == 0 && i + 1 < argc) {
      std::stringstream list(argv[++i]);
      for (std::string n; std::getline(list, n, ',');) ramps.push_back(std::atoi(n.c_str()));
    } else if (std::strcmp(argv[i], "--find") == 0) find = true;
  }
  if (ramps.empty())
    for (int n = 1; n <= 18; ++n) ramps.push_back(n);

  Log::SetEcho(false);
  // The runs keep their replays in the data folder: a scratch one.
  char folder[] = "/tmp/ramp_clear_bench.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  DataFolder::Set(folder);
  std::printf("%-6s %-8s %-6s %9s %9s %9s\n", "ramp", "vehicle", "ending", "game s", "top m/s", "cpu s");
  int failed = 0;
  for (int n : ramps) {
    std::vector<std::string> tries = find ? BySpeed() : std::vector<std::string>{vehicle};
    RampTrialResult r;
    double cpu = 0;
    for (const std::string& v : tries) {
      Engine::Get().Reset();
      Prefs::DeleteAll();
      SceneManager::Register("GamePlay", 10, BuildGameplayScene);
      auto t0 = std::chrono::steady_clock::now();
      r = RampTrial::Run(n, v);
      cpu = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (r.cleared) break;
    }
    failed += r.cleared ? 0 : 1;
    std::printf("%-6d %-8s %-6s %9.1f %9.1f %9.2f\n", n, r.vehicle.c_str(), r.ending.c_str(), r.seconds, r.topSpeed, cpu);
    std::fflush(stdout);
  }
  std::printf("%d of %zu ramps not cleared\n", failed, ramps.size());
  Engine::Get().Reset();
  std::filesystem::remove_all(folder);
  return 0;
}
