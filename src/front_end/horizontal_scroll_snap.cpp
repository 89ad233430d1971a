/*
 * Runs the character carousel: it tracks the card nearest the centre, shows buy or choose buttons
 * by lock state, sells characters for cash and moves on to the next scene. Unlock flags, the
 * selected character and the cash live in Prefs, which the update reads again each frame, so a
 * purchase shows without further signalling. The next scene starts loading when the screen opens
 * but is held back until an unlocked character is chosen. A purchase passes through the
 * confirmation question first, and its callback does the spending.
 */
#include "front_end/horizontal_scroll_snap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "front_end/purchase_confirm.h"
#include "front_end/screen_kit.h"
#include "platform/core/log.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/render/screen.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/storage/prefs.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layout.h"
#include "services/plugin_manager.h"

using ScreenKit::Show;

namespace {

// The page index i runs from 0 to 3; the right button hides on page 3.
constexpr int kPages = 4;


std::string UnlockKey(int n) { return "CharUnlocked" + std::to_string(n); }

}  // namespace

void SelectCharacter::CreateKeys() {
  if (!Prefs::HasKey("SelectedChar")) Prefs::SetInt("SelectedChar", 1);
  // The first character's key stands for the whole set: once it exists the other flags are left
  // alone, so bought characters stay unlocked. It is written last, after the flags for 2 to 8.
  if (!Prefs::HasKey("CharUnlocked1")) {
    for (int n = 2; n <= 8; ++n) Prefs::SetInt(UnlockKey(n), 0);
    Prefs::SetInt("CharUnlocked1", 1);
  }
}

void HorizontalScrollSnap::Start() {
  SelectCharacter::CreateKeys();
  // One slot per card, so distance and bttn share their indexes.
  distance.assign(bttn.size(), 0);
  if (bttn.size() >= 2 && bttn[0] && bttn[1]) {
    auto* a = bttn[0]->GetComponent<RectTransform>();
    auto* b = bttn[1]->GetComponent<RectTransform>();
    // Card spacing is taken from the first two cards alone, as a whole number with the fraction
    // dropped.
    if (a && b) bttndistance = static_cast<int>(std::fabs(b->anchoredPosition().x - a->anchoredPosition().x));
  }
  StartCoroutine(LoadNextScene());
  minbttnnumber = 1;
  for (auto& frame : GreenSelectedFrame) Show(frame, false);
  // The stored number counts from 1 and the frames from 0, so character 3 lights frame 2. A number
  // outside the list lights none.
  int selected = Prefs::GetInt("SelectedChar");
  if (selected >= 1 && selected <= static_cast<int>(GreenSelectedFrame.size())) Show(GreenSelectedFrame[selected - 1], true);
}

Routine HorizontalScrollSnap::LoadNextScene() {
  // The tutorial flag is read once, here, so the destination is settled when the screen opens and
  // not when a character is chosen.
  asyncLoad = SceneManager::LoadSceneAsync(Prefs::GetInt("IsTutorialDone") == 1 ? "SelectRamp" : "TutorialScene");
  if (!asyncLoad) co_return;
  // Without this the scene would switch as soon as it had loaded, while the player is still
  // browsing. BuyOrChoose sets it to true.
  asyncLoad->allowSceneActivation = false;
  while (!asyncLoad->isDone) co_await WaitForNextFrame();
}

std::string HorizontalScrollSnap::loadingScene() const { return asyncLoad ? asyncLoad->sceneName : ""; }

void HorizontalScrollSnap::Update() {
  if (centre) {
    // Positions on the laid-out screen, where the strip's scrolling moves the cards.
    std::vector<UiNode> nodes = UiLayout::Build(Screen::width, Screen::height);
    auto middleOf = [&nodes](const GameObject* g) {
      for (auto& n : nodes)
        if (n.object == g) return n.rect.x + n.rect.width * 0.5f;
      return std::numeric_limits<float>::max() / 4;  // not on screen: never the nearest
    };
    // Both sides are measured in the same laid-out screen space, so the distances stay right
    // wherever the strip has been scrolled.
    float middle = middleOf(centre->gameObject);
    for (std::size_t k = 0; k < bttn.size() && k < distance.size(); ++k)
      if (bttn[k]) distance[k] = std::fabs(middle - middleOf(bttn[k].get()));
    float nearest = distance.empty() ? 0 : *std::min_element(distance.begin(), distance.end());
    // The minimum is a copy of one of the entries, so exact float equality finds it. On a tie the
    // later card wins, as the loop does not stop at the first match.
    for (std::size_t k = 1; k < bttn.size() && k < distance.size(); ++k)
      if (bttn[k] && distance[k] == nearest) {
        minbttnnumber = static_cast<int>(k);
        CentreButton = bttn[k]->name;
      }
  }
  LockDisplay();
  if (toalCash) toalCash->text = std::to_string(Prefs::GetInt("VudozUdopAvailCash"));
}

