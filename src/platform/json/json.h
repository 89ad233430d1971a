#pragma once
// JSON text to and from the engine's Value, so game code reads documents without seeing the
// JSON library. Integers stay integers; other numbers become doubles.
#include <string>

#include "platform/core/value.h"

class Json {
 public:
  // Parses a whole document. Malformed text (including ill-formed UTF-8, and arrays or objects
  // nested more than 64 deep) answers false with a one-line description in `error` and leaves
  // `out` untouched.
  static bool Parse(const std::string& text, Value& out, std::string& error);
  // Compact text when `indent` is negative, otherwise pretty-printed with that indent.
  static std::string Dump(const Value& value, int indent = -1);
};
