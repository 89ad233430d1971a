#pragma once
// The daily bonus on the main menu: a popup with seven day buttons that pays a growing amount
// once a day (the menu's ClaimButtonClick pays it), due 24 hours after the previous one opened.
// The welcome popup of the very first visit (the scene shows it) pays 1000 and opens day 1.
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "services/date_time.h"

class GameObject;

class DailyBonusManager : public Component {
 public:
  static inline Ref<DailyBonusManager> obj;

  DateTime presentTime;
  DateTime lastTime;
  double difference = 0;  // seconds from the last opening to now
  int day = 0;
  Ref<GameObject> dailyBonusPopup;
  bool dailyBonusON = false;
  std::vector<Ref<GameObject>> claimButtons;  // element d-1 is day d's button

  void Awake() override;
  void Start() override;

  void WelcomeOk();
  void OpenDailyBonus();
  void ClaimButtonHandler();

  // The stored opening time; nothing when absent or not in the stored form.
  static std::optional<DateTime> StoredTime();

 private:
  void OpenForNextDay();
  void SetClaimable(int dayNumber);
};
