#pragma once
// The run's vehicle registry: maps the vehicle names "C1".."C33" to the templates the driven
// vehicle is spawned from, and holds the vehicle camera rig and the driving controls.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/vehicle/object_template.h"

class GameObject;

class RVehicleStarter : public Component {
 public:
  static inline Ref<RVehicleStarter> obj;

  std::map<std::string, int> vehvalues;  // "C" followed by n maps to n - 1
  std::vector<std::shared_ptr<const ObjectTemplate>> vehicleTemplates;
  Ref<GameObject> carcamera;
  Ref<GameObject> mobilecontrols;
  Ref<GameObject> character;

  RVehicleStarter();
  void Awake() override;
  void Start() override;
  void SetTrue();

  // The vehicle camera follows `vehicle`, and the classic results page hears its sounds.
  void FollowVehicle(GameObject* vehicle);

  // The template of a vehicle name, or null (logged) for a name outside the registry.
  std::shared_ptr<const ObjectTemplate> TemplateOf(const std::string& vname) const;
};
