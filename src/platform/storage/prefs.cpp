#include "platform/storage/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/storage/data_folder.h"
#include "platform/core/log.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.db";

constexpr int kCheckpointerBusyTimeoutMs = 100;
// A round that copies the whole WAL ends in a restart write, whose header flush a game write
// can meet; once a second keeps that rare and the WAL at a few hundred kilobytes.
constexpr auto kCheckpointInterval = std::chrono::milliseconds(1000);
// The checkpointer starts right after a game write, once this long has passed without another:
// a game writing every frame then leaves most of a 16 ms frame for the copy and the restart
// write. Quiet polls in a row past kIdlePolls mean the game is idle and any moment will do.
constexpr auto kPause = std::chrono::milliseconds(2);
constexpr int kIdlePolls = 10;
constexpr int kPauseTries = 50;
// A write appends about one 1 KB page to the WAL; past ~1 MB the checkpointer stops waiting for
// a pause.
constexpr uint64_t kWritesPerNudge = 1000;
// The store's format version, kept in the file header. Rewriting it is also the cheapest write
// there is: one page, which is all it takes to start the WAL over.
constexpr const char* kRewriteVersion = "PRAGMA user_version = 1";
// The mark of the game's preference stores in the file header ("JXRO"); stores written before
// the mark carry format version 1 and the preference table alone.
constexpr int32_t kApplicationId = 0x4A58524F;

// Every store carries an id of its own, made at creation, in a view whose text lives in the
// schema on the file's first page: `CREATE VIEW store_identity AS SELECT '<32 hex digits>' AS id`.
// The WAL of a store holds that page too (each new WAL starts with the version rewrite, which
// writes it), so a WAL copied in from another store shows another id than the file alone.
constexpr const char* kIdentityView = "store_identity";
constexpr const char* kIdentityText = "store_identity AS SELECT '";
constexpr std::size_t kIdentityDigits = 32;

std::string NewStoreId() {
  std::random_device seed;
  std::string id;
  static const char* digits = "0123456789abcdef";
  while (id.size() < kIdentityDigits) {
    uint32_t bits = seed();
    for (int i = 0; i < 8 && id.size() < kIdentityDigits; ++i, bits >>= 4) id.push_back(digits[bits & 15]);
  }
  return id;
}

bool IsStoreId(std::string_view id) {
  return id.size() == kIdentityDigits &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The id as the database file alone holds it, read from its first page without SQLite (which
// would lay the WAL over it); empty for a store made before stores had ids.
std::string StoreIdInFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(100, '\0');
  if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return "";
  // The page size is a big-endian u16 at offset 16; 1 stands for 65536.
  std::size_t pageSize = (static_cast<unsigned char>(head[16]) << 8) | static_cast<unsigned char>(head[17]);
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512) return "";
  std::string page(pageSize, '\0');
  in.seekg(0);
  in.read(page.data(), static_cast<std::streamsize>(page.size()));
  page.resize(static_cast<std::size_t>(in.gcount()));
  std::size_t at = page.find(kIdentityText);
  if (at == std::string::npos) return "";
  std::string id = page.substr(at + std::strlen(kIdentityText), kIdentityDigits);
  return IsStoreId(id) ? id : "";
}

// The writer waits for the checkpointer's restart write (one page and a header flush), or for
// another program holding the file. SQLite's own busy handler sleeps a whole millisecond at the
// first refusal, so this one polls finely at first and gives up after about a second, leaving
// the game to go on without that write.
int WaitForWriteLock(void*, int refusals) {
  constexpr int kFinePolls = 200;  // ~20 µs each, more with timer slack
  constexpr int kCoarsePolls = 1000;  // 1 ms each
  if (refusals >= kFinePolls + kCoarsePolls) return 0;
  std::this_thread::sleep_for(std::chrono::microseconds(refusals < kFinePolls ? 20 : 1000));
  return 1;
}

// The type codes are part of the file format, so they are spelled out rather than taken from the
// enum's order.
int TypeCode(PrefType type) {
  switch (type) {
    case PrefType::Int: return 0;
    case PrefType::Float: return 1;
    case PrefType::String: return 2;
  }
  return 0;
}

