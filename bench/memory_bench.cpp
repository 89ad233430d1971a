// Resident memory of the game in its window against a bare renderer drawing as many triangles,
// in one run: the game opens its window (1280x720, sound on), loads a scene (GamePlay by
// default) with everything it shows, plays it at a quality level (3, Good, by default), then
// prints its VmRSS and VmHWM and where the resident memory lies; then it runs bare_renderer
// (an SDL2 + OpenGL program with no engine) on the triangles the game drew in its last frame and
// prints the same beside it. Without a display it runs itself under xvfb-run with Mesa's
// software renderer, as the game runs on a machine without a graphics card.
//   memory_bench [--scene NAME] [--frames N (default 300)] [--quality N (default 3)]
//                [--goal MB (default 150)]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality_settings.h"
#include "platform/render/shape_mesh.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/window/game_window.h"
#include "bench_support.h"
#include "run_data.h"
#include "proc_memory.h"
#include "scenes/scene_list.h"

namespace {

struct Figures {
  long rssKb = 0, hwmKb = 0;
  std::array<long, proc_memory::kPartCount> parts{};
};

Figures Measure() {
  Figures f;
  proc_memory::Status s = proc_memory::ReadStatus();
  f.rssKb = s.rssKb;
  f.hwmKb = s.hwmKb;
  f.parts = proc_memory::ReadParts();
  return f;
}

// The bare renderer's figures, read from its "key value" lines; false when it did not run.
bool RunBare(const std::string& dir, long triangles, int frames, Figures& out) {
  std::string command = "'" + dir + "/bare_renderer' --triangles " + std::to_string(triangles) + " --frames " +
                        std::to_string(frames) + " --window 1280x720";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char line[256];
  bool any = false;
  while (std::fgets(line, sizeof line, pipe)) {
    long a = 0, b = 0;
    if (std::sscanf(line, "rss_kb %ld", &a) == 1) out.rssKb = a, any = true;
    else if (std::sscanf(line, "hwm_kb %ld", &a) == 1) out.hwmKb = a;
    else if (std::sscanf(line, "part_kb %ld %ld", &a, &b) == 2 && a >= 0 && a < proc_memory::kPartCount) out.parts[a] = b;
  }
  return pclose(pipe) == 0 && any;
}

// The built meshes the scenes' renderers hold on the CPU side: how many and their bytes.
std::pair<int, long> HeldMeshes() {
  std::set<const ShapeMesh*> meshes;
  Engine::Get().ForEachObject([&](GameObject& g) {
    for (auto* r : g.GetComponents<MeshRenderer>()) {
      if (r->mesh) meshes.insert(r->mesh.get());
      if (r->farMesh) meshes.insert(r->farMesh.get());
    }
  });
  long bytes = 0;
  for (const ShapeMesh* m : meshes)
    bytes += long(m->vertices.capacity() * sizeof(MeshVertex) + m->indices.capacity() * sizeof(uint16_t));
  return {int(meshes.size()), bytes};
}

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return bench::RerunUnderXvfb(argc, argv, "memory_bench", true);
  const int frames = std::max(1, std::atoi(bench::Arg(argc, argv, "--frames", "300")));
  const int quality = std::atoi(bench::Arg(argc, argv, "--quality", "3"));
  const double goalMb = std::atof(bench::Arg(argc, argv, "--goal", "150"));
  // The game plays with sound; a machine without a sound card gets SDL's silent device.
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  Log::SetEcho(false);
  std::string dir = bench::OpenRunData("memory-bench");
  if (dir.empty()) return 1;
  RegisterScenes();
  std::string scene = bench::Arg(argc, argv, "--scene", "GamePlay");
  if (!SceneManager::IsRegistered(scene)) {
    std::fprintf(stderr, "memory_bench: unknown scene '%s'\n", scene.c_str());
    return 2;
  }

  int code = 0;
  Figures game;
  long triangles = 0;
  int draws = 0;
  std::pair<int, long> held;
  {
    GameWindow window;
    WindowSettings settings;
    settings.vsync = false;
    std::string error;
    if (!window.Open(settings, error)) {
      std::printf("memory_bench: skipped: %s\n", error.c_str());
      return 0;
    }
    QualitySettings::SetQualityLevel(quality);
    Engine& engine = Engine::Get();
    SceneManager::LoadScene(scene);
    if (!Automation::RunUntilSceneStarted(scene)) {
      std::fprintf(stderr, "memory_bench: scene %s did not start\n", scene.c_str());
      code = 1;
    }
    for (int i = 0; i < frames && code == 0; ++i) {
      window.PumpEvents();
      engine.Frame(engine.frameTime);
      window.Present();
    }
    game = Measure();
    triangles = window.renderer().trianglesDrawn();
    draws = window.renderer().drawCalls();
    held = HeldMeshes();
    window.Close();
  }
  Engine::Get().Reset();
  Prefs::Close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (code != 0) return code;

  Figures bare;
  bool bareRan = RunBare(std::filesystem::path(bench::SelfPath(argv[0])).parent_path().string(), std::max(2L, triangles), frames, bare);
  using proc_memory::Mb;
  std::printf("%s at quality %d (%s), 1280x720, %d frames after it started; %ld triangles in %d draws a frame;\n"
              "Mesa llvmpipe under Xvfb when run without a display; load average %s\n",
              scene.c_str(), quality, QualitySettings::Profile(quality).name.c_str(), frames, triangles, draws, bench::LoadAverage().c_str());
  std::printf("%-34s %10s %10s %10s\n", "resident MB", "game", "bare", "game-bare");
  auto row = [&](const char* name, long g, long b) {
    if (bareRan) std::printf("%-34s %10.1f %10.1f %10.1f\n", name, Mb(g), Mb(b), Mb(g - b));
    else std::printf("%-34s %10.1f %10s %10s\n", name, Mb(g), "-", "-");
  };
  row("VmRSS", game.rssKb, bare.rssKb);
  row("VmHWM (peak)", game.hwmKb, bare.hwmKb);
  for (int p = 0; p < proc_memory::kPartCount; ++p) row((std::string("  ") + proc_memory::PartName(p)).c_str(), game.parts[p], bare.parts[p]);
  std::printf("built meshes the scenes hold on the CPU side: %d, %.1f MB\n", held.first, Mb(held.second / 1024));
  if (!bareRan) std::printf("bare renderer: did not run (build/bare_renderer missing or failed)\n");
  bool met = Mb(game.rssKb) <= goalMb && Mb(game.hwmKb) <= goalMb;
  std::printf("goal: at most %.0f MB resident (VmRSS and VmHWM): %s\n", goalMb, met ? "met" : "NOT met");
  std::fflush(stdout);
  return 0;
}
