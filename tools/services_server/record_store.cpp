/*
 * Keeps the best run per ramp and player in one SQLite table and decides which offered runs get
 * in. Query wraps a single statement; Keep(), List() and Run() use it under mu_, so one thread at
 * a time works on the connection. perRamp_ and recordsOf_ mirror the table's row counts: the
 * constructor fills them from the rows, Keep() changes them after a commit, and its caps are
 * tested against them without counting in the database. When the file cannot be opened or set up,
 * db_ stays null and callers get an error or an empty result.
 */
#include "record_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace {

// One statement, prepared, bound, stepped through and finalized.
class Query {
 public:
  // A statement that fails to prepare leaves st_ null: the binders then do nothing, Step() is
  // false and done() stays false, so Run() reports the failure without checks at the call sites.
  Query(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "jexaro_services_server: cannot prepare %s: %s\n", sql, sqlite3_errmsg(db));
      st_ = nullptr;
    }
  }
  ~Query() { sqlite3_finalize(st_); }
  // Parameters count from 1, columns in the readers below from 0. SQLITE_TRANSIENT has SQLite copy
  // the bytes, so `v` need not outlive the call.
  Query& Text(int i, const std::string& v) {
    if (st_) sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Query& Blob(int i, const std::string& v) {
    if (st_) sqlite3_bind_blob(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Query& Int(int i, int64_t v) {
    if (st_) sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  Query& Real(int i, double v) {
    if (st_) sqlite3_bind_double(st_, i, v);
    return *this;
  }
  // True for each row; false at the end or on an error (see done()).
  bool Step() {
    if (!st_) return false;
    rc_ = sqlite3_step(st_);
    return rc_ == SQLITE_ROW;
  }
  bool done() const { return rc_ == SQLITE_DONE; }
  bool Run() {
    while (Step()) {
    }
    return done();
  }
  // Reads through the blob call, which keeps zero bytes, so it serves the run files as well as the
  // names. Valid only after Step() returned true.
  std::string TextAt(int i) const {
    const void* p = sqlite3_column_blob(st_, i);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st_, i))) : "";
  }
  int64_t IntAt(int i) const { return sqlite3_column_int64(st_, i); }
  double RealAt(int i) const { return sqlite3_column_double(st_, i); }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

}  // namespace

