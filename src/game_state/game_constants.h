#pragma once
// Preference key names and share targets used by the services layer and the language setting.
#include <string>

class GameConstants {
 public:
  // The persistent data folder as it was the first time anyone asked; later changes of the data
  // folder do not move it.
  static const std::string& PERSISTENT_PATH();

  static constexpr const char* INSTALLCOUNT_INCREASE = "CountIncreasedOnInstall";
  static constexpr const char* NOTIFICATION_IDS = "NotificationIds";
  static constexpr const char* LANGUAGE_INDEX = "LanguageIndex";

  // Android package ids used as explicit targets of share intents.
  static constexpr const char* FB_PACKAGENAME = "com.facebook.katana";
  static constexpr const char* TWITTER_PACKAGENAME = "com.twitter.android";
  static constexpr const char* WHATSAPP_PACKAGENAME = "com.whatsapp";
};
