#pragma once
// Sets off particle effects once when something with `tag` enters the trigger on this object
// (confetti over the goal as the vehicle lands in it).
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class ParticleSystem;

class TriggerBurst : public Component {
 public:
  std::string tag = "Player";
  std::vector<Ref<ParticleSystem>> effects;
  bool fired() const { return fired_; }
  void OnTriggerEnter(Collider& other) override;

 private:
  bool fired_ = false;
};
