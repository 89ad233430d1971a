#include "run/zone_kinds.h"

#include <functional>
#include <map>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "run/call_level_complete.h"
#include "run/char_fail.h"
#include "run/collectings.h"
#include "run/complete_trigger_checker.h"
#include "run/enter_start_stunts.h"
#include "run/fail_trigger_checket.h"
#include "run/final_collect.h"
#include "run/init_trigger.h"

namespace {

float Number(const Value& settings, const char* key, float fallback) {
  return settings[key].IsNumber() ? static_cast<float>(settings[key].AsDouble()) : fallback;
}

using Factory = ZoneKinds::Factory;

std::map<std::string, Factory>& Kinds() {
  static std::map<std::string, Factory> kinds = {
      {"EnterStartStunts", [](GameObject& z, const Value&) { z.AddComponent<EnterStartStunts>(); }},
      // The goal waits a moment so the player sees the landing before the screen opens.
      {"CompleteTriggerChecker",
       [](GameObject& z, const Value& s) { z.AddComponent<CompleteTriggerChecker>()->timeToCallLcPage = Number(s, "delay", 2.0f); }},
      {"FailTriggerChecket", [](GameObject& z, const Value&) { z.AddComponent<FailTriggerChecket>(); }},
      {"CallLevelComplete",
       [](GameObject& z, const Value& s) { z.AddComponent<CallLevelComplete>()->Delaytime = Number(s, "delay", 1.0f); }},
      {"charFail", [](GameObject& z, const Value&) { z.AddComponent<charFail>(); }},
      // The catch volume under a whole ramp: a vehicle falling off any side fails the run, a
      // character falling into it starts the run again.
      {"CatchVolume",
       [](GameObject& z, const Value&) {
         z.AddComponent<FailTriggerChecket>();
         z.AddComponent<charFail>();
       }},
      {"collectings", [](GameObject& z, const Value&) { z.AddComponent<collectings>(); }},
      {"FinalCollect", [](GameObject& z, const Value&) { z.AddComponent<FinalCollect>(); }},
      {"InitTrigger", [](GameObject& z, const Value&) { z.AddComponent<InitTrigger>(); }},
      // A volume that only carries a tag: fall-outs for the stunt cash. (Camera zones need no
      // kind; the driven vehicle finds them by name.)
      {"FallOut", [](GameObject& z, const Value&) { z.tag = "FallOut"; }},
  };
  return kinds;
}

}  // namespace

bool ZoneKinds::Known(const std::string& kind) { return Kinds().count(kind) > 0; }

bool ZoneKinds::Attach(GameObject& zone, const std::string& kind, const Value& settings) {
  auto it = Kinds().find(kind);
  if (it == Kinds().end()) {
    Log::Error("Ramp layout: zone " + zone.name + " has an unknown kind '" + kind + "'");
    return false;
  }
  it->second(zone, settings);
  return true;
}

void ZoneKinds::Add(const std::string& kind, Factory factory) { Kinds()[kind] = std::move(factory); }
