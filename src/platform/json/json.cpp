/*
 * Converts between JSON text and Value, with nlohmann's json as the step between. Reading checks
 * the nesting depth, parses, then converts the tree recursively; writing builds a json tree and
 * dumps it. Library parse exceptions are caught and become an error text.
 */
#include "platform/json/json.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/json/json_value.h"

using nlohmann::json;

namespace JsonValue {

namespace {
// Whether some array or object lies more than `limit` levels deep, found without building
// anything. Brackets inside strings do not count.
bool NestedDeeperThan(const std::string& text, int limit) {
  // With a limit of 2, "[[1],[2]]" peaks at depth 2 and passes, while "[[[" stops at the third
  // bracket.
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Stray closing brackets cannot push the depth below zero; the parser rejects them later.
      --depth;
    }
  }
  return false;
}
}  // namespace

bool Parse(const std::string& text, json& out, std::string& error) {
  // Comes first because FromJson recurses once per level, so the limit also bounds its stack use.
  if (NestedDeeperThan(text, kMaxDepth)) {
    error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  try {
    out = json::parse(text);
    return true;
  } catch (const json::exception& e) {
    error = e.what();
    return false;
  }
}

Value FromJson(const json& j) {
  switch (j.type()) {
    case json::value_t::boolean: return Value(j.get<bool>());
    case json::value_t::number_integer: return Value(j.get<int64_t>());
    case json::value_t::number_unsigned: {
      auto u = j.get<uint64_t>();
      // The library stores non-negative integers as unsigned. Those that fit become int64;
      // 18446744073709551615 does not and becomes a double, losing precision.
      if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Value(static_cast<int64_t>(u));
      return Value(static_cast<double>(u));
    }
    case json::value_t::number_float: return Value(j.get<double>());
    case json::value_t::string: return Value(j.get<std::string>());
    case json::value_t::array: {
      Value::List list;
      list.reserve(j.size());
      for (const auto& e : j) list.push_back(FromJson(e));
      return list;
    }
    case json::value_t::object: {
      Value::Record record;
      for (auto it = j.begin(); it != j.end(); ++it) record[it.key()] = FromJson(it.value());
      return record;
    }
    // JSON null ends up here.
    default: return Value();
  }
}

json ToJson(const Value& v) {
  if (v.IsBool()) return v.AsBool();
  if (v.IsInt()) return v.AsInt();
  if (v.IsDouble()) return v.AsDouble();
  if (v.IsString()) return v.AsString();
  if (v.IsList()) {
    json a = json::array();
    for (const auto& e : v.AsList()) a.push_back(ToJson(e));
    return a;
  }
  if (v.IsRecord()) {
    json o = json::object();
    for (const auto& [k, e] : v.AsRecord()) o[k] = ToJson(e);
    return o;
  }
  // Only null is left at this point.
  return nullptr;
}

}  // namespace JsonValue

using JsonValue::FromJson;
using JsonValue::ToJson;

bool Json::Parse(const std::string& text, Value& out, std::string& error) {
  json parsed;
  if (!JsonValue::Parse(text, parsed, error)) return false;
  out = FromJson(parsed);
  return true;
}

std::string Json::Dump(const Value& value, int indent) {
  // Ill-formed UTF-8 in a string is written as the replacement character; the library's default
  // would throw.
  return ToJson(value).dump(indent, ' ', false, json::error_handler_t::replace);
}
