/*
 * Keeps the settings page, the stored preferences and the running game in step. OnEnable fills in
 * missing preferences and sets the controls from the stored values; button handlers then apply a
 * choice and redraw its pair of objects. Sound works differently: Update copies the slider into
 * the preference each frame and takes the volume from there. ApplyStoredLevels is static, so
 * stored levels can be applied without a page.
 */
#include "front_end/settings_handler.h"

#include <algorithm>

#include "front_end/screen_kit.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/quality_settings.h"
#include "platform/storage/prefs.h"
#include "platform/ui/slider.h"
#include "platform/window/display_settings.h"
#include "run/jump_slow_motion.h"

using ScreenKit::Show;

void SettingsHandler::CreateDefaults() {
  if (!Prefs::HasKey("CurrentQualityLevel")) Prefs::SetInt("CurrentQualityLevel", 2);
  if (!Prefs::HasKey("CurrentSoundLevel")) Prefs::SetFloat("CurrentSoundLevel", 1.0f);
}

void SettingsHandler::ApplyStoredLevels() {
  int quality = Prefs::GetInt("CurrentQualityLevel");
  if (quality >= 2 && quality <= 4) QualitySettings::SetQualityLevel(quality);
  // The clamp keeps a damaged preference from reaching the listener: a stored 1.7 plays at 1.0 and
  // -0.5 is silent.
  AudioListener::volume = std::clamp(Prefs::GetFloat("CurrentSoundLevel", 1.0f), 0.0f, 1.0f);
}

// The page opens every time the settings are shown.
void SettingsHandler::OnEnable() {
  // Comes before the reads below, so a first visit finds quality 2 and full volume instead of
  // absent keys.
  CreateDefaults();
  ShowTab(true);
  int quality = Prefs::GetInt("CurrentQualityLevel");
  // Goes through SelectQuality, which also stores and applies the level. With a stored value
  // outside 2 to 4 nothing is selected or rewritten, and the buttons stay as they were.
  if (quality >= 2 && quality <= 4) SelectQuality(quality);
  // The slider must take the stored level here, because Update writes the slider's value back and
  // would otherwise replace the player's level.
  if (soundSlider) soundSlider->value = Prefs::GetFloat("CurrentSoundLevel", 1.0f);
  ShowDisplay(DisplaySettings::FullScreen());
  ShowSlowMotion(JumpSlowMotion::Enabled());
}

void SettingsHandler::Update() {
  // The volume follows the stored level, which the slider writes after it: a move of the
  // slider is heard one frame later.
  AudioListener::volume = std::clamp(Prefs::GetFloat("CurrentSoundLevel", 1.0f), 0.0f, 1.0f);
  if (soundSlider) Prefs::SetFloat("CurrentSoundLevel", soundSlider->value);
  // F11 may switch the display while the page is open.
  ShowDisplay(Prefs::GetInt(DisplaySettings::kModeKey) == 1);
}

void SettingsHandler::WindowMode() {
  DisplaySettings::SetFullScreen(false);
  ShowDisplay(false);
}

void SettingsHandler::FullScreenMode() {
  DisplaySettings::SetFullScreen(true);
  ShowDisplay(true);
}

void SettingsHandler::SlowMotionOn() {
  JumpSlowMotion::SetEnabled(true);
  ShowSlowMotion(true);
}

void SettingsHandler::SlowMotionOff() {
  JumpSlowMotion::SetEnabled(false);
  ShowSlowMotion(false);
}

// A choice has a plain object and a selected one, of which one is visible. With slow motion on,
// the selected "on" and the plain "off" are showing, so the plain object marks the option still
// open to choose.
void SettingsHandler::ShowSlowMotion(bool on) {
  Show(slowMotionOn, !on);
  Show(slowMotionOnSelected, on);
  Show(slowMotionOff, on);
  Show(slowMotionOffSelected, !on);
}

void SettingsHandler::ShowDisplay(bool full) {
  Show(windowed, full);
  Show(windowedSelected, !full);
  Show(fullScreen, !full);
  Show(fullScreenSelected, full);
}

void SettingsHandler::LowQuality() { SelectQuality(2); }
void SettingsHandler::MediumQuality() { SelectQuality(3); }
void SettingsHandler::HighQuality() { SelectQuality(4); }

// Levels run from 2 (low) to 4 (high), the range that ApplyStoredLevels accepts. Level 3 shows
// mediumSelected beside the plain low and high buttons, then is stored and applied at once.
void SettingsHandler::SelectQuality(int level) {
  Show(low, level != 2);
  Show(lowSelected, level == 2);
  Show(medium, level != 3);
  Show(mediumSelected, level == 3);
  Show(high, level != 4);
  Show(highselected, level == 4);
  Prefs::SetInt("CurrentQualityLevel", level);
  QualitySettings::SetQualityLevel(level);
}

void SettingsHandler::ButtonActions(const std::string& clickedButton) {
  if (clickedButton == "options") ShowTab(true);
  else if (clickedButton == "about") ShowTab(false);
}

// The same pairing for tabs, with the tab contents switched alongside: true shows optionsObj and
// hides aboutObj, false does the reverse.
void SettingsHandler::ShowTab(bool optionsTab) {
  Show(options, !optionsTab);
  Show(optionsSelected, optionsTab);
  Show(about, optionsTab);
  Show(aboutSelected, !optionsTab);
  Show(optionsObj, optionsTab);
  Show(aboutObj, !optionsTab);
}

static const bool registered = [] {
  Registry::Class<SettingsHandler>("SettingsHandler")
      .Field("soundSlider", &SettingsHandler::soundSlider)
      .Op("LowQuality", &SettingsHandler::LowQuality)
      .Op("MediumQuality", &SettingsHandler::MediumQuality)
      .Op("HighQuality", &SettingsHandler::HighQuality)
      .Op("WindowMode", &SettingsHandler::WindowMode)
      .Op("FullScreenMode", &SettingsHandler::FullScreenMode)
      .Op("SlowMotionOn", &SettingsHandler::SlowMotionOn)
      .Op("SlowMotionOff", &SettingsHandler::SlowMotionOff)
      .Op("ButtonActions", &SettingsHandler::ButtonActions)
      .StaticOp("ApplyStoredLevels", &SettingsHandler::ApplyStoredLevels);
  return true;
}();
