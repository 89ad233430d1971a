#include "scenes/gameplay_scene.h"

#include <string>

#include "checkpoints/checkpoint_screens.h"
#include "game_state/game_manager.h"
#include "front_end/purchase_confirm.h"
#include "game_state/purchase_checr.h"
#include "platform/character/third_person_controller.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/replay/replay_manager.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/audio/scene_music.h"
#include "platform/mesh/person_model.h"
#include "platform/mesh/world_look.h"
#include "platform/render/mesh_renderer.h"
#include "platform/core/scene.h"
#include "platform/ui/back_button.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/ui_factory.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_dashboard.h"
#include "results/challenge_screens.h"
#include "results/new_lc_manager.h"
#include "results/level_complete.h"
#include "results/new_lf_manager.h"
#include "results/results_screens.h"
#include "replay/replay_marks.h"
#include "replay/replay_models.h"
#include "replay/ghost_car.h"
#include "replay/ghost_splits.h"
#include "replay/ghost_switch.h"
#include "replay/run_recorder.h"
#include "replay/share_clip.h"
#include "replay/show_replay.h"
#include "run/autopilot.h"
#include "run/cameras/camera_shake.h"
#include "run/cameras/look_at_vehicle.h"
#include "run/cameras/stop_child_rotation.h"
#include "run/cameras/run_views.h"
#include "run/cameras/stop_hood_cam_rotation.h"
#include "run/jump_slow_motion.h"
#include "run/char_fail.h"
#include "run/char_init.h"
#include "run/init_trigger.h"
#include "run/kerrow_enter_exit_player.h"
#include "run/make_in_game.h"
#include "run/pause_g_handler.h"
#include "run/r_vehicle_starter.h"
#include "run/ramp_layout.h"
#include "run/vehicle_guide.h"
#include "run/vehicle_templates.h"

