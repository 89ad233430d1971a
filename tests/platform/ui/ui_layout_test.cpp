// Canvas scaling and the layout of UI elements in screen pixels (y up from the bottom).
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/screen.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_layout.h"

namespace {

// Builds small scenes of canvases and child elements, runs UiLayout::Build on them for a given
// window size, and checks the flat list of nodes that comes back. Each node ties a scene object to
// its screen rectangle, scale, opacity and interactable flag, and the list order is the drawing
// order. The scene and the screen size are global state, so the fixture resets both around each
// test. Build takes its window size as arguments, which lets one scene be laid out at several
// sizes.
class UiLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    Screen::width = 1280;
    Screen::height = 720;
  }
  void TearDown() override {
    Engine::Get().Reset();
    Screen::width = 1280;
    Screen::height = 720;
  }
  // The result points into the caller's vector, so that vector must outlive it. Null means the
  // layout left the object out, which the hidden-branch test relies on.
  const UiNode* NodeOf(const std::vector<UiNode>& nodes, const GameObject* g) {
    for (auto& n : nodes)
      if (n.object == g) return &n;
    return nullptr;
  }
};

// x and y are the lower left corner, since y runs up from the bottom; a hundredth of a pixel is
// allowed for float rounding.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 0.01f);
  EXPECT_NEAR(r.y, y, 0.01f);
  EXPECT_NEAR(r.width, w, 0.01f);
  EXPECT_NEAR(r.height, h, 0.01f);
}

TEST_F(UiLayoutTest, CanvasScalesTheReferenceLayoutToTheWindow) {
  struct Case {
    int w, h;
    float match, scale;
  } cases[] = {
      {1280, 720, 0.5f, 1.0f},  {2560, 1440, 0.5f, 2.0f}, {854, 480, 0.5f, 0.6670f},
      {1280, 1440, 0.0f, 1.0f}, {1280, 1440, 1.0f, 2.0f}, {1280, 1440, 0.5f, 1.4142f},
  };
  // The two side ratios blend as a geometric mean, not an arithmetic one: 1280x1440 gives 1 across
  // and 2 up, so match 0.5 expects sqrt(1 * 2) = 1.4142 rather than 1.5. Match 0 takes the width
  // ratio alone, match 1 the height ratio.
  for (auto& c : cases) {
    Canvas canvas;
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.ScaleFactor(c.w, c.h), c.scale, 1e-3f) << c.w << "x" << c.h << " match " << c.match;
  }
}

TEST_F(UiLayoutTest, AnchorsPivotAndPositionPlaceElementsOnTheScreen) {
  GameObject* canvas = UiFactory::CreateCanvas("UI");
  auto* corner = UiFactory::CreateImage(canvas, "Corner", {0, 1}, {20, -20}, {200, 50}, Color::red());
  auto* centre = UiFactory::CreateImage(canvas, "Centre", {0.5f, 0.5f}, {0, 0}, {100, 100}, Color::red());
  GameObject* bar = UiFactory::CreatePanel(canvas, "Bar");
  // The insets run left, bottom, right, top: in 1280x720 the width is 1280 - 10 - 10 = 1260 and
  // the height 720 - 600 - 20 = 100.
  bar->GetComponent<RectTransform>()->Stretch(10, 600, 10, 20);
  GameObject* plain = GameObject::Create("Plain", centre->gameObject);  // no RectTransform: fills its parent

  // Both sides double in the second size, so k is 2 whatever the canvas's match value is.
  for (auto [w, h, k] : {std::tuple{1280, 720, 1.0f}, std::tuple{2560, 1440, 2.0f}}) {
    auto nodes = UiLayout::Build(w, h);
    // The pivot sits at the anchor, here the top left: the top edge is 20 below the window's top
    // and the bottom edge 20 + 50 = 70 below it.
    ExpectRect(NodeOf(nodes, corner->gameObject)->rect, 20 * k, h - 70 * k, 200 * k, 50 * k);
    ExpectRect(NodeOf(nodes, centre->gameObject)->rect, w / 2.0f - 50 * k, h / 2.0f - 50 * k, 100 * k, 100 * k);
    ExpectRect(NodeOf(nodes, bar)->rect, 10 * k, 600 * k, 1260 * k, 100 * k);
    ExpectRect(NodeOf(nodes, plain)->rect, w / 2.0f - 50 * k, h / 2.0f - 50 * k, 100 * k, 100 * k);
  }
}

