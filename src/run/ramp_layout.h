#pragma once
// Ramp layouts as designers write them (assets/ramps/ramp_<n>.json): chains of solid boxes for
// the tracks, loose blocks, trigger zones for the run's zone scripts, parked vehicles and the
// centre line. Boxes rather than thin meshes, so a car at full speed can't slip through a kicker.
//
// A track is a list of segments [length, pitch, turn, bank] (metres and degrees; pitch positive
// downhill, turn the change of heading over the segment, positive to the right, bank the roll of
// the road), or a "curve" whose frame turns smoothly through control points, with a
// cross-section "profile" (RampCurve: loops, corkscrews, wall rides, half-pipes). It starts at
// "start" heading "heading", or "after" another track's end, "gap"
// [forward, drop, side] metres away. Zones sit at "position", or "at" {"track", "along", "up",
// "side", "ahead"} on a track ("along" below zero counts back from its end); a checkpoint's
// "savepoint" may be such a place too, facing down the track there. A CatchVolume zone without a
// position spans everything built, well below it. Scenery (see SceneryLayout) sits at its
// "position" or "at" a track like a zone, turned to the track's heading; a carried section's
// MakeAnimtrue zone names its carrier there ("carrier") with the ride's chase "dist" and
// "height", and an UnFreeze zone where the ride ends lets the vehicle go. Without a "path" the
// centre line runs along the tracks in order (stage tracks with "onPath": false are left out),
// with each track's "pace" as the speed the autopilot holds on it. The "theme" paints the ramp's
// world (WorldTheme): "color" the road, "sky" the horizon and fog, "ground" the terrain, and
// optionally "zenith", "sun" (a tint of the sunlight), "mountains", "snow" (0 to 1) and "props"
// (a WorldProps kind).
#include <functional>
#include <string>

#include "platform/core/math.h"
#include "platform/core/value.h"

class GameObject;

class RampLayout {
 public:
  static constexpr int Count = 18;
  // Builds `parked` into a fresh vehicle object named `name` (the scene's vehicle builder).
  using ParkFn = std::function<void(GameObject& vehicle, const std::string& name)>;

  // The file ramp `number` is read from: the packaged ramp_<n>.json (ramp 1's while a ramp has no
  // file of its own), or the file given to PlayFile for the selected ramp.
  static std::string FileFor(int number);
  // The layout of ramp `number`. A file that fails Check is logged and ramp 1's layout is used.
  static Value Load(int number);
  // Plays `file` in place of whichever ramp is selected ("" goes back to the packaged ramps).
  static void PlayFile(const std::string& file);
  // The file given to PlayFile ("" while the packaged ramps play).
  static const std::string& PlayedFile();
  // Whether `layout` can be built whole; otherwise `error` names `file` and the field at fault.
  static bool Check(const Value& layout, const std::string& file, std::string& error);
  // Reads and checks `file`; null with `error` set when it cannot be played.
  static Value LoadFile(const std::string& file, std::string& error);
  // Builds ramp `number` as "Ramp<number>" under `parent`.
  static GameObject* Build(int number, const Value& layout, GameObject* parent, const ParkFn& park);

  static bool ReadVector(const Value& v, Vector3& out);
};
