/*
 * Copies typed values out of a parsed record into fields the caller owns, one key at a time. Each
 * typed read looks the key up, checks the kind of value and assigns the field last, so a false
 * result means the field was not touched. A missing key is silent, while a wrong kind is logged.
 * Nested objects get a reader of their own with a longer context, which gives log lines a dotted
 * path. A reader refers to its record without copying it, so the record must outlive the reader.
 */
#include "platform/json/json_reader.h"

#include <cmath>
#include <limits>

#include "platform/core/log.h"

namespace {

const char* KindOf(const Value& v) {
  if (v.IsNull()) return "null";
  if (v.IsBool()) return "a boolean";
  if (v.IsNumber()) return "a number";
  if (v.IsString()) return "a string";
  if (v.IsList()) return "a list";
  return "an object";
}

bool ToInt32(const Value& v, int32_t& out) {
  if (v.IsInt()) {
    int64_t i = v.AsInt();
    // Checked before narrowing, so 2147483648 is refused instead of being cut down to a different
    // 32-bit number.
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(i);
    return true;
  }
  if (v.IsDouble()) {
    // 3.0 is a whole number written with a point; 3.5 is not an int.
    double d = v.AsDouble();
    // The range test must precede the cast, because converting a double that does not fit int32_t
    // is undefined. Both limits are exact as doubles: 2147483647.0 passes and 2147483648.0 fails.
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
      return false;
    out = static_cast<int32_t>(d);
    return true;
  }
  return false;
}

}  // namespace

JsonReader::JsonReader(const Value& record, std::string context) : record_(record), context_(std::move(context)) {}

const Value* JsonReader::Find(const std::string& key) const {
  if (!record_.Has(key)) return nullptr;
  return &record_[key];
}

void JsonReader::WrongType(const std::string& key, const char* expected, const Value& got) const {
  Log::Error(context_ + ": '" + key + "' should be " + expected + " but is " + KindOf(got) + "; keeping its default");
}

bool JsonReader::Read(const std::string& key, bool& field) const {
  const Value* v = Find(key);
  if (!v) return false;
  if (!v->IsBool()) {
    WrongType(key, "true or false", *v);
    return false;
  }
  field = v->AsBool();
  return true;
}

bool JsonReader::Read(const std::string& key, int32_t& field) const {
  const Value* v = Find(key);
  if (!v) return false;
  int32_t i = 0;
  if (!ToInt32(*v, i)) {
    WrongType(key, "a whole number", *v);
    return false;
  }
  field = i;
  return true;
}

bool JsonReader::Read(const std::string& key, float& field) const {
  const Value* v = Find(key);
  if (!v) return false;
  if (!v->IsNumber()) {
    WrongType(key, "a number", *v);
    return false;
  }
  field = static_cast<float>(v->AsDouble());
  return true;
}

bool JsonReader::Read(const std::string& key, std::string& field) const {
  const Value* v = Find(key);
  if (!v) return false;
  if (!v->IsString()) {
    WrongType(key, "a string", *v);
    return false;
  }
  field = v->AsString();
  return true;
}

bool JsonReader::Read(const std::string& key, std::vector<int32_t>& field) const {
  const Value* v = Find(key);
  if (!v) return false;
  if (!v->IsList()) {
    WrongType(key, "a list of whole numbers", *v);
    return false;
  }
  // Entries gather here first, so a bad one leaves the field's old list whole instead of half
  // replaced.
  std::vector<int32_t> out;
  for (const Value& e : v->AsList()) {
    int32_t i = 0;
    if (!ToInt32(e, i)) {
      // WrongType puts quotes round the key, so these close and reopen them: a bad third entry of
      // "ids" logs as 'ids' entry '2', counted from zero.
      WrongType(key + "' entry '" + std::to_string(out.size()), "a whole number", e);
      return false;
    }
    out.push_back(i);
  }
  field = std::move(out);
  return true;
}

bool JsonReader::Read(const std::string& key, std::vector<std::string>& field) const {
  const Value* v = Find(key);
  if (!v) return false;
  if (!v->IsList()) {
    WrongType(key, "a list of strings", *v);
    return false;
  }
  std::vector<std::string> out;
  for (const Value& e : v->AsList()) {
    if (!e.IsString()) {
      WrongType(key + "' entry '" + std::to_string(out.size()), "a string", e);
      return false;
    }
    out.push_back(e.AsString());
  }
  field = std::move(out);
  return true;
}

bool JsonReader::Object(const std::string& key, const std::function<void(const JsonReader&)>& fill) const {
  const Value* v = Find(key);
  if (!v) return false;
  if (!v->IsRecord()) {
    WrongType(key, "an object", *v);
    return false;
  }
  // The nested reader is a temporary that lives only for this call, so `fill` must not keep a
  // reference to it. True means the object was found, not that its fields were read.
  fill(JsonReader(*v, context_ + "." + key));
  return true;
}