namespace {

constexpr int kRamps = 18;
constexpr int kCharacters = 8;
constexpr int kVehicleClasses = 3;
constexpr float kTopDeck = 2358.0f;  // height of the top platform and of the ramp's start deck

GameObject* Hidden(const std::string& name, GameObject* parent = nullptr) {
  GameObject* g = GameObject::Create(name, parent);
  g->SetActive(false);
  return g;
}

MeshRenderer* Shape(GameObject* g, MeshShape shape, const Vector3& size, const Color& color, const Vector3& offset = {}) {
  auto* r = g->AddComponent<MeshRenderer>();
  r->shape = shape;
  r->size = size;
  r->offset = offset;
  r->material.color = color;
  return r;
}

// A parked vehicle of the scene: settled on its wheels and asleep, so it costs nothing until touched.
// The challenge arena's vehicle has no driver's door: the player drives it without getting in.
void Park(GameObject& vehicle, const VehicleSpec& spec, bool withDriver = true) {
  if (withDriver) VehicleTemplates::Build(vehicle, spec);
  else VehicleTemplates::BuildWithoutDriver(vehicle, spec);
  if (auto* c = vehicle.GetComponent<VehicleController>()) vehicle.transform.localPosition = {0, c->RestHeight(), 0};
  if (auto* rb = vehicle.GetComponent<Rigidbody>()) rb->Sleep();
}

const Color kOwnedGreen{0.3f, 1.0f, 0.35f, 1};

MeshRenderer* Glowing(MeshRenderer* r) {
  r->material.unlit = true;
  r->castShadows = false;
  return r;
}

// The beacon over a parked vehicle the player owns: a pillar of green light with a gem on top,
// unlit, so it reads from across the deck and over the roofs of the rows in front.
GameObject* BuildBeacon(GameObject* wrapper) {
  GameObject* beacon = Hidden("OwnedBeacon", wrapper);
  Glowing(Shape(beacon, MeshShape::Cylinder, {0.2f, 4.5f, 0.2f}, kOwnedGreen, {0, 4.75f, 0}));
  GameObject* gem = GameObject::Create("Gem", beacon);
  gem->transform.localPosition = {0, 7.6f, 0};
  gem->transform.SetLocalEulerAngles({45, 0, 45});
  Glowing(Shape(gem, MeshShape::Box, {1.0f, 1.0f, 1.0f}, kOwnedGreen));
  return beacon;
}

// The guide's arrow: flat on the ground, pointing along +z, a shaft and a diamond for the head.
GameObject* BuildGuideArrow() {
  GameObject* arrow = Hidden("VehicleGuideArrow");
  Glowing(Shape(arrow, MeshShape::Box, {0.45f, 0.04f, 1.4f}, kOwnedGreen, {0, 0, -0.7f}));
  GameObject* head = GameObject::Create("Head", arrow);
  head->transform.SetLocalEulerAngles({0, 45, 0});
  Glowing(Shape(head, MeshShape::Box, {1.0f, 0.04f, 1.0f}, kOwnedGreen));
  return arrow;
}

// Turns a stand so that a character put there faces the nearest of `vehicles`.
void FaceNearest(GameObject& stand, const std::vector<VehicleGuide::Spot>& vehicles) {
  const GameObject* nearest = nullptr;
  Vector3 at = stand.transform.position();
  for (const auto& spot : vehicles)
    if (spot.vehicle && (!nearest || Vector3::Distance(at, spot.vehicle->transform.position()) <
                                         Vector3::Distance(at, nearest->transform.position())))
      nearest = spot.vehicle.get();
  if (nearest) stand.transform.SetRotation(Quaternion::Euler(0, VehicleGuide::YawTowards(at, nearest->transform.position()), 0));
}

GameObject* BuildCharacter(int n, GameObject* parent, GameObject* controls) {
  GameObject* c = Hidden("Char" + std::to_string(n), parent);
  c->tag = "MyChar";
  c->transform.SetLocalEulerAngles({0, 180, 0});  // facing the parked vehicles
  auto* rb = c->AddComponent<Rigidbody>();
  rb->mass = 70;
  rb->interpolate = true;
  auto* capsule = c->AddComponent<CapsuleCollider>();
  capsule->radius = 0.3f;
  capsule->height = 1.8f;
  capsule->center = {0, 0.9f, 0};
  capsule->friction = 0;
  PersonModel::Dress(*c, PersonModel::OutfitOf(n));

  GameObject* cam = GameObject::Create("TPSCamera", c);
  cam->transform.localPosition = {0, 2.6f, -4.5f};
  cam->transform.SetLocalEulerAngles({15, 0, 0});
  cam->AddComponent<Camera>();

  auto* walker = c->AddComponent<ThirdPersonController>();
  walker->onFootControls = controls;
  auto* probe = c->AddComponent<Kerrow_EnterExitPlayer>();
  probe->playerType = PlayerType::TPS;
  probe->rootOfPlayer = c;
  probe->TPSCamera = cam;
  MarkForReplay(c, false, ReplayModels::Person(n));
  return c;
}

// The vehicle lock panel: price, videos and balance with the buy button, or the drive button.
GameObject* BuildLockPanel(GameObject* canvas, GameObject*& driveButton) {
  const Vector2 bottom{0.5f, 0};
  GameObject* panel = UiFactory::CreatePanel(canvas, "LockPanel");
  panel->AddComponent<PlayControls>();  // shown while the player walks: the keys keep walking
  auto* checr = panel->AddComponent<PurchaseChecr>();
  GameObject* lock = UiFactory::CreateImage(panel, "LockGroup", bottom, {0, 40}, {640, 400}, {0.1f, 0.12f, 0.2f, 0.92f})->gameObject;
  const Vector2 top{0.5f, 1}, left{0, 0.5f}, upperLeft{0, 1};
  const Color muted{0.7f, 0.75f, 0.85f, 1}, gold{1, 0.82f, 0.25f, 1};
  UiFactory::CreateImage(lock, "LockIcon", upperLeft, {20, -16}, {40, 40}, Color::white(), "icon/lock");
  checr->nameText = UiFactory::CreateText(lock, "NameText", "", top, {0, -12}, {500, 48}, 36);
  checr->nameText->translatable = false;  // a vehicle's name
  // Three labelled figures: what it costs, the videos that unlock it, what the player has.
  struct Figure {
    const char* name;
    const char* caption;
    const char* icon;
    float x;
    Ref<Text>* text;
  } figures[] = {{"PriceText", "PRICE", "icon/cash", -210, &checr->priceText},
                 {"VideoText", "VIDEOS", "icon/video", 0, &checr->videoText},
                 {"CashText", "YOUR CASH", "icon/cash", 210, &checr->cashText}};
  for (const Figure& f : figures) {
    UiFactory::CreateText(lock, std::string(f.name) + "Caption", f.caption, top, {f.x, -70}, {200, 30}, 20,
                          TextAnchor::MiddleCenter, muted);
    UiFactory::CreateImage(lock, std::string(f.name) + "Icon", top, {f.x - 70, -104}, {32, 32}, Color::white(), f.icon);
    *f.text = UiFactory::CreateText(lock, f.name, "0", top, {f.x + 16, -102}, {150, 40}, 30, TextAnchor::MiddleCenter, gold);
  }
  // The handling from the vehicle table, as bars.
  const char* handling[] = {"TOP SPEED", "ACCELERATION", "GRIP", "MASS"};
  for (int k = 0; k < 4; ++k) {
    float y = -150 - k * 34.0f;
    UiFactory::CreateText(lock, std::string("Stat") + std::to_string(k), handling[k], upperLeft, {40, y}, {220, 30}, 20,
                          TextAnchor::MiddleLeft, muted);
    GameObject* back = UiFactory::CreateImage(lock, std::string("StatBar") + std::to_string(k), upperLeft, {270, y - 7},
                                              {checr->barWidth + 100, 16}, {0.22f, 0.25f, 0.35f, 1})->gameObject;
    Image* fill = UiFactory::CreateImage(back, "Fill", left, {0, 0}, {0, 16}, {0.3f, 0.75f, 0.95f, 1});
    checr->handlingBars.emplace_back(fill->gameObject->GetComponent<RectTransform>());
  }
  checr->barWidth += 100;
  checr->messageText = UiFactory::CreateText(lock, "MessageText", "", bottom, {0, 92}, {600, 34}, 24,
                                             TextAnchor::MiddleCenter, {1, 0.55f, 0.45f, 1});
  checr->messageText->translatable = false;  // filled in the current language when shown
  UiFactory::CreateButton(lock, "BuyBtn", "BUY", bottom, {-130, 20}, {220, 64}, {0.2f, 0.7f, 0.3f, 1})->AddListener(checr, "OnBuyClick");
  UiFactory::CreateButton(lock, "WatchVideoBtn", "VIDEO", bottom, {130, 20}, {220, 64})->AddListener(checr, "OnWatchVidClick");
  checr->lockGroup = lock;
  Button* drive = UiFactory::CreateButton(panel, "DriveBtn", "DRIVE", bottom, {0, 80}, {260, 90}, {0.2f, 0.7f, 0.3f, 1});
  drive->AddListener("CharInit.StartDrivePress", [] {
    if (CharInit::_inst) CharInit::_inst->StartDrivePress();
  });
  // The replay records from the drive on.
  drive->AddListener("showReplay.StartRecording", [] {
    if (showReplay::obj) showReplay::obj->StartRecording();
  });
  checr->drivebutton = drive->gameObject;
  Button* share = UiFactory::CreateButton(panel, "ShareBtn", "SHARE TO DRIVE", bottom, {0, 180}, {260, 60});
  share->AddListener("Kerrow_EnterExitPlayer.ShareFbPressUnlock", [] {
    if (Kerrow_EnterExitPlayer::inst) Kerrow_EnterExitPlayer::inst->ShareFbPressUnlock();
  });
  share->gameObject->SetActive(false);
  checr->sharebtn = share->gameObject;
  panel->SetActive(false);
  driveButton = drive->gameObject;
  return panel;
}

// Ramp 2 begins with two stops: the first holds the vehicle until the player gets down, the second
// sends the character over to choose the stunt vehicle. Its popups and the get-down button live on
// the run's canvas; every stop of the ramp shares them.
void WireRamp2Start(GameObject* ramp, GameObject* canvas, GameObject* playCanvas, GameObject* rig,
                    GameObject* characterControls, const std::vector<Ref<GameObject>>& chars, GameObject* firstStand,
                    GameObject* stuntGroup, const std::vector<VehicleGuide::Spot>& stuntSpots,
                    const Vector3& topPlatformStand) {
  if (!ramp) return;
  std::vector<InitTrigger*> stops = ramp->GetComponentsInChildren<InitTrigger>(true);
  if (stops.empty()) return;
  const Vector2 centre{0.5f, 0.5f};
  Button* getDown = UiFactory::CreateButton(canvas, "GetDownBtn", "GET DOWN", {1, 0}, {-180, 120}, {260, 90});
  getDown->gameObject->SetActive(false);
  getDown->gameObject->AddComponent<PlayControls>();
  GameObject* inst = UiFactory::CreateImage(canvas, "InstPopUp", centre, {0, 0}, {640, 300}, {0.1f, 0.12f, 0.2f, 0.92f})->gameObject;
  UiFactory::CreateText(inst, "Message", "Get down and choose your stunt vehicle", centre, {0, 80}, {600, 80}, 30);
  UiFactory::CreateText(inst, "Instruction", "Press GET DOWN, then follow the green arrow to a vehicle with a green marker and press F or DRIVE",
                        centre, {0, 0}, {600, 80}, 22);
  Button* ok = UiFactory::CreateButton(inst, "InstOkBtn", "OK", centre, {0, -90}, {200, 70});
  inst->AddComponent<BackButton>()->button = ok;
  inst->SetActive(false);
  GameObject* choose = UiFactory::CreateImage(canvas, "ChooseCarPopUp", centre, {0, 0}, {640, 300}, {0.1f, 0.12f, 0.2f, 0.92f})->gameObject;
  UiFactory::CreateText(choose, "Message", "Walk to a vehicle and drive it down the ramp", centre, {0, 80}, {600, 80}, 30);
  UiFactory::CreateText(choose, "Instruction", "Your vehicles carry a green marker: follow the green arrow to one and press F or DRIVE",
                        centre, {0, 0}, {600, 80}, 22);
  Button* close = UiFactory::CreateButton(choose, "CloseCarChooseBtn", "OK", centre, {0, -90}, {200, 70});
  choose->AddComponent<BackButton>()->button = close;
  choose->SetActive(false);

  // After the first stop the character walks back to the first vehicle for the next stage; after
  // the second it stands on the top platform among the stunt vehicles, beside the ramp's start.
  GameObject* topStand = GameObject::Create("Ramp2TopStand", ramp);
  topStand->transform.SetPosition(topPlatformStand);
  FaceNearest(*topStand, stuntSpots);
  std::vector<Ref<GameObject>> stands{Ref<GameObject>(firstStand), Ref<GameObject>(topStand)};
  std::vector<Ref<GameObject>> stuntVehicles{Ref<GameObject>(stuntGroup)};

  for (InitTrigger* stop : stops) {
    stop->GetDownBtn = getDown->gameObject;
    stop->Kerrow_Canvas = playCanvas;
    stop->KerrowCamera = rig;
    stop->CharacterControl = characterControls;
    stop->CharPos = stands;
    stop->AllChars = chars;
    stop->InstPopUp = inst;
    stop->ChooseCarPopUp = choose;
    stop->AllVehicles = stuntVehicles;
  }
  // One set of buttons serves both stops; each press goes to the stop that is waiting for it.
  InitTrigger* first = stops.front();
  getDown->AddListener(first, "OnGetDownBtnClicked");
  ok->AddListener(first, "InstOkBtnClicked");
  close->AddListener(first, "CloseCarChoosePopUp");
}

// The ghost of the ramp's best run (or of a run chosen to race) and its figures at the top of the
// screen: the time to beat, and the split at each kicker.
void WireGhost(GameObject* canvas) {
  GameObject::Create("Ghost")->AddComponent<GhostCar>();
  GameObject* hud = GameObject::Create("GhostSplits", canvas);
  auto* splits = hud->AddComponent<GhostSplits>();
  const Vector2 top{0.5f, 1};
  splits->toBeatText = UiFactory::CreateText(hud, "GhostToBeat", "", top, {0, -16}, {420, 44}, 30, TextAnchor::MiddleCenter);
  splits->splitText = UiFactory::CreateText(hud, "GhostSplit", "", top, {0, -62}, {300, 56}, 44, TextAnchor::MiddleCenter);
  for (const Ref<Text>& t : {splits->toBeatText, splits->splitText}) {
    t->translatable = false;  // figures
    t->gameObject->SetActive(false);
  }
}

// The run's replay: recorded from the drive to the run's end, shown again from the level-complete
// page's "Replay" button behind a short loading page.
void WireReplay(GameObject* canvas, const ResultsScreens& results) {
  GameObject::Create("ReplayManager")->AddComponent<ReplayManager>();
  auto* replay = GameObject::Create("ShowReplay")->AddComponent<showReplay>();
  GameObject* loading = UiFactory::CreatePanel(canvas, "ReplayLoading", Color::black());
  UiFactory::CreateText(loading, "Caption", "LOADING REPLAY...", {0.5f, 0.5f}, {0, 0}, {600, 80}, 40);
  replay->loadingPage = loading;
  if (results.levelComplete) {
    NewLcManager* lc = results.levelComplete;
    replay->LCPage = lc->lcObj;
    replay->clearedPage = lc->levelClearObj;
    if (lc->lcObj) {
      UiFactory::CreateButton(lc->lcObj.get(), "Replay", "REPLAY", {0, 1}, {30, -110}, {150, 70}, {0.2f, 0.45f, 0.9f, 1})
          ->AddListener(replay, "ShowReplay");
      // Beside the share buttons: the run as a video file to share from the desktop.
      auto* clip = GameObject::Create("ShareClip")->AddComponent<ShareClip>();
      UiFactory::CreateButton(lc->lcObj.get(), "ShareClip", "CLIP", {0, 0}, {130, 40}, {130, 70}, {0.2f, 0.45f, 0.9f, 1})
          ->AddListener(clip, "OfferClip");
    }
  }
  if (results.levelFailed) replay->failedPage = results.levelFailed->lfObj;
}

// Extra views of the driven vehicle beside the vehicle camera: the side view of a jump (placed by
// the camera zones), a hood view and two look-at cameras. They stay off until the player's view
// cycle (C) turns the hood or the side view on, so the vehicle camera renders by default.
void WireRunCameras(GameObject* rig) {
  GameObject* views = GameObject::Create("RunCameras");
  auto offCamera = [views](const std::string& name) {
    GameObject* g = GameObject::Create(name, views);
    g->AddComponent<Camera>()->SetEnabled(false);
    return g;
  };
  GameObject* sideView = offCamera("SideViewCamera");
  GameObject* hoodView = offCamera("HoodCamera");
  auto* cycle = views->AddComponent<RunViews>();
  cycle->vehicleCamera = rig->GetComponent<VehicleCamera>();
  cycle->side = sideView->AddComponent<stopChildRotation>();
  cycle->hood = hoodView->AddComponent<stopHoodCamRotation>();
  cycle->sideCamera = sideView->GetComponent<Camera>();
  cycle->hoodCamera = hoodView->GetComponent<Camera>();
  // A landing jolts the picture; a long jump slows time and shows its landing from beside it.
  auto* shake = rig->AddComponent<CameraShake>();
  shake->vehicleCamera = rig->GetComponent<VehicleCamera>();
  GameObject* flightView = offCamera("FlightCamera");
  auto* slowMotion = views->AddComponent<JumpSlowMotion>();
  slowMotion->vehicleCamera = rig->GetComponent<VehicleCamera>();
  slowMotion->flightCamera = flightView->GetComponent<Camera>();
  slowMotion->shake = shake;
  GameObject* engine = offCamera("EngineCamera");
  engine->transform.SetPosition({700, 2262, 820});
  engine->AddComponent<SKR_EngineCamera>();
  GameObject* wheel = offCamera("WheelCamera");
  wheel->transform.SetPosition({660, 2230, 1000});
  wheel->AddComponent<Kerrow_WheelCamera>();
  GameObject::Create("MakeInGame")->AddComponent<MakeInGame>();
}

// The pause menu lives on the classic results page; the run gives it the controls it hides, and
// the on-foot controls their own pause button.
void WirePauseMenu(const ResultsScreens& results, GameObject* drivingControls, GameObject* onFootControls) {
  PauseGHandler* menu = results.classicPage ? results.classicPage->GetComponent<PauseGHandler>() : nullptr;
  if (!menu) return;
  // Below the menu's panel: the ghost on or off for the rest of the run and the runs after it.
  if (menu->pauseObj) {
    Button* ghost = UiFactory::CreateButton(menu->pauseObj.get(), "GhostToggle", "GHOST ON", {0.5f, 0.5f}, {0, -230}, {260, 64},
                                            {0.45f, 0.45f, 0.5f, 1});
    auto* toggle = ghost->gameObject->AddComponent<GhostSwitch>();
    toggle->caption = ghost->gameObject->GetComponentInChildren<Text>(true);
    ghost->AddListener(toggle, "Toggle");
  }
  menu->control = drivingControls;
  menu->CharControl = onFootControls;
  UiFactory::CreateButton(onFootControls, "CharPause", "II", {1, 1}, {-30, -30}, {80, 80}, {0.45f, 0.45f, 0.5f, 1})
      ->AddButtonActions(menu);
}

}  // namespace

