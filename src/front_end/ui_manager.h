#pragma once
// The classic menu's page switcher: exactly one of its four pages shows at a time, and the
// result overlays come up over whatever is showing.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class UIManager : public Component {
 public:
  static inline Ref<UIManager> obj;
  // "levels" opens the switcher on the levels page once.
  static inline std::string defaultpage;

  Ref<GameObject> Menu, SelectLevel, Upgrade, Settings;
  Ref<GameObject> LevelFail, LevelComplete, Pause;

  void Awake() override;
  void ShowMenu();
  void ShowLevels();
  void ShowUpgrade();
  void ShowSettings();
  void ShowFail();
  void ShowComplete();
  void ShowPause();

 private:
  void ShowOnly(const Ref<GameObject>& page);
};
