/*
 * Turns the desktop's locale setting into an English language name by cutting a locale string down
 * to its language code and looking that up in a fixed table. Nothing is cached between calls, so a
 * changed environment shows at the next one.
 */
#include "platform/core/system_language.h"

#include <cctype>
#include <cstdlib>
#include <map>

std::string SystemLanguage::Name() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first non-empty variable decides, even if its language is unknown: LC_ALL "C" with LANG
    // "de_DE" gives "", not "German".
    if (value && *value) return FromLocale(value);
  }
  return "";
}

std::string SystemLanguage::FromLocale(const std::string& locale) {
  static const std::map<std::string, std::string> names = {
      {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
      {"ca", "Catalan"},   {"zh", "Chinese"},    {"cs", "Czech"},      {"da", "Danish"},     {"nl", "Dutch"},
      {"en", "English"},   {"et", "Estonian"},   {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},
      {"de", "German"},    {"el", "Greek"},      {"he", "Hebrew"},     {"hu", "Hungarian"},  {"is", "Icelandic"},
      {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},     {"lv", "Latvian"},
      {"lt", "Lithuanian"}, {"nb", "Norwegian"}, {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},
      {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
      {"sk", "Slovak"},    {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},
      {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"hi", "Hindi"}};
  std::string code;
  for (char c : locale) {
    // Either separator ends the code, so "pt_BR" and "pt-BR" both look up "pt".
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    // The cast matters because tolower is undefined for negative char values other than EOF.
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  auto it = names.find(code);
  return it == names.end() ? "" : it->second;
}
