/*
 * Checks how arrays of ints and strings are packed into a single Prefs string and read back. Most
 * tests run a table of cases: they write an array and compare the exact stored text, or store a
 * damaged text and expect an empty array and an error in the log. The exact texts matter because
 * values already saved by players must stay readable. A refused write returns false and leaves the
 * earlier value in place. The fixture wipes Prefs and marks the log before each test, and loops
 * that look for errors move the mark on for each case.
 */
#include "game_state/prefs_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/storage/prefs.h"

namespace {
const std::string kKey = "TestArray";

class PrefsArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::DeleteAll();
    logMark = Log::Count();
  }

  // Looks only at lines logged since logMark and needs both the error level and the exact text. A
  // loop must move the mark before each case, or an error from an earlier case would satisfy a
  // later one.
  bool ErrorLogged(const std::string& text) const {
    for (const LogLine& line : Log::Since(logMark)) {
      if (line.level == LogLevel::Error && line.text == text) return true;
    }
    return false;
  }

  std::size_t logMark = 0;
};

// An int array is stored as Base64 of one type byte followed by 4 bytes for each value. Two ints
// make 9 bytes and so 12 characters, and an empty array is the type byte alone, 4 characters with
// padding.
TEST_F(PrefsArrayTest, IntArraysUseTheStoredFormat) {
  const struct {
    std::vector<int32_t> values;
    std::string stored;
  } cases[] = {
      {{45, 47}, "AS0AAAAvAAAA"},
      {{}, "AQ=="},
      {{-1}, "Af////8="},
      {{INT32_MAX, INT32_MIN, 0}, "Af///38AAACAAAAAAA=="},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(PrefsArray::SetIntArray(kKey, c.values));
    EXPECT_EQ(Prefs::GetString(kKey), c.stored);
    EXPECT_EQ(PrefsArray::GetIntArray(kKey), c.values) << c.stored;
  }
  // Writing and reading intact arrays must not log anything.
  EXPECT_EQ(Log::Count(), logMark);
}

TEST_F(PrefsArrayTest, AbsentArraysReadEmptyOrAsTheDefault) {
  EXPECT_TRUE(PrefsArray::GetIntArray(kKey).empty());
  EXPECT_TRUE(PrefsArray::GetStringArray(kKey).empty());
  // The two extra arguments are the fill value and the length used when the key is missing.
  EXPECT_EQ(PrefsArray::GetStringArray("VudozUdoVLocks", "", 50), std::vector<std::string>(50, ""));
  EXPECT_EQ(PrefsArray::GetStringArray(kKey, "x", 2), (std::vector<std::string>{"x", "x"}));
  // Reading with a default must not store that default, or a missing key would look like a saved
  // one afterwards.
  EXPECT_FALSE(Prefs::HasKey("VudozUdoVLocks"));
  EXPECT_FALSE(Prefs::HasKey(kKey));
  EXPECT_EQ(Log::Count(), logMark);
}

TEST_F(PrefsArrayTest, DamagedIntValuesReadEmptyWithAnError) {
  const std::string corrupt = "Corrupt preference file for " + kKey;
  const struct {
    std::string stored;
    std::string error;
  } cases[] = {
      {"Aw==", kKey + " is not a Int32 array"},  // a string array's type byte
      {"AQAAAAAA", corrupt},                     // 6 bytes: no whole number of ints
      {"", corrupt},                             // not even a type byte
      {"AS0AAAAvAAA", corrupt},                  // Base64 cut short
      {"AwIB|abc", corrupt},                     // a packed string array is not Base64
  };
  for (const auto& c : cases) {
    Prefs::SetString(kKey, c.stored);
    logMark = Log::Count();
    EXPECT_TRUE(PrefsArray::GetIntArray(kKey).empty()) << c.stored;
    EXPECT_TRUE(ErrorLogged(c.error)) << c.stored;
  }
}

