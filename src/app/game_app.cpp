#include "app/game_app.h"
#include "app/replay_run.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "platform/automation/automation.h"
#include "platform/storage/data_folder.h"
#include "platform/core/engine.h"
#include "platform/sdk/analytics_queue.h"
#include "platform/sdk/crashlytics/crash_reporter.h"
#include "services/game_constants_velmora.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/random.h"
#include "platform/multiplayer/multiplayer_service.h"
#include "platform/core/scene_manager.h"
#include "platform/window/window_runner.h"
#include "run/autopilot.h"
#include "scenes/scene_list.h"
#include "scenes/startup_scene.h"

namespace {
std::atomic<bool> stopSignal{false};
void OnSignal(int) { stopSignal = true; }

int RunHeadless(const Options& o) {
  Engine& engine = Engine::Get();
  if (o.frames >= 0) {
    engine.Step(o.frames);
    return engine.quitCode();
  }
  // Paced at the frame rate until quit or a stop signal.
  auto next = std::chrono::steady_clock::now();
  auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(engine.frameTime));
  while (!engine.quitRequested() && !stopSignal) {
    engine.Step(1);
    next += frame;
    std::this_thread::sleep_until(next);
  }
  return engine.quitCode();
}
}  // namespace

int RunGame(const Options& o) {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  if (!o.dataDir.empty()) DataFolder::Set(o.dataDir);
  Log::Info("Data folder: " + DataFolder::Path());
  Prefs::Open(DataFolder::Path());
  GameAnalytics::SetLogFile(DataFolder::Path() + "/analytics.log");
  AnalyticsQueue::SetFolder(DataFolder::Path());
  CrashReporter::Install(DataFolder::Path(), GameConstants_Velmora::ApplicationVersion);
  if (o.seed) Random::Seed(*o.seed);

  Engine& engine = Engine::Get();
  engine.frameTime = 1.0 / o.fps;
  if (!o.servicesURL.empty()) SetServicesAddress(o.servicesURL);
  if (!o.roomsAddress.empty()) MultiplayerService::SetServerAddress(o.roomsAddress);
  RegisterScenes();
  if (o.autopilot) {
    SceneManager::AddSceneLoaded([](Scene&) {
      if (Autopilot::inst) Autopilot::inst->SetOn(true);
    });
  }

  if (!o.replay.empty()) {
    int code = RunReplay(o);
    engine.Reset();
    Prefs::Close();
    return code;
  }

  std::string first = o.scene.empty() ? SceneManager::NameOfBuildIndex(0) : o.scene;
  if (!SceneManager::IsRegistered(first)) {
    std::fprintf(stderr, "jexaro: unknown scene '%s'\n", first.c_str());
    Prefs::Close();
    return 2;
  }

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
    code = o.automation ? Automation::Serve(std::cin, std::cout) : RunHeadless(o);
  }
  MultiplayerService::Disconnect();
  engine.Reset();
  Prefs::Close();
  return code;
}
