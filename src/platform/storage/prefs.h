#pragma once
// The persistent key-value preference store: 32-bit ints, 32-bit floats and strings by key.
// Reads come from memory; every write is visible to the next read at once and is on disk
// (SQLite, WAL) before the call returns, so a killed process loses no acknowledged write.
// Writing a key's current value again touches nothing. Main thread only; a background thread
// folds the WAL into the file so that work never lands on a frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class PrefType { Int, Float, String };

struct PrefEntry {
  std::string key;
  PrefType type = PrefType::Int;
  int32_t intValue = 0;
  float floatValue = 0.0f;
  std::string stringValue;
};

class Prefs {
 public:
  // Opens (or creates) the store file "prefs.db" in `dataDir`, creating the folder if needed.
  // A file that is damaged or not a preference store is moved aside as
  // "prefs.db.corrupt-<unix time>" (never deleted), an error is logged and the game goes on from
  // an empty store. Any other failure (full disk, I/O error, no rights, busy) leaves the file as
  // it is, logs an error and answers false: the store then works in memory for this run and
  // nothing is saved. The file's contents replace whatever the store held; an open store is
  // closed first.
  static bool Open(const std::string& dataDir);
  // Flushes and closes. The values stay, and reads and writes after Close (as before any Open)
  // work in memory only.
  static void Close();
  static bool IsOpen();
  static std::string FilePath();

  static void SetInt(const std::string& key, int32_t value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);

  // Typed reads: an absent key, or a key holding another type, answers `defaultValue`.
  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");

  static bool HasKey(const std::string& key);
  static std::optional<PrefType> TypeOf(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static std::vector<PrefEntry> All();  // sorted by key

  // Writes are already durable; Save only forces a WAL checkpoint and waits for the disk (used at
  // quit).
  static void Save();

  static const char* TypeName(PrefType type);
};
