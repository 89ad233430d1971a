#pragma once
// A solid obstacle that ends the stunt as complete a moment after the vehicle hit it: crashing
// into it is the end of the run, which the classic results page then pays for.
#include "platform/core/component.h"

struct Collision;

class calllevelfail : public Component {
 public:
  float Delaytime = 0;  // seconds

  void OnCollisionEnter(const Collision& collision) override;

  void callcomplete();
};
