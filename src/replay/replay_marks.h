#pragma once
// Which objects of the run the replay records: the walking characters and every vehicle the
// player drives (each copy spawned from a vehicle template carries the marker, and the replay
// camera follows it).
#include <memory>
#include <string>
#include <vector>

#include "platform/vehicle/object_template.h"

class GameObject;

// `model` names what a replay read from a file draws in its place (ReplayModels).
void MarkForReplay(GameObject* obj, bool follow = false, const std::string& model = "");
std::vector<std::shared_ptr<const ObjectTemplate>> MarkedForReplay(
    const std::vector<std::shared_ptr<const ObjectTemplate>>& templates);
