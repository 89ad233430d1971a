// Pointer presses on the drawn UI: hit testing from the top, buttons pressed through the same
// path as the automation driver's click, sliders, drop-downs and scroll views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/raycast_filter.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_layout.h"

namespace {

// Records the names of pressed buttons in order, so a test can check which button was hit, how
// often and in what sequence.
class PressLog : public Component {
 public:
  std::vector<std::string> pressed;
  void ButtonActions(const std::string& clickedButton) { pressed.push_back(clickedButton); }
};

class RefuseEverywhere : public Component, public RaycastFilter {
 public:
  bool IsRaycastLocationValid(const Vector2&) const override { return false; }
};

// The variable exists to run the lambda during static initialisation, which makes the
// ButtonActions op known before the first test body runs.
const bool registered = [] {
  Registry::Class<PressLog>("PressLog").Op("ButtonActions", &PressLog::ButtonActions);
  return true;
}();

// At 1280 by 720 the canvas scale is 1, so positions and sizes given to UiFactory are also screen
// pixels, and the pointer positions can be worked out from them directly.
class EventSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    Screen::width = 1280;
    Screen::height = 720;
    events = std::make_unique<EventSystem>();
    // The engine gets a plain pointer while the fixture keeps ownership.
    Engine::Get().AddSystem(events.get());
    canvas = UiFactory::CreateCanvas("UI");
    screen = canvas->AddComponent<PressLog>();
    // "Play" covers x 540..740, y 100..180 (y up), centre (640, 140).
    play = UiFactory::CreateButton(canvas, "Play", "Play", {0.5f, 0}, {0, 100}, {200, 80});
    play->AddButtonActions(screen);
  }
  void TearDown() override {
    // The engine is reset before the event system is freed, since it was handed a pointer to it.
    Engine::Get().Reset();
    events.reset();
  }
  void Click(const Vector2& p) { ClickDrag(p, p); }
  // Feeds the three pointer events straight to the event system and then runs one frame, so that
  // tests look at the state after that frame. A click is a drag of no distance.
  void ClickDrag(const Vector2& from, const Vector2& to) {
    events->PointerDown(from);
    events->PointerMove(to);
    events->PointerUp(to);
    Engine::Get().Step(1);
  }
  std::unique_ptr<EventSystem> events;
  GameObject* canvas = nullptr;
  PressLog* screen = nullptr;
  Button* play = nullptr;
};

TEST_F(EventSystemTest, AClickOnAButtonReachesButtonActionsWithItsName) {
  Click({640, 140});
  EXPECT_EQ(screen->pressed, std::vector<std::string>{"Play"});
  Click({640, 300});  // beside it
  EXPECT_EQ(screen->pressed.size(), 1u);
}

TEST_F(EventSystemTest, WhatIsDrawnOnTopOrSwitchedOffKeepsThePressFromTheButton) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool pressed;
  };
  // The lambdas reach canvas and play through the fixture at the time they run, so they act on the
  // objects built by the SetUp call in the loop and not on those present when the table was made.
  std::vector<Case> cases = {
      {"its own caption", [] {}, true},
      {"a caption text that catches nothing", [&] { UiFactory::CreateText(canvas, "Label", "x", {0.5f, 0}, {0, 100}, {400, 200}); }, true},
      {"an image drawn over it", [&] { UiFactory::CreateImage(canvas, "Cover", {0.5f, 0}, {0, 100}, {400, 200}, Color::black()); }, false},
      {"an image over it that lets presses through",
       [&] { UiFactory::CreateImage(canvas, "Glass", {0.5f, 0}, {0, 100}, {400, 200}, Color::clear())->raycastTarget = false; }, true},
      {"a group that is not interactable", [&] { canvas->AddComponent<CanvasGroup>()->interactable = false; }, false},
      {"a group that does not block presses", [&] { canvas->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, false},
      {"a button that is not interactable", [&] { play->interactable = false; }, false},
      {"a filter that refuses the point", [&] { play->gameObject->AddComponent<RefuseEverywhere>(); }, false},
      {"a hidden button", [&] { play->gameObject->SetActive(false); }, false},
  };
  for (auto& c : cases) {
    // Called by hand so that each case gets a fresh canvas. The framework's own SetUp has already
    // run once, which is fine because SetUp resets the engine before it replaces the event system.
    SetUp();
    c.arrange();
    Click({640, 140});
    EXPECT_EQ(screen->pressed.size(), c.pressed ? 1u : 0u) << c.what;
    TearDown();
  }
}

TEST_F(EventSystemTest, AReleaseAwayFromTheButtonDoesNotPressIt) {
  ClickDrag({640, 140}, {900, 400});
  EXPECT_TRUE(screen->pressed.empty());
}

TEST_F(EventSystemTest, APressThatOpensAPageIsSeenByTheNextEventOfTheSameFrame) {
  GameObject* page = UiFactory::CreatePanel(canvas, "Page");
  UiFactory::CreateButton(page, "Close", "Close", {0.5f, 0}, {0, 100}, {200, 80})->AddButtonActions(screen);
  page->SetActive(false);
  // Opens a page whose Close button has exactly the same rectangle as Play and is drawn over it.
  play->AddListener("open", [&] { page->SetActive(true); });
  events->PointerDown({640, 140});
  events->PointerUp({640, 140});
  // No frame has run since the first press, so hit testing has to see the newly shown page at
  // once; with an outdated layout this press would reach Play again.
  events->PointerDown({640, 140});
  events->PointerUp({640, 140});
  Engine::Get().Step(1);
  EXPECT_EQ(screen->pressed, (std::vector<std::string>{"Play", "Close"}));
}

