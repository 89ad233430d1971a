/*
 * Turns a vehicle name or a character number into a prefixed string and, in Build, turns such a
 * string back into a look on a game object. The prefix picks the branch, and whatever cannot be
 * resolved ends in a warning and false. A static initializer hands Build to ReplayManager.
 */
#include "replay/replay_models.h"

#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/mesh/person_model.h"
#include "platform/replay/replay_manager.h"
#include "run/vehicle_templates.h"

namespace ReplayModels {

namespace {

const std::string kVehicle = "vehicle:";
const std::string kPerson = "person:";

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::string Vehicle(const std::string& vehicleName) { return vehicleName.empty() ? "" : kVehicle + vehicleName; }

std::string Person(int character) { return kPerson + std::to_string(character); }

bool Build(GameObject& copy, const std::string& model) {
  if (StartsWith(model, kVehicle)) {
    // Loaded when the first vehicle is asked for and kept from then on, so later calls only search
    // the list.
    static const std::vector<VehicleSpec> specs = VehicleTemplates::LoadSpecs();
    std::string name = model.substr(kVehicle.size());
    for (const VehicleSpec& spec : specs)
      if (spec.name == name) {
        VehicleTemplates::BuildLook(copy, spec);
        return true;
      }
  } else if (StartsWith(model, kPerson)) {
    int n = 0;
    // std::stoi throws on text that does not start with a number and on one too large for an int;
    // the 0 set then leads to the warning below, as does a number under 1.
    try {
      n = std::stoi(model.substr(kPerson.size()));
    } catch (const std::exception&) {
      n = 0;
    }
    if (n >= 1) {
      PersonModel::Dress(copy, PersonModel::OutfitOf(n));
      return true;
    }
  }
  Log::Warning("Replay: no model \"" + model + "\"; its recorded shapes are drawn");
  return false;
}

}  // namespace ReplayModels

// Every replay shown draws these models in place of the shapes a file keeps.
static const bool installed = [] {
  ReplayManager::buildModel = ReplayModels::Build;
  return true;
}();
