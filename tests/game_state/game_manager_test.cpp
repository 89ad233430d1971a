/*
 * Checks the player's stored progress: which vehicles are unlocked, which one races, the cash
 * balance, the prices and the number of videos that unlock a vehicle. The tests seed Prefs, call
 * the static GameManager methods and read Prefs back, so they fix the stored keys and formats as
 * well as the answers. State lives in Prefs and is wiped before each test. Order matters in two
 * places: checking a vehicle can change the race vehicle, and the first video lookup runs a
 * one-time reset of the unlocks.
 */
#include "game_state/game_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "game_state/prefs_array.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"

namespace {
// The keys are spelled out here so that a changed key in the game fails a test. Players' saved
// values are found under these exact names.
const std::string kRaceVehicle = "multiPlayerSelectedVehicle";
const std::string kCash = "VudozUdopAvailCash";
const std::string kVideoCounts = "VideoUnlockers";

// The 50 initial video counts, packed the way earlier builds stored them.
const std::string kInitialVideoCounts =
    "AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "C0AAAAvAAAAMQAAADMAAAA1AAAANwAAADkAAAA7AAAAPQAAAD8AAAAJAAAABQAAABkAAAAeAAAAKAAAADIAAAAyAAAAMgAAADIAAAAMAAAACgAA"
    "ABQAAAAZAAAAHgAAACgAAAAyAAAAMgAAADIAAAAyAAAA";

class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::DeleteAll();
    logMark = Log::Count();
  }

  // Number of log lines at the last mark. A test that expects a message checks that the count has
  // grown past it.
  std::size_t logMark = 0;
};

TEST_F(GameManagerTest, SceneStartUnlocksC1AndDefaultsTheRaceVehicle) {
  GameManager::OnSceneStart();
  EXPECT_EQ(Prefs::GetInt("C1"), 1);
  EXPECT_EQ(Prefs::GetInt(kRaceVehicle), 1);

  Prefs::SetInt("C1", 0);
  Prefs::SetInt(kRaceVehicle, 7);
  // The second start repairs C1 but keeps vehicle 7: the default of 1 is only for a player who has
  // no race vehicle stored.
  GameManager::OnSceneStart();
  EXPECT_EQ(Prefs::GetInt("C1"), 1);
  EXPECT_EQ(Prefs::GetInt(kRaceVehicle), 7);
}

// The race vehicle follows the number in the name up to 11, and higher numbers land on 11: C10
// gives 10, while C15 and C33 both give 11.
TEST_F(GameManagerTest, CheckingAnUnlockedVehicleMakesItTheRaceVehicle) {
  const struct {
    std::optional<std::string> vname;
    bool unlocked;  // store 1 under the name first
    bool expected;
    int raceVehicle;  // 5 when left alone
  } cases[] = {
      {std::nullopt, false, true, 1},  // null checks C1, which the check itself unlocks
      {"C1", false, true, 1},
      {"C7", true, true, 7},
      {"C10", true, true, 10},
      {"C11", true, true, 11},
      {"C15", true, true, 11},
      {"C33", true, true, 11},
      {"C5", false, false, 5},
      {"c7", true, true, 7},  // "c7" is its own key; the number is read after the first character
  };
  for (const auto& c : cases) {
    Prefs::DeleteAll();
    // The value 5 is put in place before each check, so a changed race vehicle can be told from
    // one left alone.
    Prefs::SetInt(kRaceVehicle, 5);
    if (c.unlocked) Prefs::SetInt(*c.vname, 1);
    EXPECT_EQ(GameManager::IsVUnLocked(c.vname), c.expected) << c.vname.value_or("null");
    EXPECT_EQ(Prefs::GetInt(kRaceVehicle), c.raceVehicle) << c.vname.value_or("null");
    // Every check unlocks C1 as a side effect, even one that asks about another vehicle or answers
    // false.
    EXPECT_EQ(Prefs::GetInt("C1"), 1);
  }
}

TEST_F(GameManagerTest, AnUnlockedKeyThatIsNoVehicleNameLeavesTheRaceVehicleAlone) {
  // Each key is stored as 1, so the answer is true, but none gives a usable vehicle number: no
  // digits, a minus sign, a trailing letter, or more than an int can hold. Such a name is logged
  // and must not reach the race vehicle.
  for (const std::string name : {"IsGameInstalledFirstTime", "", "C", "C-3", "C7x", "C99999999999"}) {
    Prefs::SetInt(kRaceVehicle, 5);
    Prefs::SetInt(name, 1);
    logMark = Log::Count();
    EXPECT_TRUE(GameManager::IsVUnLocked(name)) << name;
    EXPECT_EQ(Prefs::GetInt(kRaceVehicle), 5) << name;
    EXPECT_GT(Log::Count(), logMark) << name;
  }
}

TEST_F(GameManagerTest, UnlockingStoresTheKeyButLeavesTheRaceVehicleUntilTheNextCheck) {
  Prefs::SetInt(kRaceVehicle, 3);
  GameManager::UnLockVehicle("C5");
  EXPECT_EQ(Prefs::GetInt("C5"), 1);
  // Buying alone does not switch the vehicle. The check that follows does, so callers that need
  // the new vehicle must call IsVUnLocked afterwards.
  EXPECT_EQ(Prefs::GetInt(kRaceVehicle), 3);
  EXPECT_TRUE(GameManager::IsVUnLocked("C5"));
  EXPECT_EQ(Prefs::GetInt(kRaceVehicle), 5);
}

