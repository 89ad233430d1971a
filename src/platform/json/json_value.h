#pragma once
// Conversions between the JSON library's values and the engine's Value, for the engine's own
// JSON speakers (the document reader, the automation driver). Game code uses json.h instead.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/value.h"

namespace JsonValue {
// Arrays and objects nested deeper than this make a document malformed: no document the game
// reads comes near it, and deeper text could only exhaust the stack of whoever walks the tree.
constexpr int kMaxDepth = 64;

// The one reader of JSON text from outside (documents, files, driver requests). Malformed text,
// ill-formed UTF-8 and nesting past kMaxDepth answer false with a one-line `error`; `out` is
// left as it was.
bool Parse(const std::string& text, nlohmann::json& out, std::string& error);

Value FromJson(const nlohmann::json& j);
nlohmann::json ToJson(const Value& v);
}  // namespace JsonValue
