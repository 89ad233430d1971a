#pragma once
// What a replay read from a file draws: the file keeps plain shapes, so each recorded vehicle
// and person carries the name of its model ("vehicle:C5", "person:3") and is rebuilt as the
// game draws it, in the --replay viewer, the clip and the replay after a run alike.
#include <string>

class GameObject;

namespace ReplayModels {

std::string Vehicle(const std::string& vehicleName);
std::string Person(int character);
// Builds the named model into `copy`; false for a name it does not know.
bool Build(GameObject& copy, const std::string& model);

}  // namespace ReplayModels
