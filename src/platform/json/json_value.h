#pragma once
// Conversions between the JSON library's values and the engine's Value, for the engine's own
// JSON speakers (the document reader, the automation driver). Game code uses json.h instead.
#include <nlohmann/json.hpp>

#include "platform/core/value.h"

namespace JsonValue {
Value FromJson(const nlohmann::json& j);
nlohmann::json ToJson(const Value& v);
}  // namespace JsonValue
