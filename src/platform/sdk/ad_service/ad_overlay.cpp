/*
 * Builds a full-screen ad out of UI elements and runs its clock. Open creates the canvas and fills
 * in the overlay; Update then advances the elapsed time, and Refresh derives the bar, the status
 * line and the button's state from it. CloseNow and Finish both lead to End, which destroys the
 * canvas and reports the outcome to AdService. Only End reports, and only once.
 */
#include "platform/sdk/ad_service/ad_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"

namespace {

// Runs during static initialization and registers the component's fields and operations under
// these names.
const bool registered = [] {
  Registry::Class<AdOverlay>("AdOverlay")
      .Field("network", &AdOverlay::network)
      .Field("kind", &AdOverlay::kind)
      .Field("elapsed", &AdOverlay::elapsed)
      .Field("watched", &AdOverlay::watched)
      .Op("CloseNow", &AdOverlay::CloseNow)
      .Op("Finish", &AdOverlay::Finish);
  return true;
}();

// Each network's creative has a colour of its own, so a player tells them apart at a glance.
Color CreativeColour(const std::string& network) {
  if (network == "admob") return {0.16f, 0.45f, 0.9f, 1};
  if (network == "engineads") return {0.2f, 0.2f, 0.24f, 1};
  if (network == "vungle") return {0.55f, 0.2f, 0.75f, 1};
  if (network == "ironsource") return {0.1f, 0.6f, 0.55f, 1};
  if (network == "audiencenetwork") return {0.25f, 0.35f, 0.65f, 1};
  if (network == "applovin") return {0.9f, 0.45f, 0.15f, 1};
  // A network without a colour of its own gets grey.
  return {0.4f, 0.4f, 0.4f, 1};
}

}  // namespace

AdOverlay* AdOverlay::Open(const std::string& network, AdKind kind, float duration, float closableAfter) {
  GameObject* root = UiFactory::CreateCanvas("AdOverlay", 2000);
  GameObject::DontDestroyOnLoad(root);
  auto* overlay = root->AddComponent<AdOverlay>();
  overlay->network = network;
  overlay->kind = kind;
  // Negative times become 0: the video then counts as watched at the first Update, or the button
  // is awake from the start.
  overlay->duration = std::max(0.f, duration);
  overlay->closableAfter = std::max(0.f, closableAfter);

  // The backdrop takes every press, so nothing of the game under the ad can be touched.
  GameObject* backdrop = UiFactory::CreatePanel(root, "AdBackdrop", {0.03f, 0.03f, 0.06f, 1});
  std::string title = AdService::DisplayName(network) + (kind == AdKind::Rewarded ? "  ·  Rewarded video" : "  ·  Ad");
  UiFactory::CreateText(backdrop, "AdNetwork", title, {0, 1}, {40, -30}, {900, 50}, 30, TextAnchor::MiddleLeft);
  GameObject* creative =
      UiFactory::CreateImage(backdrop, "AdCreative", {0.5f, 0.5f}, {0, 20}, {960, 460}, CreativeColour(network))->gameObject;
  UiFactory::CreateText(creative, "AdHeadline", "MONSTER TRUCKS", {0.5f, 0.5f}, {0, 60}, {900, 120}, 84);
  UiFactory::CreateText(creative, "AdTagline", "Crush the ramps. Free on the store.", {0.5f, 0.5f}, {0, -50}, {900, 60}, 34);
  UiFactory::CreateImage(backdrop, "AdProgressTrack", {0.5f, 0}, {0, 70}, {960, 14}, {1, 1, 1, 0.2f});
  overlay->progress_ = UiFactory::CreateImage(backdrop, "AdProgress", {0.5f, 0}, {0, 70}, {960, 14}, {1, 0.85f, 0.2f, 1});
  overlay->status_ = UiFactory::CreateText(backdrop, "AdStatus", "", {0.5f, 0}, {0, 120}, {900, 50}, 28);
  // The listener keeps a Ref and tests it before the call, so a press after the overlay has gone
  // does nothing.
  Ref<AdOverlay> self(overlay);
  overlay->close_ = UiFactory::CreateButton(backdrop, "AdClose", "X", {1, 1}, {-60, -50}, {80, 80}, {0.35f, 0.35f, 0.4f, 1});
  overlay->close_->AddListener("CloseNow", [self] {
    if (self) self->CloseNow();
  });
  // Sets the bar, text and button now, so they are right before the first Update.
  overlay->Refresh();
  Log::Info("Ad showing: " + title);
  return overlay;
}

void AdOverlay::Update() {
  // End has already reported the outcome, so the clock must not move on afterwards.
  if (ended_) return;
  elapsed += Time::unscaledDeltaTime;
  if (!watched && elapsed >= duration) watched = true;
  Refresh();
}

void AdOverlay::Refresh() {
  float left = std::max(0.f, duration - elapsed);
  // A zero duration shows a full bar instead of dividing by zero.
  if (progress_) progress_->fillAmount = duration > 0 ? std::min(1.f, elapsed / duration) : 1.f;
  std::string status;
  if (kind == AdKind::Rewarded) {
    // Rounded up, so 2.1 seconds left reads "3 s" and the countdown doesn't show 0 while there is
    // still time to wait.
    status = watched ? "Reward earned - close the video" : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
  } else {
    float wait = std::max(0.f, closableAfter - elapsed);
    status = closable() ? "" : "Close in " + std::to_string(static_cast<int>(std::ceil(wait))) + " s";
  }
  if (status_) status_->text = status;
  if (close_) close_->interactable = closable();
}

// An interstitial always ends as Closed, however long it ran; a rewarded video is Completed if
// `watched` is set. This doesn't test closable() itself: the button's state and the back key's
// handler do.
void AdOverlay::CloseNow() {
  if (kind == AdKind::Interstitial) End(AdOutcome::Closed);
  else End(watched ? AdOutcome::Completed : AdOutcome::Closed);
}

void AdOverlay::Finish() {
  // Brings the clock to the end but never turns it back if it is already past it. The outcome is
  // Completed for either kind.
  elapsed = std::max(elapsed, duration);
  watched = true;
  End(AdOutcome::Completed);
}

void AdOverlay::End(AdOutcome outcome) {
  // A second press or a command after the end must not report again, as OnShowingEnded would then
  // run for an ad that is already over.
  if (ended_) return;
  ended_ = true;
  GameObject::Destroy(gameObject);
  AdService::Get().OnShowingEnded(outcome);
}
