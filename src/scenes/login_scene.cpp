/*
 * Lays out the sign-in canvas and routes its three buttons to one LoginSceneCalls component, which
 * lives on the canvas itself.
 */
#include "scenes/login_scene.h"

#include "front_end/login_scene_calls.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"

void BuildLoginScene(Scene&) {
  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  UiFactory::CreatePanel(canvas, "Backdrop", {0.08f, 0.12f, 0.2f, 1});
  UiFactory::CreateText(canvas, "Title", "Jexaro", {0.5f, 0.5f}, {0, 200}, {900, 120}, 80);
  UiFactory::CreateText(canvas, "Subtitle", "Sign in to keep your name on the leaderboard", {0.5f, 0.5f}, {0, 110},
                        {900, 50}, 30);
  auto* calls = canvas->AddComponent<LoginSceneCalls>();
  struct Entry {
    const char* name;
    const char* label;
    Color color;
  };
  // The name serves twice, as the button's object name and as the operation that AddListener asks
  // of LoginSceneCalls, so renaming an entry changes what its press calls.
  const Entry buttons[] = {{"Guest", "PLAY AS GUEST", {0.35f, 0.38f, 0.45f, 1}},
                           {"Facebook", "FACEBOOK", {0.23f, 0.35f, 0.6f, 1}},
                           {"Twitter", "TWITTER", {0.11f, 0.63f, 0.95f, 1}}};
  // Buttons stand at y -10, -110 and -210; at 84 high that leaves gaps of 16.
  for (int i = 0; i < 3; ++i)
    UiFactory::CreateButton(canvas, buttons[i].name, buttons[i].label, {0.5f, 0.5f}, {0, -10.0f - 100.0f * i}, {420, 84},
                            buttons[i].color)
        ->AddListener(calls, buttons[i].name);
}
