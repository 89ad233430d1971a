#pragma once
// The interface's translations: one tab-separated packaged table, one column per language,
// read once into one key-to-text map per language. The reader lives on a kept object and
// survives scene loads.
//
// The table: line 0 is the header (cell 0 ignored, cells 1..N name the languages; a name is the
// cell upper-cased and trimmed); every further line is "key<TAB>text in language 1<TAB>...". A
// key's first line wins; the reading stops at the first line with fewer cells than languages
// (an empty last line, say); texts are taken as they stand, a carriage return included.
#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace Localization {

class Language {
 public:
  std::string name;
  std::map<std::string, std::string> keyValuePair;
};

class TextReader : public Component {
 public:
  std::string resourceFileName = "MultiLanguageData";
  std::string multiLanguageTextAsset;  // the resource's path below the assets folder
  std::string allLangCombinedText;
  std::vector<std::string> splitTextsIntoLines;
  std::vector<Language> allLanguages;
  static int numberOfLanguages;
  static Ref<TextReader> Instance;

  void Awake() override;
  // Loads the named resource (assets/<name>.txt); false when it is missing or has no language.
  bool Load();
  // Reads a table's whole text into allLanguages.
  void Parse(const std::string& text);
  // False when the table could not be read at all: no file, or a header without languages.
  bool loaded() const { return !allLanguages.empty(); }
};

}  // namespace Localization
