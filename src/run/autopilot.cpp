#include "run/autopilot.h"

#include <cmath>
#include <limits>
#include <vector>

#include "game_state/game_manager.h"
#include "game_state/purchase_checr.h"
#include "platform/automation/automation.h"
#include "platform/character/third_person_controller.h"
#include "platform/core/game_object.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/kerrow_enter_exit_player.h"
#include "run/ramp_path.h"
#include "run/vehicle_guide.h"

namespace {

// Signed angle in degrees from `from` to `to` about the vertical, positive to the right.
float YawTo(const Vector3& from, const Vector3& to) {
  float a = std::atan2(to.x, to.z) - std::atan2(from.x, from.z);
  while (a > Mathf::PI) a -= 2 * Mathf::PI;
  while (a < -Mathf::PI) a += 2 * Mathf::PI;
  return a * Mathf::Rad2Deg;
}

bool Unlocked(const std::string& name) { return VehicleGuide::Owned(name); }

// The point `ahead` metres further along the path than the point of it nearest to `pos`, and
// whether `pos` is already past the path's end; `segment` is the index of the nearest stretch.
Vector3 LookAhead(const std::vector<Vector3>& path, const Vector3& pos, float ahead, bool& pastEnd,
                  std::size_t& segment) {
  float best = std::numeric_limits<float>::max(), along = 0, total = 0, bestAlong = 0;
  segment = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    Vector3 a = path[i], b = path[i + 1], ab = b - a;
    float len = ab.magnitude();
    float t = len > 0 ? Mathf::Clamp01(Vector3::Dot(pos - a, ab) / (len * len)) : 0;
    float d = Vector3::Distance(pos, a + ab * t);
    if (d < best) best = d, bestAlong = along + t * len, segment = i;
    along += len;
  }
  total = along;
  Vector3 last = path.back();
  Vector3 dir = path.size() > 1 ? (last - path[path.size() - 2]).normalized() : Vector3::forward();
  // Past the end only beside the last stretch: a line that turns back on itself ends beyond
  // places long before its end.
  pastEnd = segment + 2 >= path.size() && Vector3::Dot(pos - last, dir) > 0;
  float want = bestAlong + ahead;
  if (want >= total) return last + dir * (want - total);
  along = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    float len = Vector3::Distance(path[i], path[i + 1]);
    if (along + len >= want) return Vector3::Lerp(path[i], path[i + 1], len > 0 ? (want - along) / len : 0);
    along += len;
  }
  return last;
}

}  // namespace

void Autopilot::SetOn(bool value) {
  on = value;
  if (!value) Release();
}

void Autopilot::Release() {
  phase = "idle";
  if (auto* player = Kerrow_EnterExitPlayer::inst.get())
    if (auto* walker = player->GetComponent<ThirdPersonController>()) {
      walker->externalInput = false;
      walker->moveInput = walker->turnInput = 0;
    }
  if (auto* car = Kerrow_EnterExitCar::obj.get(); car && car->carController) {
    car->carController->externalInput = false;
    car->carController->throttleInput = car->carController->brakeInput = car->carController->steerInput = 0;
  }
}

// Like a player, it looks at what a button offers for `readTime` before pressing it.
void Autopilot::PressAfterReading(Button& button) {
  panelShownFor_ += Time::deltaTime;
  if (panelShownFor_ < readTime) return;
  panelShownFor_ = 0;
  button.Press();
}