std::optional<PrefType> TypeFromCode(sqlite3_int64 code) {
  switch (code) {
    case 0: return PrefType::Int;
    case 1: return PrefType::Float;
    case 2: return PrefType::String;
    default: return std::nullopt;
  }
}

bool SameValue(const PrefEntry& a, const PrefEntry& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case PrefType::Int: return a.intValue == b.intValue;
    // Bitwise, so -0.0 replaces 0.0 and a NaN equals itself.
    case PrefType::Float: return std::memcmp(&a.floatValue, &b.floatValue, sizeof(float)) == 0;
    case PrefType::String: return a.stringValue == b.stringValue;
  }
  return false;
}

std::string Describe(sqlite3* db) {
  return db ? std::string(sqlite3_errmsg(db)) : std::string("out of memory");
}

// Why a store file could not be used: the SQLite result code and a reason for the log.
struct OpenFailure {
  int code = SQLITE_OK;
  std::string reason;
};

// Runs one statement to completion; `firstText` receives column 0 of the first row, if any.
int Query(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  bool first = true;
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (first && firstText) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      *firstText = text ? reinterpret_cast<const char*>(text) : "";
    }
    first = false;
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Copies WAL pages into the database file from its own thread and connection, so the game
// thread never pays for a checkpoint (the writer runs with automatic checkpoints off).
//
// Once a checkpoint has copied the whole WAL, the next write starts the WAL over and, to keep the
// file sound through a power cut, flushes the new WAL header to disk first. Left to the game's
// next write that flush would land on the game thread; the checkpointer makes that write itself.
class Checkpointer {
 public:
  bool Start(const std::string& path, std::string& error) {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, kCheckpointerBusyTimeoutMs);
      rc = Query(db, "PRAGMA synchronous=NORMAL");
    }
    if (rc != SQLITE_OK) {
      error = Describe(db);
      sqlite3_close(db);
      db = nullptr;
      return false;
    }
    stopping = false;
    nudged = false;
    thread = std::thread(&Checkpointer::Run, this);
    return true;
  }

  // Called by the writer after each write.
  void NoteWrite() {
    if ((writes.fetch_add(1, std::memory_order_relaxed) + 1) % kWritesPerNudge != 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      nudged = true;
    }
    wake.notify_one();
  }

  void Stop() {
    if (!thread.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_one();
    thread.join();
    sqlite3_close(db);
    db = nullptr;
  }

 private:
  void Run() {
    uint64_t folded = writes.load(std::memory_order_relaxed);  // writes already checkpointed
    bool failing = false;  // report a failing checkpoint once, not every round
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
      wake.wait_for(lock, kCheckpointInterval, [this] { return stopping || nudged; });
      const bool urgent = nudged;
      nudged = false;
      uint64_t seen = writes.load(std::memory_order_relaxed);
      if (stopping || seen == folded) continue;  // an idle game leaves the disk alone
      // Neither the copy nor the restart write should meet a game write: both hold locks it
      // needs, and a restart the game makes itself flushes on the game thread.
      bool paused = false;
      bool sawWrite = false;
      for (int i = 0, quiet = 0; i < kPauseTries && !stopping && !paused && !urgent; ++i) {
        wake.wait_for(lock, kPause, [this] { return stopping; });
        const uint64_t now = writes.load(std::memory_order_relaxed);
        if (now != seen) {
          seen = now;
          sawWrite = true;
          quiet = 0;
        } else {
          paused = sawWrite || ++quiet >= kIdlePolls;
        }
      }
      if (stopping || (!paused && !urgent)) continue;
      lock.unlock();
      // PASSIVE never waits for the writer; whatever it cannot copy now waits for the next round.
      int walFrames = 0;
      int copied = 0;
      int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &copied);
      const bool whole = rc == SQLITE_OK && copied == walFrames;
      if (whole && walFrames > 0 && writes.load(std::memory_order_relaxed) == seen) rc = Query(db, kRewriteVersion);
      if (rc == SQLITE_OK) {
        if (whole) folded = seen;
        failing = false;
      } else if (rc != SQLITE_BUSY && !failing) {
        failing = true;
        Log::Warning("Preference store checkpoint failed: " + Describe(db));
      }
      lock.lock();
    }
  }

  sqlite3* db = nullptr;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  bool nudged = false;
  std::atomic<uint64_t> writes{0};
};

