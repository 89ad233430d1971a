#pragma once
// The results pages' links to the platform's share sheet and to the main menu.
#include <string>

namespace ResultsLinks {

// The platform's send sheet for plain text with a subject; with `targetPackage` the text goes
// straight to that app instead of the chooser.
void OpenShareSheet(const std::string& subject, const std::string& text, const std::string& targetPackage);

// The scene the classic page replays on next and retry.
const std::string& LoadedLevelName();
void SetLoadedLevelName(const std::string& sceneName);

}  // namespace ResultsLinks
