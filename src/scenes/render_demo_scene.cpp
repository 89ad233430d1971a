/*
 * Builds a self-contained test world out of primitive shapes, with a flying camera and a small
 * control page. Most of the geometry goes through Shape, which turns a position, a size and a
 * colour into one rendered object under a parent. Once the scene runs, two components do the work:
 * DemoFlyCamera moves the camera from the keys, and RenderDemoScreen reacts to buttons and copies
 * the slider to the master volume. The builder fills the screen's references after attaching it,
 * so the screen checks each one before use.
 */
#include "scenes/render_demo_scene.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "front_end/fps_display.h"
#include "platform/audio/audio_listener.h"
#include "platform/storage/data_folder.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/image_file.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/quality_settings.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"

namespace {

// The demo's page: counts presses of "DemoButton", quits on "QuitButton", and lets the
// drop-down switch the quality level and the slider the master volume.
class RenderDemoScreen : public Component {
 public:
  Ref<Text> counter;
  Ref<Slider> volume;
  Ref<CanvasGroup> hint;
  int presses = 0;

  // The strings compared here must match the object names given to CreateButton in the scene
  // builder. A different name is logged and otherwise ignored.
  void ButtonActions(const std::string& clickedButton) {
    Log::Info("RenderDemo: " + clickedButton + " pressed");
    if (clickedButton == "DemoButton") {
      ++presses;
      if (counter) counter->text = "Presses: " + std::to_string(presses);
    } else if (clickedButton == "QuitButton") {
      Engine::Get().RequestQuit(0);
    }
  }
  void Update() override {
    // Copied on each update rather than on a change, so while this page runs the slider overrules
    // a volume set elsewhere.
    if (volume) AudioListener::volume = volume->value;
    // The alpha swings between 0.10 and 1.00, so the hint never vanishes fully; one cycle takes
    // about 3.1 seconds.
    if (hint) hint->alpha = 0.55f + 0.45f * std::sin(static_cast<float>(Time::time) * 2.0f);
  }
};

// Flies the camera: W/S or the up/down arrows move along the view, A/D or left/right turn,
// Q/E climb and sink.
class DemoFlyCamera : public Component {
 public:
  float speed = 25;
  // Each step is scaled by the frame time, so the speed does not depend on the frame rate. The
  // turn comes first, so the move in the same frame already follows the new heading.
  void Update() override {
    float dt = Time::deltaTime;
    transform().Rotate({0, Input::GetAxis("Horizontal") * 60 * dt, 0}, true);
    transform().Translate(transform().forward() * (Input::GetAxis("Vertical") * speed * dt), true);
    // Holding both keys gives 1 - 1 = 0, so the camera keeps its height.
    float climb = (Input::GetKey("Q") ? 1.0f : 0.0f) - (Input::GetKey("E") ? 1.0f : 0.0f);
    transform().Translate({0, climb * speed * dt, 0}, true);
  }
};

const bool registered = [] {
  Registry::Class<RenderDemoScreen>("RenderDemoScreen")
      .Field("presses", &RenderDemoScreen::presses)
      .Op("ButtonActions", &RenderDemoScreen::ButtonActions);
  return true;
}();

// A small deterministic generator, so the city looks the same on every run.
struct Lcg {
  // The fixed seed makes each new generator repeat the same sequence. Unsigned overflow wraps at
  // 32 bits by the language rules, and the generator depends on that wrap.
  uint32_t s = 2024;
  float Next() {
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves a 24-bit number, which a float holds exactly. Divided by 2^24
    // it gives a value from 0 up to, but not including, 1.
    return static_cast<float>(s >> 8) / 16777216.0f;
  }
};

// Position and rotation are relative to the parent, so a group moves as one. The size goes to the
// renderer and not to the transform, and the renderer is returned so that callers can adjust its
// material.
MeshRenderer* Shape(GameObject* parent, const std::string& name, MeshShape shape, const Vector3& position, const Vector3& size,
                    const Color& color, const Vector3& euler = {}) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform.localPosition = position;
  g->transform.localRotation = Quaternion::Euler(euler);
  auto* mr = g->AddComponent<MeshRenderer>();
  mr->shape = shape;
  mr->size = size;
  mr->material.color = color;
  return mr;
}