struct Slot {
  PrefEntry entry;
  bool onDisk = false;  // false after a failed write, so writing the same value again retries it
};

struct Store {
  std::map<std::string, Slot, std::less<>> values;
  std::string path;  // empty while the store lives in memory only
  sqlite3* db = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;
  Checkpointer checkpointer;
  bool ready = false;  // opened and loaded; until then closing must leave the file untouched
  // Keys whose delete failed on disk: deleted again before the next write, or at close, so a
  // deleted key does not come back at the next start.
  std::set<std::string, std::less<>> unsavedDeletes;

  // At exit the log may already be gone, so this close reports nothing.
  ~Store() { Detach(false); }

  void Detach(bool report) {
    if (ready) RetryDeletes();
    unsavedDeletes.clear();
    checkpointer.Stop();
    for (sqlite3_stmt** stmt : {&put, &erase, &eraseAll}) {
      sqlite3_finalize(*stmt);
      *stmt = nullptr;
    }
    if (ready) {
      // Folds the WAL into the database file, so the file alone holds everything.
      int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
      if (rc != SQLITE_OK && report)
        Log::Warning("Preference store " + path + " final checkpoint failed: " + Describe(db));
    }
    if (db && sqlite3_close(db) != SQLITE_OK && report)
      Log::Warning("Preference store " + path + " did not close cleanly: " + Describe(db));
    db = nullptr;
    ready = false;
    path.clear();
  }

  OpenFailure Attach(const std::string& file);
  bool Load(std::string& error);
  bool Persist(const PrefEntry& entry);
  bool Execute(sqlite3_stmt* stmt, const std::string* key);
  bool Erase(const std::string& key);
  void RetryDeletes();
};

Store& TheStore() {
  static Store store;
  return store;
}

