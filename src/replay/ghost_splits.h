#pragma once
// The ghost's figures on the run's screen: the time to beat, and at each kicker the split against
// the ghost ("-0.8 s" in green when the player is ahead, "+0.8 s" in red when behind), which
// stays up until the next kicker.
//
// A kicker is where the ghost took off: the start of each stretch of its run where it fell
// freely (its height curving down as a thrown body's does) for longer than a bump, having left
// the lip going up or level. The player passes a kicker on crossing the line through it square to the ghost's heading there.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/replay/replay_recording.h"

class Text;

class GhostSplits : public Component {
 public:
  struct Kicker {
    Vector3 position;
    Vector3 heading;   // level, unit length
    double ghostTime;  // seconds after the ghost's drive began
  };
  static constexpr float kMinFlight = 0.4f;     // seconds of free fall that make a jump
  static constexpr float kPassReach = 40.0f;    // metres beside a kicker that still pass it
  // Metres per second squared the height must curve down by: well past a road's bends, short of
  // the fall of a car in the air (gravity less what the air and the body's lift take off).
  static constexpr double kFallingCurve = -4.0;
  // Metres per second upwards a take-off leaves at, at least (a flat lip launches level).
  static constexpr double kLeastLaunch = -1.0;

  Ref<Text> toBeatText;
  Ref<Text> splitText;

  void Update() override;

  // The kickers of `track` in `run`; `lead` is the time from its drive's start to its first sample.
  static std::vector<Kicker> Kickers(const ReplayRecording& run, int track, double lead);
  // "-0.8 s", "+1.2 s", "0.0 s".
  static std::string SplitText(double seconds);
  static std::string TimeText(double seconds);

  int passed() const { return passed_; }
  double lastSplit() const { return lastSplit_; }

 private:
  const ReplayRecording* shown_ = nullptr;
  std::vector<Kicker> kickers_;
  int passed_ = 0;
  double lastSplit_ = 0;
};
