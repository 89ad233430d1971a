/*
 * Builds two menu scenes of the classic mode, whose buttons turn pages or load the next scene. The
 * main menu keeps three pages under one UIManager, which gets them as Menu, Upgrade and Settings
 * and whose methods the buttons name. BuildGarage fills the garage page around a
 * CharacterSelection that holds prices, titles and displays in matching order. The level page
 * reads the unlocked count once, while it is built, and stores the chosen level in Prefs just
 * before loading the run.
 */
#include "scenes/classic_scenes.h"

#include <string>

#include "front_end/back_key.h"
#include "front_end/character_selection.h"
#include "front_end/front_end_data.h"
#include "front_end/screen_kit.h"
#include "front_end/ui_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"

using namespace ScreenKit;

namespace {

constexpr int kClassicLevels = 6;

Button* SceneButton(GameObject* parent, const std::string& name, const std::string& caption, const std::string& scene,
                    Vector2 anchor, Vector2 position, Color color) {
  Button* b = UiFactory::CreateButton(parent, name, caption, anchor, position, kButton, color);
  // The scene name is captured by value because the listener runs after this call has returned.
  b->AddListener("load " + scene, [scene] { SceneManager::LoadScene(scene); });
  return b;
}

// One page of the classic vehicle screen: a display per vehicle, paging, buy and play.
void BuildGarage(GameObject* page, UIManager* pages, Button*& back) {
  auto* garage = page->AddComponent<CharacterSelection>();
  std::vector<ClassicVehicleEntry> vehicles = FrontEndData::ClassicVehicles();
  // Emptied first, because a title already in the list would shift the new ones against the prices
  // and displays of the same index.
  garage->AllTitles.clear();
  const Color paints[] = {{0.9f, 0.25f, 0.2f}, {0.2f, 0.5f, 0.95f}, {0.95f, 0.8f, 0.2f}, {0.3f, 0.8f, 0.4f}, {0.8f, 0.4f, 0.9f}};
  for (std::size_t k = 0; k < vehicles.size(); ++k) {
    garage->VehiclePrices.push_back(vehicles[k].price);
    garage->AllTitles.push_back(vehicles[k].title);
    // Each display is placed at the same spot, so just one should be visible at a time.
    GameObject* display = Panel(page, "Vehicle" + std::to_string(k + 1), kCenter, {0, 60}, {520, 220});
    // Five paints go round by remainder: a sixth vehicle, k = 5, takes the first one again.
    Panel(display, "Body", kCenter, {0, -10}, {380, 80}, paints[k % 5]);
    Panel(display, "Cabin", kCenter, {-20, 55}, {200, 60}, paints[k % 5]);
    Panel(display, "WheelFront", kCenter, {120, -60}, {70, 70}, {0.1f, 0.1f, 0.12f, 1});
    Panel(display, "WheelBack", kCenter, {-120, -60}, {70, 70}, {0.1f, 0.1f, 0.12f, 1});
    garage->AllVehicles.emplace_back(display);
  }
  Label(page, "Title", "CLASSIC GARAGE", kTop, {0, -30}, {700, 70}, 48);
  garage->VehicleNameText = Label(page, "VehicleName", "", kCenter, {0, -90}, {400, 60}, 44, Skin().highlight);
  garage->VehiclePriceText = Label(page, "VehiclePrice", "", kCenter, {0, -145}, {400, 50}, 32);
  GameObject* coins = Panel(page, "CoinsBox", kTopRight, {-24, -24}, {260, 64});
  Label(coins, "Caption", "COINS", kLeft, {14, 0}, {100, 50}, 24, Skin().muted);
  garage->TotalCoinsText = Label(coins, "TotalCoins", "0", kRight, {-14, 0}, {140, 50}, 32, Skin().highlight);
  garage->Prevbtn = Bound(garage, "Prev", page, "Prevbtn", "<", kLeft, {24, 40}, {110, 110}, Skin().blue)->gameObject;
  garage->Nextbtn = Bound(garage, "Next", page, "Nextbtn", ">", kRight, {-24, 40}, {110, 110}, Skin().blue)->gameObject;
  // Buy and Play occupy the same place, so showing both would cover one with the other.
  garage->Buy = Bound(garage, "BuyVehicle", page, "Buy", "BUY", kBottom, {0, 30}, kButton, Skin().green)->gameObject;
  garage->Play = Bound(garage, "Continue", page, "Play", "PLAY", kBottom, {0, 30}, kButton)->gameObject;
  // Handed out through the reference, since the caller needs this button for its BackKey list.
  back = Bound(garage, "OnBackBtnClicked", page, "Back", "BACK", kTopLeft, {24, -24}, kSmallButton, Skin().grey);
  (void)pages;
}

}  // namespace