// The stored text is a Base64 header, a "|" and then all entries joined together. The header holds
// a type byte and one length per entry: "ab" and "c" need 3 bytes, so 4 characters. Base64 has no
// "|" of its own, which is why the first one always ends the header.
TEST_F(PrefsArrayTest, StringArraysUseTheStoredFormat) {
  const struct {
    std::vector<std::string> values;
    std::string stored;
  } cases[] = {
      {{"ab", "c"}, "AwIB|abc"},
      {{}, "Aw==|"},
      {{"a|b", ""}, "AwMA|a|b"},               // only the first "|" separates
      {{"\xC3\xA9", "\xF0\x9F\x98\x80"}, "AwEC|\xC3\xA9\xF0\x9F\x98\x80"},  // é is 1 UTF-16 unit, 😀 is 2
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(PrefsArray::SetStringArray(kKey, c.values));
    EXPECT_EQ(Prefs::GetString(kKey), c.stored);
    EXPECT_EQ(PrefsArray::GetStringArray(kKey), c.values) << c.stored;
    // The default applies only to a missing key. A stored array wins even when it is empty.
    EXPECT_EQ(PrefsArray::GetStringArray(kKey, "unused", 50), c.values) << c.stored;
  }
  EXPECT_EQ(Log::Count(), logMark);
}

TEST_F(PrefsArrayTest, DamagedStringValuesReadEmptyWithAnError) {
  const std::string corrupt = "Corrupt preference file for " + kKey;
  // The lengths in the header must match the text behind it. In the first case they ask for 2 + 1
  // = 3 units, but only 2 are there.
  const struct {
    std::string stored;
    std::string error;
  } cases[] = {
      {"AwIB|ab", corrupt},               // the second entry runs past the end
      {"AwE=|\xF0\x9F\x98\x80", corrupt},  // a length of 1 ends inside a surrogate pair
      {"Aw=|", corrupt},                  // separator before index 4
      {"AwIB", corrupt},                  // no separator
      {"Aw!=|", corrupt},                 // header is not Base64
      {"AQ==|", kKey + " is not a string array"},
  };
  for (const auto& c : cases) {
    Prefs::SetString(kKey, c.stored);
    logMark = Log::Count();
    // One bad entry spoils the whole array: the result is empty and holds none of the entries that
    // could still be read.
    EXPECT_TRUE(PrefsArray::GetStringArray(kKey).empty()) << c.stored;
    EXPECT_TRUE(ErrorLogged(c.error)) << c.stored;
  }
}

// The header keeps each length in one byte, which sets the limit of 255.
TEST_F(PrefsArrayTest, StringLengthsAreLimitedTo255Utf16Units) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two units
  std::string emoji254;
  // This gives 127 * 2 = 254 units in 508 bytes. One more letter makes 255 and is accepted, while
  // one more emoji makes 256 and is refused, so the limit counts neither bytes nor visible
  // characters.
  for (int i = 0; i < 127; ++i) emoji254 += emoji;
  const struct {
    std::string entry;
    bool accepted;
  } cases[] = {
      {std::string(255, 'x'), true},
      {emoji254 + "x", true},
      {std::string(256, 'x'), false},
      {emoji254 + emoji, false},
  };
  for (const auto& c : cases) {
    // This text is only a marker. If it is still there after a refused write, nothing was stored.
    Prefs::SetString(kKey, "earlier");
    logMark = Log::Count();
    EXPECT_EQ(PrefsArray::SetStringArray(kKey, std::vector<std::string>{"a", c.entry}), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(PrefsArray::GetStringArray(kKey), (std::vector<std::string>{"a", c.entry}));
    } else {
      EXPECT_EQ(Prefs::GetString(kKey), "earlier");
      EXPECT_TRUE(ErrorLogged("Strings cannot be longer than 255 characters when setting " + kKey));
    }
  }
}

TEST_F(PrefsArrayTest, NullEntriesAreRefusedAndNothingIsStored) {
  using Entries = std::vector<std::optional<std::string>>;
  // Optional entries that all hold a value are stored in the same form as plain strings.
  EXPECT_TRUE(PrefsArray::SetStringArray(kKey, Entries{"ab", "c"}));
  EXPECT_EQ(Prefs::GetString(kKey), "AwIB|abc");

  // One null refuses the whole array, including the valid "x", and the array saved above stays in
  // place.
  EXPECT_FALSE(PrefsArray::SetStringArray(kKey, Entries{"x", std::nullopt}));
  EXPECT_EQ(Prefs::GetString(kKey), "AwIB|abc");
  EXPECT_TRUE(ErrorLogged("Can't save null entries in the string array when setting " + kKey));
}
}  // namespace
