/*
 * Packs int and string arrays into single preference strings and unpacks them again. Int arrays go
 * through one Base64 block; string arrays put only the type and lengths in Base64 and append the
 * text raw after a separator. Both string setters reduce their input to pointers and share
 * PackStrings, while NextCodePoint measures text for writing and slices it for reading, so the two
 * sides must keep agreeing. The registration at the end exposes the same functions to callers that
 * pass untyped values.
 */
#include "game_state/prefs_array.h"

#include <string_view>

#include "platform/core/base64.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"

namespace {
// The type byte comes first in the decoded block, so a getter can refuse an array of the other
// kind before it interprets the rest.
constexpr uint8_t kIntArrayType = 1;
constexpr uint8_t kStringArrayType = 3;
// Each length is stored in one byte, which sets this limit.
constexpr std::size_t kMaxStringUnits = 255;
// Base64 text never contains this character, so the first one found ends the header even when the
// stored strings contain it too.
constexpr char kSeparator = '|';

void LogCorrupt(const std::string& key) { Log::Error("Corrupt preference file for " + key); }

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

struct CodePoint {
  std::size_t bytes;
  std::size_t units;  // UTF-16 code units: 2 for characters outside the basic plane
};

// A malformed byte counts as a single unit on its own (as a replacement character would), the
// same when measuring and when slicing, so a string always reads back as it was written.
CodePoint NextCodePoint(std::string_view text, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<uint8_t>(text[pos + i]); };
  const std::size_t left = text.size() - pos;
  const uint8_t lead = at(0);
  // Lead bytes C0 and C1 are left out because they could only encode characters that fit in one
  // byte.
  if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && IsContinuation(at(1))) return {2, 1};
  if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && IsContinuation(at(1)) && IsContinuation(at(2))) {
    // E0 followed by less than A0 would fit in two bytes, and ED followed by A0 or more would be a
    // UTF-16 surrogate; neither is valid UTF-8, so both fall through to the single-byte case.
    const bool overlong = lead == 0xE0 && at(1) < 0xA0;
    const bool surrogate = lead == 0xED && at(1) >= 0xA0;
    if (!overlong && !surrogate) return {3, 1};
  }
  if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && IsContinuation(at(1)) && IsContinuation(at(2)) &&
      IsContinuation(at(3))) {
    // The same idea for four bytes: F0 below 90 would fit in three, and F4 from 90 up lies beyond
    // U+10FFFF.
    const bool overlong = lead == 0xF0 && at(1) < 0x90;
    const bool tooHigh = lead == 0xF4 && at(1) >= 0x90;
    if (!overlong && !tooHigh) return {4, 2};
  }
  return {1, 1};
}

// Counts what the length byte must hold: "a€" is 4 bytes but 2 units, and an emoji such as U+1F600
// is 4 bytes and 2 units.
std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = NextCodePoint(text, pos);
    pos += cp.bytes;
    units += cp.units;
  }
  return units;
}

// Null entries arrive as null pointers.
bool PackStrings(const std::string& key, const std::vector<const std::string*>& entries) {
  std::vector<uint8_t> block(entries.size() + 1);
  block[0] = kStringArrayType;
  std::string tail;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Nothing is written until every entry has passed, so a refusal here or below leaves the
    // earlier stored value intact.
    if (!entries[i]) {
      Log::Error("Can't save null entries in the string array when setting " + key);
      return false;
    }
    const std::size_t units = Utf16Length(*entries[i]);
    if (units > kMaxStringUnits) {
      Log::Error("Strings cannot be longer than 255 characters when setting " + key);
      return false;
    }
    block[i + 1] = static_cast<uint8_t>(units);
    tail += *entries[i];
  }
  Prefs::SetString(key, Base64::Encode(block) + kSeparator + tail);
  return true;
}
}  // namespace

bool PrefsArray::SetIntArray(const std::string& key, std::span<const int32_t> intArray) {
  std::vector<uint8_t> block(1 + 4 * intArray.size());
  block[0] = kIntArrayType;
  std::size_t idx = 1;
  for (const int32_t value : intArray) {
    // Going through unsigned keeps the bit pattern of negative values: -1 is stored as FF FF FF
    // FF, and 258 as 02 01 00 00.
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) block[idx++] = static_cast<uint8_t>(bits >> shift);
  }
  Prefs::SetString(key, Base64::Encode(block));
  return true;
}

std::vector<int32_t> PrefsArray::GetIntArray(const std::string& key) {
  if (!Prefs::HasKey(key)) return {};
  const auto block = Base64::Decode(Prefs::GetString(key));
  // A valid block holds 1 + 4n bytes: 9 bytes give two elements, and a lone type byte is an empty
  // array. The emptiness test must come before size() - 1, which would wrap round at zero.
  if (!block || block->empty() || (block->size() - 1) % 4 != 0) {
    LogCorrupt(key);
    return {};
  }
  if ((*block)[0] != kIntArrayType) {
    Log::Error(key + " is not a " + "Int32" + " array");
    return {};
  }
  std::vector<int32_t> values((block->size() - 1) / 4);
  std::size_t idx = 1;
  for (int32_t& value : values) {
    uint32_t bits = 0;
    // The byte is widened to uint32_t first, since shifting a promoted int by 24 could reach the
    // sign bit.
    for (int shift = 0; shift < 32; shift += 8) bits |= uint32_t{(*block)[idx++]} << shift;
    value = static_cast<int32_t>(bits);
  }
  return values;
}

