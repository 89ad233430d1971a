#include "game_state/game_manager.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "game_state/prefs_array.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"

namespace {
constexpr int kVehicleCount = 33;
constexpr int kRaceVehicleCount = 11;  // the race has 11 vehicles; C11 to C33 all drive the 11th

const std::string kCashKey = "VudozUdopAvailCash";
const std::string kVideoCountsKey = "VideoUnlockers";
const std::string kFirstInstallKey = "IsGameInstalledFirstTime";
const std::string kVehicleLocksKey = "VudozUdoVLocks";
const std::string kRaceVehicleKey = "multiPlayerSelectedVehicle";
const std::string kFirstVehicle = "C1";

std::array<std::string, GameManager::SlotCount> MakeNames() {
  std::array<std::string, GameManager::SlotCount> names;
  for (int slot = 0; slot < kVehicleCount; ++slot) names[slot] = "C" + std::to_string(slot + 1);
  return names;
}

int SlotOf(const std::string& vname) {
  for (int slot = 0; slot < GameManager::SlotCount; ++slot) {
    if (GameManager::DefinedNames[slot] == vname) return slot;
  }
  return -1;
}

// Cash and video counts come from a store the player's device may have damaged; clamping keeps
// a huge value from wrapping round into a negative balance.
int ClampedSum(int a, int64_t b) {
  const int64_t sum = int64_t{a} + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

std::vector<int32_t> StoredVideoCounts() {
  if (!Prefs::HasKey(kVideoCountsKey)) PrefsArray::SetIntArray(kVideoCountsKey, GameManager::VideoUnlocks);
  return PrefsArray::GetIntArray(kVideoCountsKey);
}

// Vehicle names are "C" followed by decimal digits; the number is the text after the first character.
std::optional<int> VehicleNumber(const std::string& vname) {
  if (vname.size() < 2) return std::nullopt;
  int number = 0;
  const char* first = vname.data() + 1;
  const char* last = vname.data() + vname.size();
  const auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last || *first == '-') return std::nullopt;
  return number;
}
}  // namespace

std::string GameManager::SelectedVehicle;
bool GameManager::replay = false;

std::array<std::string, GameManager::SlotCount> GameManager::DefinedNames = MakeNames();

std::array<int, GameManager::SlotCount> GameManager::LockCosts = {
    0,      2500,   5000,   4000,   7500,   5000,   5000,   5000,   10000,  15000,   // C1 to C10
    10000,  3000,   5000,   8000,   15000,  20000,  15000,  110000, 125000, 90000,   // C11 to C20
    0,      105000, 110000, 115000, 120000, 125000, 130000, 135000, 140000, 145000,  // C21 to C30
    150000, 8000,   5000,                                                           // C31 to C33
    12000,  15000,  15000,  15000,  15000,  15000,  15000,  10000,  500,    1000,    // spare
    12000,  15000,  15000,  15000,  15000,  15000,  15000};

std::array<int, GameManager::SlotCount> GameManager::VideoUnlocks = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // C1 to C10
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // C11 to C20
    0,  45, 47, 49, 51, 53, 55, 57, 59, 61,  // C21 to C30
    63, 9,  5,                               // C31 to C33
    25, 30, 40, 50, 50, 50, 50, 12, 10, 20,  // spare
    25, 30, 40, 50, 50, 50, 50};

void GameManager::OnSceneStart() {
  Prefs::SetInt(kFirstVehicle, 1);
  if (!Prefs::HasKey(kRaceVehicleKey)) Prefs::SetInt(kRaceVehicleKey, 1);
}

int GameManager::GetCost(const std::string& vname) {
  const int slot = SlotOf(vname);
  return slot < 0 ? -1 : LockCosts[slot];
}