OpenFailure Store::Attach(const std::string& file) {
  path = file;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  auto fail = [this](int code, std::string reason) {
    Detach(false);
    values.clear();
    return OpenFailure{code & 0xff, std::move(reason)};
  };
  if (std::error_code ec; fs::is_directory(file, ec)) return fail(SQLITE_NOTADB, "a folder stands in its place");
  if (rc != SQLITE_OK) return fail(rc, Describe(db));
  // A file that turns out unreadable is moved aside exactly as found, WAL and all.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_handler(db, WaitForWriteLock, nullptr);
  if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");

  // NORMAL in WAL hands each commit to the OS without an fsync: a killed process loses nothing.
  // Values are small, and a new file's 1 KB pages make each write's WAL frame a quarter of the
  // default's (an existing file keeps its page size).
  if ((rc = Query(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK ||
      (rc = Query(db, "PRAGMA wal_autocheckpoint=0")) != SQLITE_OK ||
      (rc = Query(db, "PRAGMA page_size=1024")) != SQLITE_OK)
    return fail(rc, Describe(db));
  std::string check;
  if ((rc = Query(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc, Describe(db));
  if (check != "ok") return fail(SQLITE_CORRUPT, "quick_check: " + check);

  // Only a new, empty database or a store of ours is taken: another program's database (or one
  // that a stray WAL of another database makes look so) is no preference store.
  std::string others, own, application, version;
  if ((rc = Query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name <> 'prefs'", &others)) != SQLITE_OK ||
      (rc = Query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &own)) != SQLITE_OK ||
      (rc = Query(db, "PRAGMA application_id", &application)) != SQLITE_OK ||
      (rc = Query(db, "PRAGMA user_version", &version)) != SQLITE_OK)
    return fail(rc, Describe(db));
  // A store whose making was cut short (killed between laying out its table and marking it) has
  // an empty, unmarked table: it is as new.
  std::string rows = "0";
  if (own == "1" && others == "0" && application == "0" && version == "0" &&
      (rc = Query(db, "SELECT count(*) FROM (SELECT 1 FROM prefs LIMIT 1)", &rows)) != SQLITE_OK)
    return fail(rc, Describe(db));
  const bool fresh = others == "0" && application == "0" && (own == "0" || (version == "0" && rows == "0"));
  const bool marked = application == std::to_string(kApplicationId) && own == "1";
  const bool unmarked = application == "0" && own == "1" && others == "0" && version == "1";
  if (!fresh && !marked && !unmarked)
    return fail(SQLITE_NOTADB, "not a preference store: " + (own == "1" ? "application id " + application + ", version " + version
                                                                        : others + " tables of something else"));

  // The id the store shows with its WAL laid over the file must be the file's own: a WAL copied
  // in from another store of the game is not applied (the caller moves it aside).
  std::string identity, shownId;
  if ((rc = Query(db, ("SELECT count(*) FROM sqlite_master WHERE type = 'view' AND name = '" + std::string(kIdentityView) + "'").c_str(),
                  &identity)) != SQLITE_OK ||
      (identity == "1" && (rc = Query(db, ("SELECT id FROM " + std::string(kIdentityView)).c_str(), &shownId)) != SQLITE_OK))
    return fail(rc, Describe(db));
  if (std::string ownId = StoreIdInFile(file); !ownId.empty() && shownId != ownId)
    return fail(SQLITE_NOTADB, "the WAL beside it belongs to another store (id " + (shownId.empty() ? "none" : shownId) +
                                   ", the file's " + ownId + ")");

  // fval has no declared type: REAL affinity would store -0.0 as the integer 0.
  const char* schema =
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, "
      "fval, sval TEXT) WITHOUT ROWID";
  if ((rc = Query(db, schema)) != SQLITE_OK) return fail(rc, Describe(db));
  // A new store, or one made before stores had ids, gets its id now; a new one in the file itself,
  // before the store switches to a WAL.
  if (identity != "1" &&
      (rc = Query(db, ("CREATE VIEW " + std::string(kIdentityView) + " AS SELECT '" + NewStoreId() + "' AS id").c_str())) != SQLITE_OK)
    return fail(rc, Describe(db));
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&put, "REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)"},
      {&erase, "DELETE FROM prefs WHERE key = ?1"},
      {&eraseAll, "DELETE FROM prefs"},
  };
  for (const auto& [stmt, sql] : statements)
    if ((rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)) != SQLITE_OK)
      // A sound database whose table has another shape is not a preference store.
      return fail(rc == SQLITE_ERROR ? SQLITE_NOTADB : rc, Describe(db));
  std::string error;
  if (!Load(error)) return fail(sqlite3_errcode(db), error);

  // Only a store that reads back whole is switched to WAL, so a rejected file keeps every byte.
  std::string mode;
  if ((rc = Query(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc, Describe(db));
  if (mode != "wal") return fail(SQLITE_ERROR, "journal mode stays " + mode);
  // Folds in whatever a killed run left in the WAL and starts it over while slowness is fine, so
  // the game's first write does not flush a WAL header.
  if ((rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr)) != SQLITE_OK ||
      (!marked && (rc = Query(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str())) != SQLITE_OK) ||
      (rc = Query(db, kRewriteVersion)) != SQLITE_OK)
    return fail(rc, Describe(db));
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  ready = true;

  if (!checkpointer.Start(file, error))
    Log::Warning("Preference store " + file + " has no background checkpoints (" + error +
                 "); its WAL is folded in at close");
  return {};
}

bool Store::Load(std::string& error) {
  sqlite3_stmt* rows = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, type, ival, fval, sval FROM prefs", -1, &rows, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(rows)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    PrefEntry entry;
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
    entry.key.assign(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(rows, 0)));
    std::optional<PrefType> type;
    if (sqlite3_column_type(rows, 1) == SQLITE_INTEGER) type = TypeFromCode(sqlite3_column_int64(rows, 1));
    bool readable = type.has_value();
    if (readable) entry.type = *type;
    if (readable && entry.type == PrefType::Int) {
      sqlite3_int64 v = sqlite3_column_int64(rows, 2);
      readable = sqlite3_column_type(rows, 2) == SQLITE_INTEGER && v >= std::numeric_limits<int32_t>::min() &&
                 v <= std::numeric_limits<int32_t>::max();
      entry.intValue = static_cast<int32_t>(v);
    } else if (readable && entry.type == PrefType::Float) {
      // SQLite keeps a NaN as NULL.
      int column = sqlite3_column_type(rows, 3);
      double v = sqlite3_column_double(rows, 3);
      readable = column == SQLITE_NULL || (column == SQLITE_FLOAT && !(std::isfinite(v) && std::fabs(v) > FLT_MAX));
      entry.floatValue = column == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v);
    } else if (readable) {
      readable = sqlite3_column_type(rows, 4) == SQLITE_TEXT;
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 4));
      entry.stringValue.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(rows, 4)));
    }
    if (!readable) {
      Log::Warning("Preference store " + path + ": ignoring unreadable value of \"" + entry.key + "\"");
      continue;
    }
    std::string name = entry.key;
    values.insert_or_assign(std::move(name), Slot{std::move(entry), true});
  }
  if (rc != SQLITE_DONE) error = Describe(db);
  sqlite3_finalize(rows);
  return rc == SQLITE_DONE;
}

