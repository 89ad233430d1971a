#include "scenes/tutorial_scene.h"

#include <string>

#include "front_end/screen_kit.h"
#include "front_end/tutorial_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/json/data_file.h"
#include "platform/mesh/world_look.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"
#include "run/ramp_layout.h"
#include "scenes/gameplay_scene.h"

using namespace ScreenKit;

namespace {

// An object of the run's layout by its path, shown or not.
GameObject* Part(const std::string& path) {
  // The walk has no early exit, so the test on found keeps the first match when several objects
  // share a path. The result is null when none matches. Each call may visit every object, which
  // suits scene building but not a per-frame lookup.
  GameObject* found = nullptr;
  Engine::Get().ForEachObject([&](GameObject& g) {
    if (!found && g.path() == path) found = &g;
  });
  return found;
}

GameObject* Hint(GameObject* canvas, TutorialManager* tutorial, const std::string& name, const std::string& heading,
                 const std::string& text, const std::string& okName, const std::string& op, Text** textOut = nullptr) {
  GameObject* panel = nullptr;
  GameObject* popup = Popup(canvas, name, {720, 320}, panel);
  // The hints leave the run visible: only the panel, no dimming.
  if (auto* dim = popup->GetComponent<Image>()) dim->color.a = 0.15f;
  Label(panel, "Title", heading, kTop, {0, -20}, {660, 60}, 44, Skin().highlight);
  Text* label = Label(panel, "Text", text, kCenter, {0, 10}, {660, 120}, 28);
  if (textOut) *textOut = label;
  Bound(tutorial, op, panel, okName, "OK", kBottom, {0, 24}, kSmallButton, Skin().green);
  return popup;
}

}  // namespace

void BuildTutorialScene(Scene& scene) {
  // The run's own layout: with the tutorial not done, its setup shows nothing of it, and the
  // tutorial shows the character, the parked vehicles and its slope itself.
  BuildGameplayScene(scene);
  int who = Prefs::GetInt("SelectedChar", 1);
  if (who < 1 || who > 8) who = 1;
  for (const std::string& path : {"Characters/Char" + std::to_string(who), "Canvas/PlayerControls" + std::to_string(who),
                                  std::string("VehicleClass1")})
    if (GameObject* g = Part(path)) g->SetActive(true);

  Value layout = DataFile::Load(DataFile::AssetPath("ramps/tutorial.json"));
  GameObject* slope = RampLayout::Build(0, layout, nullptr, nullptr);
  slope->name = "TutorialRamp";
  // The slope in the world's look: asphalt and rails on pillars over farmland, the meadow's trees.
  WorldLook::DressRamp(*slope);

  auto* tutorial = GameObject::Create("TutorialManager")->AddComponent<TutorialManager>();
  Vector3 goalAt{681, 2325.7f, 698.6f}, goalSize{24, 8, 30};
  RampLayout::ReadVector(layout["goal"]["position"], goalAt);
  RampLayout::ReadVector(layout["goal"]["size"], goalSize);
  tutorial->transform().SetPosition(goalAt);
  auto* goal = tutorial->gameObject->AddComponent<BoxCollider>();
  goal->size = goalSize;
  goal->isTrigger = true;
  auto* flag = tutorial->gameObject->AddComponent<MeshRenderer>();
  flag->shape = MeshShape::Box;
  flag->size = {goalSize.x, 0.2f, goalSize.z};
  flag->offset = {0, -goalSize.y * 0.5f + 0.15f, 0};
  flag->material.color = {0.2f, 0.85f, 0.35f, 1};

  GameObject* canvas = Part("Canvas");
  for (const char* path : {"Canvas/MobileControls", "Canvas/Kerrow_Canvas", "Canvas/Dashboard"})
    tutorial->drivingInterface.emplace_back(Part(path));
  // The run shows the controls hint when the drive starts; the tutorial hides it again.
  GameObject* controls = Part("Canvas/TutorialControls");
  tutorial->controls = controls;
  if (controls) {
    GameObject* box = Panel(controls, "Box", kTop, {0, -120}, {760, 110});
    tutorial->controlsText = Label(box, "Text", TutorialManager::kControlsKeys, kCenter, {0, 0}, {740, 90}, 28);
  }
  // The air hint: a banner, no button, so the player can try the controls while it shows.
  GameObject* air = Node("AirHint", canvas, false);
  tutorial->airHint = air;
  GameObject* airBox = Panel(air, "Box", kTop, {0, -120}, {900, 130});
  Label(airBox, "Title", "AIR CONTROL", kTop, {0, -8}, {860, 44}, 34, Skin().highlight);
  tutorial->airText = Label(airBox, "Text", TutorialManager::kAirKeys, kCenter, {0, -18}, {860, 70}, 26);
  tutorial->welcomePopUp = Hint(canvas, tutorial, "WelcomePopUp", "WELCOME, DRIVER!",
                                "This short run teaches you the controls.", "WelcomeOkBtn", "WelcomeOk");
  Text* walk = nullptr;
  tutorial->swipeObj = Hint(canvas, tutorial, "SwipeHint", "WALK", TutorialManager::kWalkKeys, "SwipeOkBtn", "SwipeOk1", &walk);
  tutorial->walkText = walk;
  tutorial->JoustickPopup = Hint(canvas, tutorial, "JoystickHint", "DRIVE",
                                 "At a vehicle, press DRIVE. Then drive down the slope into the green goal.",
                                 "JoystickOkBtn", "JoustickOk");

  GameObject* page = Page(canvas, "AwesomePage", Skin().dim, false);
  tutorial->AwesomePage = page;
  GameObject* panel = Panel(page, "Panel", kCenter, {0, 0}, {760, 380}, {Skin().panel.r, Skin().panel.g, Skin().panel.b, 1});
  tutorial->title = Label(panel, "Title", "AWESOME!", kTop, {0, -30}, {700, 90}, 72, Skin().highlight)->gameObject;
  Label(panel, "Text", "Tutorial complete. The ramps are waiting!", kCenter, {0, 0}, {700, 80});
  Bound(tutorial, "TutorialDone", panel, "TutorialDoneBtn", "CONTINUE", kBottom, {0, 30}, kButton);

  GameObject* sound = Node("AwesomeSound", tutorial->gameObject, false);
  sound->AddComponent<AudioSource>()->clip = "tutorial_done.wav";
  tutorial->audio = sound;
}
