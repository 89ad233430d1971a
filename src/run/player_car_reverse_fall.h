#pragma once
// On the driven vehicle: keeps the stunt cash of the classic results page honest. Every time the
// body touches a ramp surface costs a little of it, down to a floor; falling off the ramp
// altogether replaces it with a small consolation picked at random.
#include <string>
#include <vector>

#include "platform/core/component.h"

class Collider;
struct Collision;

class PlayerCarReverseFall : public Component {
 public:
  std::vector<int> scoreValArray;  // the fall-out payouts

  void Start() override;
  // Ramp surfaces are solid, fall-out volumes are triggers; either can be met both ways.
  void OnTriggerEnter(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  void Touched(const std::string& tag);
};