bool Store::Persist(const PrefEntry& entry) {
  sqlite3_bind_text(put, 1, entry.key.data(), static_cast<int>(entry.key.size()), SQLITE_STATIC);
  sqlite3_bind_int(put, 2, TypeCode(entry.type));
  sqlite3_bind_null(put, 3);
  sqlite3_bind_null(put, 4);
  sqlite3_bind_null(put, 5);
  switch (entry.type) {
    case PrefType::Int: sqlite3_bind_int(put, 3, entry.intValue); break;
    case PrefType::Float: sqlite3_bind_double(put, 4, entry.floatValue); break;
    case PrefType::String:
      sqlite3_bind_text(put, 5, entry.stringValue.data(), static_cast<int>(entry.stringValue.size()),
                        SQLITE_STATIC);
      break;
  }
  int rc = sqlite3_step(put);
  if (rc != SQLITE_DONE) Log::Error("Preference write of \"" + entry.key + "\" failed: " + Describe(db));
  sqlite3_reset(put);
  sqlite3_clear_bindings(put);  // the bound texts point into the caller's strings
  checkpointer.NoteWrite();
  return rc == SQLITE_DONE;
}

bool Store::Execute(sqlite3_stmt* stmt, const std::string* key) {
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE)
    Log::Error(std::string("Preference delete of ") + (key ? "\"" + *key + "\"" : "all keys") +
               " failed: " + Describe(db));
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  checkpointer.NoteWrite();
  return rc == SQLITE_DONE;
}