TEST_F(EventSystemTest, ASliderFollowsThePointerAndTellsItsListeners) {
  // x 440..840 (400 wide), y 300..340.
  auto* slider = UiFactory::CreateSlider(canvas, "Volume", {0.5f, 0}, {0, 300}, {400, 40}, 0);
  std::vector<float> heard;
  slider->AddListener([&](float v) { heard.push_back(v); });
  // The slider starts at x 440 and is 400 wide, so 540 gives (540 - 440) / 400 = 0.25 and 740
  // gives 0.75. The position 1200 lies beyond the end and is held at 1.
  events->PointerDown({540, 320});
  events->PointerMove({740, 320});
  events->PointerMove({1200, 320});  // past the end
  events->PointerUp({1200, 320});
  Engine::Get().Step(1);
  EXPECT_FLOAT_EQ(slider->value, 1.0f);
  // Three values for four pointer events: the release at an unchanged position isn't reported
  // again.
  EXPECT_EQ(heard, (std::vector<float>{0.25f, 0.75f, 1.0f}));
  slider->wholeNumbers = true;
  slider->maxValue = 10;
  // With whole numbers on and a range up to 10, 3.4 is rounded to 3.
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->value, 3.0f);
}

TEST_F(EventSystemTest, ADropdownOpensOnAPressAndAnOptionPressPicksIt) {
  // The box covers x 440..840, y 400..450; options are 50 high below it.
  auto* dd = UiFactory::CreateDropdown(canvas, "Language", {"English", "Deutsch", "Русский"}, {0.5f, 0}, {0, 400}, {400, 50});
  std::vector<int> picked;
  dd->AddListener([&](int v) { picked.push_back(v); });
  Click({640, 425});
  EXPECT_TRUE(dd->expanded);
  // The open list is on top of the "Play" button under it, and a press on it closes it.
  Click({640, 275});
  EXPECT_FALSE(dd->expanded);
  // The options take y 350..400, 300..350 and 250..300, so a press at 275 lands on the third,
  // which is index 2.
  EXPECT_EQ(dd->value, 2);
  EXPECT_EQ(dd->CaptionText(), "Русский");
  EXPECT_EQ(picked, std::vector<int>{2});
  Click({640, 425});
  Click({100, 700});  // anywhere else closes it without a change
  EXPECT_FALSE(dd->expanded);
  EXPECT_EQ(picked.size(), 1u);
  EXPECT_TRUE(screen->pressed.empty());
}

TEST_F(EventSystemTest, AScrollViewMovesItsContentWithinItsEdgesAndDragsDoNotPress) {
  // A 300 high view (y 300..600) onto 900 high content pinned to its top.
  auto* view = UiFactory::CreateScrollView(canvas, "List", {0.5f, 0}, {0, 300}, {400, 300}, {400, 900});
  UiFactory::CreateButton(view->content.get(), "Item1", "Item 1", {0.5f, 1}, {0, -10}, {380, 60})->AddButtonActions(screen);
  GameObject* content = view->content.get();
  // Works out the rectangle anew on each call, so it shows where the content is after the latest
  // drag or scroll.
  auto contentTop = [&] { return UiLayout::ScreenRectOf(content).yMax(); };
  EXPECT_NEAR(contentTop(), 600, 0.01f);

  ClickDrag({640, 560}, {640, 760});  // starts on Item1, drags the content up by 200
  Engine::Get().Step(1);
  EXPECT_NEAR(contentTop(), 800, 0.01f);
  // The press began on Item1, but moving it turned it into a drag, so the release must not count
  // as a click.
  EXPECT_TRUE(screen->pressed.empty());

  ClickDrag({640, 400}, {640, 1400});  // no farther than the content's bottom edge
  // Following the pointer would put the top at 1800. The content is 900 high and its bottom may
  // not rise above the view's bottom at 300, which limits the top to 1200.
  EXPECT_NEAR(contentTop(), 1200, 0.01f);
  events->Scroll({640, 450}, 3);  // three notches of 40 back towards the top
  Engine::Get().Step(1);
  // Scrolling back moves the content down by 3 * 40 = 120, from 1200 to 1080.
  EXPECT_NEAR(contentTop(), 1080, 0.01f);

  // Item1 has moved up to y 1010..1070 with the content, so there is no button at this point.
  Click({640, 450});  // a still press inside the view presses nothing but the view
  EXPECT_TRUE(screen->pressed.empty());
}

TEST_F(EventSystemTest, ClipsKeepPressesOnScrolledOutContentOutside) {
  auto* view = UiFactory::CreateScrollView(canvas, "List", {0.5f, 0}, {0, 300}, {400, 100}, {400, 400});
  // Item2 lies below the view's bottom edge (y 300), where "Play" is not.
  UiFactory::CreateButton(view->content.get(), "Item2", "Item 2", {0.5f, 1}, {0, -150}, {380, 60})->AddButtonActions(screen);
  // Item2 spans y 190..250 and would contain this point, but the view shows only y 300..400, so
  // the clip has to keep the press out. Play ends at 180 and isn't hit either.
  Click({640, 225});
  EXPECT_TRUE(screen->pressed.empty());
}

}  // namespace
