/*
 * Writes each share request to the log as one line and remembers a scene name for the classic
 * page.
 */
#include "results/results_links.h"

#include "platform/core/log.h"

namespace ResultsLinks {

namespace {
// Empty until SetLoadedLevelName is called, and kept in memory only.
std::string loadedLevelName;
}  // namespace

void OpenShareSheet(const std::string& subject, const std::string& text, const std::string& targetPackage) {
  Log::Info("Share intent text/plain" + (targetPackage.empty() ? std::string() : " to " + targetPackage) +
            ": subject \"" + subject + "\", text \"" + text + "\"");
}

// The reference follows later changes; copy it to keep the old name.
const std::string& LoadedLevelName() { return loadedLevelName; }

void SetLoadedLevelName(const std::string& sceneName) { loadedLevelName = sceneName; }

}  // namespace ResultsLinks