bool Store::Erase(const std::string& key) {
  sqlite3_bind_text(erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  bool done = Execute(erase, &key);
  if (done) unsavedDeletes.erase(key);
  else unsavedDeletes.insert(key);
  return done;
}

// A disk that still fails ends the round; the rest waits for the next chance.
void Store::RetryDeletes() {
  while (!unsavedDeletes.empty() && db && erase)
    if (!Erase(std::string(*unsavedDeletes.begin()))) return;
}

void Put(PrefEntry entry) {
  Store& store = TheStore();
  auto it = store.values.find(entry.key);
  if (store.db && it != store.values.end() && it->second.onDisk && SameValue(it->second.entry, entry))
    return;  // already on disk; games rewrite unchanged flags every frame
  if (store.db) store.RetryDeletes();
  // The write decides the key's value from here on, whether or not an earlier delete reached disk.
  store.unsavedDeletes.erase(entry.key);
  bool onDisk = store.db && store.Persist(entry);
  if (it != store.values.end()) {
    it->second = Slot{std::move(entry), onDisk};
  } else {
    std::string key = entry.key;
    store.values.emplace(std::move(key), Slot{std::move(entry), onDisk});
  }
}

const PrefEntry* Find(const std::string& key, PrefType type) {
  const Store& store = TheStore();
  auto it = store.values.find(key);
  if (it == store.values.end() || it->second.entry.type != type) return nullptr;
  return &it->second.entry;
}

// Renames the file and its WAL and shared-memory companions to one unused "corrupt-" name;
// answers the new main file name, or empty when something could not be moved.
std::string MoveAside(const std::string& file, std::string& error) {
  std::string base = file + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  auto taken = [](const std::string& name) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"})
      if (fs::exists(fs::symlink_status(name + suffix, ec))) return true;
    return false;
  };
  for (int n = 2; taken(target); ++n) target = base + "." + std::to_string(n);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code ec;
    if (*suffix && !fs::exists(fs::symlink_status(file + suffix, ec))) continue;
    fs::rename(file + suffix, target + suffix, ec);
    if (ec) {
      error = "cannot rename " + file + suffix + ": " + ec.message();
      return "";
    }
  }
  return target;
}

// Renames a WAL (and its shared memory) that is not the store's to one unused "stray-" name;
// answers the new WAL name, or empty when it could not be moved.
std::string MoveStrayWal(const std::string& file, std::string& error) {
  std::string base = file + ".stray-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(target + "-wal", ec)) || fs::exists(fs::symlink_status(target + "-shm", ec)); ++n)
    target = base + "." + std::to_string(n);
  for (const char* suffix : {"-wal", "-shm"}) {
    if (!fs::exists(fs::symlink_status(file + suffix, ec))) continue;
    fs::rename(file + suffix, target + suffix, ec);
    if (ec) {
      error = "cannot rename " + file + suffix + ": " + ec.message();
      return "";
    }
  }
  return target + "-wal";
}

// Puts a WAL moved by MoveStrayWal back beside its file.
void PutBackWal(const std::string& file, const std::string& movedWal) {
  std::string base = movedWal.substr(0, movedWal.size() - 4);
  std::error_code ec;
  for (const char* suffix : {"-wal", "-shm"})
    if (fs::exists(fs::symlink_status(base + suffix, ec))) fs::rename(base + suffix, file + suffix, ec);
}

bool HasWal(const std::string& file) {
  std::error_code ec;
  return fs::is_regular_file(file + "-wal", ec) && fs::file_size(file + "-wal", ec) > 0;
}

// Only a file that is damaged or no store of ours is moved aside. A full disk, an I/O error,
// missing rights or a busy file say nothing about the file: it stays, for a later run to read.
bool IsDamage(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

}  // namespace

bool Prefs::Open(const std::string& dataDir) {
  Close();
  Store& store = TheStore();
  store.values.clear();
  if (!DataFolder::Ensure(dataDir)) {
    Log::Error("Preferences stay in memory for this run: no data folder " + dataDir);
    return false;
  }
  const std::string file = (fs::path(dataDir) / kFileName).string();
  std::error_code ec;
  std::string error;
  // A WAL without its database belongs to no store here (SQLite would drop it unseen): it is kept
  // aside, and the store starts empty as it would have.
  if (HasWal(file) && !(fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 0)) {
    std::string moved = MoveStrayWal(file, error);
    if (moved.empty())
      Log::Error("Preference store " + file + " has a WAL without its database beside it and " + error);
    else
      Log::Warning("Preference store " + file + " is missing; a WAL without its database was beside it, moved it to " + moved);
  }
  OpenFailure failure = store.Attach(file);
  if (failure.code == SQLITE_OK) return true;

  // A stray WAL of another database can make a sound store look damaged or foreign: the file is
  // tried again without it, and only a file that fails alone is moved aside (WAL and all).
  if (IsDamage(failure.code) && HasWal(file) && fs::is_regular_file(file, ec)) {
    std::string moved = MoveStrayWal(file, error);
    if (!moved.empty()) {
      OpenFailure alone = store.Attach(file);
      if (alone.code == SQLITE_OK) {
        Log::Warning("Preference store " + file + " read wrong with the WAL beside it (" + failure.reason +
                     "), which is not its own; moved the WAL to " + moved + " and kept the store");
        return true;
      }
      PutBackWal(file, moved);
    }
  }

  if (!IsDamage(failure.code) || !fs::exists(fs::symlink_status(file, ec))) {
    Log::Error("Cannot open preference store " + file + " (" + failure.reason +
               "); it is left as it is, and progress made in this run will not be saved");
    return false;
  }
  std::string moved = MoveAside(file, error);
  if (moved.empty()) {
    Log::Error("Preference store " + file + " is unreadable (" + failure.reason + ") and " + error +
               "; preferences stay in memory for this run");
    return false;
  }
  Log::Error("Preference store " + file + " is unreadable (" + failure.reason + "); moved it to " + moved +
             " and started an empty store");
  failure = store.Attach(file);
  if (failure.code == SQLITE_OK) return true;
  Log::Error("Cannot create preference store " + file + " (" + failure.reason +
             "); preferences stay in memory for this run");
  return false;
}