// A price above the balance is refused whole and not cut down to what is there: 4000 - 5000 leaves
// 4000, not 0.
TEST_F(GameManagerTest, DeductCashNeverTakesTheBalanceBelowZero) {
  const struct {
    int balance, amount, after;
  } cases[] = {
      {4000, 5000, 4000},
      {4000, 4000, 0},
      {4000, 1500, 2500},
      {0, 1, 0},
  };
  for (const auto& c : cases) {
    Prefs::SetInt(kCash, c.balance);
    GameManager::DeductCash(c.amount);
    EXPECT_EQ(GameManager::GetAvailableCash(), c.after) << c.balance << " - " << c.amount;
  }
}

TEST_F(GameManagerTest, AddCashAddsToTheStoredBalance) {
  EXPECT_EQ(GameManager::GetAvailableCash(), 0);
  GameManager::AddCash(1000);
  GameManager::AddCash(500);
  EXPECT_EQ(Prefs::GetInt(kCash), 1500);
  // A balance near the limit stays at the limit instead of wrapping negative.
  GameManager::AddCash(INT_MAX);
  EXPECT_EQ(GameManager::GetAvailableCash(), INT_MAX);
}

TEST_F(GameManagerTest, PricesAndVideoCountsByName) {
  // An unknown name is told apart by its cost of -1. Its video count of 0 is the same as that of
  // C1, so the count alone does not show it. Names are case-sensitive, so c1 is unknown.
  const struct {
    std::string vname;
    int cost, videos;
  } cases[] = {
      {"C1", 0, 0},
      {"C21", 0, 0},  // free, but still locked until bought
      {"C22", 105000, 45},
      {"C32", 8000, 9},
      {"C33", 5000, 5},
      {"", 12000, 25},  // the empty name lands on the first spare slot
      {"X1", -1, 0},
      {"c1", -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameManager::GetCost(c.vname), c.cost) << c.vname;
    EXPECT_EQ(GameManager::GetVideoCount(c.vname), c.videos) << c.vname;
  }
}

TEST_F(GameManagerTest, FirstVideoCountLooksUpRunsTheFirstInstallReset) {
  // C5 is unlocked before the first lookup to show that the reset locks it again.
  Prefs::SetInt("C5", 1);
  EXPECT_EQ(GameManager::GetVideoCount("C22"), 45);

  EXPECT_EQ(Prefs::GetInt("C1"), 1);
  for (int n = 2; n <= 33; ++n) {
    const std::string name = "C" + std::to_string(n);
    EXPECT_TRUE(Prefs::HasKey(name)) << name;
    // The default of -1 proves that a 0 was really stored for each vehicle and that the key is not
    // just missing.
    EXPECT_EQ(Prefs::GetInt(name, -1), 0) << name;
  }
  EXPECT_EQ(Prefs::GetInt("IsGameInstalledFirstTime"), 1);
  EXPECT_EQ(Prefs::GetString(kVideoCounts), kInitialVideoCounts);
  // The table is one type byte and 50 ints of 4 bytes, 201 bytes in all, and Base64 turns each 3
  // bytes into 4 characters: 67 * 4 = 268.
  EXPECT_EQ(kInitialVideoCounts.size(), 268u);
  EXPECT_FALSE(Prefs::HasKey("VudozUdoVLocks"));

  // The reset runs once: a vehicle bought afterwards stays bought.
  Prefs::SetInt("C5", 1);
  EXPECT_EQ(GameManager::GetVideoCount("C5"), 0);
  EXPECT_EQ(Prefs::GetInt("C5"), 1);
}

TEST_F(GameManagerTest, GetVlocksAnswersTheStoredLocksOrFiftyEmptyNames) {
  // With nothing stored the answer is 50 empty names. A stored list is returned at its own length
  // and is not filled up to 50.
  EXPECT_EQ(GameManager::GetVlocks(), std::vector<std::string>(50, ""));
  PrefsArray::SetStringArray("VudozUdoVLocks", std::vector<std::string>{"a", "b"});
  EXPECT_EQ(GameManager::GetVlocks(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(GameManagerTest, DecVideoCountHasNoLowerBound) {
  GameManager::DecVideoCount("C33");  // creates the table before lowering it
  GameManager::DecVideoCount("C33");
  // The count starts at 5, so two calls leave 3. Four more take it to -1, and callers must
  // therefore not expect the count to stop at zero.
  EXPECT_EQ(GameManager::GetVideoCount("C33"), 3);
  for (int i = 0; i < 4; ++i) GameManager::DecVideoCount("C33");
  EXPECT_EQ(GameManager::GetVideoCount("C33"), -1);
  // Only the named vehicle's count may change. Its neighbour keeps 9.
  EXPECT_EQ(GameManager::GetVideoCount("C32"), 9);
}

TEST_F(GameManagerTest, DecVideoCountOfAnUnknownNameStoresTheTableUnchanged) {
  // Even for an unknown name the call creates and stores the table, with the initial counts.
  GameManager::DecVideoCount("X1");
  EXPECT_EQ(Prefs::GetString(kVideoCounts), kInitialVideoCounts);
}

TEST_F(GameManagerTest, ADamagedVideoTableReadsZeroAndIsNotOverwritten) {
  // The first value is a valid array with no entries, and the second cannot be read at all. Both
  // lack an entry for C22, so the lookup answers 0, and the decrement must leave the stored text
  // as it was.
  for (const std::string stored : {"AQ==", "garbage"}) {
    Prefs::SetString(kVideoCounts, stored);
    logMark = Log::Count();
    EXPECT_EQ(GameManager::GetVideoCount("C22"), 0) << stored;
    GameManager::DecVideoCount("C22");
    EXPECT_EQ(Prefs::GetString(kVideoCounts), stored);
    EXPECT_GT(Log::Count(), logMark) << stored;
  }
}
}  // namespace