// Stripes for the ramp's running surface, written once to the data folder.
std::string StripeTexture() {
  std::string path = DataFolder::Path() + "/render_demo_stripes.png";
  std::error_code ec;
  // An existing file is reused as it is, so a change to the pattern below shows only after the old
  // file is gone. The error code form does not throw; a failed check counts as absent and the
  // image is written again.
  if (std::filesystem::exists(path, ec)) return path;
  DataFolder::Ensure(DataFolder::Path());
  Pixels px;
  px.width = px.height = 64;
  px.rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Bands are 8 rows high: rows 0 to 7 are bright, 8 to 15 dark, and so on. The last band is
      // dark and the first bright, so the pattern continues evenly when the texture repeats.
      bool stripe = (y / 8) % 2 == 0;
      // Pixels lie row by row with four bytes each: x = 3, y = 2 starts at byte (2 * 64 + 3) * 4 =
      // 524.
      uint8_t* p = &px.rgba[(y * 64 + x) * 4];
      p[0] = stripe ? 235 : 40;
      p[1] = stripe ? 200 : 40;
      p[2] = stripe ? 40 : 48;
      p[3] = 255;
    }
  return ImageFile::Save(path, px) ? path : "";
}

void Vehicle(GameObject* parent, const std::string& name, const Vector3& at, float yaw, const Color& paint) {
  GameObject* car = GameObject::Create(name, parent);
  car->transform.localPosition = at;
  car->transform.localRotation = Quaternion::Euler(0, yaw, 0);
  Shape(car, "Body", MeshShape::Box, {0, 0.7f, 0}, {1.8f, 0.6f, 4.0f}, paint);
  Shape(car, "Cabin", MeshShape::Box, {0, 1.25f, -0.3f}, {1.6f, 0.55f, 2.0f}, {0.15f, 0.2f, 0.28f, 1});
  for (float x : {-0.95f, 0.95f})
    for (float z : {-1.3f, 1.3f})
      Shape(car, "Wheel", MeshShape::Cylinder, {x, 0.4f, z}, {0.8f, 0.3f, 0.8f}, {0.08f, 0.08f, 0.08f, 1}, {0, 0, 90});
  // The body ends at z = 2.0, so the lamps at 2.01 stick out slightly instead of being buried in
  // it.
  auto* lamp = Shape(car, "Lamps", MeshShape::Box, {0, 0.75f, 2.01f}, {1.4f, 0.15f, 0.05f}, {1, 0.95f, 0.7f, 1});
  lamp->material.unlit = true;
  lamp->castShadows = false;
}

// The position is that of the feet: the body is 1.8 tall and centred at 0.9.
void Character(GameObject* parent, const Vector3& at) {
  GameObject* c = GameObject::Create("Character", parent);
  c->transform.localPosition = at;
  Shape(c, "Body", MeshShape::Capsule, {0, 0.9f, 0}, {0.6f, 1.8f, 0.6f}, {0.85f, 0.3f, 0.2f, 1});
  Shape(c, "Head", MeshShape::Sphere, {0, 1.95f, 0}, {0.45f, 0.45f, 0.45f}, {0.95f, 0.8f, 0.65f, 1});
}

}  // namespace