void BuildClassicMainMenuScene(Scene&) {
  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  GameObject* root = Page(canvas, "ClassicMenu", Skin().backdrop);
  auto* pages = root->AddComponent<UIManager>();

  GameObject* menu = Page(root, "MenuPage");
  pages->Menu = menu;
  Label(menu, "Title", "JEXARO CLASSIC", kTop, {0, -60}, {800, 90}, 64, Skin().highlight);
  Bound(pages, "ShowUpgrade", menu, "GarageBtn", "GARAGE", kCenter, {0, 40}, kButton);
  Bound(pages, "ShowSettings", menu, "ClassicSettingsBtn", "SETTINGS", kCenter, {0, -60}, kButton, Skin().blue);
  SceneButton(menu, "HomeBtn", "MAIN MENU", "Menu", kCenter, {0, -160}, Skin().grey);

  GameObject* garage = Page(root, "UpgradePage", Color::clear(), false);
  pages->Upgrade = garage;
  // Filled in by BuildGarage, so the BackKey list below has to be made after that call.
  Button* garageBack = nullptr;
  BuildGarage(garage, pages, garageBack);

  GameObject* settings = Page(root, "SettingsPage", Color::clear(), false);
  pages->Settings = settings;
  Label(settings, "Title", "CLASSIC SETTINGS", kTop, {0, -60}, {800, 80}, 52);
  Label(settings, "Text", "Sound and quality are set on the main menu's settings page.", kCenter, {0, 20}, {900, 60});
  Button* settingsBack = Bound(pages, "ShowMenu", settings, "SettingsBack", "BACK", kBottom, {0, 40}, kSmallButton, Skin().grey);

  // One BackKey on the canvas is given the back buttons of both sub-pages; the menu page has no
  // button in the list.
  canvas->AddComponent<BackKey>()->buttons = {Ref<Button>(settingsBack), Ref<Button>(garageBack)};
}

void BuildLevelSelectionScene(Scene&) {
  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  GameObject* page = Page(canvas, "LevelsPage", Skin().backdrop);
  Label(page, "Title", "CLASSIC LEVELS", kTop, {0, -40}, {800, 80}, 56);
  // Falls back to vehicle 1 when nothing is stored, and is read once, while the page is built.
  Label(page, "Vehicle", "Vehicle " + std::to_string(Prefs::GetInt("SelVehicle", 1)), kTop, {0, -110}, {600, 50}, 30,
        Skin().muted);
  // With nothing saved the count is 1, so level 1 alone is open.
  int unlocked = Prefs::GetInt("TotalRampsUnlocked", 1);
  for (int n = 1; n <= kClassicLevels; ++n) {
    // Three columns 300 apart in two rows: level 1 lands at -300, 60 and level 5, with 4 % 3 - 1 =
    // 0, at 0, -80.
    float x = ((n - 1) % 3 - 1) * 300.0f, y = (n <= 3 ? 60.0f : -80.0f);
    Button* level = UiFactory::CreateButton(page, "Level" + std::to_string(n), "LEVEL " + std::to_string(n), kCenter,
                                            {x, y}, {260, 110}, n <= unlocked ? Skin().primary : Skin().grey);
    // Uses the same test as the colour above, so a level drawn in grey is also one that cannot be
    // pressed.
    level->interactable = n <= unlocked;
    // n is captured by value, as the loop variable is gone by the time the button is pressed.
    level->AddListener("play level " + std::to_string(n), [n] {
      Prefs::SetInt("isPlayingTempLevel", 0);
      Prefs::SetInt("SelectedRamp", n);
      // Loaded last, so that both values are set before the next scene can read them.
      SceneManager::LoadScene("GamePlay");
    });
  }
  Button* back = SceneButton(page, "Back", "BACK", "MainMenu", kTopLeft, {24, -24}, Skin().grey);
  page->AddComponent<BackKey>()->buttons = {Ref<Button>(back)};
}
