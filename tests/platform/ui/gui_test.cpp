// The immediate-mode label, as a frame-rate readout along the bottom of the screen uses it.
#include "platform/ui/gui.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/screen.h"

namespace {

// Uses integer division for the height of the strip and measures its top from the bottom edge, so
// the label still ends exactly at the edge when the height isn't a multiple of 10.
class BottomLabel : public GuiBehaviour {
 public:
  std::string text = "FPS:60";
  void OnGUI() override {
    GUIStyle style;
    style.fontSize = Screen::height / 10;
    int h = Screen::height;
    GUI::Label(Rect(0, float(h - h / 10), float(Screen::width), float(h / 10)), text, style);
  }
};

TEST(GuiTest, EachPassCollectsTheLabelsOfActiveDrawersOnly) {
  Engine::Get().Reset();
  auto* shown = GameObject::Create("Fps")->AddComponent<BottomLabel>();
  auto* hidden = GameObject::Create("Other")->AddComponent<BottomLabel>();
  hidden->text = "hidden";
  hidden->gameObject->SetActive(false);
  GUI::RunPass();
  ASSERT_EQ(GUI::labels().size(), 1u);
  const GuiLabel& l = GUI::labels()[0];
  EXPECT_EQ(l.text, "FPS:60");
  EXPECT_EQ(l.style.fontSize, 72);
  // For a screen of 1280 by 720 the strip is 72 high and starts at 720 - 72 = 648.
  EXPECT_EQ(l.position, Rect(0, 648, 1280, 72));
  shown->SetEnabled(false);
  // A new pass replaces the labels of the one before.
  GUI::RunPass();
  EXPECT_TRUE(GUI::labels().empty());
  Engine::Get().Reset();
}

}  // namespace
