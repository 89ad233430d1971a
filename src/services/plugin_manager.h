#pragma once
// The single entry point of the publisher's services layer. It lives in the first scene, keeps
// itself across scene loads, drives the start-up road (connectivity probe, server time,
// configuration, version check, start-up menu ad, ad networks, "BaseScene", then NextScene)
// and offers the game its flat list of operations: ads, toasts, sharing, rating, more games,
// achievements, leaderboard and analytics pages. Operations whose component is not in the
// layer do nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "services/date_time.h"
#include "services/services_types.h"

class PluginManager : public Component {
 public:
  std::string CommonDataURL;
  std::string BaseDataURL;
  static inline Ref<PluginManager> Instance;
  bool isPotraitGame = false;
  std::string NextScene;
  float lastShown = 0;
  bool isInternetAvailable = false;
  std::optional<DateTime> currentDateTime;  // unset until the server time routine has run
  ADS LoadedAd = ADS::NONE;
  static inline int RotationInterstitialAdsPreference = -1;
  static inline int RotationRewardedAdsPreference = -1;
  int RequestInterstitialIndex = 0;
  int BackupRotationalInterstitialAdsCountInGame = 0;
  int BackupRotationalRewardedAdsCountInGame = 0;
  ADS LoadedRewardedAd = ADS::NONE;
  int RewardedVideoAdIndex = 0;
  int RewardedVideoAdsCount = 0;
  RewardType_Velmora RewardPlacement = RewardType_Velmora::Revive;
  // Seconds of wall clock that the start-up road may wait on the services server in all
  // (StartUpBudget); started when the façade starts.
  float startUpTimeOut = 10.0f;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // --- ads -------------------------------------------------------------------------------
  void RequestInterstitial();
  void ShowInterstialAd();
  void ShowLevelCompletedInterstitialAd();
  void ShowLevelFailedInterstitialAd();
  void ShowPauseToHomeInterstitalAd();
  void RequestRewardedVideoAd();
  void ShowRewardedVideoAd(RewardType_Velmora placement);
  // Whether an interstitial of any network may cover the game now: never before the player's
  // tutorial is done, and only the configured gap after the last one (logged when not).
  bool MayShowInterstitial() const;
  // An interstitial (or the start-up menu ad) has just covered the game.
  void NoteInterstitialShown();

  // --- the mediation's own steps (adapters call the two advances) --------------------------
  void RequestInterstitial(int index);
  void RequestRotationInterstitialAd();
  void AdvanceInterstitialSource();
  void RequestRewardedVideoAd(int index);
  void RequestRotationRewardedAd();
  void AdvanceRewardedSource();

  // --- native helper ---------------------------------------------------------------------
  void ShowToast(const std::string& msg);
  void ShowLoading();
  void DismissLoading();
  void NativeShare(::NativeShare target);
  void RateUS();
  // The player rated the game, from whichever prompt: no rate prompt asks again. Kept in both
  // records the prompts read ("RateGiven" and the layer's GameData).
  static void MarkGameRated();
  static bool IsGameRated();
  void MoreGames();
  void ShowRatePopUp();
  void ShowRatePopUp(int levelNumber);
  void ShowSharePopUp();
  void ShowSharePopUp(int levelNumber);

  // --- Play Games, Facebook, analytics -----------------------------------------------------
  void ShowAcheivments();
  void ShowLeaderboard();
  void UnlockAchievment(const std::string& id);
  void PushScoreToLeaderboard(const std::string& id, uint64_t score);
  void GoogleSignIn();
  void GoogleSignInOnStart();
  void FacebookLogin(FacebookSignIn signIn);
  void SetReachedPage(Page page);
  void SetReachedPage(Page page, int levelNumber);
  void SetReachedPage(const std::string& page);
  void SetReachedPage(const std::string& page, int levelNumber);

  // --- server time -----------------------------------------------------------------------
  // The fetched server time plus the seconds since the application started.
  DateTime CurrentDateTime() const;
  // "day-month-year#hours:minutes:seconds"; nothing for text of another form or an impossible date.
  static std::optional<DateTime> StringToDateTime(const std::string& text);

  // --- the start-up road -------------------------------------------------------------------
  void OnInternetChecked(bool available);
  void RequestingServerData();
  void OnServerDataLoaded();
  void CheckGameUpdatedVersion();
  void OnUpdateVersionCancel();
  void ContinueToGame();
  void LoadNextScene();
  void OnDataLoaded();
  void OnVelmoraAdLoaded();
  void OnAdmobInitialized();
  // The game's first scene, after the start-up menu ad.
  void LoadGameScene();

  // --- callbacks from inside the layer ------------------------------------------------------
  void OnRewardedVideoFinished();
  void OnRewardVideoMiddleClosed();
  void OnSignIn(bool success);
  void OnSignOut(bool success);
  void OnNoAdsFound();

  // Writes the default configuration records to the log, the reference for the packaged copies.
  void CreateDefaultServerJSON();

  // How long the road waits in the first scene for the start-up menu ad (the AdMob
  // interstitial's load or the house-ad picture) before it goes on without it; seconds of the
  // wall clock.
  static inline float StartupAdAnswerTimeout = 10;

 private:
  Routine HitServer();
  Routine WaitForStartupAdAnswer();
  Routine ShowWhenButtonsHaveArrived();
  std::optional<double> lastInterstitialAt_;  // real time of the last interstitial shown
  bool waitingForButtons_ = false;
  bool nextSceneLoading_ = false;  // the road has gone on from the first scene
  int interstitialAttempts_ = -1;  // entries tried within one interstitial request; -1 outside one
  int rewardedAttempts_ = -1;
};
