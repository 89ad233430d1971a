#pragma once
// The menu's settings page: three graphics quality levels that take effect at once, the sound
// slider (the master volume), the display (in a window or full screen, kept; F11 switches it
// too), slow motion on the longest jumps (on or off, kept) and an about tab.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;
class Slider;

class SettingsHandler : public Component {
 public:
  Ref<GameObject> options, optionsSelected, about, aboutSelected;
  Ref<GameObject> low, lowSelected, medium, mediumSelected, high, highselected;
  Ref<GameObject> optionsObj, aboutObj;
  Ref<GameObject> windowed, windowedSelected, fullScreen, fullScreenSelected;
  Ref<GameObject> slowMotionOn, slowMotionOnSelected, slowMotionOff, slowMotionOffSelected;
  Ref<Slider> soundSlider;

  void OnEnable() override;
  void Update() override;

  void LowQuality();
  void MediumQuality();
  void HighQuality();
  void WindowMode();
  void FullScreenMode();
  void SlowMotionOn();
  void SlowMotionOff();
  void ButtonActions(const std::string& clickedButton);

  // "CurrentQualityLevel" = 2 and "CurrentSoundLevel" = 1.0 where absent.
  static void CreateDefaults();
  // The stored quality level (2, 3 or 4; any other leaves the renderer alone) and sound level
  // applied to the renderer and the master volume: at every start of the game and of the menu.
  static void ApplyStoredLevels();

 private:
  void SelectQuality(int level);
  void ShowTab(bool optionsTab);
  void ShowDisplay(bool full);
  void ShowSlowMotion(bool on);
};