int GameManager::GetVideoCount(const std::string& vname) {
  GetVlocks();
  const std::vector<int32_t> counts = StoredVideoCounts();
  const int slot = SlotOf(vname);
  if (slot < 0) return 0;
  if (static_cast<std::size_t>(slot) >= counts.size()) {
    Log::Error(kVideoCountsKey + " has no count for " + vname);
    return 0;
  }
  return counts[slot];
}

void GameManager::DecVideoCount(const std::string& vname) {
  std::vector<int32_t> counts = StoredVideoCounts();
  const int slot = SlotOf(vname);
  if (slot >= 0) {
    // Writing a short (damaged) table back would throw away the counts it still has.
    if (static_cast<std::size_t>(slot) >= counts.size()) {
      Log::Error(kVideoCountsKey + " has no count for " + vname);
      return;
    }
    counts[slot] = ClampedSum(counts[slot], -1);
  }
  PrefsArray::SetIntArray(kVideoCountsKey, counts);
}

std::vector<std::string> GameManager::GetVlocks() {
  if (!Prefs::HasKey(kFirstInstallKey)) Prefs::SetInt(kFirstInstallKey, 0);
  if (Prefs::GetInt(kFirstInstallKey) == 0) {
    // Locks every vehicle but the first; the spare slots write the empty key, which is harmless.
    for (int slot = 1; slot < SlotCount; ++slot) Prefs::SetInt(DefinedNames[slot], 0);
    Prefs::SetInt(kFirstInstallKey, 1);
    Prefs::SetInt(kFirstVehicle, 1);
  }
  return PrefsArray::GetStringArray(kVehicleLocksKey, "", SlotCount);
}

int GameManager::GetAvailableCash() { return Prefs::GetInt(kCashKey, 0); }

void GameManager::AddCash(int csh) { Prefs::SetInt(kCashKey, ClampedSum(GetAvailableCash(), csh)); }

void GameManager::DeductCash(int amount) {
  const int balance = GetAvailableCash();
  Prefs::SetInt(kCashKey, balance < amount ? balance : ClampedSum(balance, -int64_t{amount}));
}

bool GameManager::IsVUnLocked(const std::optional<std::string>& vname) {
  Prefs::SetInt(kFirstVehicle, 1);
  const std::string& key = vname ? *vname : kFirstVehicle;
  if (Prefs::GetInt(key) != 1) return false;
  const std::optional<int> number = VehicleNumber(key);
  if (!number) {
    // The unlock key says yes; only the race vehicle cannot follow a name that is not a vehicle's.
    Log::Error("IsVUnLocked: " + key + " is not a vehicle name; race vehicle left unchanged");
    return true;
  }
  Prefs::SetInt(kRaceVehicleKey, *number > 10 ? kRaceVehicleCount : *number);
  return true;
}

void GameManager::UnLockVehicle(const std::string& vehiclename) {
  IsVUnLocked(vehiclename);
  Prefs::SetInt(vehiclename, 1);
}

static const bool registered = [] {
  Registry::Class<GameManager>("GameManager")
      .Static("SelectedVehicle", &GameManager::SelectedVehicle)
      .Static("replay", &GameManager::replay)
      .Static("DefinedNames", &GameManager::DefinedNames)
      .Static("LockCosts", &GameManager::LockCosts)
      .Static("VideoUnlocks", &GameManager::VideoUnlocks)
      .StaticOp("GetCost", &GameManager::GetCost)
      .StaticOp("GetVideoCount", &GameManager::GetVideoCount)
      .StaticOp("DecVideoCount", &GameManager::DecVideoCount)
      .StaticOp("GetVlocks", &GameManager::GetVlocks)
      .StaticOp("GetAvailableCash", &GameManager::GetAvailableCash)
      .StaticOp("AddCash", &GameManager::AddCash)
      .StaticOp("DeductCash", &GameManager::DeductCash)
      .StaticOp("IsVUnLocked", &GameManager::IsVUnLocked)
      .StaticOp("UnLockVehicle", &GameManager::UnLockVehicle);
  return true;
}();
