// The mediation over the six network adapters and the local ad service: which network a request
// reaches, how it moves on, the shows and the rewards.
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/sdk/audience_network/audience_network.h"
#include "services/ads_test_layer.h"

namespace {

using List = std::vector<ADS>;

// Sends interstitial and rewarded requests through the mediation and checks which network ends up
// in LoadedAd or LoadedRewardedAd, what is then shown and what it pays. A slot goes from NONE
// through LOADING to a network, and a show frees it again; tests that repeat requests set it back
// to NONE themselves. Configure sets how the local ad service answers, such as its load delay and
// whether a network has an ad. Rewards and some answers come through the main-thread queue, so
// frames must be stepped before their effect can be read.
class AdMediationTest : public AdsTestLayer {};

struct RotationCase {
  // Becomes the test's name through the generator at the end of the suite, so it must be unique
  // and hold only letters, digits and underscores.
  const char* name;
  bool rewarded;
  ADSHOWINGTYPE type;
  // Size of the leading group that BACKUP_ROTATIONAL turns over; rows with another policy leave it
  // at 0.
  int backupCount;
  List list;
  const char* config;  // what the ad service answers
  // Its length also sets how many requests the test makes.
  List reached;        // the network holding the slot after each request
};

// GoogleTest finds this by argument lookup and prints the row's name instead of the raw bytes of
// the struct.
void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class AdRotationTest : public AdsTestLayer, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(AdRotationTest, EachRequestReachesTheNetworkOfItsPolicy) {
  const RotationCase& c = GetParam();
  Configure(c.config);
  (c.rewarded ? base->RewardVideoAds : base->InterstitialAds) = c.list;
  (c.rewarded ? base->RewardedAdsShowingType : base->InterstitialAdsShowingType) = c.type;
  (c.rewarded ? base->BackupRotationalRewardedAdsCount : base->BackupRotationalInterstitialAdsCount) = c.backupCount;
  base->AdsDelay.AdToAdDelay = -1;  // AdMob is never held back here
  InitializeNetworks();
  List reached;
  // Each request has to settle before the next one, since the start position moves on with the
  // requests and the slot holds one network at a time.
  for (std::size_t i = 0; i < c.reached.size(); ++i) {
    if (c.rewarded) {
      plugin->RequestRewardedVideoAd();
      reached.push_back(SettledRewarded());
      plugin->LoadedRewardedAd = ADS::NONE;  // as a show leaves it
    } else {
      plugin->RequestInterstitial();
      reached.push_back(SettledInterstitial());
      plugin->LoadedAd = ADS::NONE;
    }
  }
  EXPECT_EQ(reached, c.reached);
}

const char* kAllFill = R"({"default": {"loadDelay": 0}})";
// Both members of the rotating group answer without an ad, which forces the step to the entry
// behind the group.
const char* kFirstTwoEmpty =
    R"({"default": {"loadDelay": 0}, "vungle": {"interstitial": {"fill": false}}, "ironsource": {"interstitial": {"fill": false}}})";
const char* kAppLovinEmpty = R"({"default": {"loadDelay": 0}, "applovin": {"interstitial": {"fill": false}}})";

// Three rotating entries start at 0, 1, 2 and then 0 again. With a backup group of 2 the starts
// are 0, 1, 0, and the third and fourth entries are not reached while the group has ads; once both
// fail, entry 2 (AdMob) is taken. In the wrapping row the second request starts at AppLovin, gets
// nothing and goes round to Vungle. NORMAL begins at entry 0 both times.
INSTANTIATE_TEST_SUITE_P(
    Policies, AdRotationTest,
    ::testing::Values(
        RotationCase{"RotationalStartsOneFurtherEachTime", false, ADSHOWINGTYPE::ROTATIONAL, 0,
                     {ADS::VUNGLE, ADS::ENGINEADS, ADS::ADMOB}, kAllFill,
                     {ADS::VUNGLE, ADS::ENGINEADS, ADS::ADMOB, ADS::VUNGLE}},
        RotationCase{"RotationalRewardedLikewise", true, ADSHOWINGTYPE::ROTATIONAL, 0,
                     {ADS::VUNGLE, ADS::ENGINEADS, ADS::ADMOB}, kAllFill,
                     {ADS::VUNGLE, ADS::ENGINEADS, ADS::ADMOB, ADS::VUNGLE}},
        RotationCase{"BackupRotatesOverTheFirstTwoOnly", false, ADSHOWINGTYPE::BACKUP_ROTATIONAL, 2,
                     {ADS::VUNGLE, ADS::IRONSOURCE, ADS::ADMOB, ADS::APPLOVIN}, kAllFill,
                     {ADS::VUNGLE, ADS::IRONSOURCE, ADS::VUNGLE}},
        RotationCase{"BackupGoesToEntryTwoWhenTheGroupFails", false, ADSHOWINGTYPE::BACKUP_ROTATIONAL, 2,
                     {ADS::VUNGLE, ADS::IRONSOURCE, ADS::ADMOB, ADS::APPLOVIN}, kFirstTwoEmpty,
                     {ADS::ADMOB, ADS::ADMOB}},
        RotationCase{"AFailureOnTheLastEntryWrapsToTheFirst", false, ADSHOWINGTYPE::ROTATIONAL, 0,
                     {ADS::VUNGLE, ADS::APPLOVIN}, kAppLovinEmpty, {ADS::VUNGLE, ADS::VUNGLE}},
        RotationCase{"NormalAlwaysStartsAtTheFirst", false, ADSHOWINGTYPE::NORMAL, 0, {ADS::FACEBOOK, ADS::VUNGLE}, kAllFill,
                     {ADS::FACEBOOK, ADS::FACEBOOK}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdMediationTest, AnAdMobRequestWithinTheAdToAdDelayGoesToTheNextEntry) {
  base->InterstitialAds = {ADS::ADMOB, ADS::VUNGLE};
  base->InterstitialAdsShowingType = ADSHOWINGTYPE::NORMAL;
  base->AdsDelay.AdToAdDelay = 30;
  InitializeNetworks();
  // The value must exceed AdToAdDelay for AdMob to be asked: 30.5 passes, exactly 30 further down
  // does not. No frame runs between setting it and the request, so the exact number is what gets
  // compared.
  plugin->lastShown = 30.5f;
  plugin->RequestInterstitial();
  EXPECT_EQ(SettledInterstitial(), ADS::ADMOB);
  EXPECT_EQ(plugin->lastShown, 0) << "a finished AdMob load starts the delay";
  plugin->LoadedAd = ADS::NONE;
  plugin->lastShown = 30;  // not yet past the delay
  plugin->RequestInterstitial();
  EXPECT_EQ(SettledInterstitial(), ADS::VUNGLE);
  EXPECT_TRUE(Log::Contains("Admob Request Still In Delay Time", logMark));
}

TEST_F(AdMediationTest, OfflineRequestsStartNothingAndShowsSayTheNetworkIsMissing) {
  base->InterstitialAds = base->RewardVideoAds = {ADS::VUNGLE};
  InitializeNetworks();
  plugin->isInternetAvailable = false;
  plugin->RequestInterstitial();
  plugin->RequestRewardedVideoAd();
  Engine::Get().Step(3);
  EXPECT_EQ(plugin->LoadedAd, ADS::LOADING) << "an offline network leaves the interstitial slot loading";
  // The two slots differ when offline: the rewarded one stays idle while the interstitial one is
  // left loading.
  EXPECT_EQ(plugin->LoadedRewardedAd, ADS::NONE);
  plugin->ShowRewardedVideoAd(RewardType_Velmora::Coins);
  EXPECT_EQ(Toast::Since(0), std::vector<std::string>{"Network Not Available"});
}

TEST_F(AdMediationTest, AShowWhileTheRewardedSlotIsBusyToastsAndPaysNothing) {
  base->RewardVideoAds = {ADS::VUNGLE};
  // A load of 5 s keeps the slot at LOADING, as no frame runs before the show is tried.
  Configure(R"({"default": {"loadDelay": 5}})");
  InitializeNetworks();
  plugin->RequestRewardedVideoAd();
  ASSERT_EQ(plugin->LoadedRewardedAd, ADS::LOADING);
  plugin->ShowRewardedVideoAd(RewardType_Velmora::Coins);
  EXPECT_EQ(Toast::Since(0), std::vector<std::string>{"No Ads please try later..."});
  // The refused show must not record Coins as the placement; Revive is the value from before the
  // call.
  EXPECT_EQ(plugin->RewardPlacement, RewardType_Velmora::Revive);
  EXPECT_FALSE(AdService::Get().showing());
  EXPECT_EQ(Cash(), 0);
}

TEST_F(AdMediationTest, AListWhoseEveryEntryFailsAtOnceEndsTheRequestIdle) {
  base->AdsDelay.AdToAdDelay = 30;
  // 0 is not past the 30 s delay, so AdMob refuses at once, just like the networks that were never
  // initialized.
  plugin->lastShown = 0;
  const struct {
    List interstitials;
    List rewarded;
  } cases[] = {
      {{ADS::VELMORA}, {}},
      {{ADS::VELMORA, ADS::ENGINEADS, ADS::ADMOB}, {ADS::ENGINEADS, ADS::IRONSOURCE}},  // nothing initialized, AdMob held back
  };
  for (const auto& c : cases) {
    base->InterstitialAds = c.interstitials;
    base->RewardVideoAds = c.rewarded;
    plugin->LoadedAd = plugin->LoadedRewardedAd = ADS::NONE;
    plugin->RequestInterstitial();
    plugin->RequestRewardedVideoAd();
    // Read without stepping a frame: the walk through the list has to end inside the request
    // itself. If it kept wrapping round a list in which no entry can load, the call would not
    // return.
    EXPECT_EQ(plugin->LoadedAd, ADS::NONE);
    EXPECT_EQ(plugin->LoadedRewardedAd, ADS::NONE);
  }
  EXPECT_TRUE(Log::Contains("no network of the list had an ad", logMark));
}

TEST_F(AdMediationTest, AdMobWithoutItsInterstitialObjectHandsOnToTheNextEntry) {
  base->InterstitialAds = {ADS::ADMOB, ADS::VUNGLE};
  base->InterstitialAdsShowingType = ADSHOWINGTYPE::NORMAL;
  // Only the second entry is made ready, so the request can settle only by moving on from AdMob.
  VungleAdHandler_Velmora::Instance->Initialize();  // AdMob is never initialized
  plugin->RequestInterstitial();
  EXPECT_EQ(SettledInterstitial(), ADS::VUNGLE);
}

TEST_F(AdMediationTest, TheShownInterstitialIsTheSlotsNetworkAndTheSlotGoesIdle) {
  base->InterstitialAds = {ADS::IRONSOURCE};
  InitializeNetworks();
  plugin->RequestInterstitial();
  ASSERT_EQ(SettledInterstitial(), ADS::IRONSOURCE);
  plugin->ShowInterstialAd();
  ASSERT_TRUE(AdService::Get().showing());
  EXPECT_EQ(AdService::Get().showing()->network, "ironsource");
  EXPECT_EQ(AdService::Get().showing()->kind, AdKind::Interstitial);
  // The slot is free as soon as the ad is on screen, not only after it closes.
  EXPECT_EQ(plugin->LoadedAd, ADS::NONE);
  EXPECT_TRUE(AdService::Get().Close());
  EXPECT_FALSE(AdService::Get().showing());
}

// Each network's rewarded video, watched or closed early: a watched one pays its placement once.
TEST_F(AdMediationTest, EveryNetworksVideoPaysOnlyWhenWatchedToItsEnd) {
  for (ADS network : {ADS::ENGINEADS, ADS::ADMOB, ADS::VUNGLE, ADS::IRONSOURCE, ADS::FACEBOOK, ADS::APPLOVIN}) {
    base->RewardVideoAds = {network};
    InitializeNetworks();
    for (bool watched : {true, false}) {
      int cash = Cash();
      // A finished or closed video may already have loaded the next one into the slot, so it is
      // emptied before each round's own request.
      plugin->LoadedRewardedAd = ADS::NONE;
      plugin->RequestRewardedVideoAd();
      ASSERT_EQ(SettledRewarded(), network) << static_cast<int>(network);
      plugin->ShowRewardedVideoAd(RewardType_Velmora::Coins);
      ASSERT_TRUE(AdService::Get().showing()) << static_cast<int>(network);
      EXPECT_EQ(AdService::Get().showing()->kind, AdKind::Rewarded);
      if (watched) AdService::Get().Finish();
      else AdService::Get().Close();
      // AdMob's and Audience Network's outcomes come from their SDK's thread through the
      // main-thread queue (an early close asks for the next video); the others' at once.
      bool sdkThread = network == ADS::ADMOB || network == ADS::FACEBOOK;
      if (watched) RunUntil([&] { return Cash() != cash; });
      // The next video's load must have answered too, or its late answer lands in the next
      // network's round.
      else if (sdkThread) RunUntil([&] { return plugin->LoadedRewardedAd != ADS::NONE && Settled(plugin->LoadedRewardedAd); });
      // Extra frames give a second payment time to arrive; the exact sum below then shows that the
      // reward came once.
      for (int i = 0; i < 5; ++i) Engine::Get().Step(1);
      EXPECT_EQ(Cash(), cash + (watched ? 1000 : 0)) << static_cast<int>(network) << (watched ? " watched" : " closed");
    }
  }
}

TEST_F(AdMediationTest, AnAdMobVideoRewardedThenClosedPaysOnceAndOnlyTheFirstOfThreeRequestsIsTaken) {
  // All entries are the same, so wherever the cursor stands, a request goes to AdMob.
  base->RewardVideoAds = {ADS::ADMOB, ADS::ADMOB, ADS::ADMOB, ADS::ADMOB, ADS::ADMOB, ADS::ADMOB};
  Configure(R"({"default": {"loadDelay": 5}, "admob": {"rewarded": {"loadDelay": 0}}})");
  plugin->RequestRewardedVideoAd();
  ASSERT_EQ(SettledRewarded(), ADS::ADMOB);
  Configure(R"({"default": {"loadDelay": 5}})");  // the next video is slow, so the slot stays busy
  // Read after the first request has settled, so the checks below count only the requests that
  // follow the show.
  int cursor = PluginManager::RotationRewardedAdsPreference;
  plugin->ShowRewardedVideoAd(RewardType_Velmora::Coins);
  AdService::Get().Finish();
  RunUntil([&] { return Cash() == 1000 && PluginManager::RotationRewardedAdsPreference == cursor + 3; });
  // A few more frames, so that a second payment or a fourth request would show up in the exact
  // values below.
  Engine::Get().Step(3);
  EXPECT_EQ(Cash(), 1000);
  EXPECT_EQ(PluginManager::RotationRewardedAdsPreference, cursor + 3) << "two requests from the close, one from the reward";
  EXPECT_EQ(plugin->RewardedVideoAdIndex, cursor + 1) << "only the first request was taken";
  EXPECT_EQ(plugin->LoadedRewardedAd, ADS::LOADING);
}

TEST_F(AdMediationTest, WorkerThreadCallbacksReachTheSlotOnlyThroughTheMainThread) {
  base->InterstitialAds = {ADS::FACEBOOK};
  InitializeNetworks();
  const std::thread::id mainThread = std::this_thread::get_id();
  // Atomic because the SDK's thread writes it while the main thread polls it.
  std::atomic<int> answeredOn{0};  // 1: the main thread, 2: another one
  auto* ad = FacebookAdsHandler::Instance->interstitialAd.get();
  // The adapter's own callback is kept and called from the wrapper. Without that call the adapter
  // would not hear of the load and the slot would not settle.
  auto adapterCallback = ad->InterstitialAdDidLoad;
  ad->InterstitialAdDidLoad = [&answeredOn, mainThread, adapterCallback] {
    answeredOn = std::this_thread::get_id() == mainThread ? 1 : 2;
    adapterCallback();
  };
  plugin->RequestInterstitial();
  ASSERT_TRUE(RunUntil([&] { return answeredOn != 0; }));
  EXPECT_EQ(answeredOn, 2);
  // The answer arrived on another thread, so the slot can be filled only once the main thread has
  // run the queued work.
  EXPECT_EQ(SettledInterstitial(), ADS::FACEBOOK);
}

TEST_F(AdMediationTest, TheLevelEndInterstitialWaitsItsDelayOnTheGamesClock) {
  base->InterstitialAds = {ADS::VUNGLE};
  base->AdsDelay = {30, 2, 1};
  InitializeNetworks();
  plugin->RequestInterstitial();
  ASSERT_EQ(SettledInterstitial(), ADS::VUNGLE);
  plugin->ShowLevelCompletedInterstitialAd();
  Time::timeScale = 0;
  // Five seconds of frames at time scale 0 add nothing to the wait. After that 1.5 s is still too
  // early, and 1.5 + 0.6 = 2.1 s is past the 2 s delay.
  Engine::Get().Advance(5);
  EXPECT_FALSE(AdService::Get().showing()) << "a paused game holds the ad back";
  Time::timeScale = 1;
  Engine::Get().Advance(1.5);
  EXPECT_FALSE(AdService::Get().showing());
  Engine::Get().Advance(0.6);
  ASSERT_TRUE(AdService::Get().showing());
  EXPECT_EQ(AdService::Get().showing()->network, "vungle");
}

// --- rewards -----------------------------------------------------------------------------------

TEST_F(AdMediationTest, EveryPlacementWithoutItsScreenPaysNothingButPreloadsTheNextVideo) {
  base->RewardVideoAds = {ADS::VUNGLE};
  // A slow load holds the slot at LOADING, which is how the loop sees that the next video was
  // asked for.
  Configure(R"({"default": {"loadDelay": 5}})");
  VungleAdHandler_Velmora::Instance->Initialize();
  // Walks the placements by number, so it covers them all only while challengetime is the last one
  // and the values run from 0 without gaps.
  for (int p = 0; p <= static_cast<int>(RewardType_Velmora::challengetime); ++p) {
    auto placement = static_cast<RewardType_Velmora>(p);
    // A fresh mark for each placement, so the messages of earlier rounds cannot satisfy the
    // checks.
    std::size_t mark = Log::Count();
    int cash = Cash();
    plugin->LoadedRewardedAd = ADS::NONE;
    plugin->RewardPlacement = placement;
    // Called directly and not through the queue, so the result can be read without stepping a
    // frame.
    BridgeManager_Velmora::Instance->MainThreadOnRewardedFinished();
    std::string name = BridgeManager_Velmora::MemberName(placement);
    EXPECT_EQ(plugin->LoadedRewardedAd, ADS::LOADING) << name << ": the next video is asked for";
    EXPECT_TRUE(Log::Contains("On Rewarded Video Finished:::" + name, mark)) << name;
    // Placements fall into three groups: Coins pays 1000, these three end without a payment or a
    // message, and the rest report that what they would pay into is gone.
    bool paysNothing = placement == RewardType_Velmora::Revive || placement == RewardType_Velmora::Hammer ||
                       placement == RewardType_Velmora::saveme10;
    bool coins = placement == RewardType_Velmora::Coins;
    EXPECT_EQ(Cash(), cash + (coins ? 1000 : 0)) << name;
    EXPECT_EQ(Log::Contains("is gone; nothing paid", mark), !paysNothing && !coins) << name;
  }
}

TEST_F(AdMediationTest, AVideoWatchedOverAPausedGameResumesItBeforePaying) {
  Time::timeScale = 0;
  plugin->RewardPlacement = RewardType_Velmora::Coins;
  plugin->OnRewardedVideoFinished();
  EXPECT_EQ(Cash(), 0) << "the reward waits for the main thread's next tick";
  // One frame both restores the time scale and pays, so the queue must be served even while the
  // game is paused.
  Engine::Get().Step(1);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(Cash(), 1000);
}

TEST_F(AdMediationTest, AFailingQueuedRewardDoesNotStopTheDispatcher) {
  // Queued ahead of the reward, so both run in the same step and the exception comes first. If it
  // escaped the dispatcher, the reward behind it would be lost.
  MainThread::Call([] { throw std::runtime_error("screen exploded"); });
  plugin->RewardPlacement = RewardType_Velmora::Coins;
  plugin->OnRewardedVideoFinished();
  Engine::Get().Step(1);
  EXPECT_EQ(Cash(), 1000);
  EXPECT_TRUE(Log::Contains("screen exploded", logMark));
  // Moves the mark past the error provoked above, so that whatever reads the log from the mark
  // later does not meet it.
  logMark = Log::Count();
}

}  // namespace
