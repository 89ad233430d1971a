// Local reminders and push registration.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/json/json.h"
#include "platform/native/native_functionalities.h"
#include "platform/sdk/onesignal/one_signal.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/ui/toast.h"
#include "services/local_notification_handler_velmora.h"
#include "services/services_test_bed.h"
#include "services/velmora_lib_handler_velmora.h"

namespace {

// The reminders live in two places that have to agree: the ids in Prefs and the entries in
// notifications.json. The fixture clears Prefs and uses a temporary data folder, so nothing left
// from another run can be picked up.
class LocalNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    Prefs::DeleteAll();
    Toast::Clear();
    NativeFunctionalities::Reset();
    // Saved before the folder is switched, so that TearDown can put it back.
    previous = DataFolder::Path();
    DataFolder::Set(data.path());
  }
  void TearDown() override {
    Engine::Get().Reset();
    NativeFunctionalities::Reset();
    Prefs::DeleteAll();
    DataFolder::Set(previous);
  }
  // The bridge and the reminders, as the first scene holds them.
  LocalNotificationHandler_Velmora* Start(std::vector<std::string> texts) {
    // Resets the engine but leaves Prefs, the data folder and the toasts alone, so a second call
    // behaves like a restart of the game on the same device.
    Engine::Get().Reset();
    // The texts are captured by value because the registered builder can outlive this function's
    // parameter.
    SceneManager::Register("Services", 0, [texts](Scene&) {
      GameObject* g = GameObject::Create("PluginManager");
      g->AddComponent<VelmoraLibHandler_Velmora>();
      g->AddComponent<LocalNotificationHandler_Velmora>()->notificationTexts = texts;
    });
    SceneManager::LoadScene("Services");
    Engine::Get().Step(2);
    return LocalNotificationHandler_Velmora::Instance.get();
  }
  Value Scheduled() {
    std::ifstream in(data.path() + "/notifications.json");
    std::ostringstream s;
    s << in.rdbuf();
    Value v;
    std::string error;
    // A missing or empty file is read as "{}", so the tests see an empty record instead of a parse
    // error when nothing is scheduled.
    Json::Parse(s.str().empty() ? "{}" : s.str(), v, error);
    return v;
  }
  TempDir data;
  std::string previous;
};

TEST_F(LocalNotificationTest, ThreeTextsScheduleOneTwoAndThreeDaysAndReturningCancelsThemAll) {
  auto* reminders = Start({"a", "b", "c"});
  // Taken just before the pause, so the due times may lie slightly later; the check below allows 2
  // s of difference.
  auto now = static_cast<int64_t>(std::time(nullptr));
  reminders->OnApplicationPause(true);
  // Ids count up from 1001 and each is followed by '#', the last one included, so a reader has to
  // expect an empty piece at the end.
  EXPECT_EQ(Prefs::GetString("NotificationIds"), "1001#1002#1003#");
  Value scheduled = Scheduled();
  ASSERT_EQ(scheduled.AsRecord().size(), 3u);
  const int64_t days[] = {86400, 172800, 259200};
  for (int i = 0; i < 3; ++i) {
    const Value& n = scheduled[std::to_string(1001 + i)];
    EXPECT_NEAR(static_cast<double>(n["due"].AsInt() - now), static_cast<double>(days[i]), 2.0) << i;
    EXPECT_EQ(n["title"].AsString(), "Jexaro");
    // Accepts any of the three texts, because which day gets which text isn't fixed here.
    EXPECT_NE(std::string("abc").find(n["message"].AsString()), std::string::npos);
  }
  reminders->OnApplicationPause(false);
  EXPECT_EQ(Prefs::GetString("NotificationIds"), "");
  EXPECT_TRUE(Scheduled().AsRecord().empty());
  // The cancelled ids stay in allNotifications after the stored list is emptied.
  EXPECT_EQ(reminders->allNotifications, (std::vector<int>{1001, 1002, 1003}));
}

TEST_F(LocalNotificationTest, NoTextsScheduleNothingAndJunkIdsAreSkipped) {
  auto* reminders = Start({});
  reminders->OnApplicationPause(true);
  EXPECT_EQ(Prefs::GetString("NotificationIds"), "");
  EXPECT_TRUE(Scheduled().AsRecord().empty());
  // Only whole positive numbers count as ids: 0, "abc", -5 and "12x" are dropped, and 1002 is left
  // as the single id to cancel.
  Prefs::SetString("NotificationIds", "0#abc#-5#1002#12x#");
  reminders->CancelNotifications();
  EXPECT_EQ(reminders->allNotifications, std::vector<int>{1002});
  EXPECT_EQ(Prefs::GetString("NotificationIds"), "");
}

TEST_F(LocalNotificationTest, AReminderDueAtStartIsShownOnceAsAToast) {
  auto now = static_cast<int64_t>(std::time(nullptr));
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before Start reads it. One reminder is 10 s overdue, the other due in a day.
  std::ofstream(data.path() + "/notifications.json")
      << R"({"1001": {"due": )" << now - 10 << R"(, "title": "Jexaro", "message": "Come back and fly!"},)"
      << R"( "1002": {"due": )" << now + 86400 << R"(, "title": "Jexaro", "message": "Tomorrow"}})";
  Prefs::SetString("NotificationIds", "1001#1002#");
  Start({"a"});
  EXPECT_EQ(Toast::Since(0), std::vector<std::string>{"Come back and fly!"});
  EXPECT_EQ(Prefs::GetString("NotificationIds"), "") << "the bridge's start cancels what is left";
  // The toast list isn't cleared between the two starts, so a reminder shown again would appear as
  // a second entry.
  Start({"a"});
  EXPECT_EQ(Toast::Since(0), std::vector<std::string>{"Come back and fly!"}) << "shown once";
}

class PushTest : public ::testing::Test {
 protected:
  // The override is shared by the whole process and would otherwise leak into later tests.
  void TearDown() override { OneSignal::OverrideDeviceModel(std::nullopt); }
  ServicesTestBed bed;
};

TEST_F(PushTest, TheInstallationRegistersWithTheServerExceptOnLavaDevices) {
  ASSERT_TRUE(bed.StartServer());
  // The model has to be set before the road starts, since it decides whether the push SDK is set
  // up.
  OneSignal::OverrideDeviceModel("Desk 9");
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntil([&] { return !bed.server()->collector().PushRegistrations().empty(); }));
  std::string row = bed.server()->collector().PushRegistrations()[0];
  EXPECT_NE(row.find("\tjexaro-velmora-push\tDesk 9"), std::string::npos) << row;
}

TEST_F(PushTest, ALavaDeviceGetsNoPush) {
  ASSERT_TRUE(bed.StartServer());
  OneSignal::OverrideDeviceModel("LAVA Iris");
  std::size_t since = Log::Count();
  bed.StartRoad();
  // Going all the way to "Login" gives a wrong registration time to happen before its absence is
  // checked.
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  EXPECT_FALSE(Log::Contains("OneSignal", since)) << "the SDK is not even set up";
  EXPECT_TRUE(bed.server()->collector().PushRegistrations().empty());
}

}  // namespace
