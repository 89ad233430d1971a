#pragma once
// One list of keys per record, read and written alike. A record names its keys once:
//
//   struct AdsDelayData {
//     float AdToAdDelay = 0;
//     template <class F> void Fields(F& f) { f("AdToAdDelay", AdToAdDelay); }
//   };
//
// and JsonFieldReader fills it from a document (missing or mistyped keys keep their defaults,
// see JsonReader) while JsonFieldWriter turns it into a Value for Json::Dump.
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/json/json_reader.h"
#include "platform/core/value.h"

class JsonFieldReader {
 public:
  explicit JsonFieldReader(const JsonReader& reader) : r_(reader) {}

  template <class T> void operator()(const std::string& key, T& field) { r_.Read(key, field); }
  template <class T> void Object(const std::string& key, T& record) {
    r_.Object(key, [&](const JsonReader& inner) {
      JsonFieldReader f(inner);
      record.Fields(f);
    });
  }
  // A nested record that a document may leave out altogether.
  template <class T> void Object(const std::string& key, std::optional<T>& record) {
    r_.Object(key, [&](const JsonReader& inner) {
      record.emplace();
      JsonFieldReader f(inner);
      record->Fields(f);
    });
  }

  template <class T> static T Read(const Value& document, const std::string& context, T record = {}) {
    JsonReader reader(document, context);
    JsonFieldReader f(reader);
    record.Fields(f);
    return record;
  }

 private:
  const JsonReader& r_;
};

class JsonFieldWriter {
 public:
  template <class T> void operator()(const std::string& key, const T& field) { out_[key] = ToValue(field); }
  template <class T> void Object(const std::string& key, const T& record) { out_[key] = Write(record); }
  template <class T> void Object(const std::string& key, const std::optional<T>& record) {
    if (record) out_[key] = Write(*record);
  }

  template <class T> static Value Write(const T& record) {
    JsonFieldWriter f;
    const_cast<T&>(record).Fields(f);
    return f.out_;
  }

 private:
  template <class T> static Value ToValue(const T& v) {
    if constexpr (std::is_enum_v<T>) return Value(static_cast<int64_t>(v));
    else return Value(v);
  }
  template <class T> static Value ToValue(const std::vector<T>& v) {
    Value::List list;
    for (const auto& e : v) list.push_back(ToValue(e));
    return list;
  }
  Value::Record out_;
};
