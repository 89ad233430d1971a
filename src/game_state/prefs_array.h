#pragma once
// Whole arrays stored under one preference key, packed into one string value. The packed text
// is a stored format that players already have on their devices, so it never changes:
//
//   int array:    Base64 of [type byte 1][each element as 4 bytes, little-endian]
//   string array: Base64 of [type byte 3][one length byte per string] + "|" + the strings
//                 concatenated, lengths counted in UTF-16 code units (0 to 255)
//
// Strings here are UTF-8; lengths are still measured and sliced in UTF-16 code units so values
// written by earlier builds read back the same.
//
// A value that fails to decode logs an error and reads as an empty array; nothing is thrown.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class PrefsArray {
 public:
  static bool SetIntArray(const std::string& key, std::span<const int32_t> intArray);
  // Absent key: empty array.
  static std::vector<int32_t> GetIntArray(const std::string& key);

  // Absent key: `defaultSize` copies of `defaultValue` (nothing is written).
  static std::vector<std::string> GetStringArray(const std::string& key, const std::string& defaultValue,
                                                 int defaultSize);
  // Absent key: empty array.
  static std::vector<std::string> GetStringArray(const std::string& key);

  // Refuses (logs, stores nothing, returns false) a string longer than 255 UTF-16 code units.
  static bool SetStringArray(const std::string& key, std::span<const std::string> stringArray);
  // The same for callers whose arrays may hold null entries (arrays arriving from the automation
  // driver as JSON): a null entry is refused like an over-long one.
  static bool SetStringArray(const std::string& key, std::span<const std::optional<std::string>> stringArray);
};
