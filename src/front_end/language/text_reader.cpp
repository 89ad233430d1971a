/*
 * Loads the language table and turns it into one map per language. Awake registers the reader and
 * calls Load, which hands the resource's text to Parse; Parse rebuilds allLanguages from the
 * header and the rows. A missing resource is parsed as an empty text, so it ends with no languages
 * and loaded() reports false.
 */
#include "front_end/language/text_reader.h"

#include <algorithm>
#include <cctype>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace Localization {

int TextReader::numberOfLanguages = 0;
Ref<TextReader> TextReader::Instance;

namespace {
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string LanguageName(std::string cell) {
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  cell.erase(cell.begin(), std::find_if_not(cell.begin(), cell.end(), space));
  // base() of the reverse iterator points just past the last character that is no space, so the
  // erase also takes a carriage return off the last header cell.
  cell.erase(std::find_if_not(cell.rbegin(), cell.rend(), space).base(), cell.end());
  for (char& c : cell) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return cell;
}
}  // namespace

void TextReader::Awake() {
  Instance = this;
  Load();
}

bool TextReader::Load() {
  multiLanguageTextAsset = resourceFileName + ".txt";
  auto text = Resources::LoadText(multiLanguageTextAsset);
  Parse(text.value_or(""));
  if (!loaded()) Log::Error("The language table " + resourceFileName + " couldn't be read; texts show their keys");
  return loaded();
}

void TextReader::Parse(const std::string& text) {
  allLangCombinedText = text;
  splitTextsIntoLines = Split(text, '\n');
  allLanguages.clear();
  std::vector<std::string> header = Split(splitTextsIntoLines[0], '\t');
  // Cell 0 names no language: four header cells give three languages, and an empty header gives
  // none.
  numberOfLanguages = static_cast<int>(header.size()) - 1;
  for (int i = 1; i <= numberOfLanguages; ++i) allLanguages.push_back({LanguageName(header[i]), {}});
  for (std::size_t line = 1; line < splitTextsIntoLines.size(); ++line) {
    std::vector<std::string> cells = Split(splitTextsIntoLines[line], '\t');
    if (static_cast<int>(cells.size()) < numberOfLanguages + 1) break;  // a short line ends the table
    // emplace leaves an existing key alone, which is why a repeated key keeps its first texts.
    // Cell 0 is the key, so language i reads cell 1 + i.
    for (int i = 0; i < numberOfLanguages; ++i) allLanguages[i].keyValuePair.emplace(cells[0], cells[1 + i]);
  }
}

}  // namespace Localization

static const bool registered = [] {
  Registry::Class<Localization::TextReader>("TextReader")
      .Field("resourceFileName", &Localization::TextReader::resourceFileName)
      .Static("numberOfLanguages", &Localization::TextReader::numberOfLanguages);
  return true;
}();
