#pragma once
// On the walking character: marks the parked vehicles the player owns with a beacon that shows
// from across the deck, and points the way to the nearest of them with an arrow on the ground in
// front of the character and its distance on the screen. It keeps to the walk: once the player
// is in a vehicle (the character hidden) or the drive has started, arrow and beacons are gone.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class GameObject;
class Text;

class VehicleGuide : public Component {
 public:
  // A parked vehicle the player may walk to and the beacon above it (hidden until owned).
  struct Spot {
    Ref<GameObject> vehicle;  // the object that carries the vehicle's name and its enter/exit script
    Ref<GameObject> beacon;
  };
  std::vector<Spot> spots;     // given once by the scene: no search of the scene while walking
  Ref<GameObject> arrow;       // lies on the ground, points along its own +z
  Ref<GameObject> hud;         // the screen's panel that carries distanceText
  Ref<Text> distanceText;      // "Your nearest vehicle: 12 m"
  float arrowAhead = 2.5f;     // metres in front of the feet: clear of the character's legs
  float arriveDistance = 3.5f;  // near enough for the probe: the arrow has done its job

  // Whether the player owns vehicle `name` (unlocked in the store; "C1" is everyone's).
  static bool Owned(const std::string& name);
  // The nearest of `spots` to `from` that is shown and owned, or null.
  static GameObject* NearestOwned(const std::vector<Spot>& spots, const Vector3& from);
  // Degrees about the vertical of the way from `from` to `to` (0 along +z, 90 along +x).
  static float YawTowards(const Vector3& from, const Vector3& to);

  GameObject* target() const { return target_.get(); }
  // Turns the character, just set down somewhere, to face the nearest owned vehicle.
  void FaceNearest();

  void Update() override;
  void OnDisable() override;

 private:
  void ShowBeacons(bool walking);
  void ShowWay(GameObject* nearest);
  void HideWay();
  Ref<GameObject> target_;
  int shownMetres_ = -1;
};
