/*
 * Carries the application from the first scene into the game and passes the game's requests on to
 * the service components. The connectivity answer picks the route: offline, local data is loaded
 * and NextScene opens at once; online, the configuration load starts, and OnServerDataLoaded leads
 * on to the version check, the start-up menu ad and LoadNextScene. The stages are joined by public
 * callbacks rather than one long routine, so a stage that gets no callback holds the road unless a
 * timeout covers it. The waits share StartUpBudget, and nextSceneLoading_ lets the last step
 * happen once.
 */
#include "services/plugin_manager.h"

#include <chrono>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/http/http_client.h"
#include "platform/http/network_reachability.h"
#include "platform/json/json.h"
#include "platform/json/json_fields.h"
#include "platform/core/log.h"
#include "platform/native/native_functionalities.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/storage/prefs.h"
#include "services/ads/admob_handler_velmora.h"
#include "services/ads/bridge_manager_velmora.h"
#include "services/ads/facebook_ads_handler.h"
#include "services/ads/iron_source_handler.h"
#include "services/ads/menu_ad_handler_velmora.h"
#include "services/ads/velmora_ad_handler_velmora.h"
#include "services/ads/vungle_ad_handler_velmora.h"
#include "services/game_constants_velmora.h"
#include "services/main_thread.h"
#include "services/game_data_handler.h"
#include "services/analytics_handler_velmora.h"
#include "services/facebook_handler_velmora.h"
#include "services/internet_handler.h"
#include "services/server_data_handler.h"
#include "services/social/google_play_games_handler.h"
#include "services/start_up_budget.h"
#include "services/track_installs_handler.h"
#include "services/velmora_lib_handler_velmora.h"

