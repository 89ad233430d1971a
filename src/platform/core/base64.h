#pragma once
// Base64 with the standard alphabet ("+", "/") and "=" padding, no line breaks: the text form
// of the packed arrays in the preference store.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Base64 {
 public:
  static std::string Encode(std::span<const uint8_t> bytes);

  // Accepts only the canonical text Encode produces: a length that is a multiple of 4, alphabet
  // characters only, at most two "=" and only at the end, and zero bits in the unused tail of
  // the last character. Anything else answers nullopt so a damaged stored value reads as corrupt
  // instead of as different numbers.
  static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};
