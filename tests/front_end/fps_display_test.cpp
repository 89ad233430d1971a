/*
 * Runs the frame counter for one simulated second at a fixed frame time, then makes a single GUI
 * pass and checks the counted rate and the one label drawn.
 */
#include "front_end/fps_display.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/screen.h"

namespace {

TEST(FpsDisplay, CountsFramesPerIntervalAndDrawsItsLabelAlongTheBottom) {
  Engine::Get().Reset();
  Log::SetEcho(false);
  auto* fps = GameObject::Create("Fps")->AddComponent<FpsDisplay>();
  // A frame of 1/50 s makes one second about 50 frames; the margin of 2 absorbs frames at an
  // interval's edge.
  Engine::Get().frameTime = 1.0 / 50.0;
  Engine::Get().Advance(1.0);
  EXPECT_NEAR(fps->fps, 50, 2);
  GUI::RunPass();
  ASSERT_EQ(GUI::labels().size(), 1u);
  const GuiLabel& label = GUI::labels()[0];
  EXPECT_EQ(label.text, "FPS:" + std::to_string(fps->fps));
  EXPECT_EQ(label.style.fontSize, Screen::height / 10);
  EXPECT_FLOAT_EQ(label.position.y, Screen::height - Screen::height / 10);
  EXPECT_FLOAT_EQ(label.position.width, Screen::width);
  Engine::Get().Reset();
}

}  // namespace
