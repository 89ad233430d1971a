#pragma once
// The device's wall clock, which the player can set: what "now" means for the daily bonus and
// anything else that counts calendar days. Tools and tests move it with an offset (the driver's
// {"cmd":"clock","offset_seconds":N}), the way a player changes the phone's date.
#include <chrono>

class WallClock {
 public:
  static std::chrono::system_clock::time_point Now();
  // Seconds added to the machine's clock; negative sets it back.
  static void SetOffset(double seconds);
  static double Offset();
};
