#pragma once
// The level-complete screen of the gameplay scene. Clearing the newest ramp unlocks the next one
// at once; a level-clear popup then offers a bigger payout for a rewarded video before the final
// page pays the ramp's reward. The screen also owns the rewards that belong to the end of a ramp
// (bigger payout, double reward, lucky reward), the rate, share and free-character popups, the
// leaderboard push and the progress achievements.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"
#include "services/game_constants_velmora.h"

class GameObject;

class NewLcManager : public Component {
 public:
  static inline Ref<NewLcManager> inst;
  static inline std::string subject = "Jexaro";
  // The game's page in the store.
  static inline std::string body =
      std::string(GameConstants_Velmora::StoreDetailsWebLink) + GameConstants_Velmora::ApplicationPackageId;

  // Play Games configuration: the cash leaderboard and the ramp achievements unlocked at 3, 5,
  // 7, 9 and 11 unlocked ramps.
  static inline const std::string leaderboardId = "CgkIjexaro_leaderboard_cash";
  static inline const std::array<std::string, 5> achievementIds = {
      "CgkIjexaro_ach_ramps3", "CgkIjexaro_ach_ramps5", "CgkIjexaro_ach_ramps7",
      "CgkIjexaro_ach_ramps9", "CgkIjexaro_ach_ramps11"};

  // The reward of the page opened with T ramps unlocked is entry T - 1. T reaches 19 for a
  // moment when ramp 18 is cleared, hence 19 entries.
  static constexpr int RewardCount = 19;
  static std::vector<int> DefaultCompleteCash();

  std::vector<int> completeCash = DefaultCompleteCash();
  Ref<GameObject> levelClearObj;
  Ref<Text> levelClearCashText;
  Ref<GameObject> effetcsObj;
  Ref<GameObject> lcObj;
  Ref<GameObject> lcBg;
  Ref<GameObject> doubleCash;
  Ref<GameObject> freeCash;
  Ref<GameObject> shareBtn;
  Ref<GameObject> PlayBtn;
  Ref<GameObject> backBtn;
  Ref<Text> skillText;
  Ref<Text> damageText;
  Ref<Text> totalText;
  Ref<Text> totalCash;
  // The level-clear video's extra cash, a row of the page shown only when it was paid.
  Ref<GameObject> videoBonusRow;
  Ref<Text> videoBonusText;
  Ref<Text> runSummary;  // what the player pulled off: airtime, longest jump, top speed, flips
  std::vector<Ref<GameObject>> allBgSounds;
  Ref<GameObject> completeSound;
  Ref<GameObject> controlsCanvas;
  Ref<GameObject> rateUsObj;
  Ref<GameObject> doubleRewardObj;
  Ref<GameObject> SharePopUp;
  Ref<GameObject> UnlockCharPopUp;

  void Awake() override;
  void Update() override;

  void ShowLC();
  void ShowFinalLc();
  void LcAnims();
  void CheckAch();
  void ButtonActions(const std::string& clickedButton);

  // Rewarded-video callbacks, delivered only for a video watched to the end.
  void LevelClearDoubleCash();
  void DoubleReward();
  void LuckyReward();

  void FShare();
  void fbshareBUTTON();
  void CloseSharePopUp();
  void UnlockCharPopUpClose();

 private:
  // The table entry at `index`, or nothing (with an error in the log) when the table has none:
  // a missing entry pays nothing rather than reading past the table.
  std::optional<int> CashAt(int index) const;
  // Leaves for the ramp screen with the newest unlocked ramp selected.
  void GoOn();
  // "TotalRampsUnlocked" as this screen sees it: clearing ramp 18 counts 19 while the level-clear
  // popup is open (its reward is the table's last entry), but the store never holds more than 18.
  int Unlocked() const;
  int videoBonusPaid_ = 0;          // the level-clear video's extra, paid before the final page
  int clearedCount_ = 0;            // the raised count while the level-clear popup is open, else 0
  bool doubleRewardPaid_ = false;   // the final page's double reward has been paid since it opened
};
