/*
 * Counts frames until `interval` real seconds have passed, then turns the count into the rate that
 * `OnGUI` draws until the next reading.
 */
#include "front_end/fps_display.h"

#include <string>

#include "platform/core/registry.h"
#include "platform/render/screen.h"
#include "platform/core/time.h"

// The readout measures real frames, so a paused game still shows how fast it draws.
void FpsDisplay::Start() { startTime = Time::realtimeSinceStartup; }

void FpsDisplay::LateUpdate() {
  ++flameCnt;
  dt = Time::realtimeSinceStartup - startTime;
  // 15 frames in 0.25 s read as 60. The test for a positive `dt` prevents a division by zero when
  // `interval` is 0.
  if (dt >= interval && dt > 0) {
    fps = static_cast<int>(flameCnt / dt);
    flameCnt = 0;
    startTime = Time::realtimeSinceStartup;
  }
}

void FpsDisplay::OnGUI() {
  GUIStyle style;
  style.fontSize = Screen::height / 10;
  style.textColor = Color::white();
  style.alignment = TextAnchor::UpperLeft;
  // On a screen 1080 high, the band starts at 972 and is 108 tall.
  GUI::Label(Rect(0, Screen::height - Screen::height / 10.0f, Screen::width, Screen::height / 10.0f),
             "FPS:" + std::to_string(fps), style);
}

static const bool registered = [] {
  Registry::Class<FpsDisplay>("FpsDisplay")
      .Field("interval", &FpsDisplay::interval)
      .Field("flameCnt", &FpsDisplay::flameCnt)
      .Field("fps", &FpsDisplay::fps);
  return true;
}();