void Autopilot::Update() {
  if (!on) return;
  // Ramp 2's stops: get down when the stop offers it, and close the stunt-vehicle note; in the
  // tutorial, read each hint and close it; a side challenge's invitation is declined, the ramp
  // is the run.
  // The buttons are looked up again only when the scene has changed since.
  static constexpr const char* kButtons[kButtonCount] = {"GetDownBtn",   "CloseCarChooseBtn", "WelcomeOkBtn",
                                                         "SwipeOkBtn",   "JoystickOkBtn",     "CloseChallenge"};
  if (buttonsStamp_ != GameObject::SceneStamp()) {
    buttonsStamp_ = GameObject::SceneStamp();
    for (int i = 0; i < kButtonCount; ++i) {
      GameObject* g = GameObject::Find(kButtons[i]);
      buttons_[i] = g ? g->GetComponent<Button>() : nullptr;
    }
  }
  for (Button* button : buttons_) {
    if (!button || !button->IsPressable()) continue;
    PressAfterReading(*button);
    return;
  }
  Kerrow_EnterExitCar* car = Kerrow_EnterExitCar::obj.get();
  if (car && car->isPlayerIn && car->carController) Drive();
  else if (Kerrow_EnterExitPlayer::inst && Kerrow_EnterExitPlayer::inst->gameObject->activeInHierarchy()) Walk();
}

void Autopilot::Walk() {
  phase = "walking";
  Kerrow_EnterExitPlayer* player = Kerrow_EnterExitPlayer::inst.get();
  auto* walker = player->GetComponent<ThirdPersonController>();
  if (!walker) return;
  walker->externalInput = true;

  // The probe found the vehicle: drive it if the panel offers the drive button.
  PurchaseChecr* panel = PurchaseChecr::obj.get();
  if (!vehicle.empty() && PurchaseChecr::vname == vehicle && panel && !Unlocked(vehicle)) {
    GameManager::UnLockVehicle(vehicle);
    panel->CheckLock();
  }
  if (!target.empty() && PurchaseChecr::vname == target && panel && panel->drivebutton &&
      panel->drivebutton->activeInHierarchy()) {
    walker->moveInput = walker->turnInput = 0;
    if (auto* button = panel->drivebutton->GetComponent<Button>()) PressAfterReading(*button);
    return;
  }
  panelShownFor_ = 0;

  // The parked vehicles are the ones the character's guide knows: no search of the scene. The
  // vehicle asked for, or the nearest owned one while it is not among them (on ramp 2 the stunt
  // vehicles are only parked at the last stop).
  Vector3 me = player->transform().position();
  auto* guide = player->GetComponent<VehicleGuide>();
  std::vector<GameObject*> parkedVehicles;
  GameObject* asked = nullptr;
  if (guide)
    for (const VehicleGuide::Spot& spot : guide->spots) {
      GameObject* g = spot.vehicle.get();
      if (!g || !g->activeInHierarchy()) continue;
      if (auto* parked = g->GetComponent<Kerrow_EnterExitCar>(); parked && parked->isPlayerIn) continue;
      parkedVehicles.push_back(g);
      if (!vehicle.empty() && g->name == vehicle &&
          (!asked || Vector3::Distance(me, g->transform.position()) < Vector3::Distance(me, asked->transform.position())))
        asked = g;
    }
  GameObject* nearest = asked ? asked : (guide ? VehicleGuide::NearestOwned(guide->spots, me) : nullptr);
  if (!nearest) {
    walker->moveInput = walker->turnInput = 0;
    return;
  }
  target = nearest->name;
  Vector3 goal = nearest->transform.position();
  // Round a parked vehicle that stands in the way, by the side nearer the line to the target.
  Vector3 line = goal - me;
  line.y = 0;
  float length = line.magnitude();
  if (length > 0.1f) {
    Vector3 dir = line / length, side = {dir.z, 0, -dir.x};
    float closest = length;
    for (GameObject* other : parkedVehicles) {
      if (other == nearest) continue;
      Vector3 rel = other->transform.position() - me;
      float along = rel.x * dir.x + rel.z * dir.z, across = rel.x * side.x + rel.z * side.z;
      if (along < 0.5f || along > length - 1.0f || std::fabs(across) > 2.8f || along > closest) continue;
      closest = along;
      goal = other->transform.position() + side * (across > 0 ? -3.5f : 3.5f);
    }
  }
  Vector3 to = goal - me;
  float yaw = YawTo(player->transform().forward(), {to.x, 0, to.z});
  walker->turnInput = Mathf::Clamp(yaw / 20.0f, -1.0f, 1.0f);
  walker->moveInput = std::fabs(yaw) < 25 ? 1.0f : 0.0f;
}

