/*
 * Registers three empty component classes by name, with no fields or operations.
 */
#include "run/scenery/inert_scenery.h"

#include "platform/core/registry.h"

static const bool registered = [] {
  Registry::Class<CloudMov>("CloudMov");
  Registry::Class<Re>("Re");
  Registry::Class<GravityController>("GravityController");
  return true;
}();