GameObject* BuildDrivingSceneBasics() {
  GameObject::Create("GameManager")->AddComponent<GameManager>();
  GameObject* sun = GameObject::Create("ShadowLight");
  sun->tag = "ShadowLight";
  sun->transform.SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  GameObject* rig = GameObject::Create("CarCameraRig");
  rig->AddComponent<VehicleCamera>();
  rig->AddComponent<Camera>()->depth = 1;
  return rig;
}

void BuildGameplayScene(Scene&) {
  // First of all, so that the seed it draws for the scene is the one everything else is built with.
  GameObject::Create("RunRecorder")->AddComponent<RunRecorder>();
  GameObject* rig = BuildDrivingSceneBasics();

  // --- UI ---------------------------------------------------------------------------------
  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  GameObject* startButton = nullptr;
  BuildLockPanel(canvas, startButton);
  PurchaseConfirm::Build(canvas);
  GameObject* mobileControls = Hidden("MobileControls", canvas);
  GameObject* characterControls = GameObject::Create("CharacterControls", canvas);
  std::vector<Ref<GameObject>> playerControls;
  for (int n = 1; n <= kCharacters; ++n) playerControls.emplace_back(Hidden("PlayerControls" + std::to_string(n), canvas));
  GameObject* playCanvas = Hidden("Kerrow_Canvas", canvas);
  GameObject* loading = Hidden("Loading", canvas);
  GameObject* tutorialControls = Hidden("TutorialControls", canvas);
  // While the player walks or drives, the keys and the pad are the play's, not a menu focus's.
  for (GameObject* controls : {mobileControls, characterControls, playCanvas, tutorialControls}) controls->AddComponent<PlayControls>();
  for (auto& controls : playerControls) controls->AddComponent<PlayControls>();
  GameObject* dashboard = GameObject::Create("Dashboard", canvas);
  auto* dash = dashboard->AddComponent<VehicleDashboard>();
  dash->speedText = UiFactory::CreateText(dashboard, "Speed", "", {1, 0}, {-120, 40}, {220, 50});
  ResultsScreens results = BuildResultsScreens(canvas);

  // --- the vehicle registry and its camera rig (the registry starts before CharInit) ----------
  auto* starter = GameObject::Create("VehicleStarter")->AddComponent<RVehicleStarter>();
  starter->carcamera = rig;
  starter->mobilecontrols = mobileControls;
  std::vector<VehicleSpec> specs = VehicleTemplates::LoadSpecs();
  starter->vehicleTemplates = MarkedForReplay(VehicleTemplates::Load());

  auto* init = GameObject::Create("CharInit")->AddComponent<CharInit>();
  init->startButton = startButton;
  init->characterControls = characterControls;
  init->playercanvas = playCanvas;
  init->loadingObj = loading;
  init->controlsObj = tutorialControls;
  init->allPlayerControls = playerControls;
  init->charPostoInst = {{0, 0, 0}, {-5, 0, 0}, {5, 0, 0}};

  // --- the top platform and its parked vehicles ----------------------------------------------
  GameObject* platform = GameObject::Create("TopPlatform");
  platform->tag = "Ramp";
  platform->transform.SetPosition({681, kTopDeck - 2, 410});
  platform->AddComponent<BoxCollider>()->size = {110, 4, 80};
  Shape(platform, MeshShape::Box, {110, 4, 80}, {0.5f, 0.52f, 0.55f});

  // A character who walks off the top platform falls into this and the run starts again.
  GameObject* deckFall = GameObject::Create("DeckCharFall");
  deckFall->transform.SetPosition({681, kTopDeck - 60, 410});
  auto* fallZone = deckFall->AddComponent<BoxCollider>();
  fallZone->size = {400, 20, 400};
  fallZone->isTrigger = true;
  deckFall->AddComponent<charFail>();

  GameObject* home = GameObject::Create("Home");
  home->tag = "Home";
  home->transform.SetPosition({681, kTopDeck, 362});
  Shape(home, MeshShape::Box, {20, 6, 4}, {0.75f, 0.7f, 0.6f}, {0, 3, 0});

  // Every parked vehicle the player may walk to, with the beacon that marks it once owned.
  std::vector<VehicleGuide::Spot> stuntSpots, rampSpots, ramp2Spots;
  for (int k = 1; k <= kVehicleClasses; ++k) {
    GameObject* group = Hidden("VehicleClass" + std::to_string(k));
    init->AllVehiclesClasses.emplace_back(group);
    if (k != 1) continue;
    // Three rows of eleven, C1 in the middle of the row nearest the characters.
    for (int i = 0; i < VehicleTemplates::Count; ++i) {
      int row = i / 11, slot = i % 11;
      int column = slot == 0 ? 0 : (slot % 2 == 1 ? (slot + 1) / 2 : -slot / 2);
      GameObject* wrapper = GameObject::Create("Parked " + specs[i].name, group);
      wrapper->transform.SetPosition({681.0f + column * 7.0f, kTopDeck, 415.0f - row * 15.0f});
      GameObject* vehicle = GameObject::Create(specs[i].name, wrapper);
      Park(*vehicle, specs[i]);
      stuntSpots.push_back({vehicle, BuildBeacon(wrapper)});
    }
  }

  // --- ramps, per-ramp objects and music ------------------------------------------------------
  GameObject* ramps = GameObject::Create("Ramps");
  Value ramp2;
  RampLayout::ParkFn park = [&specs](GameObject& vehicle, const std::string& name) {
    for (auto& s : specs)
      if (s.name == name) Park(vehicle, s);
  };
  RampLayout::ParkFn arenaPark = [&specs](GameObject& vehicle, const std::string& name) {
    for (auto& s : specs)
      if (s.name == name) Park(vehicle, s, false);
  };
  for (int n = 1; n <= kRamps; ++n) {
    Value layout = RampLayout::Load(n);
    if (n == 2) ramp2 = layout;
    std::vector<VehicleGuide::Spot>& spots = n == 2 ? ramp2Spots : rampSpots;
    RampLayout::ParkFn parkOnRamp = [&park, &spots](GameObject& vehicle, const std::string& name) {
      park(vehicle, name);
      spots.push_back({&vehicle, BuildBeacon(vehicle.parent())});
    };
    GameObject* ramp = RampLayout::Build(n, layout, ramps, parkOnRamp);
    ramp->SetActive(false);
    init->Allramps.emplace_back(ramp);
    init->allRampControls.emplace_back(Hidden("RampControls" + std::to_string(n), canvas));
    init->allRampControls.back()->AddComponent<PlayControls>();
    BuildChallenges(layout, {n, ramp, init->allRampControls.back().get(), canvas, mobileControls, park, arenaPark});
  }
  // The ramps' continue checkpoints, their popups and the skip offers of the hard levels.
  BuildCheckpointScreens(canvas, mobileControls, ramps);
  GameObject* music = GameObject::Create("Music");
  for (int n = 1; n <= kRamps; ++n) init->allAudios.emplace_back(Hidden("Music" + std::to_string(n), music));
  GameObject* bgMusic = GameObject::Create("BGMusic", music);
  SceneMusic::Add(*bgMusic, "synth/music_run");

  // --- the results screens silence the run and take its controls away -----------------------
  std::vector<Ref<GameObject>> bgSounds = init->allAudios;
  bgSounds.emplace_back(bgMusic);
  if (results.levelComplete) {
    results.levelComplete->allBgSounds = bgSounds;
    results.levelComplete->controlsCanvas = mobileControls;
  }
  WirePauseMenu(results, mobileControls, characterControls);
  if (results.levelFailed) {
    results.levelFailed->allBgSounds = bgSounds;
    results.levelFailed->controlsCanvas = mobileControls;
    results.levelFailed->characterControls = characterControls;
    results.levelFailed->lastCamera = rig;
  }

  // --- characters ---------------------------------------------------------------------------
  GameObject* characters = GameObject::Create("Characters");
  characters->transform.SetPosition({681, kTopDeck, 428});
  for (int n = 1; n <= kCharacters; ++n)
    init->AllChars.emplace_back(BuildCharacter(n, characters, playerControls[n - 1].get()));
  init->rootOfPlayer = characters;
  GameObject* charPos = GameObject::Create("CharPos");
  Vector3 ramp2Start = {-449.5f, 2674.7f, 458};
  RampLayout::ReadVector(ramp2["characterStart"], ramp2Start);
  charPos->transform.SetPosition(ramp2Start);
  FaceNearest(*charPos, ramp2Spots);
  init->CharPos = charPos;

  WireRamp2Start(init->Allramps[1].get(), canvas, playCanvas, rig, characterControls, init->AllChars, charPos,
                 init->AllVehiclesClasses[0].get(), stuntSpots, characters->transform.position());

  // The way to the player's own vehicles, for whichever character walks.
  std::vector<VehicleGuide::Spot> allSpots = stuntSpots;
  allSpots.insert(allSpots.end(), ramp2Spots.begin(), ramp2Spots.end());
  allSpots.insert(allSpots.end(), rampSpots.begin(), rampSpots.end());
  GameObject* arrow = BuildGuideArrow();
  GameObject* hud = UiFactory::CreateImage(canvas, "GuideHud", UiAnchor::kTop, {0, -24}, {460, 56}, {0.1f, 0.12f, 0.2f, 0.8f})->gameObject;
  Text* distance = UiFactory::CreateText(hud, "GuideDistance", "", UiAnchor::kCenter, {0, 0}, {440, 50}, 26,
                                         TextAnchor::MiddleCenter, kOwnedGreen);
  hud->SetActive(false);
  for (auto& c : init->AllChars) {
    auto* guide = c->AddComponent<VehicleGuide>();
    guide->spots = allSpots;
    guide->arrow = arrow;
    guide->hud = hud;
    guide->distanceText = distance;
  }

  GameObject* tutorialCar = Hidden("TutorialCar");
  Shape(tutorialCar, MeshShape::Box, {1.8f, 1.4f, 4.2f}, {0.9f, 0.9f, 0.9f});
  init->car1 = tutorialCar;

  GameObject::Create("Autopilot")->AddComponent<Autopilot>();

  WireReplay(canvas, results);
  WireGhost(canvas);
  WorldLook::Dress(*ramps, *platform);
  WireRunCameras(rig);
}
