/*
 * Books a run of daily reminders when the game is paused and withdraws them when it resumes. The
 * two halves share the id list in the preferences, not in memory, so a new process can cancel what
 * an earlier one scheduled. Start creates the notification channel first and then clears
 * leftovers.
 */
#include "services/local_notification_handler_velmora.h"

#include <charconv>
#include <cstdint>

#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/storage/prefs.h"
#include "services/game_constants_velmora.h"
#include "services/velmora_lib_handler_velmora.h"

namespace {
const bool registered = [] {
  Registry::Class<LocalNotificationHandler_Velmora>("LocalNotificationHandler_Velmora")
      .Static("Instance", &LocalNotificationHandler_Velmora::Instance)
      .Field("notificationTexts", &LocalNotificationHandler_Velmora::notificationTexts)
      .Field("notificationString", &LocalNotificationHandler_Velmora::notificationString)
      .Field("notificationId", &LocalNotificationHandler_Velmora::notificationId)
      .Field("allNotifications", &LocalNotificationHandler_Velmora::allNotifications)
      .Field("currentNotification", &LocalNotificationHandler_Velmora::currentNotification)
      .Op("ScheduleNotifications", &LocalNotificationHandler_Velmora::ScheduleNotifications)
      .Op("CancelNotifications", &LocalNotificationHandler_Velmora::CancelNotifications);
  return true;
}();
// The 64-bit type matters: 25 days come to 2,160,000,000 ms, more than a 32-bit int can hold.
constexpr int64_t kDayMs = 86400000;
}  // namespace

void LocalNotificationHandler_Velmora::Awake() { Instance = this; }

void LocalNotificationHandler_Velmora::Start() {
  auto* bridge = VelmoraLibHandler_Velmora::Instance.get();
  if (!bridge) return;
  // The channel id must match the one ScheduleNotifications passes, because Android 8 and later
  // drop a notification whose channel does not exist.
  bridge->CreateNotificationChannel("channel name", "channel_description", "channel_id");
  CancelNotifications();
}

void LocalNotificationHandler_Velmora::OnApplicationPause(bool paused) {
  if (paused) ScheduleNotifications();
  else CancelNotifications();
}

void LocalNotificationHandler_Velmora::ScheduleNotifications() {
  auto* bridge = VelmoraLibHandler_Velmora::Instance.get();
  // Leaving before the loop means no ids are recorded for notifications that were never set.
  if (!bridge) return;
  const int count = static_cast<int>(notificationTexts.size());
  for (int i = 1; i <= count; ++i) {
    notificationId = 1000 + i;
    // Each round appends to the stored list: from an empty key, two texts give "1001#" and then
    // "1001#1002#". The id is stored before the notification is set, so one that has been set is
    // already on record.
    notificationString = Prefs::GetString(GameConstants_Velmora::NOTIFICATION_IDS) + std::to_string(notificationId) + "#";
    Prefs::SetString(GameConstants_Velmora::NOTIFICATION_IDS, notificationString);
    // The text is drawn anew for each day, so one text may come up twice and another not at all.
    // The size of the list fixes only how many days are covered.
    const std::string& text = notificationTexts[static_cast<std::size_t>(Random::Range(0, count))];
    bridge->SetNotification(notificationId, i * kDayMs, GameConstants_Velmora::ProductName, text,
                            "ic_onesignal_large_icon_default", "ic_stat_onesignal_default",
                            GameConstants_Velmora::ApplicationPackageId, "channel_id");
  }
}

void LocalNotificationHandler_Velmora::CancelNotifications() {
  auto* bridge = VelmoraLibHandler_Velmora::Instance.get();
  allNotifications.clear();
  std::string stored = Prefs::GetString(GameConstants_Velmora::NOTIFICATION_IDS);
  std::size_t at = 0;
  // Walks the pieces between the marks. For "1001#1002#" the first mark is at 4, giving 1001 and a
  // restart at 5; the second is at 9, giving 1002 and a restart at 10, the end. A last piece
  // without a mark is read as well.
  while (at < stored.size()) {
    std::size_t hash = stored.find('#', at);
    std::string part = stored.substr(at, hash == std::string::npos ? std::string::npos : hash - at);
    at = hash == std::string::npos ? stored.size() : hash + 1;
    int id = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), id);
    // The number must fill the whole piece, since from_chars would accept the 12 in "12x". Empty
    // pieces, zero and negative numbers are skipped.
    if (error == std::errc() && end == part.data() + part.size() && id > 0) allNotifications.push_back(id);
  }
  for (int id : allNotifications) {
    currentNotification = id;
    if (bridge) bridge->CancelNotification(id);
  }
  // Without this, the next pause would append to ids already cancelled and the list would grow
  // with each cycle.
  Prefs::SetString(GameConstants_Velmora::NOTIFICATION_IDS, "");
}
