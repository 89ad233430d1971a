#include "run/r_vehicle_starter.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "results/level_complete.h"
#include "run/ramp_path.h"

RVehicleStarter::RVehicleStarter() {
  for (int n = 1; n <= 33; ++n) vehvalues[std::string("C").append(std::to_string(n))] = n - 1;
}

void RVehicleStarter::Awake() {
  // Ramp 2 starts further up the mountain; its camera waits there.
  if (Prefs::GetInt("SelectedRamp") == 2 && carcamera) carcamera->transform.SetPosition({-445.5f, 2675, 463.44f});
}

void RVehicleStarter::Start() {
  obj = this;
  SetTrue();
}

void RVehicleStarter::SetTrue() {
  if (character) character->SetActive(true);
}

void RVehicleStarter::FollowVehicle(GameObject* vehicle) {
  if (!vehicle) return;
  if (Transform* sounds = vehicle->transform.Find("All Audio Sources")) LevelComplete::playercarsounds = sounds->gameObject();
  VehicleCamera* cam = carcamera ? carcamera->GetComponentInChildren<VehicleCamera>(true) : nullptr;
  if (!cam) return;
  // The chase view looks down the ramp on show: found once, when the drive starts.
  cam->road = RampPath::Active();
  cam->SetTarget(vehicle->GetComponentInChildren<VehicleController>(true));
}

std::shared_ptr<const ObjectTemplate> RVehicleStarter::TemplateOf(const std::string& vname) const {
  auto it = vehvalues.find(vname);
  // The constructor enters 33 names, but the template list may be shorter or have empty slots.
  // "C5" gives index 4, which needs at least five templates and a filled fifth slot.
  if (it == vehvalues.end() || it->second < 0 || it->second >= int(vehicleTemplates.size()) ||
      !vehicleTemplates[it->second]) {
    Log::Error("No vehicle template for " + vname);
    return nullptr;
  }
  return vehicleTemplates[it->second];
}

static const bool registered = [] {
  Registry::Class<RVehicleStarter>("RVehicleStarter")
      .Static("obj", &RVehicleStarter::obj)
      .Field("carcamera", &RVehicleStarter::carcamera)
      .Field("mobilecontrols", &RVehicleStarter::mobilecontrols)
      .Field("character", &RVehicleStarter::character)
      .RawOp("vehvalues", false, [](Component* c, const Value::List& args, Value& out, std::string& err) {
        auto* self = static_cast<RVehicleStarter*>(c);
        if (args.size() != 1 || !args[0].IsString()) {
          err = "expects the vehicle name";
          return false;
        }
        auto it = self->vehvalues.find(args[0].AsString());
        // An unknown name yields a null value and still succeeds; a wrong argument is what makes
        // the call fail.
        out = it == self->vehvalues.end() ? Value() : Value(it->second);
        return true;
      })
      .Op("SetTrue", &RVehicleStarter::SetTrue);
  return true;
}();
