#pragma once
// Local reminders: when the game goes to the background, one notification per text at one, two,
// three ... days (ids 1001, 1002, ...), their ids kept in "NotificationIds" ("1001#1002#"); when it
// comes back, and when the bridge starts, every id found there is cancelled and the key emptied.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class LocalNotificationHandler_Velmora : public Component {
 public:
  static inline Ref<LocalNotificationHandler_Velmora> Instance;
  std::vector<std::string> notificationTexts;
  std::string notificationString;
  int notificationId = 0;
  std::vector<int> allNotifications;
  int currentNotification = 0;

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;

  void ScheduleNotifications();
  void CancelNotifications();
};
