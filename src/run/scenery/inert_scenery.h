#pragma once
// Scripts some scenery carries that do nothing: kept so the objects that carry them are named
// and found the same way as the rest.
#include "platform/core/component.h"

class CloudMov : public Component {};
class Re : public Component {};
class GravityController : public Component {};
