/*
 * Switches between four menu pages by activating one and deactivating the others through ShowOnly.
 * The overlays are outside that list, so changing page leaves them as they are. The static
 * defaultpage is a request that Awake reads, and ShowLevels clears it once served.
 */
#include "front_end/ui_manager.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

void UIManager::Awake() {
  obj = this;
  if (defaultpage == "levels") ShowLevels();
}

// Pages are compared by pointer, and unassigned ones are skipped. An unassigned target matches no
// assigned page, so all assigned pages are hidden.
void UIManager::ShowOnly(const Ref<GameObject>& page) {
  for (auto* p : {&Menu, &SelectLevel, &Upgrade, &Settings})
    if (*p) (*p)->SetActive(p->get() == page.get());
}

void UIManager::ShowMenu() {
  ShowOnly(Menu);
  defaultpage = "";
}

void UIManager::ShowLevels() {
  ShowOnly(SelectLevel);
  defaultpage = "";
}

void UIManager::ShowUpgrade() { ShowOnly(Upgrade); }

void UIManager::ShowSettings() {
  ShowOnly(Settings);
  defaultpage = "";
}

void UIManager::ShowFail() {
  if (LevelFail) LevelFail->SetActive(true);
}

void UIManager::ShowComplete() {
  if (LevelComplete) LevelComplete->SetActive(true);
}

void UIManager::ShowPause() {
  if (Pause) Pause->SetActive(true);
}

static const bool registered = [] {
  Registry::Class<UIManager>("UIManager")
      .Static("obj", &UIManager::obj)
      .Static("defaultpage", &UIManager::defaultpage)
      .Op("ShowMenu", &UIManager::ShowMenu)
      .Op("ShowLevels", &UIManager::ShowLevels)
      .Op("ShowUpgrade", &UIManager::ShowUpgrade)
      .Op("ShowSettings", &UIManager::ShowSettings)
      .Op("ShowFail", &UIManager::ShowFail)
      .Op("ShowComplete", &UIManager::ShowComplete)
      .Op("ShowPause", &UIManager::ShowPause);
  return true;
}();
