/*
 * Fills the language drop-down and applies the player's choice. The captions follow the table's
 * order, so an entry's position equals its language index and the current index can select it; the
 * way back goes by caption, which the handler matches by name.
 */
#include "front_end/language/select_language_handler.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "front_end/language/language_handler.h"
#include "front_end/language/text_reader.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/storage/prefs.h"
#include "platform/ui/dropdown.h"

std::vector<std::string> SelectLanguageHandler::LanguageOptions() {
  std::vector<std::string> names;
  if (!Localization::TextReader::Instance) return names;
  for (const auto& language : Localization::TextReader::Instance->allLanguages) {
    // Shown as a word ("German"); the handler matches names ignoring case.
    std::string caption = language.name;
    // Starts at the second character, so the reader's "GERMAN" keeps its capital and becomes
    // "German".
    for (std::size_t i = 1; i < caption.size(); ++i)
      caption[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i])));
    names.push_back(caption);
  }
  return names;
}

void SelectLanguageHandler::Awake() {
  if (!dropdown) dropdown = GetComponent<Dropdown>();
  if (!dropdown) return;
  // Options that were set beforehand are kept.
  if (dropdown->options.empty()) dropdown->options = LanguageOptions();
  int last = static_cast<int>(dropdown->options.size()) - 1;
  int index = LanguageHandler::_instance ? LanguageHandler::_instance->currentLanguageIndex() : Prefs::GetInt("LanguageIndex", 0);
  // With three options, index 7 opens entry 2. With none, last is -1, and std::max keeps the upper
  // bound from falling below the lower one, which std::clamp does not allow.
  dropdown->value = std::clamp(index, 0, std::max(last, 0));
}

void SelectLanguageHandler::SelectLanguage() {
  if (dropdown) LanguageHandler::Instance()->SetLanguageIndex(dropdown->CaptionText());
}

static const bool registered = [] {
  Registry::Class<SelectLanguageHandler>("SelectLanguageHandler").Op("SelectLanguage", &SelectLanguageHandler::SelectLanguage);
  return true;
}();