TEST_F(UiLayoutTest, ScaleShrinksAboutThePivotAndCarriesToChildren) {
  GameObject* canvas = UiFactory::CreateCanvas("UI");
  auto* button = UiFactory::CreateImage(canvas, "Pop", {0.5f, 0}, {0, 100}, {200, 80}, Color::white());
  GameObject* caption = UiFactory::CreateText(button->gameObject, "Caption", "Go", {0.5f, 0.5f}, {0, 0}, {100, 40})->gameObject;
  button->transform().localScale = {0.5f, 0.5f, 1};
  auto nodes = UiLayout::Build(1280, 720);
  // The pivot (bottom centre, 100 up) stays put; the rest halves towards it.
  ExpectRect(NodeOf(nodes, button->gameObject)->rect, 590, 100, 100, 40);
  // The button's centre is now (640, 120), and the caption's 100x40 halves to 50x20 around it,
  // giving 640 - 25 = 615 and 120 - 10 = 110.
  ExpectRect(NodeOf(nodes, caption)->rect, 615, 110, 50, 20);
  EXPECT_NEAR(NodeOf(nodes, caption)->scale, 0.5f, 1e-4f);
}

TEST_F(UiLayoutTest, GroupsMultiplyOpacityAndHiddenBranchesAreLeftOut) {
  GameObject* canvas = UiFactory::CreateCanvas("UI");
  GameObject* page = UiFactory::CreatePanel(canvas, "Page");
  page->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = UiFactory::CreatePanel(page, "Inner");
  auto* g = inner->AddComponent<CanvasGroup>();
  g->alpha = 0.5f;
  // Set only on the inner group, so the checks below show that the flag passes down the tree and
  // not up to the page.
  g->interactable = false;
  GameObject* hidden = UiFactory::CreatePanel(canvas, "Hidden");
  GameObject* below = UiFactory::CreatePanel(hidden, "Below");
  // Only the parent is switched off; the child must vanish with it although its own active flag
  // was not touched.
  hidden->SetActive(false);

  auto nodes = UiLayout::Build(1280, 720);
  EXPECT_FLOAT_EQ(NodeOf(nodes, page)->alpha, 0.5f);
  EXPECT_FLOAT_EQ(NodeOf(nodes, inner)->alpha, 0.25f);
  EXPECT_TRUE(NodeOf(nodes, page)->interactable);
  EXPECT_FALSE(NodeOf(nodes, inner)->interactable);
  EXPECT_EQ(NodeOf(nodes, hidden), nullptr);
  EXPECT_EQ(NodeOf(nodes, below), nullptr);
}

TEST_F(UiLayoutTest, CanvasesDrawInSortingOrderAndARootNamedCanvasCounts) {
  // Made first but with the highest order, so creation order alone would put it in the wrong
  // place.
  GameObject* top = UiFactory::CreateCanvas("Popups", 5);
  GameObject* plain = GameObject::Create("Canvas");  // no component: the default canvas
  GameObject* child = GameObject::Create("Title", plain);
  GameObject* notUi = GameObject::Create("World");
  GameObject::Create("Thing", notUi);
  auto nodes = UiLayout::Build(1280, 720);
  // An assertion that stops the test, because the lines below index the list. "World" and "Thing"
  // have no canvas above them and add no nodes.
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].object, plain);
  EXPECT_EQ(nodes[1].object, child);
  EXPECT_EQ(nodes[2].object, top);
}

// The layout is built every frame from the same scene; each change between two builds shows in
// the second, whether it is made by a call or, for the sorting order, by setting the field.
TEST_F(UiLayoutTest, EachLayoutSeesTheCanvasesAsTheSceneHasThemNow) {
  GameObject* popups = UiFactory::CreateCanvas("Popups", 5);
  GameObject* hud = UiFactory::CreateCanvas("Hud", 1);
  // Runs a fresh layout on each call and keeps just the parentless nodes, in drawing order, so
  // each check compares whole canvases.
  auto roots = [] {
    std::vector<const GameObject*> out;
    for (const UiNode& n : UiLayout::Build(1280, 720))
      if (n.object && !n.object->parent()) out.push_back(n.object);
    return out;
  };
  using Roots = std::vector<const GameObject*>;
  EXPECT_EQ(roots(), (Roots{hud, popups}));
  // 0 now sorts before the Hud's 1, so the two swap places.
  popups->GetComponent<Canvas>()->sortingOrder = 0;
  EXPECT_EQ(roots(), (Roots{popups, hud})) << "sorting order set";
  hud->SetActive(false);
  EXPECT_EQ(roots(), (Roots{popups})) << "a canvas switched off";
  hud->SetActive(true);
  // The object itself stays active here; the disabled component alone must take the canvas out,
  // and it stays out for the rest of the test.
  popups->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(roots(), (Roots{hud})) << "a canvas component switched off";
  GameObject* plain = GameObject::Create("Menu");
  EXPECT_EQ(roots(), (Roots{hud})) << "a root not named Canvas";
  plain->name = "Canvas";
  EXPECT_EQ(roots(), (Roots{plain, hud})) << "renamed Canvas";
  // No frame has run between this call and the next layout, so the canvas must drop out at once.
  GameObject::Destroy(hud);
  EXPECT_EQ(roots(), (Roots{plain})) << "a canvas being destroyed";
  Engine::Get().Step(1);
  GameObject* later = UiFactory::CreateCanvas("Later", 2);
  EXPECT_EQ(roots(), (Roots{plain, later})) << "a canvas made after the last layout";
}

}  // namespace

