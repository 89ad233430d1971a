#include "app/game_app.h"
#include "app/replay_run.h"
#include "app/verify_run.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>
#include <filesystem>
#include <fstream>

#include "front_end/language/language_handler.h"
#include "platform/automation/automation.h"
#include "platform/http/http_client.h"
#include "platform/storage/data_folder.h"
#include "platform/core/engine.h"
#include "platform/sdk/analytics_queue.h"
#include "platform/sdk/crashlytics/crash_reporter.h"
#include "services/game_constants_velmora.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/storage/prefs.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/toast.h"
#include "platform/core/random.h"
#include "platform/multiplayer/multiplayer_service.h"
#include "platform/core/scene_manager.h"
#include "platform/window/window_runner.h"
#include "platform/core/sha256.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/shared_ramp_file.h"
#include "replay/ghosts.h"
#include "run/autopilot.h"
#include "run/ramp_layout.h"
#include "scenes/scene_list.h"
#include "scenes/startup_scene.h"

namespace {
std::atomic<bool> stopSignal{false};
void OnSignal(int) {
  stopSignal = true;
  Engine::Get().Interrupt();
}

// SIGINT and SIGTERM end the game at the next frame, or at once while the driver waits for input.
void CatchStopSignals() {
  Engine::Get();  // made before any signal can ask for it
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
  // Past a file-size limit a write fails (EFBIG) as on a full disk, instead of ending the game.
  std::signal(SIGXFSZ, SIG_IGN);
}

// A shared ramp's ramp is written out in the data folder, named by its digest, and played from
// there; its run is raced as the ghost. `file` becomes the ramp file to play.
bool OpenSharedRamp(std::string& file, std::string& error) {
  std::vector<uint8_t> ramp, run;
  if (!SharedRampFile::Load(file, ramp, run, error)) return false;
  ReplayRecording ghost;
  if (!ReplayFile::Decode(run, ghost, error)) {
    error = file + ": its run: " + error;
    return false;
  }
  std::string folder = DataFolder::Path() + "/shared";
  std::string path = folder + "/" + Sha256Hex(ramp).substr(0, 16) + ".json";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(ramp.data()), std::streamsize(ramp.size()));
    if (!out.flush()) {
      error = "cannot write " + temp;
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "cannot write " + path + ": " + ec.message();
    return false;
  }
  Ghosts::SetSessionGhost(std::move(ghost));
  file = path;
  return true;
}

int RunHeadless(const Options& o) {
  Engine& engine = Engine::Get();
  if (o.frames >= 0) {
    engine.Step(o.frames);
    return engine.quitCode();
  }
  // Paced at the frame rate until quit or a stop signal.
  auto next = std::chrono::steady_clock::now();
  auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(engine.frameTime));
  while (!engine.quitRequested() && !engine.interrupted()) {
    engine.Frame(engine.frameTime);
    next += frame;
    std::this_thread::sleep_until(next);
  }
  return engine.quitCode();
}
}  // namespace

int RunGame(const Options& o) {
  CatchStopSignals();
  if (!o.verify.empty()) return RunVerify(o);

  // A replay plays a file on its own (the game starts one to make a clip while it runs), so it
  // leaves the folder's lock to the game.
  std::string error;
  if (!DataFolder::Claim(o.dataDir.empty() ? DataFolder::DefaultPath() : o.dataDir, error, o.replay.empty())) {
    std::fprintf(stderr, "jexaro: %s\n", error.c_str());
    return kDataFolderUnusable;
  }
  Log::Info("Data folder: " + DataFolder::Path());
  Log::Info("Assets folder: " + Resources::AssetsPath());
  // The log says why; the player sees that this run's progress will be lost.
  if (!Prefs::Open(DataFolder::Path())) Toast::Show("Progress can't be saved this time");
  GameAnalytics::SetLogFile(DataFolder::Path() + "/analytics.log");
  AnalyticsQueue::SetFolder(DataFolder::Path());
  CrashReporter::Install(DataFolder::Path(), GameConstants_Velmora::ApplicationVersion);
  if (o.seed) Random::Seed(*o.seed);

  Engine& engine = Engine::Get();
  engine.frameTime = 1.0 / o.fps;
  // A headless game keeps to the wall clock while it waits on the network, so that N seconds of
  // its time give a server N seconds to answer.
  if (o.headless) engine.paceWhile = [] { return HttpClient::InFlight() > 0; };
  if (!o.servicesURL.empty()) SetServicesAddress(o.servicesURL);
  if (!o.roomsAddress.empty()) MultiplayerService::SetServerAddress(o.roomsAddress);
  RegisterScenes();
  LanguageHandler::sessionLanguage = o.language;
  LanguageHandler::Install();
  if (o.autopilot) {
    SceneManager::AddSceneLoaded([](Scene&) {
      if (Autopilot::inst) Autopilot::inst->SetOn(true);
    });
  }

  if (!o.replay.empty()) {
    int code = RunReplay(o, &stopSignal);
    engine.Reset();
    Prefs::Close();
    return code;
  }

  // A ramp file that cannot be built whole is refused before any scene opens; a shared ramp
  // brings its run along, raced as the ghost.
  if (!o.ramp.empty()) {
    std::string error, file = o.ramp;
    if (SharedRampFile::IsSharedRampPath(file) && !OpenSharedRamp(file, error)) {
      std::fprintf(stderr, "jexaro: %s\n", error.c_str());
      Prefs::Close();
      return 2;
    }
    if (RampLayout::LoadFile(file, error).IsNull()) {
      std::fprintf(stderr, "jexaro: %s\n", error.c_str());
      Prefs::Close();
      return 2;
    }
    RampLayout::PlayFile(file);
  }
  if (!o.ghost.empty()) {
    ReplayRecording ghost;
    std::string error;
    if (!Ghosts::Read(o.ghost, ghost, error)) {
      std::fprintf(stderr, "jexaro: cannot race the ghost: %s\n", error.c_str());
      Prefs::Close();
      return 2;
    }
    Ghosts::SetSessionGhost(std::move(ghost));
  }

  std::string first = o.scene.empty() ? SceneManager::NameOfBuildIndex(0) : o.scene;
  if (!SceneManager::IsRegistered(first)) {
    std::fprintf(stderr, "jexaro: unknown scene '%s'\n", first.c_str());
    Prefs::Close();
    return 2;
  }
  if (std::string why = Automation::WhyNotLoadable(first); !why.empty()) {
    std::fprintf(stderr, "jexaro: the scene '%s' is not opened by name: %s\n", first.c_str(), why.c_str());
    Prefs::Close();
    return 2;
  }

  // The keys' and the pad's way through the menus, in a window and for the driver alike.
  FocusNavigator focus;
  engine.AddSystem(&focus);
  int code = 0;
  if (!o.headless) {
    WindowRun run;
    run.width = o.windowWidth;
    run.height = o.windowHeight;
    run.frames = o.frames;
    run.screenshot = o.screenshot;
    run.stop = &stopSignal;
    code = RunInWindow(run, [&] { SceneManager::LoadScene(first); });
  } else {
    SceneManager::LoadScene(first);
    if (!Automation::RunUntilSceneStarted(first)) Log::Error("The first scene " + first + " did not start");
    code = o.automation ? Automation::Serve(Automation::LinesFrom(STDIN_FILENO), std::cout) : RunHeadless(o);
  }
  MultiplayerService::Disconnect();
  if (engine.interrupted()) Log::Info("Stopped by a signal");
  engine.Reset();
  Prefs::Close();
  DataFolder::Release();
  return code;
}
