/*
 * Drives the lock panel for the vehicle named in the static vname. CheckLock re-reads the lock,
 * price, video count and cash through GameManager and fills the widgets; it runs on enable, after
 * focus changes, and after a purchase or a counted video. Cash goes from OnBuyClick through the
 * confirmation to Buy, and videos go from OnWatchVidClick through the services layer to
 * VideoWatched. Both paths carry the vehicle they began with, because vname may name another one
 * by the time the answer comes.
 */
#include "game_state/purchase_checr.h"

#include <algorithm>
#include <cctype>

#include "front_end/language/language_handler.h"
#include "front_end/purchase_confirm.h"
#include "game_state/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/ui/rect_transform.h"
#include "run/vehicle_templates.h"
#include "services/ads/reward_screens.h"
#include "services/plugin_manager.h"

namespace {

// Loaded at the first call and kept until the program ends, so the pointers SpecOf hands out stay
// valid.
const std::vector<VehicleSpec>& Specs() {
  static const std::vector<VehicleSpec> specs = VehicleTemplates::LoadSpecs();
  return specs;
}

// Null for a name outside the table; Handling and DisplayName each have a fallback for it.
const VehicleSpec* SpecOf(const std::string& vehicle) {
  for (const VehicleSpec& s : Specs())
    if (s.name == vehicle) return &s;
  return nullptr;
}

std::string Translated(const std::string& caption) { return LanguageHandler::Translate(caption); }

}  // namespace

void PurchaseChecr::Awake() { obj = this; }

void PurchaseChecr::OnEnable() { CheckLock(); }

// The balance may change while the game is in the background (a rewarded video, a purchase).
void PurchaseChecr::OnApplicationFocus(bool) { Invoke("CheckLock", 0.5f); }

// More than a display refresh: for an unlocked vehicle IsVUnLocked also stores it as the race
// vehicle, so showing the panel for C15 sets that to 11. The texts and bars belong to the hidden
// lock group then, hence the early return.
void PurchaseChecr::CheckLock() {
  bool unlocked = GameManager::IsVUnLocked(vname);
  if (lockGroup) lockGroup->SetActive(!unlocked);
  if (drivebutton) drivebutton->SetActive(unlocked);
  if (unlocked) return;
  if (nameText) nameText->text = DisplayName(vname);
  if (priceText) priceText->text = std::to_string(GameManager::GetCost(vname));
  if (videoText) videoText->text = std::to_string(std::max(0, GameManager::GetVideoCount(vname)));
  if (cashText) cashText->text = std::to_string(GameManager::GetAvailableCash());
  std::array<float, 4> handling = Handling(vname);
  // Stops at the shorter of the two lists, so a panel may have fewer than four bars. With a width
  // of 200 a share of 0.01 would give 2, which is raised to 4 to stay visible.
  for (std::size_t k = 0; k < handlingBars.size() && k < handling.size(); ++k)
    if (RectTransform* bar = handlingBars[k].get()) bar->sizeDelta.x = std::max(4.0f, barWidth * handling[k]);
}

void PurchaseChecr::OnBuyClick() {
  // Copied because the confirmation may call back after vname has changed.
  std::string vehicle = vname;
  int price = GameManager::GetCost(vehicle);
  // An unknown name costs -1, which any balance of zero or more would cover, so it has to stop
  // here.
  if (price < 0) return;
  int cash = GameManager::GetAvailableCash();
  if (cash < price) {
    // With 1800 in cash and a price of 2500 the message asks for 700 more.
    Say(Translated("YOU NEED " + std::to_string(price - cash) + " MORE CASH"));
    return;
  }
  Say("");
  // Cash is spent only once the player has seen the price and what it leaves.
  if (PurchaseConfirm::inst) PurchaseConfirm::inst->Ask(DisplayName(vehicle), price, [this, vehicle] { Buy(vehicle); });
  else Buy(vehicle);
}

void PurchaseChecr::Buy(const std::string& vehicle) {
  // Checked again because the lock or the balance may have changed while the question was open.
  // DeductCash leaves a balance that is too small untouched, so without this test the vehicle
  // would be unlocked for nothing.
  if (GameManager::IsVUnLocked(vehicle) || GameManager::GetAvailableCash() < GameManager::GetCost(vehicle)) return;
  GameManager::UnLockVehicle(vehicle);
  GameManager::DeductCash(GameManager::GetCost(vehicle));
  CheckLock();
  GameAnalytics::NewDesignEvent("SelecrVehicle:Unlocked" + vehicle);
}

