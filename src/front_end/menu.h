#pragma once
// The main menu: applies the stored quality and sound level, animates its buttons in once the
// daily bonus is dealt with while the camera drifts over the scenery, and leads to the
// character screen, the race, settings, help, the theme scenes and the services' pages.
#include <array>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "services/game_constants_velmora.h"

class GameObject;

class Menu : public Component {
 public:
  static inline Ref<Menu> obj;
  static inline std::string subject = "Jexaro";
  // The game's page in the store.
  static inline std::string body =
      std::string(GameConstants_Velmora::StoreDetailsWebLink) + GameConstants_Velmora::ApplicationPackageId;
  static inline std::string loadedlevelname;

  Ref<GameObject> mpage;
  Ref<GameObject> setpage;
  Ref<GameObject> helppage;
  Ref<GameObject> helpblackbg;
  Ref<GameObject> ThemeSelection;
  Ref<GameObject> loading;
  Ref<GameObject> popcoins;
  Ref<GameObject> title;
  Ref<GameObject> moregames;
  Ref<GameObject> helpbtn;
  Ref<GameObject> settings;
  Ref<GameObject> AchBtn;
  Ref<GameObject> LdbBnt;
  Ref<GameObject> startgame;
  Ref<GameObject> multiPlaterBtn;
  Ref<GameObject> cam;
  std::array<int, 7> dailyCoins{};

  void Awake() override;
  void Start() override;

  void OnPlayClick();
  void GameScene();
  void MultiPlayer();
  void ThemeSelectionOn();
  void CityThemeButton();
  void AvatarThemeButton();
  void StartGame();
  void OnSettingsClick();
  void newSettingsClick();
  void OnHelpClick();
  void OnHomeClick();
  void OnMoreGamesClick();
  void Ach();
  void Ldb();
  void MenuFbShare();
  void sharefbbutton();
  void popcoinsclose();
  void ClaimButtonClick();
  void ShowMenu();
  void SetBlinker();
  void RestoreImg();

 private:
  void MoveCamera();
};
