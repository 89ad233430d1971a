// Which ramps a vehicle clears: the autopilot drives each ramp with it (C1, the slowest, unless
// told) and a table shows the ending, the game time, the top speed and what the run cost. Only
// the goal clears a ramp; "rest" (the car stopped after the stunt started, the classic page),
// "fall" (a fail zone) and "time" (still going when the trial's time ran out) do not.
//   ramp_clear_bench [--vehicle C1] [--ramps 1,5,18] [--find]
//   ramp_clear_bench --table [--vehicles C1,C3|all] [--ramps 16-18] [--jobs 4]
//   ramp_clear_bench --trace --vehicle C3 --ramps 18
// Every trial seeds the random source with 1, or --seed N.
// --trace prints the driven vehicle's place, speed and wheels on the ground every half second.
// --find tries the vehicles from slowest to fastest on each ramp and names the first that clears.
// --table drives every vehicle named (all 33 unless told) down every ramp named (all 18 unless
// told) and prints a vehicle x ramp table, each cell the ending and its game time in seconds,
// with the number of vehicles that reach the goal under each ramp. --jobs runs that many
// processes side by side, each with its own engine, a share of the vehicles each.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game_state/game_manager.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle_settings.h"
#include "run/enter_start_stunts.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/ramp_trial.h"
#include "run/vehicle_templates.h"
#include "scenes/gameplay_scene.h"

namespace {

uint64_t seed = 1;  // --seed: the random source of every trial

// CPU time of this process in seconds: what a run costs, whatever else the machine is doing.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The vehicle names from slowest to fastest (by the table's top speed).
std::vector<std::string> BySpeed() {
  std::vector<VehicleSpec> specs = VehicleTemplates::LoadSpecs();
  std::stable_sort(specs.begin(), specs.end(), [](const VehicleSpec& a, const VehicleSpec& b) { return a.maxSpeed < b.maxSpeed; });
  std::vector<std::string> names;
  for (auto& s : specs) names.push_back(s.name);
  return names;
}

std::vector<std::string> AllVehicles() {
  std::vector<std::string> names;
  for (int i = 1; i <= VehicleTemplates::Count; ++i) names.push_back("C" + std::to_string(i));
  return names;
}

// "1,5,16-18" -> 1 5 16 17 18; anything outside 1..18 is left out.
std::vector<int> ParseRamps(const std::string& text) {
  std::vector<int> ramps;
  std::stringstream list(text);
  for (std::string item; std::getline(list, item, ',');) {
    std::size_t dash = item.find('-');
    int from = std::atoi(item.substr(0, dash).c_str());
    int to = dash == std::string::npos ? from : std::atoi(item.substr(dash + 1).c_str());
    for (int n = from; n <= to; ++n)
      if (n >= 1 && n <= 18) ramps.push_back(n);
  }
  return ramps;
}

std::vector<std::string> ParseVehicles(const std::string& text) {
  if (text == "all") return AllVehicles();
  std::vector<std::string> names;
  std::stringstream list(text);
  for (std::string item; std::getline(list, item, ',');)
    if (!item.empty()) names.push_back(item);
  return names;
}

void Trace(double t) {
  if (int(std::lround(t * 10)) % 5 != 0) return;
  Kerrow_EnterExitCar* car = Kerrow_EnterExitCar::obj.get();
  if (!car || !car->isPlayerIn || !car->carController) return;
  VehicleController& c = *car->carController;
  Vector3 p = c.transform().position(), up = c.transform().up();
  std::printf("  t %5.1f  at %7.1f %7.1f %7.1f  speed %5.1f  wheels %d  up %.2f  throttle %.1f brake %.2f steer %5.2f\n", t, p.x,
              p.y, p.z, c.speed(), c.groundedWheels(), up.y, c.throttleInput, c.brakeInput, c.steerInput);
}

// Each trial starts as a fresh game would: what a run leaves in the engine's and the game's
// statics (the stunt started, the vehicle settings, the goal's gravity) must not carry over.
RampTrialResult Trial(int ramp, const std::string& vehicle, double& cpu, bool trace = false) {
  Engine::Get().Reset();
  Prefs::DeleteAll();
  VehicleSettings::Get().ResetToDefaults();
  GameManager::replay = false;
  GameManager::SelectedVehicle = "";
  EnterStartStunts::startedstunts = false;
  Physics::gravity = Physics::defaultGravity();
  SceneManager::Register("GamePlay", 10, BuildGameplayScene);
  double c0 = ProcessCpuSeconds();
  RampTrialResult r = RampTrial::Run(ramp, vehicle, 150, trace ? std::function<void(double)>(Trace) : nullptr, seed);
  cpu = ProcessCpuSeconds() - c0;
  return r;
}

struct Cell {
  std::string ending = "?";
  double seconds = 0;
};

// Runs `vehicles` x `ramps` in `jobs` child processes; each writes "vehicle ramp ending seconds"
// lines into its pipe. Returns the cells by vehicle and ramp and the total CPU time.
std::map<std::string, std::map<int, Cell>> RunTable(const std::vector<std::string>& vehicles, const std::vector<int>& ramps,
                                                   int jobs, double& cpuTotal) {
  std::map<std::string, std::map<int, Cell>> cells;
  struct Child {
    pid_t pid;
    FILE* out;
  };
  std::vector<Child> children;
  for (int k = 0; k < jobs; ++k) {
    int fds[2];
    if (pipe(fds) != 0) break;
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
      close(fds[0]);
      close(fds[1]);
      break;
    }
    if (pid == 0) {
      close(fds[0]);
      FILE* out = fdopen(fds[1], "w");
      char folder[] = "/tmp/ramp_clear_bench.XXXXXX";
      if (!out || !mkdtemp(folder)) _exit(1);
      DataFolder::Set(folder);
      for (std::size_t i = k; i < vehicles.size(); i += std::size_t(jobs))
        for (int n : ramps) {
          double cpu = 0;
          RampTrialResult r = Trial(n, vehicles[i], cpu);
          std::fprintf(out, "%s %d %s %.1f %.3f\n", vehicles[i].c_str(), n, r.ending.c_str(), r.seconds, cpu);
          std::fflush(out);
        }
      Engine::Get().Reset();
      std::filesystem::remove_all(folder);
      std::fclose(out);
      _exit(0);
    }
    close(fds[1]);
    children.push_back({pid, fdopen(fds[0], "r")});
  }
  for (Child& c : children) {
    char vehicle[32], ending[16];
    int ramp = 0;
    double seconds = 0, cpu = 0;
    while (c.out && std::fscanf(c.out, "%31s %d %15s %lf %lf", vehicle, &ramp, ending, &seconds, &cpu) == 5) {
      cells[vehicle][ramp] = {ending, seconds};
      cpuTotal += cpu;
    }
    if (c.out) std::fclose(c.out);
    int status = 0;
    waitpid(c.pid, &status, 0);
  }
  return cells;
}

