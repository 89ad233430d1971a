/*
 * Turns the challenge records of a ramp layout into scene objects, screens and the wiring between
 * them. BuildChallenges starts a builder for each record present; the builder makes an invitation
 * zone, puts a controller component on it and hands that controller the objects it will work with.
 * Popups, arena and challenge ramp are built complete and left inactive, so play only has to
 * switch them on. In the timed challenge a Timer on the in-challenge screen works beside the
 * controller: both hold the same time-up screen and the same variant flags, and must be filled
 * alike.
 */
#include "results/challenge_screens.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"
#include "platform/mesh/world_look.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "results/challenge_car_controls.h"
#include "results/challenge_mode_controller.h"
#include "results/new_challenge_mode_controller.h"
#include "results/timer.h"
#include "run/scenery/scenery_layout.h"

namespace {

using namespace UiAnchor;
constexpr Color kPanel{0.12f, 0.16f, 0.28f, 0.95f};
// At 0.55 alpha the run stays visible behind an open popup.
constexpr Color kDim{0, 0, 0, 0.55f};
constexpr Color kGreen{0.2f, 0.7f, 0.3f, 1};
constexpr Color kOrange{0.95f, 0.55f, 0.1f, 1};
constexpr Color kGrey{0.45f, 0.45f, 0.5f, 1};

// A hidden popup: the screen dimmed behind a panel with a title and a message.
GameObject* Popup(GameObject* canvas, const std::string& name, const std::string& title, const std::string& message,
                  GameObject*& panel) {
  GameObject* popup = UiFactory::CreatePanel(canvas, name, kDim);
  // Handed back through `panel` so that the caller can hang its buttons on it, while the returned
  // popup is the object to show and hide.
  panel = UiFactory::CreateImage(popup, "Panel", kCenter, {0, 0}, {640, 360}, kPanel)->gameObject;
  UiFactory::CreateText(panel, "Title", title, kTop, {0, -20}, {600, 70}, 46);
  UiFactory::CreateText(panel, "Message", message, kCenter, {0, 30}, {600, 110}, 28);
  popup->SetActive(false);
  return popup;
}

// The button hangs from the bottom centre of its parent and `x` shifts it sideways. A pair at -140
// and 140, each 240 wide, ends at -20 and 20, which leaves a gap of 40 between them.
Button* Routed(Component* screen, GameObject* parent, const std::string& name, const std::string& caption, float x,
               Color color = kGreen) {
  Button* b = UiFactory::CreateButton(parent, name, caption, kBottom, {x, 30}, {240, 80}, color);
  b->AddButtonActions(screen);
  return b;
}

// Shows its objects whenever its own object is shown: the challenge zone appears with its ramp
// but stays when the challenge puts the ramp aside, so it goes on counting meanwhile.
class ShowAlong : public Component {
 public:
  std::vector<Ref<GameObject>> objects;
  void OnEnable() override {
    for (auto& obj : objects)
      if (obj) obj->SetActive(true);
  }
};

// `fallback` is a copy that doubles as the output, so whatever ReadVector leaves unwritten keeps
// the caller's default.
Vector3 At(const Value& v, Vector3 fallback = {}) {
  RampLayout::ReadVector(v, fallback);
  return fallback;
}

// The zone's trigger box with a glowing marker the player can see coming.
GameObject* InvitationZone(GameObject* parent, const std::string& name, const Value& zone, const Color& glow) {
  GameObject* z = GameObject::Create(name, parent);
  z->transform.SetPosition(At(zone["position"]));
  auto* box = z->AddComponent<BoxCollider>();
  box->size = At(zone["size"], {16, 8, 8});
  box->isTrigger = true;
  auto* look = z->AddComponent<MeshRenderer>();
  look->shape = MeshShape::Box;
  look->size = {box->size.x, 0.2f, box->size.z};
  // Lays the slab just above the bottom face of the trigger box: with the default height of 8 the
  // offset is -4 + 0.15 = -3.85. The slab takes its width and depth from the box, so the marker
  // shows the area that triggers.
  look->offset = {0, -box->size.y * 0.5f + 0.15f, 0};
  look->material.color = glow;
  look->material.unlit = true;
  look->castShadows = false;
  return z;
}

GameObject* FramingCamera(const std::string& name, const Value& spec, const Vector3& lookAt) {
  GameObject* cam = GameObject::Create(name);
  // The position comes before LookAt, because the direction is worked out from where the camera
  // stands. Without a position in the layout, a target at (0, 0, 100) puts the camera at (30, 12,
  // 70).
  cam->transform.SetPosition(At(spec["position"], lookAt + Vector3(30, 12, -30)));
  cam->transform.LookAt(At(spec["lookAt"], lookAt));
  cam->AddComponent<Camera>()->depth = 3;
  cam->SetActive(false);
  return cam;
}

// Builds in dependency order: the zone with its controller first, then the arena and its vehicle,
// then the screens, whose buttons and hint need the controller, the timer and that vehicle.
// Missing or non-numeric settings fall back to variant 1, 5 stars and 60 seconds.
void BuildTimedChallenge(const Value& spec, const ChallengeSite& site) {
  int variant = spec["variant"].IsNumber() ? static_cast<int>(spec["variant"].AsInt()) : 1;
  // The variant indexes three-row tables below, so a value such as 0 or 7 must become 1 before it
  // gets there.
  if (variant < 1 || variant > 3) variant = 1;
  int target = spec["target"].IsNumber() ? static_cast<int>(spec["target"].AsInt()) : 5;
  float seconds = spec["time"].IsNumber() ? static_cast<float>(spec["time"].AsDouble()) : 60.0f;
  std::string v = std::to_string(variant);

  // A root of its own rather than a child of the ramp: as a child, the zone would be switched off
  // with the ramp and its controller would stop in the middle of the challenge.
  GameObject* siteRoot = GameObject::Create("Ramp" + std::to_string(site.number) + "Challenge");
  siteRoot->SetActive(false);
  site.ramp->AddComponent<ShowAlong>()->objects.emplace_back(siteRoot);
  GameObject* zone = InvitationZone(siteRoot, "ChallengeZone", spec["zone"], {1, 0.8f, 0.1f, 1});
  auto* challenge = zone->AddComponent<ChallengeModeController>();
  // Exactly one of the three flags ends up true, because the variant is already limited to 1 to 3.
  challenge->ischallenge1 = variant == 1;
  challenge->ischallenge2 = variant == 2;
  challenge->ischallenge3 = variant == 3;
  challenge->target = target;
  challenge->gamePlay = site.ramp;

  // The marker the player drives towards: a column of light over the zone.
  GameObject* effect = GameObject::Create("ChallengeEffect", siteRoot);
  effect->transform.SetPosition(zone->transform.position());
  auto* beam = effect->AddComponent<MeshRenderer>();
  beam->shape = MeshShape::Cylinder;
  beam->size = {1, 30, 1};
  // Raised by half its height of 30, so the column stands on the zone's position instead of
  // reaching 15 below it.
  beam->offset = {0, 15, 0};
  beam->material.color = {1, 0.85f, 0.2f, 1};
  beam->material.unlit = true;
  beam->castShadows = false;
  challenge->challengeEffect = effect;
  challenge->tempcam = FramingCamera("ChallengeTempCam", spec["camera"], zone->transform.position());

  // The challenge area: its own floor, walls, pickups and vehicle, which the chase camera
  // follows from behind as the run's camera follows the run's vehicle.
  GameObject* area = RampLayout::Build(site.number, spec["area"], nullptr, site.arenaPark ? site.arenaPark : site.park);
  area->name = "ChallengeMode";
  Vector3 tint{1, 1, 1};
  RampLayout::ReadVector(spec["area"]["color"], tint);
  WorldLook::DressArena(*area, {tint.x, tint.y, tint.z, 1});
  VehicleController* car = area->GetComponentInChildren<VehicleController>(true);
  GameObject* follow = GameObject::Create("ChallengeCamera", area);
  follow->AddComponent<Camera>()->depth = 2;
  follow->AddComponent<VehicleCamera>()->playerCar = car;
  // Starts the camera 3 above and 8 behind the vehicle in the vehicle's own axes, so the offset
  // follows the way it faces. An arena without a vehicle leaves the camera where it was created.
  if (car) follow->transform.SetPosition(car->transform().TransformPoint({0, 3, -8}));
  area->SetActive(false);
  challenge->challengeMode = area;
  // The scenery is a separate root beside the arena, so hiding or showing one does not affect the
  // other.
  GameObject* theme = GameObject::Create("ChallengeModeTheme");
  SceneryLayout::Build(spec["theme"], *theme);
  theme->SetActive(false);
  challenge->challengeModeTheme = theme;

  GameObject* panel = nullptr;
  GameObject* invite = Popup(site.canvas, "ChallengeInvite" + v, "TIMED CHALLENGE",
                             "Collect " + std::to_string(target) + " stars in " + std::to_string(int(seconds)) + " seconds for 500 cash!", panel);
  Button* play = Routed(challenge, panel, "PlayChallenge", "PLAY", -140);
  Routed(challenge, panel, "CloseChallenge", "NO THANKS", 140, kGrey);

  // While the challenge runs: the countdown, the stars taken and the driving hint.
  GameObject* hud = UiFactory::CreatePanel(site.canvas, "ChallengeHud" + v);
  UiFactory::CreateImage(hud, "TimerBg", kTop, {0, -20}, {220, 80}, kPanel);
  auto* timer = hud->AddComponent<Timer>();
  // The time there is to play, until the countdown's first refresh takes over.
  std::string startTime = Timer::Format(std::floor(seconds / 60), std::min(59.0f, std::fmod(seconds, 60.0f)));
  // The timer keeps this label and writes the countdown into it.
  timer->text = UiFactory::CreateText(hud, "TimerText", startTime, kTop, {0, -25}, {200, 70}, 48);
  challenge->targettrext = UiFactory::CreateText(hud, "TargetText", "0/" + std::to_string(target), kTopLeft, {30, -30}, {200, 60}, 40);
  GameObject* controls = UiFactory::CreateText(hud, "ChallengeControls", "Drive through the stars!", kBottom, {0, 30}, {600, 50}, 28)->gameObject;
  controls->AddComponent<ChallengeCarControls>()->car = car;
  challenge->challengecontrols = controls;
  // The controller and the timer both refer to this one hint object.
  timer->controls = controls;
  hud->SetActive(false);

  GameObject* done = Popup(site.canvas, "ChallengeComplete" + v, "CHALLENGE COMPLETE!", "+500 cash", panel);
  Routed(challenge, panel, "ChallengeDone", "COLLECT", 0);
  GameObject* timeUp = Popup(site.canvas, "ChallengeTimeUp" + v, "TIME UP!", "Watch a video for 60 more seconds", panel);
  // This button goes to the timer's AddTime instead of the controller, unlike GIVE UP beside it.
  UiFactory::CreateButton(panel, "MoreTime", "MORE TIME", kBottom, {-140, 30}, {240, 80}, kOrange)->AddListener(timer, "AddTime");
  Routed(challenge, panel, "CloseChallenge", "GIVE UP", 140, kGrey);

  // Rows are variants and columns are the invitation, in-challenge, complete and time-up screens.
  // Variant 2 fills row 1, so uiObjForChallenge2 and its companions are set and the fields of the
  // other two variants stay empty.
  Ref<GameObject>* screens[3][4] = {
      {&challenge->uiObjForChallenge, &challenge->uiObjForGamePlay, &challenge->uiObjForComplete, &challenge->uiObjForFail},
      {&challenge->uiObjForChallenge2, &challenge->uiObjForGamePlay2, &challenge->uiObjForComplete2, &challenge->uiObjForFail2},
      {&challenge->uiObjForChallenge3, &challenge->uiObjForGamePlay3, &challenge->uiObjForComplete3, &challenge->uiObjForFail3}};
  *screens[variant - 1][0] = invite;
  *screens[variant - 1][1] = hud;
  *screens[variant - 1][2] = done;
  *screens[variant - 1][3] = timeUp;
  Ref<GameObject>* timeUps[3] = {&timer->failedObj, &timer->failedObj2, &timer->failedObj3};
  *timeUps[variant - 1] = timeUp;
  timer->ischallenge1 = challenge->ischallenge1;
  timer->ischallenge2 = challenge->ischallenge2;
  timer->ischallenge3 = challenge->ischallenge3;

  // Playing starts the countdown; the in-challenge screen's controls hand over the wheel.
  Ref<Timer> countdown(timer);
  // A second action on PLAY, next to the controller's own. The lambda outlives this function, so
  // it copies `seconds` and holds the timer by Ref, which is checked before use.
  play->AddListener("start the challenge", [countdown, seconds] {
    if (countdown) countdown->startTimer(seconds);
  });
}

// Here the zone is a child of the ramp and disappears with it, since nothing has to be counted
// once the challenge ramp takes over. The new ramp uses the ordinary `park` function, not the
// arena's.
void BuildChallengeRamp(const Value& spec, const ChallengeSite& site) {
  GameObject* zone = InvitationZone(site.ramp, "NewChallengeZone", spec["invitation"], {0.3f, 0.8f, 1, 1});
  auto* challenge = zone->AddComponent<NewChallengeModeController>();
  challenge->challengeObj = zone;
  challenge->currentRamp = site.ramp;
  challenge->currentRampControllers = site.rampControls;
  challenge->carControllers = site.carControls;
  GameObject* ramp = RampLayout::Build(site.number, spec["ramp"], nullptr, site.park);
  ramp->name = "ChallengeModeRamp";
  ramp->SetActive(false);
  challenge->challengeModeRamp = ramp;

  GameObject* panel = nullptr;
  GameObject* invite = Popup(site.canvas, "NewChallengePopUp", "CHALLENGE RAMP", "Try the challenge ramp: land in its goal for 1000 cash!", panel);
  Routed(challenge, panel, "PlayChallenge", "PLAY", -140);
  Routed(challenge, panel, "CloseChallenge", "NO THANKS", 140, kGrey);
  challenge->challengeCanvas = invite;
}

}  // namespace

void BuildChallenges(const Value& layout, const ChallengeSite& site) {
  // Both builders use the ramp and the canvas unchecked, so this guard has to stay ahead of them.
  // The two records are independent: a layout may carry either, both or neither.
  if (!site.ramp || !site.canvas) return;
  if (layout["timedChallenge"].IsRecord()) BuildTimedChallenge(layout["timedChallenge"], site);
  if (layout["challengeRamp"].IsRecord()) BuildChallengeRamp(layout["challengeRamp"], site);
}