namespace {

// The bool exists so that this lambda runs while the program's globals are initialized, before any
// scene needs the class by name. RequestInterstitial and RequestRewardedVideoAd also have
// overloads taking an index, so the casts pick the ones without arguments.
const bool registered = [] {
  Registry::Class<PluginManager>("PluginManager")
      .Field("CommonDataURL", &PluginManager::CommonDataURL)
      .Field("BaseDataURL", &PluginManager::BaseDataURL)
      .Static("Instance", &PluginManager::Instance)
      .Field("isPotraitGame", &PluginManager::isPotraitGame)
      .Field("NextScene", &PluginManager::NextScene)
      .Field("lastShown", &PluginManager::lastShown)
      .Field("isInternetAvailable", &PluginManager::isInternetAvailable)
      .Field("startUpTimeOut", &PluginManager::startUpTimeOut)
      .Field("currentDateTime", &PluginManager::currentDateTime)
      .Field("LoadedAd", &PluginManager::LoadedAd)
      .Static("RotationInterstitialAdsPreference", &PluginManager::RotationInterstitialAdsPreference)
      .Static("RotationRewardedAdsPreference", &PluginManager::RotationRewardedAdsPreference)
      .Field("RequestInterstitialIndex", &PluginManager::RequestInterstitialIndex)
      .Field("BackupRotationalInterstitialAdsCountInGame", &PluginManager::BackupRotationalInterstitialAdsCountInGame)
      .Field("BackupRotationalRewardedAdsCountInGame", &PluginManager::BackupRotationalRewardedAdsCountInGame)
      .Field("LoadedRewardedAd", &PluginManager::LoadedRewardedAd)
      .Field("RewardedVideoAdIndex", &PluginManager::RewardedVideoAdIndex)
      .Field("RewardedVideoAdsCount", &PluginManager::RewardedVideoAdsCount)
      .Field("RewardPlacement", &PluginManager::RewardPlacement)
      .Op("RequestInterstitial", static_cast<void (PluginManager::*)()>(&PluginManager::RequestInterstitial))
      .Op("ShowInterstialAd", &PluginManager::ShowInterstialAd)
      .Op("ShowLevelCompletedInterstitialAd", &PluginManager::ShowLevelCompletedInterstitialAd)
      .Op("ShowLevelFailedInterstitialAd", &PluginManager::ShowLevelFailedInterstitialAd)
      .Op("ShowPauseToHomeInterstitalAd", &PluginManager::ShowPauseToHomeInterstitalAd)
      .Op("RequestRewardedVideoAd", static_cast<void (PluginManager::*)()>(&PluginManager::RequestRewardedVideoAd))
      .Op("AdvanceInterstitialSource", &PluginManager::AdvanceInterstitialSource)
      .Op("AdvanceRewardedSource", &PluginManager::AdvanceRewardedSource)
      .Op("ShowRewardedVideoAd", &PluginManager::ShowRewardedVideoAd)
      .Op("ShowToast", &PluginManager::ShowToast)
      .Op("ShowLoading", &PluginManager::ShowLoading)
      .Op("DismissLoading", &PluginManager::DismissLoading)
      .Op("NativeShare", &PluginManager::NativeShare)
      .Op("RateUS", &PluginManager::RateUS)
      .Op("MoreGames", &PluginManager::MoreGames)
      .Op("ShowAcheivments", &PluginManager::ShowAcheivments)
      .Op("ShowLeaderboard", &PluginManager::ShowLeaderboard)
      .Op("UnlockAchievment", &PluginManager::UnlockAchievment)
      .Op("GoogleSignIn", &PluginManager::GoogleSignIn)
      .Op("GoogleSignInOnStart", &PluginManager::GoogleSignInOnStart)
      .Op("PushScoreToLeaderboard", &PluginManager::PushScoreToLeaderboard)
      .Op("FacebookLogin", &PluginManager::FacebookLogin)
      .Op("CurrentDateTime", &PluginManager::CurrentDateTime)
      .StaticOp("StringToDateTime", &PluginManager::StringToDateTime)
      .Op("OnUpdateVersionCancel", &PluginManager::OnUpdateVersionCancel)
      .Op("OnVelmoraAdLoaded", &PluginManager::OnVelmoraAdLoaded)
      .Op("OnAdmobInitialized", &PluginManager::OnAdmobInitialized)
      .Op("LoadGameScene", &PluginManager::LoadGameScene)
      .Op("OnNoAdsFound", &PluginManager::OnNoAdsFound)
      .Op("CreateDefaultServerJSON", &PluginManager::CreateDefaultServerJSON);
  return true;
}();

// Accepts text only if the number uses up all of it: "07" gives 7, while "7a", " 7" and "+7" fail,
// as does a value too large for int. A false result says nothing about out, which may already hold
// the leading digits.
bool ParseWholeNumber(const std::string& text, int& out) {
  if (text.empty()) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Keeps empty parts, so the result has one part more than there are separators: "a##b" split at
// '#' gives "a", "" and "b", and empty text gives one empty part. StringToDateTime relies on this
// when it checks the form by counting parts.
std::vector<std::string> SplitAt(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = text.find(sep, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

bool Contains(const std::vector<int32_t>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A non-null result promises that both configuration records exist, so callers use BaseData
// without another check. Before the load has finished it gives null, and the popups below then do
// nothing.
ServerDataHandler* LoadedConfiguration() {
  auto* data = ServerDataHandler::Instance.get();
  return data && data->isInitilized && data->CommonData && data->BaseData ? data : nullptr;
}

}  // namespace

// Decides which copy is the layer. This has to happen before Start, which compares itself with
// Instance to see whether it may begin the road.
void PluginManager::Awake() {
  if (Instance && Instance.get() != this) {
    // One façade per process: a second start-up scene keeps the first layer.
    GameObject::Destroy(gameObject);
    // Leaves before DontDestroyOnLoad, so the rejected copy neither replaces Instance nor outlives
    // its scene.
    return;
  }
  Instance = this;
  GameObject::DontDestroyOnLoad(gameObject);
}

void PluginManager::Start() {
  // Destroying an object need not stop its Start from being called, so a copy rejected in Awake is
  // held back here; otherwise it would restart the shared budget and run a second start-up.
  if (Instance.get() != this) return;
  // The clock starts before the first request, so time spent on the connectivity probe also counts
  // against the allowance that HitServer and WaitForStartupAdAnswer check later.
  StartUpBudget::Start(startUpTimeOut);
  // The probe may answer after this object is gone. The callback holds a Ref and tests it, where a
  // captured plain this would dangle.
  Ref<PluginManager> self(this);
  auto* probe = InternetHandler::Instance.get();
  if (!probe) {
    Log::Error("PluginManager: no InternetHandler in the services layer; starting offline");
    OnInternetChecked(false);
    return;
  }
  probe->StartCoroutine(probe->CheckInternetConnection([self](bool available) {
    if (self) self->OnInternetChecked(available);
  }));
}

// lastShown is a running sum of frame times, not a time stamp. OnServerDataLoaded gives it a new
// starting value, after which it goes on growing from there.
void PluginManager::Update() { lastShown += Time::deltaTime; }

void PluginManager::OnDestroy() {
  // The budget is shared, so only the live layer may clear it. Without the test, the destruction
  // of a rejected copy would wipe the allowance the first one is still using.
  if (Instance.get() == this) StartUpBudget::Clear();
}

// --- start-up road -------------------------------------------------------------------------

void PluginManager::OnInternetChecked(bool available) {
  // Stored before HitServer starts, because that routine reads it to decide whether to ask the
  // server at all. NativeShare reads it later as well, so it keeps the answer from start-up.
  isInternetAvailable = available;
  Log::Info(std::string("Internet ") + (available ? "available" : "not available") + " at start-up");
  // Needed on both routes: offline the routine makes no request but still fills currentDateTime
  // from the device's clock. It runs beside the rest of the road, which does not wait for it.
  StartCoroutine(HitServer());
  if (available) {
    RequestingServerData();
    return;
  }
  // The offline route ends here and goes straight to NextScene, past the version check, the menu
  // ad, the ad networks and "BaseScene". Local data is asked for first, so that the call is made
  // before the scene change.
  if (GameDataHandler::Instance) GameDataHandler::Instance->NoInternetLoadGameData();
  SceneManager::LoadScene(NextScene);
}

void PluginManager::RequestingServerData() {
  auto* data = ServerDataHandler::Instance.get();
  if (!data) {
    Log::Error("PluginManager: no ServerDataHandler in the services layer; the configuration can't be loaded");
    return;
  }
  // The routine is started on the handler that owns it, not on this component. The road resumes
  // when OnServerDataLoaded is called.
  data->StartCoroutine(data->LoadServerData());
}

// Finds a starting time for CurrentDateTime. The server's answer is used if it comes in time and
// can be read; being offline, a timeout, an error or odd text all end with the device's time, so
// currentDateTime is set whenever the routine reaches its end.
Routine PluginManager::HitServer() {
  DateTime value = DateTime::Now();
  if (isInternetAvailable) {
    HttpOptions options;
    // Ten seconds is this request's own limit. It passes through StartUpBudget::Limit, and the
    // loop below also watches the budget, so a slow probe earlier leaves less time here.
    options.timeoutSeconds = options.connectTimeoutSeconds = 10;
    auto request = HttpClient::Get(GameConstants_Velmora::DATE_TIME_URL, StartUpBudget::Limit(options));
    while (!request->isDone() && !StartUpBudget::Spent()) co_await WaitForNextFrame();
    // The loop can end with the request unfinished when the budget runs out. This case is tested
    // first because error and text are worth reading only on a finished request, and the abandoned
    // one is disposed of.
    if (!request->isDone()) {
      request->Dispose();
      Log::Error("Server time: no answer within the start-up's time; using the device's time");
      // The clock is read again, here and in the other failure branches, because the wait may have
      // lasted seconds and the value taken at the top would be behind by that much.
      value = DateTime::Now();
    } else if (request->isError()) {
      Log::Error("Server time: " + request->error() + "; using the device's time");
      value = DateTime::Now();
    } else if (auto parsed = StringToDateTime(request->text())) {
      value = *parsed;
    } else {
      Log::Error("Server time: can't read \"" + request->text() + "\"; using the device's time");
      value = DateTime::Now();
    }
  }
  // Assigned once, after every branch has settled its value, so readers see either no time or the
  // final one, not a provisional one.
  currentDateTime = value;
}

void PluginManager::OnServerDataLoaded() {
  auto* data = ServerDataHandler::Instance.get();
  // Begins the count at the configured gap instead of zero: with AdToAdDelay at 30, lastShown
  // reads 30 straight away and grows from there.
  if (data && data->BaseData) lastShown = data->BaseData->AdsDelay.AdToAdDelay;
  CheckGameUpdatedVersion();
}

// Lets the road go on, or holds it behind the update dialog. The required version is looked up by
// processor, and the comparison is plain text equality, not an ordering: with "1.4" required, both
// "1.3" and "1.5" bring up the dialog, and so does "1.4.0".
void PluginManager::CheckGameUpdatedVersion() {
  auto* data = ServerDataHandler::Instance.get();
  auto* lib = VelmoraLibHandler_Velmora::Instance.get();
  if (!data || !data->BaseData || !lib) {
    Log::Error("Version check: the configuration or the native helper is missing; the start-up stops here");
    return;
  }
  std::string arch = lib->GetArchitecture();
  const auto& version = data->BaseData->version;
  std::string required;
  // The version record is optional. When it is absent, required stays empty, which further down
  // counts as no demand.
  if (arch == "ARM") required = version ? version->armv7 : "";
  else if (arch == "X86") required = version ? version->x86 : "";
  else {
    // Any processor name other than the two exact strings above has no required version to compare
    // with, so the player is let through.
    Log::Info("Version check skipped for processor " + arch);
    ContinueToGame();
    return;
  }
  // A configuration without a required version for this processor asks for nothing.
  if (required.empty() || required == GameConstants_Velmora::ApplicationVersion) {
    ContinueToGame();
    return;
  }
  Log::Info("Version " + GameConstants_Velmora::ApplicationVersion + " is not the required " + required);
  // Nothing after this call continues the road. It rests on the dialog until OnUpdateVersionCancel
  // is called, which goes on with the installed version.
  lib->ShowAlertDialog("Please Update The Game To Latest Version!!!", "Update", "Cancel", NativeDialogType::UPDATEPOPUP);
}

void PluginManager::OnUpdateVersionCancel() { ContinueToGame(); }

// Only the first entry of MenuAds matters here. With ADMOB then VELMORA, AdMob is started and the
// house ad is not tried, even if AdMob fails to answer. An empty list, a missing configuration,
// another network or an absent handler leads directly to LoadNextScene.
void PluginManager::ContinueToGame() {
  auto* data = ServerDataHandler::Instance.get();
  ADS first = data && data->BaseData && !data->BaseData->MenuAds.empty() ? data->BaseData->MenuAds[0] : ADS::NONE;
  auto* house = VelmoraAdHandler_Velmora::Instance.get();
  auto* admob = AdmobHandler_Velmora::Instance.get();
  if (first == ADS::VELMORA && house) {
    // The ad is started before the wait. If it answers at once, nextSceneLoading_ is already set
    // when WaitForStartupAdAnswer looks, and that routine ends without delay. Otherwise the first
    // of answer and timeout moves the road on.
    house->StartCoroutine(house->Initialize());
    StartCoroutine(WaitForStartupAdAnswer());
  } else if (first == ADS::ADMOB && admob) {
    admob->Initialize();
    StartCoroutine(WaitForStartupAdAnswer());
  } else {
    LoadNextScene();
  }
}

Routine PluginManager::WaitForStartupAdAnswer() {
  // The menu ad's own patience, and never past what is left of the road's allowance for the
  // server (the ad and its picture come from there too). Both are wall clock: the answer comes
  // in the network's time however fast frames run (a headless game with nothing in flight
  // runs hundreds of frames in a blink).
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(StartupAdAnswerTimeout));
  while (!nextSceneLoading_ && std::chrono::steady_clock::now() < until && !StartUpBudget::Spent()) co_await WaitForNextFrame();
  // The flag means the ad's callback has already gone through LoadNextScene, so there is nothing
  // left to do and no warning to log.
  if (nextSceneLoading_) co_return;
  Log::Warning("The start-up menu ad gave no answer in " + std::to_string(static_cast<int>(StartupAdAnswerTimeout)) +
               " s; going on without it");
  LoadNextScene();
}

// The online route's single exit from the first scene, reached from the ad callbacks, the timeout
// or ContinueToGame. Whichever comes first wins.
void PluginManager::LoadNextScene() {
  // A late answer of the menu ad after the road went on on its own is not a second start.
  if (nextSceneLoading_) return;
  // Set before OnDataLoaded, because that may initialize AdMob, whose answer comes back through
  // OnAdmobInitialized to this method. With the flag already up, such a call returns at the guard
  // instead of loading the scene twice.
  nextSceneLoading_ = true;
  // Reachability is asked afresh, since the connection may have changed since the probe. Without
  // one the networks are left uninitialized, but the game still starts.
  if (Network::Reachability() != NetworkReachability::NotReachable) OnDataLoaded();
  SceneManager::LoadScene("BaseScene");
}

// Starts the ad networks and install tracking that are present in the layer. A missing handler is
// skipped without affecting the others.
void PluginManager::OnDataLoaded() {
  if (auto* iron = IronSourceHandler::Instance.get()) iron->Initialize();
  if (auto* vungle = VungleAdHandler_Velmora::Instance.get()) vungle->Initialize();
  // Facebook's initialization is queued, so it runs at a later dispatch on the main thread, not in
  // order with its neighbours. The handler is looked up inside the lambda, so the lookup reflects
  // the moment it runs.
  MainThread::Call([] {
    if (auto* facebook = FacebookHandler_Velmora::Instance.get()) facebook->Initialize();
  });
  if (auto* audience = FacebookAdsHandler::Instance.get()) audience->Initialize();
  if (auto* track = TrackInstallsHandler::Instance.get()) track->StartCoroutine(track->Initialize());
  auto* data = ServerDataHandler::Instance.get();
  // AdMob is initialized here only if the house ad led the menu. When AdMob led, ContinueToGame
  // has already done it. For example, MenuAds starting with VELMORA and InterstitialAds of VUNGLE
  // and ADMOB initialize it now; MenuAds starting with ADMOB do not.
  if (data && data->BaseData && !data->BaseData->MenuAds.empty() && data->BaseData->MenuAds[0] == ADS::VELMORA) {
    const auto& list = data->BaseData->InterstitialAds;
    if (std::find(list.begin(), list.end(), ADS::ADMOB) != list.end() && AdmobHandler_Velmora::Instance)
      AdmobHandler_Velmora::Instance->Initialize();
  }
}

// The house ad's answer to the wait begun in ContinueToGame. One that comes after the timeout is
// harmless, as LoadNextScene ignores repeats.
void PluginManager::OnVelmoraAdLoaded() { LoadNextScene(); }

void PluginManager::OnAdmobInitialized() { LoadNextScene(); }

void PluginManager::LoadGameScene() { MenuAdHandler_Velmora::LoadGameScene(); }

// --- ads -----------------------------------------------------------------------------------
// The mediation lives in services/ads/ad_mediation.cpp.

// --- native helper -------------------------------------------------------------------------

void PluginManager::ShowToast(const std::string& msg) {
  if (VelmoraLibHandler_Velmora::Instance) VelmoraLibHandler_Velmora::Instance->ShowToast(msg);
}

void PluginManager::ShowLoading() {
  if (VelmoraLibHandler_Velmora::Instance) VelmoraLibHandler_Velmora::Instance->ShowLoading();
}

void PluginManager::DismissLoading() {
  if (VelmoraLibHandler_Velmora::Instance) VelmoraLibHandler_Velmora::Instance->DismissLoading();
}

// The parameter's type is written with a leading :: because inside the class the plain name means
// this method, not the enum.
void PluginManager::NativeShare(::NativeShare target) {
  auto* lib = VelmoraLibHandler_Velmora::Instance.get();
  if (!lib) return;
  // This is the answer from start-up, not a new probe, so a connection gained since then does not
  // change the outcome unless OnInternetChecked runs again.
  if (!isInternetAvailable) {
    ShowToast("Internet Not Available");
    return;
  }
  auto* data = ServerDataHandler::Instance.get();
  // Without a configuration the links are empty, yet the chosen target is still called with its
  // empty link.
  ShareData links = data && data->BaseData ? data->BaseData->Share : ShareData{};
  switch (target) {
    case ::NativeShare::FACEBOOK: lib->Share(GameConstants_Velmora::FacebookPackage, links.FacebookShare); break;
    case ::NativeShare::TWITTER: lib->Share(GameConstants_Velmora::TwitterPackage, links.TwitterShare); break;
    case ::NativeShare::WHATSAPP: lib->Share(GameConstants_Velmora::WhatsAppPackage, links.WhatsAppShare); break;
    case ::NativeShare::INSTAGRAM: lib->Share(GameConstants_Velmora::InstagramPackage, links.FacebookShare); break;
    case ::NativeShare::COMMON:
      // The general share needs nothing from the configuration: it builds the game's own store
      // page from the package id.
      lib->IntentShare(std::string(GameConstants_Velmora::StoreDetailsWebLink) + GameConstants_Velmora::ApplicationPackageId);
      break;
  }
}

// Opens the store page and records nothing. A caller that wants the prompts to stop must also call
// MarkGameRated, as the star popup does.
void PluginManager::RateUS() {
  NativeFunctionalities::OpenURL(std::string(GameConstants_Velmora::StoreDetailsLink) + GameConstants_Velmora::ApplicationPackageId);
}

// Static, so a rating can be recorded even when no layer is alive. The preference is written first
// and does not depend on GameData being loaded; the second record is saved only when it actually
// changes, so repeated calls cause no further saves.
void PluginManager::MarkGameRated() {
  Prefs::SetInt("RateGiven", 1);
  auto* local = GameDataHandler::Instance.get();
  if (local && local->GameData && !local->GameData->isRated) {
    local->GameData->isRated = true;
    local->CheckInItSave();
  }
}

// Either record is enough, so a rating still counts while GameData is not loaded or when just one
// of the two survived.
bool PluginManager::IsGameRated() {
  auto* local = GameDataHandler::Instance.get();
  return Prefs::GetInt("RateGiven") != 0 || (local && local->GameData && local->GameData->isRated);
}

void PluginManager::MoreGames() {
  auto* data = ServerDataHandler::Instance.get();
  std::string target = data && data->CommonData ? data->CommonData->MoreGames : "";
  // A dot marks a package id: "com.velmora.megaramp" opens that game's store page, while a name
  // without a dot is appended to the publisher link. An empty target also takes the publisher
  // link.
  bool isPackage = target.find('.') != std::string::npos;
  NativeFunctionalities::OpenURL(
      std::string(isPackage ? GameConstants_Velmora::StoreDetailsLink : GameConstants_Velmora::StorePublisherLink) + target);
}

// The unconditional prompt: it checks neither the level nor an earlier rating. Those conditions
// belong to the overload with a level number.
void PluginManager::ShowRatePopUp() {
  if (!LoadedConfiguration() || !VelmoraLibHandler_Velmora::Instance) return;
  VelmoraLibHandler_Velmora::Instance->ShowAlertDialog("Please Rate this game", "Rate US", "Cancel", NativeDialogType::RATEPOPUP);
}

void PluginManager::ShowRatePopUp(int levelNumber) {
  auto* data = LoadedConfiguration();
  auto* local = GameDataHandler::Instance.get();
  if (!data || !local || !local->GameData || IsGameRated()) return;
  const auto& rate = data->BaseData->RatePopUp;
  // Levels must match the list exactly, with no "from this level on": for 3, 7 and 10, finishing 7
  // asks and 8 does not. An empty list turns the prompt off just as isEnabled does.
  if (rate.isEnabled && Contains(rate.levelNumbers, levelNumber)) ShowRatePopUp();
}

void PluginManager::ShowSharePopUp() {
  auto* data = LoadedConfiguration();
  if (!data || !VelmoraLibHandler_Velmora::Instance) return;
  VelmoraLibHandler_Velmora::Instance->ShowAlertDialog(data->BaseData->SharePopUp.message, "Share", "Cancel",
                                                       NativeDialogType::SHAREPOPUP);
}

// Unlike the rating prompt, this has no enabled switch and no memory of an earlier share, so it
// asks again whenever a listed level number is passed.
void PluginManager::ShowSharePopUp(int levelNumber) {
  auto* data = LoadedConfiguration();
  if (data && Contains(data->BaseData->SharePopUp.levelNumbers, levelNumber)) ShowSharePopUp();
}

// --- Play Games, Facebook, analytics ------------------------------------------------------------
// Each does nothing when its handler is not in the layer.

void PluginManager::ShowAcheivments() {
  if (auto* games = GooglePlayGamesHandler::Instance.get()) games->SignIn(SignInType::ACHEIVMENTS);
}
void PluginManager::ShowLeaderboard() {
  if (auto* games = GooglePlayGamesHandler::Instance.get()) games->SignIn(SignInType::LEADERBOARD);
}
void PluginManager::UnlockAchievment(const std::string& id) {
  // Reports 100.0 in one step; partial progress does not go through this method.
  if (auto* games = GooglePlayGamesHandler::Instance.get()) games->ReportProgress(id, 100.0);
}
void PluginManager::PushScoreToLeaderboard(const std::string& id, uint64_t score) {
  if (auto* games = GooglePlayGamesHandler::Instance.get()) games->ReportScore(id, score);
}
// A toggle: a signed-in player is logged out, anyone else is asked to sign in.
void PluginManager::GoogleSignIn() {
  auto* games = GooglePlayGamesHandler::Instance.get();
  if (!games) return;
  if (games->isSignIn) games->Logout();
  else games->SignIn(SignInType::NONE);
}
// Asks to sign in whatever the current state. Using the toggle at start-up would log out a player
// who is already signed in.
void PluginManager::GoogleSignInOnStart() {
  if (auto* games = GooglePlayGamesHandler::Instance.get()) games->SignIn(SignInType::NONE);
}
void PluginManager::FacebookLogin(FacebookSignIn signIn) {
  if (auto* facebook = FacebookHandler_Velmora::Instance.get()) facebook->Login(signIn);
}
void PluginManager::SetReachedPage(Page page) {
  if (auto* a = AnalyticsHandler_Velmora::Instance.get()) a->SetReachedPage(page);
}
void PluginManager::SetReachedPage(Page page, int levelNumber) {
  if (auto* a = AnalyticsHandler_Velmora::Instance.get()) a->SetReachedPage(page, levelNumber);
}
void PluginManager::SetReachedPage(const std::string& page) {
  if (auto* a = AnalyticsHandler_Velmora::Instance.get()) a->SetReachedPage(page);
}
void PluginManager::SetReachedPage(const std::string& page, int levelNumber) {
  if (auto* a = AnalyticsHandler_Velmora::Instance.get()) a->SetReachedPage(page, levelNumber);
}

// --- server time ---------------------------------------------------------------------------

DateTime PluginManager::CurrentDateTime() const {
  // Until HitServer has finished there is no stored time, so early callers get the device's clock.
  if (!currentDateTime) return DateTime::Now();
  return currentDateTime->AddSeconds(Time::realtimeSinceStartup);
}

// Trims the ends, then narrows the text down by splitting. " 05-03-2024#14:07:09" becomes
// "05-03-2024" and "14:07:09", then day 5, month 3, year 2024 and 14, 7, 9. Any step that doesn't
// fit gives nothing, which HitServer takes as an unreadable answer.
std::optional<DateTime> PluginManager::StringToDateTime(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n");
  auto last = text.find_last_not_of(" \t\r\n");
  // For empty or blank text both searches give npos, so this must come before the substr
  // arithmetic.
  if (first == std::string::npos) return std::nullopt;
  auto halves = SplitAt(text.substr(first, last - first + 1), '#');
  if (halves.size() != 2) return std::nullopt;
  auto date = SplitAt(halves[0], '-');
  auto time = SplitAt(halves[1], ':');
  if (date.size() != 3 || time.size() != 3) return std::nullopt;
  // Left uninitialized on purpose of the check below: the chain stops at the first failure and
  // returns, so the fields are read only after all six have been parsed.
  int day, month, year, hours, minutes, seconds;
  if (!ParseWholeNumber(date[0], day) || !ParseWholeNumber(date[1], month) || !ParseWholeNumber(date[2], year) ||
      !ParseWholeNumber(time[0], hours) || !ParseWholeNumber(time[1], minutes) || !ParseWholeNumber(time[2], seconds))
    return std::nullopt;
  // The text has the day first, the call takes the year first. Whole numbers can still form an
  // impossible date such as 31-02-2024, which is turned down at this point.
  return DateTime::FromFields(year, month, day, hours, minutes, seconds);
}

// --- callbacks from inside the layer -------------------------------------------------------------

void PluginManager::OnRewardedVideoFinished() {
  // The ad's callback may arrive on another thread, so the reward is queued and handed out by
  // MainThread's dispatcher. The bridge is looked up when the queued call runs.
  MainThread::Call([] {
    if (BridgeManager_Velmora::Instance) BridgeManager_Velmora::Instance->MainThreadOnRewardedFinished();
  });
}

void PluginManager::OnRewardVideoMiddleClosed() {
  if (BridgeManager_Velmora::Instance) BridgeManager_Velmora::Instance->OnRewardVideoMiddleClosed();
}

void PluginManager::OnSignIn(bool) {}
void PluginManager::OnSignOut(bool) {}
// With no ad to show, the loading indicator raised by ShowLoading would otherwise stay up.
void PluginManager::OnNoAdsFound() { DismissLoading(); }

// --- reference configuration ---------------------------------------------------------------------

void PluginManager::CreateDefaultServerJSON() {
  const std::string host = GameConstants_Velmora::DefaultServicesAddress;
  const std::vector<std::string> games = {"com.velmora.megaramp", "com.velmora.monstertrucks", "com.velmora.citydrift"};

  ::CommonData common;
  common.MenuAd.excludeMenuAds = games;
  common.MenuAd.VelmoraAd = {host + "/ads/velmora_ad.jpg", host + "/ads/velmora_ad.jpg", games[1]};
  common.ExitPage = {host + "/exit/index.html", host + "/exit/index.html"};
  // A package id, so MoreGames would open that game's page rather than the publisher's.
  common.MoreGames = games[0];
  common.MiniMoreGames = {host + "/icons/", games};

  ::BaseData base;
  // Order matters: ContinueToGame looks at the first entry, so these defaults wait for AdMob at
  // start-up.
  base.MenuAds = {ADS::ADMOB, ADS::VELMORA};
  // The chained assignment copies one list into all three fields; changing one of them later
  // leaves the others alone.
  base.VideoAds = base.RewardVideoAds = base.InterstitialAds = {ADS::VUNGLE, ADS::ENGINEADS, ADS::ADMOB};
  base.InterstitialAdsShowingType = base.RewardedAdsShowingType = ADSHOWINGTYPE::ROTATIONAL;
  // Rating starts switched off, so ShowRatePopUp with a level number stays silent even at levels
  // 3, 7 and 10 until the configuration enables it.
  base.RatePopUp = {false, {3, 7, 10}, "Enjoying the stunts? Please rate us!", 100};
  base.SharePopUp = {{5, 8, 9}, "Please share the game with your friends!", 100};
  base.Share = {host + "/share/facebook.html", host + "/share/whatsapp.html", host + "/share/twitter.html"};
  base.AdsDelay = {30, 1, 1};

  Log::Info("Default CommonData: " + Json::Dump(JsonFieldWriter::Write(common)));
  Log::Info("Default BaseData: " + Json::Dump(JsonFieldWriter::Write(base)));
}
