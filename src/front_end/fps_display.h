#pragma once
// A frame-rate readout along the bottom of the screen, drawn by the immediate-mode interface.
#include "platform/ui/gui.h"

class FpsDisplay : public GuiBehaviour {
 public:
  float interval = 0.2f;  // seconds between readings
  double startTime = 0;
  double dt = 0;
  int flameCnt = 0;
  int fps = 0;

  void Start() override;
  void LateUpdate() override;  // after every frame
  void OnGUI() override;
};
