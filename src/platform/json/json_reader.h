#pragma once
// Reads a parsed JSON record into the fields of a C++ record. A missing key leaves its field as
// it is (the record's default); so does a key holding the wrong type, which is logged, so one
// bad value in a document costs only that value and never the rest of the document.
//
//   JsonReader r(document, "BaseData");
//   r.Read("isBannerAdAvailable", data.isBannerAdAvailable);
//   r.Object("AdsDelay", [&](const JsonReader& d) { d.Read("AdToAdDelay", data.AdsDelay.AdToAdDelay); });
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/value.h"

class JsonReader {
 public:
  // `context` names the record in log lines ("BaseData", "BaseData.AdsDelay").
  JsonReader(const Value& record, std::string context);

  // Each answers whether the field was set from the document.
  bool Read(const std::string& key, bool& field) const;         // true / false
  bool Read(const std::string& key, int32_t& field) const;      // a whole number within 32 bits
  bool Read(const std::string& key, float& field) const;        // any number, kept as a 32-bit float
  bool Read(const std::string& key, std::string& field) const;  // a string
  bool Read(const std::string& key, std::vector<int32_t>& field) const;
  bool Read(const std::string& key, std::vector<std::string>& field) const;

  // Enumerations are stored as their integer values.
  template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
  bool Read(const std::string& key, E& field) const {
    int32_t v = 0;
    if (!Read(key, v)) return false;
    field = static_cast<E>(v);
    return true;
  }
  template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
  bool Read(const std::string& key, std::vector<E>& field) const {
    std::vector<int32_t> v;
    if (!Read(key, v)) return false;
    field.clear();
    for (int32_t e : v) field.push_back(static_cast<E>(e));
    return true;
  }

  // A nested record: runs `fill` with a reader of it when the key holds an object.
  bool Object(const std::string& key, const std::function<void(const JsonReader&)>& fill) const;

  bool Has(const std::string& key) const { return record_.Has(key); }
  const std::string& context() const { return context_; }

 private:
  // The value under `key` when present; a present value of the wrong kind is logged by the caller.
  const Value* Find(const std::string& key) const;
  void WrongType(const std::string& key, const char* expected, const Value& got) const;

  const Value& record_;
  std::string context_;
};
