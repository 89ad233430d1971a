#pragma once
// Constants of the services layer, and the application's own identity as the store knows it.
#include <string>

#include "game_state/game_constants.h"

class GameConstants_Velmora {
 public:
  // The services layer's local record in the persistent data folder.
  static std::string LocalGameDataPath();

  // Preference keys.
  static constexpr const char* MENUAD_DOWNLOADED = "last_download_time";
  static constexpr const char* PreviousAdPkg = "previous_pkg";
  static constexpr const char* INSTALLCOUNT_INCREASE = GameConstants::INSTALLCOUNT_INCREASE;
  static constexpr const char* NOTIFICATION_IDS = GameConstants::NOTIFICATION_IDS;
  static constexpr const char* LANGUAGE_INDEX = GameConstants::LANGUAGE_INDEX;

  // Name of the house-ad picture.
  static constexpr const char* VelmoraAd = "velmora_ad";

  // Where the publisher's services server answers unless the start-up scene is told otherwise:
  // the local server of tools/services_server.
  static constexpr const char* DefaultServicesAddress = "http://127.0.0.1:8765";
  // The server-time endpoint; the start-up scene points it at the services server in use.
  static inline std::string DATE_TIME_URL = std::string(DefaultServicesAddress) + "/time";

  // The application as published: version string (compared exactly with the required version
  // of the configuration; a build or a test may stamp another), store package id and product
  // name (title of native dialogs).
  static inline std::string ApplicationVersion = "1.0.0";
  static constexpr const char* ApplicationPackageId = "com.velmora.jexaro";
  static constexpr const char* ProductName = "Jexaro";

  // Store addresses and the share targets' app package ids.
  static constexpr const char* StoreDetailsLink = "market://details?id=";
  static constexpr const char* StorePublisherLink = "market://search?q=pub:";
  static constexpr const char* StoreDetailsWebLink = "https://play.google.com/store/apps/details?id=";
  static constexpr const char* FacebookPackage = GameConstants::FB_PACKAGENAME;
  static constexpr const char* TwitterPackage = GameConstants::TWITTER_PACKAGENAME;
  static constexpr const char* WhatsAppPackage = GameConstants::WHATSAPP_PACKAGENAME;
  static constexpr const char* InstagramPackage = "com.instagram.android";
};
