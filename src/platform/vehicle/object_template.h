#pragma once
// A template of an object hierarchy that scripts spawn copies of. The template knows where its
// copies normally go (a vehicle's start point and heading); `build` fills a fresh, still
// inactive root with the children and components, so every copy wakes as a whole, after its
// fields are set, when Instantiate activates it.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/math.h"

class GameObject;

struct ObjectTemplate {
  std::string name;
  Vector3 position;
  Quaternion rotation;
  std::function<void(GameObject& root)> build;
};

// A copy of `tmpl` at `position` with `rotation`, at the root of the active scene (or under
// `parent`). Answers null, with an error logged, when the template cannot build.
GameObject* Instantiate(const ObjectTemplate& tmpl, const Vector3& position, const Quaternion& rotation,
                        GameObject* parent = nullptr);
// A copy where the template says its copies go.
GameObject* Instantiate(const ObjectTemplate& tmpl);
