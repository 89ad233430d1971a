/*
 * Builds the two-player race in code: ramp, camera, canvas pages and spawn points, all handed at
 * the end to one GameManagerMultiPlayer through its public fields. No race logic runs here; the
 * builder creates objects, hides those that must not show at the start and ties buttons to their
 * handlers. The UI handler has to exist before the result pages, because their buttons are bound
 * to it as they are made. The walk-up scene before the race is simply the gameplay scene under a
 * second entry point.
 */
#include "scenes/multiplayer_scenes.h"

#include <string>

#include "multiplayer/complete_trigger_checker_multi_player.h"
#include "multiplayer/game_manager_multi_player.h"
#include "multiplayer/multi_player_ui_handler.h"
#include "multiplayer/race_catch_zone.h"
#include "run/pause_g_handler.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"
#include "run/complete_trigger_checker.h"
#include "run/fail_trigger_checket.h"
#include "run/ramp_layout.h"
#include "run/vehicle_templates.h"
#include "scenes/gameplay_scene.h"

namespace {

constexpr int kRaceRamp = 1;
constexpr int kRaceableVehicles = 11;
// Side by side at the top of the ramp, facing down it.
const Vector3 kSpawnPoints[] = {{677, 2358.38f, 471.8f}, {685, 2358.38f, 471.8f}};

// Makes the win and the lose page alike, so they differ only in name, title and colour. The last
// argument of each AddListener is the action name the handler is called with, so it has to match
// what multiPlayerUiHandler answers to. The buttons are 200 wide at -220, 0 and 220, which leaves
// gaps of 20 and keeps the row within the 700 wide page.
GameObject* ResultPage(GameObject* canvas, const std::string& name, const std::string& title, const Color& color,
                       multiPlayerUiHandler* handler) {
  const Vector2 centre{0.5f, 0.5f};
  GameObject* page = UiFactory::CreateImage(canvas, name, centre, {0, 0}, {700, 420}, color)->gameObject;
  UiFactory::CreateText(page, "Title", title, centre, {0, 120}, {640, 100}, 64);
  UiFactory::CreateButton(page, "Home", "HOME", centre, {-220, -110}, {200, 80})->AddListener(handler, "Home");
  UiFactory::CreateButton(page, "Next", "NEXT", centre, {0, -110}, {200, 80})->AddListener(handler, "Next");
  UiFactory::CreateButton(page, "MoreGames", "MORE GAMES", centre, {220, -110}, {200, 80})->AddListener(handler, "MoreGames");
  page->SetActive(false);
  return page;
}

// The race ramp keeps its track and its goal, which becomes the race's goal; the stunt start has
// no part in the race, and a zone that would fail a run (the fall-out zone, the volume under the
// whole ramp) puts the fallen vehicle back at its start instead.
void PrepareRaceRamp(GameObject* ramp) {
  if (!ramp) return;
  for (auto* zone : ramp->GetComponentsInChildren<CompleteTriggerChecker>(true)) {
    // The object is taken from the zone before the zone is destroyed. Only the component goes; the
    // object stays to carry the race's own one.
    GameObject* goal = zone->gameObject;
    GameObject::Destroy(zone);
    goal->AddComponent<CompleteTriggerCheckerMultiPlayer>();
  }
  for (auto* zone : ramp->GetComponentsInChildren<FailTriggerChecket>(true)) {
    GameObject* catcher = zone->gameObject;
    GameObject::Destroy(zone);
    catcher->AddComponent<RaceCatchZone>();
  }
  // Unlike the zones above, this goes as a whole object, and a ramp without it is left as it is.
  if (Transform* t = ramp->transform.Find("StartStunts")) GameObject::Destroy(t->gameObject());
}

}  // namespace

void BuildLaunchMultiplayerScene(Scene& scene) { BuildGameplayScene(scene); }

void BuildRaceScene(Scene&) {
  GameObject* rig = BuildDrivingSceneBasics();
  // The starting view: x 681 is halfway between the spawn points at 677 and 685, 13.8 units back
  // from them along z and about 7.6 above. The same rig becomes the manager's followCamera below.
  rig->transform.SetPosition({681, 2366, 458});
  rig->transform.SetEulerAngles({20, 0, 0});

  GameObject* ramps = GameObject::Create("Ramps");
  GameObject* ramp = RampLayout::Build(kRaceRamp, RampLayout::Load(kRaceRamp), ramps, [](GameObject&, const std::string&) {});
  PrepareRaceRamp(ramp);

  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  auto* handler = canvas->AddComponent<multiPlayerUiHandler>();
  const Vector2 centre{0.5f, 0.5f};
  GameObject* controls = UiFactory::CreatePanel(canvas, "DrivingControls");
  UiFactory::CreateText(controls, "Hint", "Arrows to drive", {0.5f, 0}, {0, 40}, {500, 40}, 24);
  GameObject* waiting = UiFactory::CreateImage(canvas, "WaitingForAnotherPlayer", centre, {0, 0}, {640, 200},
                                               {0.1f, 0.12f, 0.2f, 0.9f})->gameObject;
  UiFactory::CreateText(waiting, "Message", "Waiting for another player...", centre, {0, 0}, {600, 120}, 36);
  waiting->SetActive(false);
  GameObject* go = UiFactory::CreateText(canvas, "StartGameMultiplayer", "GO!", centre, {0, 80}, {400, 160}, 120)->gameObject;
  go->SetActive(false);
  GameObject* win = ResultPage(canvas, "LcObj", "YOU WIN", {0.15f, 0.45f, 0.2f, 0.95f}, handler);
  GameObject* lose = ResultPage(canvas, "LfObj", "YOU LOSE", {0.5f, 0.15f, 0.15f, 0.95f}, handler);
  // The pause menu's way out of the race: back to the menu, leaving the room.
  UiFactory::CreateButton(canvas, "homemultiplayer", "LEAVE", {0, 1}, {110, -50}, {180, 70})
      ->AddButtonActions(canvas->AddComponent<PauseGHandler>());

  GameObject* spawns = GameObject::Create("SpawnPoints");
  auto* manager = GameObject::Create("GameManagerMultiPlayer")->AddComponent<GameManagerMultiPlayer>();
  // Names count from 1 and the list from 0: spawnpoints[0] is SpawnPoint1 at x 677, spawnpoints[1]
  // is SpawnPoint2 at x 685.
  for (std::size_t i = 0; i < std::size(kSpawnPoints); ++i) {
    GameObject* s = GameObject::Create("SpawnPoint" + std::to_string(i + 1), spawns);
    s->transform.SetPosition(kSpawnPoints[i]);
    manager->spawnpoints.emplace_back(s);
  }
  auto templates = VehicleTemplates::Load();
  // Takes the templates from the front of the list, at most kRaceableVehicles of them. With 8
  // loaded all 8 can race; with 20 only the first 11, so the order of the templates decides which.
  for (int i = 0; i < kRaceableVehicles && i < int(templates.size()); ++i) manager->raceableVehicles.push_back(templates[i]);
  manager->drivingControls = controls;
  manager->followCamera = rig;
  manager->waitingForAnotherPlayer = waiting;
  manager->startGameMultiplayer = go;
  manager->lcobj = win;
  manager->lfObj = lose;
}
