// Frame rate of a scene drawn in the game's window: frames per second and frame times (p50,
// p99) at 1280x720 and 854x480, for quality levels 2, 3 and 4 (low, medium, high). A frame is
// everything the game does for one (events, scripts, physics, drawing the world and the UI,
// presenting it). Without a display it runs itself under xvfb-run with Mesa's software renderer.
//   render_bench [--scene NAME] [--ramp N] [--frames N] [--warmup N (default 120: the run opens behind its loading overlay)] [--levels 2,3,4] [--shots DIR]
// The scene defaults to "GamePlay", or "RenderDemo" while there is no gameplay scene. With
// --shots, the last frame of each row is saved as DIR/render_<size>_q<level>.png. "cpu ms" is the
// CPU time of a frame over all threads (the software renderer draws on many), "main ms" that of
// the game's own thread: on a shared machine they show the cost when the frame times cannot.
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "run_data.h"
#include "platform/automation/automation.h"
#include "platform/storage/data_folder.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/render/quality_settings.h"
#include "platform/core/scene_manager.h"
#include "platform/window/game_window.h"
#include "scenes/scene_list.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU time used so far, in milliseconds: by the whole process (the software renderer's threads
// included) or by the calling thread alone. Unlike the frame times, these hardly change when
// other work shares the machine.
double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0.0;
  std::size_t rank = static_cast<std::size_t>(p * static_cast<double>(sorted.size()) + 0.999999);
  return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return bench::RerunUnderXvfb(argc, argv, "render_bench");

  const int frames = std::max(1, std::atoi(bench::Arg(argc, argv, "--frames", "600")));
  const int warmup = std::max(0, std::atoi(bench::Arg(argc, argv, "--warmup", "120")));
  const std::string shots = bench::Arg(argc, argv, "--shots", "");
  std::vector<int> levels;
  for (std::string s = bench::Arg(argc, argv, "--levels", "2,3,4"); !s.empty();) {
    auto comma = s.find(',');
    levels.push_back(std::atoi(s.substr(0, comma).c_str()));
    s = comma == std::string::npos ? "" : s.substr(comma + 1);
  }

  Log::SetEcho(false);
  std::string dir = bench::OpenRunData("render-bench");
  // --ramp: the ramp on show (1 unless told), all of them unlocked.
  if (int ramp = std::atoi(bench::Arg(argc, argv, "--ramp", "1")); ramp >= 1 && ramp <= 18) {
    Prefs::SetInt("SelectedRamp", ramp);
    Prefs::SetInt("TotalRampsUnlocked", 18);
  }
  if (dir.empty()) return 1;
  RegisterScenes();
  std::string scene = bench::Arg(argc, argv, "--scene", SceneManager::IsRegistered("GamePlay") ? "GamePlay" : "RenderDemo");
  if (!SceneManager::IsRegistered(scene)) {
    std::fprintf(stderr, "render_bench: unknown scene '%s'\n", scene.c_str());
    return 2;
  }

  int code = 0;
  {
    GameWindow window;
    WindowSettings settings;
    settings.vsync = false;
    settings.audio = false;
    std::string error;
    if (!window.Open(settings, error)) {
      std::fprintf(stderr, "render_bench: %s\n", error.c_str());
      return 3;
    }
    Engine& engine = Engine::Get();
    SceneManager::LoadScene(scene);
    if (!Automation::RunUntilSceneStarted(scene)) {
      std::fprintf(stderr, "render_bench: scene %s did not start\n", scene.c_str());
      code = 1;
    }
    std::printf("scene %s, %d frames per row after %d to warm up, %s\n", scene.c_str(), frames, warmup,
                "Mesa llvmpipe under Xvfb when run without a display");
    std::printf("%-10s %-22s %8s %9s %9s %9s %9s %9s %8s %9s %8s\n", "size", "quality", "fps", "p50 ms", "p99 ms", "max ms",
                "cpu ms", "main ms", "shapes", "triangles", "draws");
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{854, 480}}) {
      window.Resize(w, h);
      for (int level : levels) {
        QualitySettings::SetQualityLevel(level);
        std::vector<double> ms;
        auto begin = Clock::now();
        double cpu0 = 0, main0 = 0;
        for (int i = 0; i < warmup + frames && code == 0; ++i) {
          if (i == warmup) begin = Clock::now(), cpu0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID), main0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
          auto t0 = Clock::now();
          window.PumpEvents();
          engine.Frame(engine.frameTime);
          window.Present();
          if (i >= warmup) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        double total = std::chrono::duration<double>(Clock::now() - begin).count();
        double cpu = (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / std::max<std::size_t>(ms.size(), 1);
        double mainThread = (CpuMs(CLOCK_THREAD_CPUTIME_ID) - main0) / std::max<std::size_t>(ms.size(), 1);
        if (!shots.empty()) {
          window.renderer().CaptureScreenshot(shots + "/render_" + std::to_string(w) + "x" + std::to_string(h) + "_q" +
                                              std::to_string(level) + ".png");
          engine.Frame(engine.frameTime);
          window.Present();
        }
        std::sort(ms.begin(), ms.end());
        std::string q = std::to_string(level) + " " + QualitySettings::Profile(level).name;
        std::printf("%4dx%-5d %-22s %8.1f %9.2f %9.2f %9.2f %9.2f %9.2f %8d %9d %8d\n", w, h, q.c_str(), ms.size() / total,
                    Percentile(ms, 0.5), Percentile(ms, 0.99), ms.empty() ? 0 : ms.back(), cpu, mainThread,
                    window.renderer().lastFrame().shapesVisible, window.renderer().trianglesDrawn(), window.renderer().drawCalls());
        std::fflush(stdout);
      }
    }
    window.Close();
  }
  Engine::Get().Reset();
  Prefs::Close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return code;
}
