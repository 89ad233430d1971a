#pragma once
// The stunt-start zone of a ramp. Its flag arms the standstill completion of the driven vehicle;
// it survives scene loads and only the classic results page's reset clears it.
#include "platform/component.h"

class EnterStartStunts : public Component {
 public:
  static inline bool startedstunts = false;
};
