/*
 * Builds a five-star rating dialog in code and picks its bottom button by the score: four or five
 * stars offer RATE, which goes on to the store page, and fewer offer THANK YOU. Either button
 * closes the dialog and records the game as rated through PluginManager, so both end further
 * rating prompts by level. Create makes the dialog hidden, and Open shows it.
 */
#include "services/rate_pop_up_velmora.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_factory.h"
#include "services/game_data_handler.h"
#include "services/plugin_manager.h"

namespace {
const bool registered = [] {
  Registry::Class<RatePopUp_Velmora>("RatePopUp_Velmora")
      .Static("Instance", &RatePopUp_Velmora::Instance)
      .Field("selectedStars", &RatePopUp_Velmora::selectedStars)
      .Op("Open", &RatePopUp_Velmora::Open)
      .Op("Close", &RatePopUp_Velmora::Close)
      .Op("EnableRate", &RatePopUp_Velmora::EnableRate)
      .Op("EnableThankYou", &RatePopUp_Velmora::EnableThankYou)
      .Op("OnStarClicked", &RatePopUp_Velmora::OnStarClicked)
      .Op("RateButtonClicked", &RatePopUp_Velmora::RateButtonClicked)
      .Op("ThankYouButtonClicked", &RatePopUp_Velmora::ThankYouButtonClicked);
  return true;
}();

// The rating itself is recorded by a static call and needs no layer; the analytics page is sent
// only if one is alive.
void MarkRated() {
  PluginManager::MarkGameRated();
  if (PluginManager::Instance) PluginManager::Instance->SetReachedPage("Star_Rating");
}

// Finds the highlight by position, as the star's first child, not by its name. A star without
// children is left alone.
void SetHighlight(GameObject* star, bool on) {
  if (star && star->transform.childCount() > 0) star->transform.GetChild(0)->gameObject()->SetActive(on);
}
}  // namespace

RatePopUp_Velmora* RatePopUp_Velmora::Create(GameObject* parent) {
  GameObject* root = UiFactory::CreateCanvas("RatePopUp", 980, parent);
  // Hidden before the component is added, so the dialog does not appear half built.
  root->SetActive(false);
  auto* popup = root->AddComponent<RatePopUp_Velmora>();
  // Set here as well as in Awake, which an inactive object may not get until it is first opened.
  Instance = popup;
  GameObject* backdrop = UiFactory::CreatePanel(root, "Backdrop", {0, 0, 0, 0.6f});
  GameObject* box = UiFactory::CreateImage(backdrop, "Box", {0.5f, 0.5f}, {0, 0}, {700, 380}, {0.13f, 0.14f, 0.18f, 1})->gameObject;
  UiFactory::CreateText(box, "Title", "Enjoying Jexaro?", {0.5f, 1}, {0, -45}, {640, 60}, 38);
  Ref<RatePopUp_Velmora> self(popup);
  for (int i = 0; i < 5; ++i) {
    // Stars sit 110 apart around the centre: i = 0 is at -220, i = 2 at 0 and i = 4 at 220.
    Button* star = UiFactory::CreateButton(box, std::to_string(i), "", {0.5f, 0.5f}, {-220.0f + 110.0f * i, 20}, {90, 90},
                                           {0.35f, 0.35f, 0.4f, 1});
    UiFactory::CreateImage(star->gameObject, "Highlight", {0.5f, 0.5f}, {0, 0}, {70, 70}, {1, 0.8f, 0.1f, 1});
    star->AddListener("Star", [self, i] {
      if (self) self->OnStarClicked(i);
    });
    popup->Stars.push_back(star->gameObject);
  }
  Button* rate = UiFactory::CreateButton(box, "RateButton", "RATE", {0.5f, 0}, {0, 60}, {260, 76});
  rate->AddListener(popup, "RateButtonClicked");
  // Takes the same place as the RATE button, so one of the two must be hidden at any time;
  // EnableRate and EnableThankYou see to that.
  Button* thanks = UiFactory::CreateButton(box, "ThankYouButton", "THANK YOU", {0.5f, 0}, {0, 60}, {260, 76});
  thanks->AddListener(popup, "ThankYouButtonClicked");
  popup->RateButton = rate->gameObject;
  popup->ThankYouButton = thanks->gameObject;
  popup->EnableThankYou();
  return popup;
}

void RatePopUp_Velmora::Awake() { Instance = this; }

void RatePopUp_Velmora::OnEnable() {
  for (auto& star : Stars) SetHighlight(star.get(), false);
}

void RatePopUp_Velmora::Open() { gameObject->SetActive(true); }

void RatePopUp_Velmora::Close() { gameObject->SetActive(false); }

void RatePopUp_Velmora::EnableRate() {
  if (RateButton) RateButton->SetActive(true);
  if (ThankYouButton) ThankYouButton->SetActive(false);
}

void RatePopUp_Velmora::EnableThankYou() {
  if (RateButton) RateButton->SetActive(false);
  if (ThankYouButton) ThankYouButton->SetActive(true);
}

void RatePopUp_Velmora::OnStarClicked(int index) {
  // A click can raise the score but not lower it: with 4 stars chosen, the third star (index 2) is
  // ignored.
  if (selectedStars >= index + 1) return;
  selectedStars = index + 1;
  // Index 2 makes 3 stars and gives THANK YOU; index 3 makes 4 and gives RATE.
  if (selectedStars < 4) EnableThankYou();
  else EnableRate();
  for (std::size_t i = 0; i < Stars.size(); ++i) SetHighlight(Stars[i].get(), static_cast<int>(i) < selectedStars);
}

void RatePopUp_Velmora::RateButtonClicked() {
  // The dialog is closed and the rating recorded before the store opens, so both are done by the
  // time the player leaves the game.
  Close();
  MarkRated();
  if (PluginManager::Instance) PluginManager::Instance->RateUS();
}

void RatePopUp_Velmora::ThankYouButtonClicked() {
  Close();
  MarkRated();
}
