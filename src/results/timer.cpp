/*
 * Counts a challenge's time down frame by frame and, 1.75 seconds after it runs out, shows the
 * time-out screen of the flagged challenge. startTimer sets the time and clears stop; FrameStep
 * then derives the minutes and seconds, which a separate routine copies to the label every 0.2
 * seconds. AddTime requests a rewarded video under the challengetime type, and AddTime1,
 * registered for that same type, restarts the count.
 */
#include "results/timer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/storage/prefs.h"
#include "services/ads/reward_screens.h"
#include "services/plugin_manager.h"

namespace {

void ShowObj(const Ref<GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}

}  // namespace

// Rounds both parts to whole numbers and pads the seconds to two digits, so 1 and 1.2 give "1:01".
// Seconds of 59.7 would round to 60, which is why FrameStep caps them at 59.
std::string Timer::Format(float minutes, float seconds) {
  long whole = std::lround(seconds);
  std::string s = std::to_string(whole);
  if (s.size() < 2) s = "0" + s;
  return std::to_string(std::lround(minutes)) + ":" + s;
}

void Timer::Start() {
  instance = this;
  if (!refreshing_) StartCoroutine(RefreshDisplay());
}

// A hidden screen's routines end; the next start of the countdown begins a new refresh.
void Timer::OnDisable() { refreshing_ = false; }

void Timer::Update() { FrameStep(); }

void Timer::startTimer(float from) {
  timeLeft = from;
  stop = false;
  FrameStep();
  // One routine at a time writes the label, and it needs an active object to run on.
  if (!refreshing_ && gameObject->activeInHierarchy()) StartCoroutine(RefreshDisplay());
}

void Timer::FrameStep() {
  if (!stop) {
    timeLeft -= Time::deltaTime;
    minutes = std::floor(timeLeft / 60);
    // The remainder keeps the sign of the time left; capped so the display never reads :60.
    seconds = std::min(59.0f, std::fmod(timeLeft, 60.0f));
    // Just below zero, at -0.01, floor gives -1 minutes: that ends the count, and both parts are
    // zeroed for the label.
    if (minutes < 0) {
      stop = true;
      minutes = seconds = 0;
    }
  }
  // The time left stays at or below zero once it has run out, so disarming here keeps the report
  // from being scheduled again every frame.
  if (timeLeft <= 0 && dummy) {
    Invoke("f", 1.75f);
    dummy = false;
  }
}

Routine Timer::RefreshDisplay() {
  refreshing_ = true;
  while (!stop) {
    co_await WaitForSeconds(0.2f);
    // Written after the wait but before stop is checked again, so the final 0:00 still reaches the
    // label.
    if (text) text->text = Format(minutes, seconds);
  }
  refreshing_ = false;
}

// Reaching the target after the time ran out but before the report wins: no time-out screen.
void Timer::f() {
  if (Prefs::GetInt("ischallengedone") != 0) return;
  if (ischallenge1) ShowObj(failedObj, true);
  if (ischallenge2) ShowObj(failedObj2, true);
  if (ischallenge3) ShowObj(failedObj3, true);
  ShowObj(controls, false);
  if (PluginManager::Instance) PluginManager::Instance->ShowLevelFailedInterstitialAd();
}

void Timer::AddTime() {
  if (PluginManager::Instance) PluginManager::Instance->ShowRewardedVideoAd(RewardType_Velmora::challengetime);
  if (ischallenge1) GameAnalytics::NewDesignEvent("Challenge:AddTimeChallenge1");
  if (ischallenge2) GameAnalytics::NewDesignEvent("Challenge:AddTimeChallenge2");
  if (ischallenge3) GameAnalytics::NewDesignEvent("Challenge:AddTimeChallenge3");
}

// The video buys a fresh minute: the time left is replaced, not topped up.
void Timer::AddTime1() {
  startTimer(60);
  if (ischallenge1) ShowObj(failedObj, false);
  if (ischallenge2) ShowObj(failedObj2, false);
  if (ischallenge3) ShowObj(failedObj3, false);
  ShowObj(controls, true);
  // Armed again so that running out of the new minute is reported too.
  dummy = true;
  if (PluginManager::Instance) PluginManager::Instance->RequestInterstitial();
}

static const bool registered = [] {
  Registry::Class<Timer>("Timer")
      .Static("instance", &Timer::instance)
      .Field("timeLeft", &Timer::timeLeft)
      .Field("stop", &Timer::stop)
      .Field("dummy", &Timer::dummy)
      .Field("minutes", &Timer::minutes)
      .Field("seconds", &Timer::seconds)
      .Field("text", &Timer::text)
      .Field("failedObj", &Timer::failedObj)
      .Field("controls", &Timer::controls)
      .Op("startTimer", &Timer::startTimer)
      .Op("AddTime", &Timer::AddTime)
      .Op("AddTime1", &Timer::AddTime1)
      .Op("f", &Timer::f);
  return true;
}();

static const bool rewards = RewardScreens::Register(RewardType_Velmora::challengetime, Timer::instance, &Timer::AddTime1);
