#pragma once
// A small dynamic value (null, bool, number, string, list, record) used where the engine
// talks to tools by name: the automation driver and the member registry. It mirrors JSON
// without tying game code to a JSON library.
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <variant>
#include <vector>

class Value {
 public:
  using List = std::vector<Value>;
  using Record = std::map<std::string, Value>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(int64_t{i}) {}
  Value(int64_t i) : v_(i) {}
  Value(unsigned i) : v_(int64_t{i}) {}
  Value(double d) : v_(d) {}
  Value(float f) : v_(double{f}) {}
  // Without this overload a string literal would turn into a bool, since pointer-to-bool beats a
  // conversion through std::string.
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(List l) : v_(std::move(l)) {}
  Value(Record r) : v_(std::move(r)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsBool() const { return std::holds_alternative<bool>(v_); }
  bool IsInt() const { return std::holds_alternative<int64_t>(v_); }
  bool IsDouble() const { return std::holds_alternative<double>(v_); }
  // A bool is not a number here, although AsInt and AsDouble read it as 0 or 1.
  bool IsNumber() const { return IsInt() || IsDouble(); }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsList() const { return std::holds_alternative<List>(v_); }
  bool IsRecord() const { return std::holds_alternative<Record>(v_); }

  bool AsBool() const { return IsBool() ? std::get<bool>(v_) : (IsNumber() && AsDouble() != 0); }
  int64_t AsInt() const {
    if (IsInt()) return std::get<int64_t>(v_);
    if (IsDouble()) {
      // A number past what 64 bits hold (1e300 in a document) stops at the end of the range.
      double d = std::get<double>(v_);
      if (!(d == d)) return 0;
      if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
      if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
      return static_cast<int64_t>(d);
    }
    if (IsBool()) return std::get<bool>(v_) ? 1 : 0;
    return 0;
  }
  double AsDouble() const {
    if (IsDouble()) return std::get<double>(v_);
    if (IsInt()) return static_cast<double>(std::get<int64_t>(v_));
    if (IsBool()) return std::get<bool>(v_) ? 1 : 0;
    return 0;
  }
  const std::string& AsString() const {
    static const std::string empty;
    return IsString() ? std::get<std::string>(v_) : empty;
  }
  const List& AsList() const {
    static const List empty;
    return IsList() ? std::get<List>(v_) : empty;
  }
  const Record& AsRecord() const {
    static const Record empty;
    return IsRecord() ? std::get<Record>(v_) : empty;
  }
  List& MutableList() { if (!IsList()) v_ = List{}; return std::get<List>(v_); }
  Record& MutableRecord() { if (!IsRecord()) v_ = Record{}; return std::get<Record>(v_); }

  // Record access: a missing key reads as null.
  const Value& operator[](const std::string& key) const {
    static const Value null;
    if (!IsRecord()) return null;
    auto it = std::get<Record>(v_).find(key);
    return it == std::get<Record>(v_).end() ? null : it->second;
  }
  // Inserts null for a missing key, and a value that was no record loses its old content.
  Value& operator[](const std::string& key) { return MutableRecord()[key]; }
  bool Has(const std::string& key) const { return IsRecord() && std::get<Record>(v_).count(key) > 0; }

  // The type counts too: integer 1 and double 1.0 differ.
  bool operator==(const Value& o) const = default;

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, List, Record> v_;
};
