#pragma once
// The device's language, by its English name ("English", "German"), as the desktop tells it:
// the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, read as
// language[_TERRITORY][.CODESET][@MODIFIER]. "C", "POSIX" and unknown codes give "".
#include <string>

class SystemLanguage {
 public:
  static std::string Name();
  // The English name of a locale string: "de_DE.UTF-8" gives "German".
  static std::string FromLocale(const std::string& locale);
};