void PurchaseChecr::OnWatchVidClick() {
  // Only the vehicles with a video count can be unlocked by watching; the others are for cash.
  if (GameManager::GetVideoCount(vname) <= 0) {
    Say(Translated("This one is bought with cash only"));
    return;
  }
  PluginManager* plugin = PluginManager::Instance.get();
  if (!plugin) {
    Say(Translated("No video is ready"));
    return;
  }
  Say("");
  // Set before the video is requested, since VideoWatched takes the vehicle from here.
  videoVehicle = vname;
  // With no video ready the services layer says so ("No Ads please try later...").
  plugin->ShowRewardedVideoAd(RewardType_Velmora::vehicleVideo);
}

void PurchaseChecr::VideoWatched() {
  const std::string vehicle = videoVehicle;
  // A reward for a vehicle unlocked in the meantime, or one without videos left, changes nothing.
  if (GameManager::GetCost(vehicle) < 0 || GameManager::IsVUnLocked(vehicle) || GameManager::GetVideoCount(vehicle) <= 0) return;
  GameManager::DecVideoCount(vehicle);
  // The count is stored, so progress carries over between sessions. C33 starts at 5: four videos
  // bring it to 1, and the fifth brings it to 0 and unlocks the vehicle without touching the cash.
  if (GameManager::GetVideoCount(vehicle) <= 0) {
    GameManager::UnLockVehicle(vehicle);
    GameAnalytics::NewDesignEvent("SelecrVehicle:Unlocked" + vehicle);
  }
  CheckLock();
}

void PurchaseChecr::Say(const std::string& message) {
  if (messageText) messageText->text = message;
}

// Each value is divided by the highest in the whole table, so a top speed of 40 against a best of
// 50 gives 0.8. Adding a faster vehicle therefore shortens the bars of the others.
std::array<float, 4> PurchaseChecr::Handling(const std::string& vehicle) {
  const VehicleSpec* spec = SpecOf(vehicle);
  if (!spec) return {0, 0, 0, 0};
  auto accel = [](const VehicleSpec& s) { return s.mass > 0 ? s.engineForce / s.mass : 0.0f; };
  std::array<float, 4> best{};
  for (const VehicleSpec& s : Specs()) {
    best[0] = std::max(best[0], s.maxSpeed);
    best[1] = std::max(best[1], accel(s));
    best[2] = std::max(best[2], s.grip);
    best[3] = std::max(best[3], s.mass);
  }
  std::array<float, 4> own{spec->maxSpeed, accel(*spec), spec->grip, spec->mass};
  std::array<float, 4> out{};
  // A column whose best is 0 yields 0 instead of dividing by zero, and the clamp lifts negative
  // values to 0.
  for (int k = 0; k < 4; ++k) out[k] = best[k] > 0 ? std::clamp(own[k] / best[k], 0.0f, 1.0f) : 0;
  return out;
}

std::string PurchaseChecr::DisplayName(const std::string& vehicle) {
  const VehicleSpec* spec = SpecOf(vehicle);
  if (!spec) return vehicle;
  std::string body = spec->body;
  // The cast to unsigned char is required: toupper is undefined for negative char values other
  // than EOF.
  for (char& c : body) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return vehicle + " " + body;
}

static const bool registered = [] {
  Registry::Class<PurchaseChecr>("PurchaseChecr")
      .Static("obj", &PurchaseChecr::obj)
      .Static("vname", &PurchaseChecr::vname)
      .Field("lockGroup", &PurchaseChecr::lockGroup)
      .Field("drivebutton", &PurchaseChecr::drivebutton)
      .Field("sharebtn", &PurchaseChecr::sharebtn)
      .Field("nameText", &PurchaseChecr::nameText)
      .Field("priceText", &PurchaseChecr::priceText)
      .Field("videoText", &PurchaseChecr::videoText)
      .Field("cashText", &PurchaseChecr::cashText)
      .Field("messageText", &PurchaseChecr::messageText)
      .Field("videoVehicle", &PurchaseChecr::videoVehicle)
      .Op("CheckLock", &PurchaseChecr::CheckLock)
      .Op("OnBuyClick", &PurchaseChecr::OnBuyClick)
      .Op("OnWatchVidClick", &PurchaseChecr::OnWatchVidClick)
      .Op("VideoWatched", &PurchaseChecr::VideoWatched);
  return true;
}();

// Ties the reward type requested in OnWatchVidClick to VideoWatched, which completes the video
// path.
static const bool rewards = RewardScreens::Register(RewardType_Velmora::vehicleVideo, PurchaseChecr::obj, &PurchaseChecr::VideoWatched);