RecordStore::RecordStore(const std::string& storePath, Limits limits, std::function<std::size_t()> otherBytes)
    : limits_(limits), otherBytes_(std::move(otherBytes)) {
  if (sqlite3_open(storePath.c_str(), &db_) != SQLITE_OK) {
    std::fprintf(stderr, "jexaro_services_server: cannot open the records in %s: %s\n", storePath.c_str(), sqlite3_errmsg(db_));
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  // The collector writes to the same file from its own connection.
  sqlite3_busy_timeout(db_, 5000);
  bool schema = sqlite3_exec(db_,
                             "CREATE TABLE IF NOT EXISTS records (ramp INTEGER NOT NULL, player TEXT NOT NULL, "
                             "time REAL NOT NULL, steps INTEGER NOT NULL, vehicle TEXT NOT NULL, digest TEXT NOT NULL, "
                             "run BLOB NOT NULL, received INTEGER NOT NULL, PRIMARY KEY (ramp, player))",
                             nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_exec(db_, "CREATE INDEX IF NOT EXISTS records_by_time ON records (ramp, time, received)", nullptr,
                             nullptr, nullptr) == SQLITE_OK;
  if (!schema) {
    std::fprintf(stderr, "jexaro_services_server: the records in %s are not usable: %s\n", storePath.c_str(), sqlite3_errmsg(db_));
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  Query count(db_, "SELECT ramp, player FROM records");
  while (count.Step()) {
    ++perRamp_[static_cast<int>(count.IntAt(0))];
    ++recordsOf_[count.TextAt(1)];
  }
  Query page(db_, "PRAGMA page_size");
  if (page.Step()) pageSize_ = static_cast<std::size_t>(page.IntAt(0));
}

RecordStore::~RecordStore() {
  if (db_) sqlite3_close(db_);
}

std::size_t RecordStore::Bytes() {
  Query pages(db_, "PRAGMA page_count");
  // Pages times page size: 256 pages of 4096 bytes are 1 MiB. That covers the whole database,
  // other tables included.
  std::size_t own = pages.Step() ? static_cast<std::size_t>(pages.IntAt(0)) * pageSize_ : 0;
  return own + (otherBytes_ ? otherBytes_() : 0);
}

RecordStore::Offer RecordStore::Keep(const Record& record, const std::string& run) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!db_) return {503, false, 0, "no store"};
  Query mine(db_, "SELECT time FROM records WHERE ramp = ? AND player = ?");
  mine.Int(1, record.ramp).Text(2, record.player);
  std::optional<double> kept;
  if (mine.Step()) kept = mine.RealAt(0);
  // A tie keeps the older run: with 41.2 kept, an offer of 41.2 comes back unlisted and best is
  // 41.2.
  if (kept && *kept <= record.time) return {200, false, *kept, "the player's record on this ramp is as fast or faster"};

  // Only a player without a record on any ramp is held to this cap; a known one may still add
  // ramps.
  if (!kept && !recordsOf_.count(record.player) && recordsOf_.size() >= limits_.maxPlayers)
    return {507, false, 0, "no room for the records of new players (cap of " + std::to_string(limits_.maxPlayers) + ")"};
  // A run takes about its own size in the store's pages, and the old one goes when it replaces it.
  if (Bytes() + run.size() + 1024 > limits_.maxStoreBytes)
    return {507, false, kept.value_or(0), "the store is full (cap of " + std::to_string(limits_.maxStoreBytes) + " bytes)"};
  std::optional<std::string> pushedOut;
  // A full ramp matters only to a player new to it, since a better run by a listed player replaces
  // that player's own row. The slowest row must be strictly slower: if it is 60.0, a 59.9 pushes
  // it out and a 60.0 is refused. Among equal slowest rows the latest received goes.
  if (!kept && perRamp_[record.ramp] >= limits_.maxRecordsPerRamp) {
    Query slowest(db_, "SELECT player, time FROM records WHERE ramp = ? ORDER BY time DESC, received DESC LIMIT 1");
    slowest.Int(1, record.ramp);
    if (slowest.Step() && slowest.RealAt(1) > record.time) pushedOut = slowest.TextAt(0);
    else
      return {507, false, 0, "ramp " + std::to_string(record.ramp) + " keeps its " + std::to_string(limits_.maxRecordsPerRamp) +
                                 " fastest records, and this run is not among them"};
  }

  // Delete and insert belong in one transaction, so that a failed insert does not cost the
  // pushed-out player a record. IMMEDIATE asks for the write lock up front, before either
  // statement.
  sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  bool ok = true;
  if (pushedOut) ok = Query(db_, "DELETE FROM records WHERE ramp = ? AND player = ?").Int(1, record.ramp).Text(2, *pushedOut).Run();
  // OR REPLACE acts on the primary key (ramp, player), so a faster run takes over the player's old
  // row.
  ok = ok && Query(db_,
                   "INSERT OR REPLACE INTO records (ramp, player, time, steps, vehicle, digest, run, received) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                 .Int(1, record.ramp)
                 .Text(2, record.player)
                 .Real(3, record.time)
                 .Int(4, record.steps)
                 .Text(5, record.vehicle)
                 .Text(6, record.digest)
                 .Blob(7, run)
                 .Int(8, static_cast<int64_t>(std::time(nullptr)))
                 .Run();
  if (!ok || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return {503, false, kept.value_or(0), "the store refused the record"};
  }
  // The counters move only after COMMIT, so a rollback leaves them in step with the table. When
  // one row pushes out another, the ramp's count stays the same: 1000 minus one plus one.
  if (pushedOut && --recordsOf_[*pushedOut] == 0) recordsOf_.erase(*pushedOut);
  if (!kept) {
    if (!pushedOut) ++perRamp_[record.ramp];
    ++recordsOf_[record.player];
  }
  return {200, true, record.time, ""};
}

std::vector<RecordStore::Record> RecordStore::List(int ramp, std::size_t limit) {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<Record> rows;
  if (!db_) return rows;
  Query q(db_, "SELECT player, time, steps, vehicle, digest FROM records WHERE ramp = ? ORDER BY time, received LIMIT ?");
  q.Int(1, ramp).Int(2, static_cast<int64_t>(limit));
  while (q.Step()) rows.push_back({ramp, q.TextAt(0), q.TextAt(3), q.TextAt(4), q.RealAt(1), q.IntAt(2)});
  return rows;
}

std::size_t RecordStore::Count(int ramp) {
  std::lock_guard<std::mutex> lock(mu_);
  // find() rather than [], so that asking about a ramp adds no entry.
  auto it = perRamp_.find(ramp);
  return it == perRamp_.end() ? 0 : it->second;
}

std::optional<std::string> RecordStore::Run(int ramp, const std::string& player) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!db_) return std::nullopt;
  Query q(db_, "SELECT run FROM records WHERE ramp = ? AND player = ?");
  q.Int(1, ramp).Text(2, player);
  if (!q.Step()) return std::nullopt;
  return q.TextAt(0);
}