std::vector<std::string> PrefsArray::GetStringArray(const std::string& key, const std::string& defaultValue,
                                                    int defaultSize) {
  // The default stands in only for an absent key; a damaged value still reads as an empty array.
  if (Prefs::HasKey(key)) return GetStringArray(key);
  if (defaultSize < 0) {
    Log::Error("Negative default size for string array " + key);
    return {};
  }
  return std::vector<std::string>(static_cast<std::size_t>(defaultSize), defaultValue);
}

std::vector<std::string> PrefsArray::GetStringArray(const std::string& key) {
  if (!Prefs::HasKey(key)) return {};
  const std::string stored = Prefs::GetString(key);
  // The shortest header, one type byte, is already four Base64 characters.
  const std::size_t separator = stored.find(kSeparator);
  if (separator == std::string::npos || separator < 4) {
    LogCorrupt(key);
    return {};
  }
  const auto lengths = Base64::Decode(std::string_view(stored).substr(0, separator));
  if (!lengths || lengths->empty()) {
    LogCorrupt(key);
    return {};
  }
  if ((*lengths)[0] != kStringArrayType) {
    Log::Error(key + " is not a string array");
    return {};
  }

  std::vector<std::string> entries;
  entries.reserve(lengths->size() - 1);
  std::size_t pos = separator + 1;
  // Lengths 2 and 1 over the text "a€b" take 4 bytes and then 1, giving "a€" and "b". A length of
  // 0 yields an empty string without moving pos.
  for (std::size_t idx = 1; idx < lengths->size(); ++idx) {
    const std::size_t wanted = (*lengths)[idx];
    const std::size_t start = pos;
    std::size_t units = 0;
    while (units < wanted && pos < stored.size()) {
      const CodePoint cp = NextCodePoint(stored, pos);
      pos += cp.bytes;
      units += cp.units;
    }
    // Running out of text, or a length that ends inside a surrogate pair, is a damaged value.
    if (units != wanted) {
      LogCorrupt(key);
      return {};
    }
    entries.push_back(stored.substr(start, pos - start));
  }
  return entries;
}

bool PrefsArray::SetStringArray(const std::string& key, std::span<const std::string> stringArray) {
  std::vector<const std::string*> entries;
  entries.reserve(stringArray.size());
  // The pointers borrow from the caller's span, which outlives the PackStrings call, so no text is
  // copied here.
  for (const std::string& entry : stringArray) entries.push_back(&entry);
  return PackStrings(key, entries);
}

bool PrefsArray::SetStringArray(const std::string& key, std::span<const std::optional<std::string>> stringArray) {
  std::vector<const std::string*> entries;
  entries.reserve(stringArray.size());
  for (const auto& entry : stringArray) entries.push_back(entry ? &*entry : nullptr);
  return PackStrings(key, entries);
}

// Tools reach the array store by name; the overloads are told apart by their argument count.
static const bool registered = [] {
  auto badArgs = [](std::string& err) { err = "wrong arguments"; return false; };
  Registry::Class<PrefsArray>("PrefsArray")
      .RawOp("SetIntArray", true,
             [badArgs](Component*, const Value::List& a, Value& out, std::string& err) {
               std::vector<int32_t> values;
               if (a.size() != 2 || !a[0].IsString() || !ValueTraits<std::vector<int32_t>>::From(a[1], values))
                 return badArgs(err);
               // The operation's own return value says whether the arguments fitted; the store's
               // result travels in out.
               out = PrefsArray::SetIntArray(a[0].AsString(), values);
               return true;
             })
      .RawOp("GetIntArray", true,
             [badArgs](Component*, const Value::List& a, Value& out, std::string& err) {
               if (a.size() != 1 || !a[0].IsString()) return badArgs(err);
               out = ValueTraits<std::vector<int32_t>>::To(PrefsArray::GetIntArray(a[0].AsString()));
               return true;
             })
      .RawOp("GetStringArray", true,
             [badArgs](Component*, const Value::List& a, Value& out, std::string& err) {
               if (a.size() == 1 && a[0].IsString()) {
                 out = ValueTraits<std::vector<std::string>>::To(PrefsArray::GetStringArray(a[0].AsString()));
                 return true;
               }
               // The three-argument form supplies a default value and size for an absent key.
               if (a.size() == 3 && a[0].IsString() && a[1].IsString() && a[2].IsInt()) {
                 out = ValueTraits<std::vector<std::string>>::To(
                     PrefsArray::GetStringArray(a[0].AsString(), a[1].AsString(), static_cast<int>(a[2].AsInt())));
                 return true;
               }
               return badArgs(err);
             })
      .RawOp("SetStringArray", true, [badArgs](Component*, const Value::List& a, Value& out, std::string& err) {
        // Optional entries let a null reach PackStrings, which refuses it with a log: the call
        // then succeeds and answers false.
        std::vector<std::optional<std::string>> values;
        if (a.size() != 2 || !a[0].IsString() ||
            !ValueTraits<std::vector<std::optional<std::string>>>::From(a[1], values))
          return badArgs(err);
        out = PrefsArray::SetStringArray(a[0].AsString(), std::span<const std::optional<std::string>>(values));
        return true;
      });
  return true;
}();
