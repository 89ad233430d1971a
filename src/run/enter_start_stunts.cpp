#include "run/enter_start_stunts.h"

#include "platform/registry.h"

static const bool registered = [] {
  Registry::Class<EnterStartStunts>("EnterStartStunts").Static("startedstunts", &EnterStartStunts::startedstunts);
  return true;
}();