void Autopilot::Drive() {
  VehicleController* controller = Kerrow_EnterExitCar::obj->carController.get();
  controller->externalInput = true;
  RampPath* path = RampPath::Active();
  if (!path || path->points.size() < 2) {
    controller->throttleInput = 0;
    controller->brakeInput = 1;
    phase = "stopped";
    return;
  }
  // Held fast (carried across on a carrier, or caught by a checkpoint): hands off until let go,
  // then on along the path from wherever the vehicle was put down.
  if (Rigidbody* rb = controller->gameObject->GetComponent<Rigidbody>();
      rb && (rb->isKinematic || rb->constraints == RigidbodyConstraints::FreezeAll)) {
    controller->throttleInput = controller->brakeInput = controller->steerInput = 0;
    phase = "held";
    return;
  }
  // It steers by the pose of the last physics step, never by the in-between pose a frame shows,
  // so the run it drives is the same however the frames fall (at any frame rate, in slow motion).
  Rigidbody* body = controller->gameObject->GetComponent<Rigidbody>();
  Transform& t = controller->transform();
  const Vector3 here = body ? body->position() : t.position();
  const Vector3 forward = body ? body->rotation() * Vector3::forward() : t.forward();
  bool pastGoal = false;
  int stage = Prefs::GetInt("SelectedRamp") == 2 ? Prefs::GetInt("StartInit") : -1;
  const std::vector<Vector3>& route = path->RouteFor(stage);
  std::size_t segment = 0;
  float v = body ? Vector3::Dot(body->velocity(), forward) : controller->speed();
  Vector3 aim = LookAhead(route, here, 12.0f + std::fabs(v) * 0.5f, pastGoal, segment);
  // Steered in the vehicle's own frame, so the line is followed up a wall or round a loop as on
  // the flat.
  const Vector3 right = body ? body->rotation() * Vector3::right() : t.right();
  Vector3 to = aim - here;
  float yaw = std::atan2(Vector3::Dot(to, right), Vector3::Dot(to, forward)) * Mathf::Rad2Deg;
  controller->steerInput = Mathf::Clamp(yaw / 15.0f, -1.0f, 1.0f);
  if (pastGoal) {
    phase = "stopped";
    controller->throttleInput = 0;
    controller->brakeInput = 1;
  } else {
    phase = "driving";
    // Holds the ramp's pace: full throttle below it, the brake once well above it.
    float pace = route.size() == path->points.size() ? path->PaceAt(segment) : 0.0f;
    bool grounded = controller->groundedWheels() > 0;
    controller->throttleInput = pace <= 0 || v < pace - 0.5f ? 1.0f : 0.0f;
    controller->brakeInput = pace > 0 && grounded && v > pace + 1.0f ? Mathf::Clamp01((v - pace) / 4.0f) : 0.0f;
  }
}

static const bool registered = [] {
  Registry::Class<Autopilot>("Autopilot")
      .Static("inst", &Autopilot::inst)
      .Field("on", &Autopilot::on)
      .Field("phase", &Autopilot::phase)
      .Field("target", &Autopilot::target)
      .Field("vehicle", &Autopilot::vehicle)
      .Field("readTime", &Autopilot::readTime)
      .Op("SetOn", &Autopilot::SetOn);
  Automation::AddCommand("autopilot", [](const Value& request, Value::Record& answer, std::string& error) {
    const Value& on = request["on"];
    if (!on.IsBool()) {
      error = "autopilot needs 'on': true or false";
      return false;
    }
    Autopilot* pilot = Autopilot::inst.get();
    if (!pilot) {
      error = "no autopilot in this scene";
      return false;
    }
    const Value& vehicle = request["vehicle"];
    if (!vehicle.IsNull() && !vehicle.IsString()) {
      error = "autopilot's 'vehicle' is a vehicle name like \"C7\"";
      return false;
    }
    pilot->vehicle = vehicle.IsString() ? vehicle.AsString() : "";
    pilot->SetOn(on.AsBool());
    answer["on"] = pilot->on;
    answer["phase"] = pilot->phase;
    return true;
  });
  return true;
}();
