#pragma once
// Which objects of the run the replay records: the walking characters and every vehicle the
// player drives (each copy spawned from a vehicle template carries the marker, and the replay
// camera follows it).
#include <memory>
#include <vector>

#include "platform/vehicle/object_template.h"

class GameObject;

void MarkForReplay(GameObject* obj, bool follow = false);
std::vector<std::shared_ptr<const ObjectTemplate>> MarkedForReplay(
    const std::vector<std::shared_ptr<const ObjectTemplate>>& templates);