void BuildRenderDemoScene(Scene&) {
  GameObject* camera = GameObject::Create("Main Camera");
  camera->tag = "MainCamera";
  camera->transform.localPosition = {34, 76, -72};
  camera->transform.LookAt({0, 42, 60});
  camera->AddComponent<Camera>();
  camera->AddComponent<AudioListener>();
  camera->AddComponent<DemoFlyCamera>();
  camera->AddComponent<FpsDisplay>();

  GameObject* sun = GameObject::Create("Directional Light");
  sun->tag = "ShadowLight";
  sun->transform.localRotation = Quaternion::Euler(45, 120, 0);
  sun->AddComponent<Light>()->intensity = 0.9f;

  GameObject* world = GameObject::Create("World");
  Shape(world, "Ground", MeshShape::Plane, {0, 0, 200}, {1600, 1, 1600}, {0.35f, 0.55f, 0.3f, 1});

  // Ramp 1: a platform 60 m up, a long slope down, a run-out and a kicker towards the goal.
  GameObject* ramp = GameObject::Create("Ramp1", world);
  // Centred at 58 and 4 thick, so its top is at 60, the height used for the vehicles and the
  // character. The pillars run from 0 to 56, its underside.
  Shape(ramp, "Platform", MeshShape::Box, {0, 58, -20}, {60, 4, 60}, {0.55f, 0.55f, 0.6f, 1});
  for (float x : {-25.0f, 25.0f})
    for (float z : {-45.0f, 5.0f}) Shape(ramp, "Pillar", MeshShape::Cylinder, {x, 28, z}, {4, 56, 4}, {0.5f, 0.5f, 0.55f, 1});
  std::string stripes = StripeTexture();
  for (int i = 0; i < 8; ++i) {
    // Wedges turned to face down the ramp: each drops 7 m over 20 m.
    float z = 20 + i * 20.0f;
    // The first wedge spans heights 60 to 53 and starts at the platform's edge, z = 10. The eighth
    // is centred at 7.5 and z = 160, so it ends at height 4 and z = 170, where the run-out begins.
    // Changing the count or the drop breaks that join.
    auto* piece = Shape(ramp, "Slope" + std::to_string(i + 1), MeshShape::Wedge, {0, 56.5f - 7 * i, z}, {14, 7, 20},
                        {0.9f, 0.9f, 0.9f, 1}, {0, 180, 0});
    piece->material.texture = stripes;
    piece->material.textureScale = {1, 2};
    // The height of the wedge's underside: 53 for the first and 4 for the last. Half of it is the
    // support's centre, so the support stands on the ground.
    float under = 53 - 7.0f * i;
    Shape(ramp, "Support" + std::to_string(i + 1), MeshShape::Box, {0, under * 0.5f, z}, {12, under, 4}, {0.45f, 0.45f, 0.5f, 1});
  }
  Shape(ramp, "RunOut", MeshShape::Box, {0, 2, 195}, {14, 4, 50}, {0.3f, 0.3f, 0.32f, 1});
  // Left unturned, so it rises in the direction in which the slope falls, from 4 to 10.
  Shape(ramp, "Kicker", MeshShape::Wedge, {0, 7, 230}, {14, 6, 20}, {0.95f, 0.4f, 0.2f, 1});
  GameObject* goal = GameObject::Create("Goal", world);
  goal->transform.localPosition = {0, 0, 320};
  Shape(goal, "Pad", MeshShape::Box, {0, 0.25f, 0}, {40, 0.5f, 40}, {0.2f, 0.8f, 0.3f, 1});
  auto* confetti = GameObject::Create("Confetti", goal)->AddComponent<ParticleSystem>();
  confetti->transform().localPosition = {0, 1, 0};
  confetti->startColor = {1, 0.85f, 0.2f, 1};
  confetti->endColor = {1, 0.2f, 0.5f, 0};
  // At 60 a second and a lifetime of 2.5, about 150 particles are alive at once.
  confetti->emissionRate = 60;
  confetti->startSpeed = 12;
  confetti->gravity = 6;
  confetti->lifetime = 2.5f;
  confetti->startSize = 0.8f;

  auto* sign = GameObject::Create("RampSign", world)->AddComponent<Text>();
  sign->transform().localPosition = {0, 68, 12};
  sign->is3D = true;
  sign->text = "RAMP 1";
  sign->characterSize = 3;
  sign->alignment = TextAnchor::MiddleCenter;
  sign->color = {1, 0.9f, 0.2f, 1};

  // Parked vehicles in rows on the platform, the character in front of them.
  GameObject* parked = GameObject::Create("ParkedVehicles", world);
  const Color paints[] = {{0.85f, 0.1f, 0.1f, 1}, {0.1f, 0.35f, 0.85f, 1}, {0.95f, 0.75f, 0.1f, 1}, {0.1f, 0.7f, 0.3f, 1}, {0.9f, 0.9f, 0.9f, 1}};
  for (int i = 0; i < 40; ++i) {
    // Ten to a row: number 0 stands at x = -22.5, z = -40 and number 39 at x = 22.5, z = -13,
    // behind the character. Integer division picks the row.
    float x = -22.5f + (i % 10) * 5.0f, z = -40 + (i / 10) * 9.0f;
    Vehicle(parked, "Parked" + std::to_string(i + 1), {x, 60, z}, 0, paints[i % 5]);
  }
  Character(world, {0, 60, -2});

  // The city around the ramp: plenty of boxes, most of them out of view at any moment.
  GameObject* city = GameObject::Create("City", world);
  Lcg rng;
  for (int gx = 0; gx < 40; ++gx)
    for (int gz = 0; gz < 40; ++gz) {
      float x = -780 + gx * 40.0f, z = -580 + gz * 40.0f;
      // A skipped cell draws no random numbers, so changing this clear area also changes the
      // blocks that come after it.
      if (std::abs(x) < 60 && z > -120 && z < 380) continue;  // keep the ramp clear
      float h = 8 + rng.Next() * 50;
      float shade = 0.45f + rng.Next() * 0.4f;
      // Widths stay below 28 on a grid of 40, so neighbouring blocks cannot touch. Half the height
      // as centre puts each block on the ground.
      Shape(city, "Block", MeshShape::Box, {x, h * 0.5f, z}, {18 + rng.Next() * 10, h, 18 + rng.Next() * 10},
            {shade, shade * 0.95f, shade * 0.9f, 1});
    }

  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  GameObject* page = UiFactory::CreatePanel(canvas, "DemoPage");
  auto* screen = page->AddComponent<RenderDemoScreen>();
  UiFactory::CreateImage(page, "TitleBar", {0, 1}, {20, -20}, {520, 70}, {0, 0, 0, 0.45f});
  UiFactory::CreateText(page, "Title", "Jexaro render demo", {0, 1}, {40, -25}, {480, 60}, 40, TextAnchor::MiddleLeft);
  screen->counter = UiFactory::CreateText(page, "Counter", "Presses: 0", {0, 1}, {40, -100}, {400, 40}, 28, TextAnchor::MiddleLeft);
  auto* hint = UiFactory::CreateText(page, "Hint", "Arrows/WASD fly, Q/E climb", {0.5f, 0}, {0, 130}, {700, 40}, 26);
  screen->hint = hint->gameObject->AddComponent<CanvasGroup>();
  UiFactory::CreateButton(page, "DemoButton", "Press me", {0.5f, 0}, {-130, 40}, {240, 70})->AddButtonActions(screen);
  UiFactory::CreateButton(page, "QuitButton", "Quit", {0.5f, 0}, {130, 40}, {240, 70}, {0.85f, 0.25f, 0.2f, 1})
      ->AddButtonActions(screen);
  UiFactory::CreateText(page, "VolumeLabel", "Volume", {1, 1}, {-20, -30}, {260, 30}, 24, TextAnchor::MiddleLeft);
  screen->volume = UiFactory::CreateSlider(page, "Volume", {1, 1}, {-20, -65}, {260, 36}, 1);
  UiFactory::CreateText(page, "QualityLabel", "Quality", {1, 1}, {-20, -110}, {260, 30}, 24, TextAnchor::MiddleLeft);
  auto* quality = UiFactory::CreateDropdown(page, "Quality", {"Low", "Medium", "High"}, {1, 1}, {-20, -145}, {260, 44});
  // List entries 0 to 2 stand for quality levels 2 to 4, so the offset here and in the listener
  // must stay the same. The value is set before the listener is added, so showing the current
  // level does not set it again.
  quality->value = QualitySettings::GetQualityLevel() - 2;
  quality->AddListener([](int v) { QualitySettings::SetQualityLevel(v + 2); });
  // The content is 600 high in a 300 high view, so about half the list shows at a time.
  auto* list = UiFactory::CreateScrollView(page, "Vehicles", {1, 1}, {-20, -210}, {260, 300}, {260, 600});
  for (int i = 0; i < 12; ++i)
    UiFactory::CreateText(list->content.get(), "Item", "Vehicle C" + std::to_string(i + 1), {0, 1}, {16, -10 - 50.0f * i}, {230, 44},
                          26, TextAnchor::MiddleLeft);
}
