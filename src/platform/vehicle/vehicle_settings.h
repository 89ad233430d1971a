#pragma once
// The vehicle package's settings, shared by every vehicle and script of the process.
#include <string>

class VehicleSettings {
 public:
  static VehicleSettings& Get();

  // A driven vehicle left on its roof or side is put back on its wheels after a moment.
  bool autoReset = false;
  float autoResetDelay = 3.0f;
  // The key that gets the player in and out of a vehicle.
  std::string enterExitKey = "F";
  // Engines keep running after the player got out.
  bool keepEnginesAlive = false;

  void ResetToDefaults() { *this = VehicleSettings(); }
};
