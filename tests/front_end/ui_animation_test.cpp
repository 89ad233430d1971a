// The staggered entry, the attention pulse and the pointer-hit filter of hidden panels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "front_end/button_anim_punch.h"
#include "front_end/ignore_ui_raycast_when_inactive.h"
#include "front_end/tween_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace {

class UiAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
  }
  void TearDown() override { Engine::Get().Reset(); }
  // Runs frames until `seconds` of game time have passed since the start of the test.
  static void RunTo(double seconds) {
    while (Time::time < seconds - 1e-6) Engine::Get().Step(1);
  }
};

TEST_F(UiAnimationTest, EntryObjectsPopInAQuarterSecondApartAndReachFullSizeInHalfASecond) {
  std::vector<GameObject*> objects;
  GameObject* screen = GameObject::Create("Screen");
  // The screen stays inactive while the list is filled, so the entry animation starts with all
  // three buttons known and at scale zero.
  screen->SetActive(false);
  auto* entry = screen->AddComponent<TweenManager>();
  for (int i = 0; i < 3; ++i) {
    GameObject* g = GameObject::Create("Button" + std::to_string(i), screen);
    g->transform.localScale = {0, 0, 0};
    // The order in this list is the order in which the buttons appear.
    entry->TotalTweenObjects.emplace_back(g);
    objects.push_back(g);
  }
  screen->SetActive(true);
  auto scale = [&](int i) { return objects[i]->transform.localScale.x; };
  // The entries start near 0, 0.25 and 0.5 s and take half a second each. At 0.2 s only the first
  // has grown, at 0.3 s the second has begun, and at 0.55 s the third has begun while the first is
  // done. The last ends near 1.0 s, before the final look at 1.1 s.
  RunTo(0.2);
  EXPECT_GT(scale(0), 0.2f);
  EXPECT_EQ(scale(1), 0.0f);
  RunTo(0.3);
  EXPECT_GT(scale(1), 0.0f);
  EXPECT_EQ(scale(2), 0.0f);
  RunTo(0.55);
  EXPECT_GT(scale(2), 0.0f);
  EXPECT_NEAR(scale(0), 1.0f, 1e-4);
  RunTo(1.1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(objects[i]->transform.localScale.x, 1.0f, 1e-4);
    EXPECT_NEAR(objects[i]->transform.localScale.z, 1.0f, 1e-4);
  }
}

TEST_F(UiAnimationTest, TheButtonPulsesFirstAfterEightTenthsOfASecondThenEveryHalfSecond) {
  GameObject* button = GameObject::Create("RewardButton");
  button->AddComponent<ButtonAnimPunch>();
  // The distance from 1 is taken without its sign, because a punch swings to both sides of the
  // rest size.
  auto offset = [&] { return std::fabs(button->transform.localScale.x - 1.0f); };
  RunTo(0.78);
  // At 0.78 s, just before the first pulse is due, the scale must be exactly 1, as nothing has
  // moved it yet.
  EXPECT_EQ(offset(), 0.0f);
  EXPECT_EQ(button->transform.localScale.y, 1.0f);
  RunTo(0.9);
  EXPECT_GT(offset(), 0.05f);
  EXPECT_EQ(button->transform.localScale.z, 1.0f);
  // Each punch is nearly at rest just before the next one starts.
  for (double next : {1.3, 1.8, 2.3}) {
    // Pulses start at 0.8 s and then every 0.5 s. For the one at 1.3 s the scale is sampled at
    // 1.28 s, nearly at rest, and again at 1.4 s, in full swing.
    RunTo(next - 0.02);
    EXPECT_LT(offset(), 0.05f) << next;
    RunTo(next + 0.1);
    EXPECT_GT(offset(), 0.05f) << next;
  }
}

TEST_F(UiAnimationTest, AHiddenPanelTakesNoPress) {
  GameObject* page = GameObject::Create("Page");
  GameObject* panel = GameObject::Create("Popup", page);
  auto* filter = panel->AddComponent<IgnoreUiRaycastWhenInactive>();
  EXPECT_TRUE(filter->IsRaycastLocationValid({10, 10}));
  // The parent is switched off and not the panel itself, so the filter has to respect the whole
  // chain of parents and not just the panel's own flag.
  page->SetActive(false);
  EXPECT_FALSE(filter->IsRaycastLocationValid({10, 10}));
}

}  // namespace
