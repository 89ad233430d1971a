/*
 * Checks that base64 encoding and decoding undo each other on known texts, and that decoding
 * accepts just the one canonical spelling.
 */
#include "platform/core/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAndDecodesKnownTexts) {
  const struct {
    std::vector<uint8_t> bytes;
    std::string text;
  } cases[] = {
      {{}, ""},
      {Bytes("f"), "Zg=="},
      {Bytes("fo"), "Zm8="},
      {Bytes("foo"), "Zm9v"},
      {Bytes("foobar"), "Zm9vYmFy"},
      {{0xFB, 0xFF}, "+/8="},
      {{0x01, 0xFF, 0xFF, 0xFF, 0xFF}, "Af////8="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64::Encode(c.bytes), c.text);
    const auto decoded = Base64::Decode(c.text);
    ASSERT_TRUE(decoded) << c.text;
    EXPECT_EQ(*decoded, c.bytes) << c.text;
  }
}

TEST(Base64, RefusesTextThatIsNotCanonicalBase64) {
  // Besides bad lengths, padding and characters, this refuses unused bits that are not zero:
  // "Zg==" is valid, while "Zh==" would decode to the same byte.
  for (const char* text : {"Zg=", "Zg", "Zm9vY", "Zm9v!A==", "Zg=a", "=Zg=", "====", "Z===", "Zm9v\nYmFy", " Zm9",
                           "Zh==", "Zm9=", "Zm-v", "Zm_v"}) {
    EXPECT_FALSE(Base64::Decode(text)) << text;
  }
}
}  // namespace
