/*
 * Builds the achievements or leaderboard panel from a title and ready-made text lines. Show
 * removes any earlier screen, creates a canvas that survives scene loads and fills it; Close
 * destroys that canvas with everything on it.
 */
#include "platform/sdk/play_games/play_games_screen.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"

namespace {
const bool registered = [] {
  Registry::Class<PlayGamesScreen>("PlayGamesScreen")
      .Field("title", &PlayGamesScreen::title)
      .Field("rows", &PlayGamesScreen::rows)
      .Op("Close", &PlayGamesScreen::Close);
  return true;
}();

// Limits the lines drawn, not the data: with 14 entries ten are shown, while the rows field and
// the log still count 14.
constexpr std::size_t kMaxRows = 10;
}  // namespace

PlayGamesScreen* PlayGamesScreen::Show(const std::string& title, const std::vector<std::string>& rows) {
  for (GameObject* old : GameObject::FindAllByName("PlayGamesScreen")) GameObject::Destroy(old);
  GameObject* root = UiFactory::CreateCanvas("PlayGamesScreen", 900);
  GameObject::DontDestroyOnLoad(root);
  auto* screen = root->AddComponent<PlayGamesScreen>();
  screen->title = title;
  screen->rows = rows;

  GameObject* backdrop = UiFactory::CreatePanel(root, "Backdrop", {0, 0, 0, 0.7f});
  GameObject* box = UiFactory::CreateImage(backdrop, "Box", {0.5f, 0.5f}, {0, 0}, {1000, 640}, {0.95f, 0.96f, 0.98f, 1})->gameObject;
  UiFactory::CreateImage(box, "Header", {0.5f, 1}, {0, 0}, {1000, 90}, {0.06f, 0.55f, 0.32f, 1});
  UiFactory::CreateText(box, "Title", "Play Games  |  " + title, {0.5f, 1}, {0, -5}, {940, 80}, 36);
  std::size_t shown = std::min(rows.size(), kMaxRows);
  // Lines are 44 high and 46 apart: Row1 sits at -115, Row2 at -161 and Row10 at -529, inside a
  // box 640 high.
  for (std::size_t i = 0; i < shown; ++i)
    UiFactory::CreateText(box, "Row" + std::to_string(i + 1), rows[i], {0.5f, 1}, {0, -115 - 46.0f * i}, {920, 44}, 26,
                          TextAnchor::MiddleLeft, {0.1f, 0.1f, 0.12f, 1});
  // The listener holds a Ref and tests it, so a click that comes after the screen is gone does
  // nothing.
  Ref<PlayGamesScreen> self(screen);
  UiFactory::CreateButton(box, "PlayGamesClose", "Close", {0.5f, 0}, {0, 50}, {240, 70}, {0.06f, 0.55f, 0.32f, 1})
      ->AddListener("Close", [self] {
        if (self) self->Close();
      });
  Log::Info("Play Games screen: " + title + " (" + std::to_string(rows.size()) + " entries)");
  return screen;
}

void PlayGamesScreen::Close() { GameObject::Destroy(gameObject); }
