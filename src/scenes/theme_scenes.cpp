/*
 * Builds both free-drive scenes with one routine that a small Theme record steers. The routine
 * lays the ground and either a road grid with buildings or a ring of kickers with balls, then
 * places one vehicle, a following camera and a plain canvas. The vehicle's controller links the
 * parts: the camera follows it and FreeDrive receives it. Only the ground and the kickers get
 * colliders; roads, buildings and balls are for show.
 */
#include "scenes/theme_scenes.h"

#include <cmath>
#include <string>

#include "front_end/back_key.h"
#include "front_end/free_drive.h"
#include "front_end/screen_kit.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_factory.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/vehicle_templates.h"
#include "scenes/scenery.h"

using namespace ScreenKit;

namespace {

struct Theme {
  const char* title;
  Color ground;
  int vehicle;  // index into the vehicle table
  bool city;
};

void BuildFreeDrive(const Theme& theme) {
  Scenery::Sun();
  GameObject* world = GameObject::Create("World");
  // The box is 2 thick and centred at -1, so its top lies at height 0, from which everything else
  // is measured.
  Scenery::Shape("Ground", MeshShape::Box, {0, -1, 0}, {1200, 2, 1200}, theme.ground, world, true);
  if (theme.city) {
    // Nine roads run each way, 80 apart, from -320 to 320. Being 14 wide, they leave 33 from a
    // square's centre to the nearest edge, and a building reaches at most 22 + 8 = 30. The two
    // directions differ by 0.01 in height so that their surfaces do not flicker where they cross.
    for (int k = -4; k <= 4; ++k) {
      Scenery::Shape("RoadX" + std::to_string(k), MeshShape::Box, {0, 0.02f, k * 80.0f}, {700, 0.05f, 14},
                     {0.3f, 0.3f, 0.33f}, world);
      Scenery::Shape("RoadZ" + std::to_string(k), MeshShape::Box, {k * 80.0f, 0.03f, 0}, {14, 0.05f, 700},
                     {0.3f, 0.3f, 0.33f}, world);
    }
    // One block of buildings in each square between the roads, clear of the roads themselves.
    for (int i = -4; i < 4; ++i)
      for (int j = -4; j < 4; ++j)
        Scenery::Town(world, {i * 80.0f + 40, 0, j * 80.0f + 40}, 22, 2, 5 + i * 31 + j * 7);
  } else {
    // Kickers and humps to play on, in bright toy colours.
    const Color toys[] = {{0.95f, 0.4f, 0.4f}, {0.4f, 0.6f, 0.95f}, {0.95f, 0.85f, 0.3f}, {0.5f, 0.85f, 0.5f}};
    for (int k = 0; k < 12; ++k) {
      // Steps of 30 degrees in radians spread twelve kickers over a full circle, at radii 60, 85
      // and 110 in turn. For k = 1 the place is about x = 73.6, z = 42.5, with a yaw of -30
      // degrees.
      float a = k * 0.5236f;
      Vector3 at{std::cos(a) * (60.0f + 25 * (k % 3)), 1.5f, std::sin(a) * (60.0f + 25 * (k % 3))};
      GameObject* kicker = Scenery::Shape("Kicker" + std::to_string(k), MeshShape::Wedge, at, {10, 3, 14}, toys[k % 4], world, true);
      kicker->transform.SetEulerAngles({0, -a * 57.2958f, 0});
    }
    for (int k = 0; k < 8; ++k)
      Scenery::Shape("Ball" + std::to_string(k), MeshShape::Sphere, {-150.0f + k * 40, 6, -160}, {12, 12, 12},
                     toys[k % 4], world);
  }

  std::vector<VehicleSpec> specs = VehicleTemplates::LoadSpecs();
  // The index is used unchecked: the table needs an entry at 0 for the city and at 5 for the
  // playground.
  GameObject* car = GameObject::Create(specs[theme.vehicle].name);
  VehicleTemplates::Build(*car, specs[theme.vehicle]);
  auto* controller = car->GetComponent<VehicleController>();
  // Starts the vehicle slightly above its rest height so that it settles onto the ground; without
  // a controller, a height of 1 is used.
  car->transform.SetPosition({0, controller ? controller->RestHeight() + 0.2f : 1.0f, 0});

  GameObject* rig = GameObject::Create("CarCameraRig");
  rig->AddComponent<Camera>();
  auto* chase = rig->AddComponent<VehicleCamera>();
  chase->SetTarget(controller);
  rig->transform.SetPosition({0, 4, -9});

  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  auto* drive = canvas->AddComponent<FreeDrive>();
  drive->car = controller;
  GameObject* box = Panel(canvas, "TitleBox", kTop, {0, -20}, {520, 64});
  Label(box, "Title", theme.title, kCenter, {0, 0}, {500, 56}, 36);
  Label(canvas, "Hint", "Arrows / WASD drive, Space brakes, Escape goes back", kBottom, {0, 20}, {900, 40}, 24, Skin().text);
  Button* back = Bound(drive, "BackToMenu", canvas, "Back", "BACK", kTopLeft, {24, -24}, kSmallButton, Skin().grey);
  // The key and the on-screen button share one Button, so both go back the same way.
  canvas->AddComponent<BackKey>()->buttons = {Ref<Button>(back)};
}

}  // namespace

void BuildCityThemeScene(Scene&) { BuildFreeDrive({"CITY FREE DRIVE", {0.45f, 0.7f, 0.4f}, 0, true}); }

void BuildPlaygroundThemeScene(Scene&) { BuildFreeDrive({"PLAYGROUND", {0.55f, 0.8f, 0.95f}, 5, false}); }
