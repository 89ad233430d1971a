#pragma once
#include <string>
#include <vector>

// The language drop-down: its options are the table's languages in header order; it opens on
// the current language, and picking an entry switches the interface to it.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Dropdown;

class SelectLanguageHandler : public Component {
 public:
  Ref<Dropdown> dropdown;

  void Awake() override;
  void SelectLanguage();
  // The option captions: the table's header names as written ("English", "German", ...).
  static std::vector<std::string> LanguageOptions();
};
