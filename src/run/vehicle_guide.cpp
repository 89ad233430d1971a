/*
 * Guides the walking player to a parked vehicle, deciding afresh on each Update whether the walk
 * is still on. While it is, the nearest owned vehicle drives the arrow and the distance text;
 * otherwise, or with no such vehicle, the way is hidden and the target cleared. Beacons follow the
 * walk and ownership alone, not which vehicle is nearest.
 */
#include "run/vehicle_guide.h"

#include <cmath>
#include <limits>

#include "front_end/language/language_handler.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/storage/prefs.h"
#include "platform/ui/text.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/kerrow_enter_exit_player.h"
#include "run/run_outcome.h"

namespace {
// Called every frame, so SetActive runs only on a real change; an unset reference is ignored.
void Show(const Ref<GameObject>& g, bool on) {
  if (g && g->activeSelf() != on) g->SetActive(on);
}
}  // namespace

bool VehicleGuide::Owned(const std::string& name) { return name == "C1" || Prefs::GetInt(name) == 1; }

GameObject* VehicleGuide::NearestOwned(const std::vector<Spot>& spots, const Vector3& from) {
  GameObject* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (const Spot& spot : spots) {
    GameObject* v = spot.vehicle.get();
    if (!v || !v->activeInHierarchy() || !Owned(v->name)) continue;
    if (auto* seat = v->GetComponent<Kerrow_EnterExitCar>(); seat && seat->isPlayerIn) continue;
    float d = Vector3::Distance(from, v->transform.position());
    // At equal distances the earlier spot wins. Height counts here, unlike in the distance shown
    // on screen.
    if (d < best) best = d, nearest = v;
  }
  return nearest;
}

float VehicleGuide::YawTowards(const Vector3& from, const Vector3& to) {
  // x comes first so that zero lies along +z: from the origin to (3, 0, 3) gives 45 degrees.
  return std::atan2(to.x - from.x, to.z - from.z) * Mathf::Rad2Deg;
}

void VehicleGuide::FaceNearest() {
  GameObject* nearest = NearestOwned(spots, transform().position());
  // Only the yaw is set, so the character stays upright; with no candidate it keeps its rotation.
  if (nearest) transform().SetRotation(Quaternion::Euler(0, YawTowards(transform().position(), nearest->transform.position()), 0));
}

void VehicleGuide::Update() {
  auto* player = GetComponent<Kerrow_EnterExitPlayer>();
  // The walk is over once a drive is under way or the run has its ending.
  bool walking = !(player && player->DriveStarted()) && !RunOutcome::Decided();
  ShowBeacons(walking);
  GameObject* nearest = walking ? NearestOwned(spots, transform().position()) : nullptr;
  if (nearest) ShowWay(nearest);
  else HideWay();
}

// Update no longer runs once disabled, so whatever it last showed has to be hidden here.
void VehicleGuide::OnDisable() {
  ShowBeacons(false);
  HideWay();
}

void VehicleGuide::ShowBeacons(bool walking) {
  for (const Spot& spot : spots)
    Show(spot.beacon, walking && spot.vehicle && Owned(spot.vehicle->name));
}

void VehicleGuide::ShowWay(GameObject* nearest) {
  target_ = nearest;
  Vector3 feet = transform().position();
  Vector3 goal = nearest->transform.position();
  // Measured on the flat: feet at (0, 1, 0) and a vehicle at (3, 5, 4) are 5 m apart.
  float distance = Vector3::Distance(Vector3(feet.x, 0, feet.z), Vector3(goal.x, 0, goal.z));
  if (arrow) {
    Show(arrow, distance > arriveDistance);
    float yaw = YawTowards(feet, goal);
    // With a yaw of 90 and the default 2.5 m, the arrow sits 2.5 m along +x from the feet.
    Vector3 ahead = Quaternion::Euler(0, yaw, 0) * Vector3::forward() * arrowAhead;
    arrow->transform.SetPosition(feet + ahead + Vector3::up() * 0.06f);
    arrow->transform.SetRotation(Quaternion::Euler(0, yaw, 0));
  }
  Show(hud, true);
  if (distanceText) {
    int metres = int(std::lround(distance));
    // The text is rebuilt only when the rounded figure changes: 12.4 to 12.3 leaves it at 12.
    if (metres != shownMetres_) {
      shownMetres_ = metres;
      distanceText->text = LanguageHandler::Translate("Your nearest vehicle: " + std::to_string(metres) + " m");
    }
  }
}

void VehicleGuide::HideWay() {
  target_ = nullptr;
  Show(arrow, false);
  Show(hud, false);
  // No distance rounds to -1, so the next ShowWay writes the text again.
  shownMetres_ = -1;
}

static const bool registered = [] {
  Registry::Class<VehicleGuide>("VehicleGuide")
      .Field("arrow", &VehicleGuide::arrow)
      .Field("hud", &VehicleGuide::hud)
      .Field("arrowAhead", &VehicleGuide::arrowAhead)
      .Field("arriveDistance", &VehicleGuide::arriveDistance)
      .RawOp("target", false, [](Component* c, const Value::List&, Value& out, std::string&) {
        GameObject* t = static_cast<VehicleGuide*>(c)->target();
        // With no target the result is an empty Value, and the call still succeeds.
        out = t ? Value(t->name) : Value();
        return true;
      });
  return true;
}();
