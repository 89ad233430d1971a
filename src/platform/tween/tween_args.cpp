/*
 * Orders tween table keys without regard to case; the unsigned char casts keep std::tolower
 * defined for bytes above 127.
 */
#include "platform/tween/tween_args.h"

#include <algorithm>
#include <cctype>

bool TweenKeyLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}