void HorizontalScrollSnap::LockDisplay() {
  int count = static_cast<int>(bttn.size());
  // Cards are indexed by character number, while the button and price lists start at character 1
  // in element 0: character 3 uses element 2. A list that is too short gives an empty reference
  // instead of a read past its end.
  for (int n = 1; n < count; ++n) {
    int state = Prefs::GetInt(UnlockKey(n));
    Ref<GameObject> buy = n - 1 < static_cast<int>(allBuyButtons.size()) ? allBuyButtons[n - 1] : Ref<GameObject>();
    Ref<GameObject> choose = n - 1 < static_cast<int>(allAvailButtons.size()) ? allAvailButtons[n - 1] : Ref<GameObject>();
    if (state == 1) {
      if (charAvailText) charAvailText->text = "";
      Show(buy, false);
      // Exactly one of the two buttons is shown for states 1 and 0; another value leaves both as
      // they were.
      Show(choose, true);
    } else if (state == 0) {
      if (charAvailText && n - 1 < static_cast<int>(charPrices.size())) charAvailText->text = std::to_string(charPrices[n - 1]);
      Show(choose, false);
      Show(buy, true);
    }
  }
}

void HorizontalScrollSnap::ButtonActions(const std::string& clickedButton) {
  const std::string buy = "BuyChar";
  // Accepts the prefix plus exactly one character: "BuyChar3" gives 3, "BuyChar12" is too long,
  // and "BuyChar9" matches but fails the range check below.
  if (clickedButton.rfind(buy, 0) == 0 && clickedButton.size() == buy.size() + 1) {
    int n = clickedButton.back() - '0';
    if (n >= 1 && n <= 8) BuyOrChoose(n);
  } else if (clickedButton == "Back") {
    SceneManager::LoadScene("Menu");
    GameAnalytics::NewDesignEvent("CharSel:back");
  } else if (clickedButton == "FreeCash") {
    if (auto* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(RewardType_Velmora::Coins);
    GameAnalytics::NewDesignEvent("CharSel:freecash");
  }
}

// One button name serves both purposes, and the stored state decides: 0 asks to buy, 1 selects the
// character and leaves the screen.
void HorizontalScrollSnap::BuyOrChoose(int n) {
  int state = Prefs::GetInt(UnlockKey(n));
  if (state == 0) {
    // A character with no listed price gets the largest int, so a missing entry never makes it
    // free.
    int price = n - 1 < static_cast<int>(charPrices.size()) ? charPrices[n - 1] : std::numeric_limits<int>::max();
    // Cash is spent only once the player has seen the price and the balance it leaves.
    auto buy = [this, n, price] { BuyCharacter(n, price); };
    if (PurchaseConfirm::inst) PurchaseConfirm::inst->Ask(CharacterName(n), price, buy);
    else Log::Warning("Character " + std::to_string(n) + " not bought: the screen has no purchase question");
  } else if (state == 1) {
    Show(loading, true);
    // The choice is stored before the scene is let through, so the next scene can already read it.
    Prefs::SetInt("SelectedChar", n);
    // The next scene opens as soon as it has loaded; until then the loading cover stays up.
    if (asyncLoad) asyncLoad->allowSceneActivation = true;
  }
}

void HorizontalScrollSnap::BuyCharacter(int n, int price) {
  int balance = Prefs::GetInt("VudozUdopAvailCash");
  // The question is answered later than it was asked, so state and balance are read afresh. A
  // second confirmation finds the flag set and charges nothing. A balance equal to the price is
  // enough: 300 for 300 leaves 0.
  if (Prefs::GetInt(UnlockKey(n)) != 0 || balance < price) return;
  Prefs::SetInt(UnlockKey(n), 1);
  Prefs::SetInt("VudozUdopAvailCash", balance - price);
  GameAnalytics::NewDesignEvent("CharSel:UnlockedCharacter" + std::to_string(n));
}

// Numbers outside the name list fall back to a label such as "DRIVER 3".
std::string HorizontalScrollSnap::CharacterName(int n) const {
  if (n >= 1 && n <= static_cast<int>(charNames.size())) return charNames[n - 1];
  return "DRIVER " + std::to_string(n);
}

// Going right from page 2 makes i 3: the left button shows and the right one hides. Going left
// mirrors this at page 0.
void HorizontalScrollSnap::OnRightBtnClicked() {
  ++i;
  ScrollToPage(i);
  Show(LeftBtn, true);
  Show(RightBtn, i != kPages - 1);
  LockDisplay();
}

void HorizontalScrollSnap::OnLeftBtnClicked() {
  --i;
  ScrollToPage(i);
  Show(LeftBtn, i != 0);
  Show(RightBtn, true);
  LockDisplay();
}

// The pages sit side by side in the strip, so a drag can browse them all; a page button
// slides the strip to its page instead of hiding the others.
void HorizontalScrollSnap::ScrollToPage(int page) {
  // A page that does not exist, or a strip that is not set up, leaves the content where it is.
  if (!strip || !strip->content || page < 0 || page >= static_cast<int>(CharSets.size()) || !CharSets[page]) return;
  auto* content = strip->content->GetComponent<RectTransform>();
  auto* pageRect = CharSets[page]->GetComponent<RectTransform>();
  auto* view = strip->GetComponent<RectTransform>();
  if (!content || !pageRect || !view) return;
  // The page's centre under the view's centre; the content is pinned to the view's left edge.
  float viewWidth = view->sizeDelta.x;
  // The anchored position is that of the pivot, so the pivot's share of the width is corrected
  // for: a page at 800, 800 wide with pivot 0, has its centre at 1200.
  float pageCentre = pageRect->anchoredPosition().x + pageRect->sizeDelta.x * (0.5f - pageRect->pivot.x);
  float target = viewWidth * 0.5f - pageCentre;
  // The furthest left the content may go. A 1000 wide view over 3200 of content gives -2200, so a
  // centre at 1200 scrolls to -700, while one at 2800 wants -2300 and stops at -2200. Content
  // narrower than the view gives 0, which keeps the clamp's lower bound from passing its upper
  // one.
  float widest = std::min(0.0f, viewWidth - content->sizeDelta.x);
  target = std::clamp(target, widest, 0.0f);
  Tween::MoveTo(strip->content, {{"x", target}, {"time", 0.35}, {"easeType", "easeOutCubic"}, {"islocal", true}});
}

static const bool registered = [] {
  Registry::Class<HorizontalScrollSnap>("HorizontalScrollSnap")
      .Field("distance", &HorizontalScrollSnap::distance)
      .Field("bttndistance", &HorizontalScrollSnap::bttndistance)
      .Field("minbttnnumber", &HorizontalScrollSnap::minbttnnumber)
      .Field("CentreButton", &HorizontalScrollSnap::CentreButton)
      .Field("charPrices", &HorizontalScrollSnap::charPrices)
      .Field("charAvailText", &HorizontalScrollSnap::charAvailText)
      .Field("i", &HorizontalScrollSnap::i)
      .Field("LeftBtn", &HorizontalScrollSnap::LeftBtn)
      .Field("RightBtn", &HorizontalScrollSnap::RightBtn)
      .Field("loading", &HorizontalScrollSnap::loading)
      .Op("ButtonActions", &HorizontalScrollSnap::ButtonActions)
      .Op("OnRightBtnClicked", &HorizontalScrollSnap::OnRightBtnClicked)
      .Op("OnLeftBtnClicked", &HorizontalScrollSnap::OnLeftBtnClicked)
      .Op("LockDisplay", &HorizontalScrollSnap::LockDisplay)
      .Op("loadingScene", &HorizontalScrollSnap::loadingScene);
  // Registered as a static operation because creating the keys needs no live screen.
  Registry::Class<SelectCharacter>("SelectCharacter").StaticOp("CreateKeys", &SelectCharacter::CreateKeys);
  return true;
}();