int PrintTable(const std::vector<std::string>& vehicles, const std::vector<int>& ramps, int jobs) {
  auto t0 = std::chrono::steady_clock::now();
  double cpu = 0;
  auto cells = RunTable(vehicles, ramps, std::max(1, std::min(jobs, int(vehicles.size()))), cpu);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%-7s", "vehicle");
  for (int n : ramps) std::printf(" %10s", ("ramp " + std::to_string(n)).c_str());
  std::printf("\n");
  std::map<int, int> goals;
  for (const std::string& v : vehicles) {
    std::printf("%-7s", v.c_str());
    for (int n : ramps) {
      const Cell& c = cells[v][n];
      char text[32];
      std::snprintf(text, sizeof text, "%s %.1f", c.ending.c_str(), c.seconds);
      std::printf(" %10s", text);
      if (c.ending == "goal") ++goals[n];
    }
    std::printf("\n");
  }
  std::printf("%-7s", "goals");
  int missed = 0;
  for (int n : ramps) {
    std::printf(" %10s", (std::to_string(goals[n]) + "/" + std::to_string(vehicles.size())).c_str());
    missed += int(vehicles.size()) - goals[n];
  }
  std::printf("\n%d of %zu runs did not reach the goal; %.0f s of CPU, %.0f s of wall clock\n", missed,
              vehicles.size() * ramps.size(), cpu, wall);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string vehicle = "C1";
  std::vector<std::string> vehicles;
  std::vector<int> ramps;
  bool find = false, table = false, trace = false;
  int jobs = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--vehicle") == 0 && i + 1 < argc) vehicle = argv[++i];
    else if (std::strcmp(argv[i], "--vehicles") == 0 && i + 1 < argc) vehicles = ParseVehicles(argv[++i]);
    else if (std::strcmp(argv[i], "--ramps") == 0 && i + 1 < argc) ramps = ParseRamps(argv[++i]);
    else if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc) jobs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--find") == 0) find = true;
    else if (std::strcmp(argv[i], "--table") == 0) table = true;
    else if (std::strcmp(argv[i], "--trace") == 0) trace = true;
    else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    else {
      std::fprintf(stderr,
                   "usage: ramp_clear_bench [--vehicle C1] [--ramps 1,5,16-18] [--find] [--trace] [--seed N]\n"
                   "       ramp_clear_bench --table [--vehicles C1,C3|all] [--ramps 1,5,16-18] [--jobs N] [--seed N]\n");
      return 2;
    }
  }
  if (ramps.empty())
    for (int n = 1; n <= 18; ++n) ramps.push_back(n);

  Log::SetEcho(false);
  if (table) return PrintTable(vehicles.empty() ? AllVehicles() : vehicles, ramps, jobs);

  // The runs keep their replays in the data folder: a scratch one.
  char folder[] = "/tmp/ramp_clear_bench.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  DataFolder::Set(folder);
  std::printf("%-6s %-8s %-6s %9s %9s %9s\n", "ramp", "vehicle", "ending", "game s", "top m/s", "cpu s");
  int failed = 0;
  double gameTotal = 0, cpuTotal = 0;
  auto wall0 = std::chrono::steady_clock::now();
  for (int n : ramps) {
    std::vector<std::string> tries = find ? BySpeed() : std::vector<std::string>{vehicle};
    RampTrialResult r;
    double cpu = 0;
    for (const std::string& v : tries) {
      r = Trial(n, v, cpu, trace);
      if (r.cleared) break;
    }
    failed += r.cleared ? 0 : 1;
    gameTotal += r.seconds;
    cpuTotal += cpu;
    std::printf("%-6d %-8s %-6s %9.1f %9.1f %9.2f\n", n, r.vehicle.c_str(), r.ending.c_str(), r.seconds, r.topSpeed, cpu);
    std::fflush(stdout);
  }
  std::printf("%d of %zu ramps not cleared\n", failed, ramps.size());
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  double rate = cpuTotal > 0 ? gameTotal / cpuTotal : 0;
  std::printf("%.1f s of game in %.2f s of CPU (%.2f s of wall clock): %.0f s of game per CPU second\n", gameTotal, cpuTotal,
              wall, rate);
  std::printf("goal: at least 500 s of game per CPU second -> %s\n", rate >= 500 ? "met" : "NOT met");
  Engine::Get().Reset();
  std::filesystem::remove_all(folder);
  return 0;
}