void Prefs::Close() { TheStore().Detach(true); }

bool Prefs::IsOpen() { return TheStore().db != nullptr; }

std::string Prefs::FilePath() { return TheStore().path; }

void Prefs::SetInt(const std::string& key, int32_t value) {
  PrefEntry entry;
  entry.key = key;
  entry.type = PrefType::Int;
  entry.intValue = value;
  Put(std::move(entry));
}

void Prefs::SetFloat(const std::string& key, float value) {
  PrefEntry entry;
  entry.key = key;
  entry.type = PrefType::Float;
  entry.floatValue = value;
  Put(std::move(entry));
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  PrefEntry entry;
  entry.key = key;
  entry.type = PrefType::String;
  entry.stringValue = value;
  Put(std::move(entry));
}

int32_t Prefs::GetInt(const std::string& key, int32_t defaultValue) {
  const PrefEntry* entry = Find(key, PrefType::Int);
  return entry ? entry->intValue : defaultValue;
}

float Prefs::GetFloat(const std::string& key, float defaultValue) {
  const PrefEntry* entry = Find(key, PrefType::Float);
  return entry ? entry->floatValue : defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
  const PrefEntry* entry = Find(key, PrefType::String);
  return entry ? entry->stringValue : defaultValue;
}

bool Prefs::HasKey(const std::string& key) { return TheStore().values.count(key) > 0; }

std::optional<PrefType> Prefs::TypeOf(const std::string& key) {
  const Store& store = TheStore();
  auto it = store.values.find(key);
  if (it == store.values.end()) return std::nullopt;
  return it->second.entry.type;
}

void Prefs::DeleteKey(const std::string& key) {
  Store& store = TheStore();
  store.values.erase(key);
  // Even for a key memory no longer has: an earlier delete of it may have failed on disk.
  if (!store.db) return;
  store.RetryDeletes();
  store.Erase(key);
}

void Prefs::DeleteAll() {
  Store& store = TheStore();
  store.values.clear();
  if (store.db && store.Execute(store.eraseAll, nullptr)) store.unsavedDeletes.clear();
}

std::vector<PrefEntry> Prefs::All() {
  std::vector<PrefEntry> all;
  all.reserve(TheStore().values.size());
  for (const auto& [key, slot] : TheStore().values) all.push_back(slot.entry);
  return all;
}

void Prefs::Save() {
  Store& store = TheStore();
  if (!store.db) return;
  store.RetryDeletes();
  // FULL waits out a background checkpoint in progress instead of skipping the work; the rewrite
  // then starts the WAL over here rather than in the game's next write.
  if (sqlite3_wal_checkpoint_v2(store.db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) != SQLITE_OK ||
      Query(store.db, kRewriteVersion) != SQLITE_OK)
    Log::Warning("Preference store " + store.path + " checkpoint failed: " + Describe(store.db));
}

const char* Prefs::TypeName(PrefType type) {
  switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
  }
  return "int";
}
