#include "front_end/daily_bonus_manager.h"

#include <cmath>

#include "front_end/menu.h"
#include "game_state/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"

namespace {
constexpr double kDaySeconds = 24 * 60 * 60;
}  // namespace

std::optional<DateTime> DailyBonusManager::StoredTime() {
  if (!Prefs::HasKey("CurrentTime")) return std::nullopt;
  std::string text = Prefs::GetString("CurrentTime");
  auto parsed = DateTime::Parse(text);
  // A damaged time must not keep the bonus closed for ever: it counts as none.
  if (!parsed) Log::Warning("Daily bonus: stored time \"" + text + "\" is unreadable; treating it as none");
  return parsed;
}

void DailyBonusManager::Awake() {
  obj = this;
  // Day 0 matches no button, so all of them stay disabled until the day has been worked out.
  SetClaimable(0);
}

// Runs after the menu has registered itself, so a closed bonus can bring the menu in.
void DailyBonusManager::Start() {
  obj = this;
  if (!Prefs::HasKey("isWelcomeShown")) Prefs::SetInt("isWelcomeShown", 0);
  if (!Prefs::HasKey("IsTutorialDone")) Prefs::SetInt("IsTutorialDone", 0);
  presentTime = DateTime::Now();
  if (auto stored = StoredTime()) {
    lastTime = *stored;
    // The stored time keeps whole seconds, and so does the difference: a full day is exactly
    // 86400 of them, whatever fraction of a second the clock shows now.
    difference = std::floor(presentTime.SecondsSince(lastTime));
    // Less than a day since the last opening, or the clock was set back: nothing today.
    if (difference < kDaySeconds) {
      if (Menu::obj) Menu::obj->ShowMenu();
      return;
    }
  }
  OpenDailyBonus();
}

void DailyBonusManager::WelcomeOk() {
  Prefs::SetInt("isWelcomeShown", 1);
  OpenForNextDay();
  GameManager::AddCash(1000);
}

void DailyBonusManager::OpenDailyBonus() {
  dailyBonusON = true;
  if (Prefs::GetInt("isWelcomeShown") == 1) OpenForNextDay();
}

// The day is used up by opening the popup, not by claiming: the time stored here starts the next
// 24 hours even if no button is pressed.
void DailyBonusManager::OpenForNextDay() {
  if (dailyBonusPopup) dailyBonusPopup->SetActive(true);
  // The stored counter has no upper limit, so the eighth opening stores 8.
  day = Prefs::HasKey("CurrentDay") ? Prefs::GetInt("CurrentDay") + 1 : 1;
  Prefs::SetInt("CurrentDay", day);
  Prefs::SetString("CurrentTime", DateTime::Now().ToString());
  Invoke("ClaimButtonHandler", 0.5f);
}

void DailyBonusManager::ClaimButtonHandler() {
  // From the seventh opening on, day 7's button is the one enabled. On the ninth, `day` becomes 7
  // in memory while `CurrentDay` keeps 9.
  if (day > 6) {
    day = 7;
    SetClaimable(7);
  } else if (day >= 1) {
    SetClaimable(day);
  }
}

// Enables the button at element `dayNumber` - 1 and disables the others, so day 3 leaves only
// element 2 pressable.
void DailyBonusManager::SetClaimable(int dayNumber) {
  for (std::size_t i = 0; i < claimButtons.size(); ++i) {
    if (!claimButtons[i]) continue;
    if (auto* button = claimButtons[i]->GetComponent<Button>()) button->interactable = static_cast<int>(i) + 1 == dayNumber;
  }
}

static const bool registered = [] {
  Registry::Class<DailyBonusManager>("DailyBonusManager")
      .Static("obj", &DailyBonusManager::obj)
      .Field("presentTime", &DailyBonusManager::presentTime)
      .Field("lastTime", &DailyBonusManager::lastTime)
      .Field("difference", &DailyBonusManager::difference)
      .Field("day", &DailyBonusManager::day)
      .Field("dailyBonusPopup", &DailyBonusManager::dailyBonusPopup)
      .Field("dailyBonusON", &DailyBonusManager::dailyBonusON)
      .Field("claimButtons", &DailyBonusManager::claimButtons)
      .Op("WelcomeOk", &DailyBonusManager::WelcomeOk)
      .Op("OpenDailyBonus", &DailyBonusManager::OpenDailyBonus)
      .Op("ClaimButtonHandler", &DailyBonusManager::ClaimButtonHandler);
  return true;
}();
