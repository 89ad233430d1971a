/*
 * Takes analytics event batches, crash reports and push registrations, checks their shape and the
 * caps, and keeps them in a SQLite store that it reads back as JSON, an HTML page or plain lists.
 * Event batches pass through a queue, where one calling thread commits those of several callers in
 * a single transaction; crashes and registrations are written directly by their caller. Both paths
 * hold mu_, which covers the prepared statements, the counts per installation and the crash byte
 * total. Those figures are loaded when the store opens and must stay in step with what is written.
 */
#include "collector.h"
#include "json_depth.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

constexpr int kMaxDepth = 16;


// The cast to unsigned char matters: isalnum is undefined for the negative values that bytes above
// 127 can have as plain char.
bool ValidInstallation(const std::string& id) {
  return !id.empty() && id.size() <= 64 &&
         std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
}

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again. Both quote characters are covered, so the result also fits inside a quoted attribute.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
  return out;
}

// Runs `sql` once, for the schema and pragmas.
bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A statement prepared once and run many times with text or number arguments.
class Statement {
 public:
  // A failed preparation doesn't throw: st_ stays null, ok() tells it, and Run then returns false.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "jexaro_services_server: cannot prepare %s: %s\n", sql, sqlite3_errmsg(db));
      st_ = nullptr;
    }
  }
  // Has to run before the connection is closed, since sqlite3_close refuses while statements are
  // outstanding. Finalizing null does nothing.
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return st_ != nullptr; }

  // Binds `args` in order, steps through the rows (`row` sees each) and resets; true when done.
  bool Run(const std::vector<std::string>& args = {}, const std::function<void(sqlite3_stmt*)>& row = nullptr) {
    if (!st_) return false;
    // SQLITE_STATIC means SQLite keeps pointers to the strings, so `args` must live until the
    // bindings are cleared below. Parameters count from 1. Numbers travel as text too; the INTEGER
    // affinity of `received` turns them back into integers.
    for (std::size_t i = 0; i < args.size(); ++i)
      sqlite3_bind_text(st_, static_cast<int>(i + 1), args[i].data(), static_cast<int>(args[i].size()), SQLITE_STATIC);
    int rc;
    while ((rc = sqlite3_step(st_)) == SQLITE_ROW)
      if (row) row(st_);
    // Without the reset the statement could not be bound again and might keep its transaction
    // open. The step's own result stays in rc for the return value.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    return rc == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* st_ = nullptr;
};

// Copies the text, because SQLite's pointer is only good until the next step or reset. Taking the
// length from column_bytes keeps embedded zero bytes; NULL becomes an empty string.
std::string Column(sqlite3_stmt* st, int i) {
  const unsigned char* text = sqlite3_column_text(st, i);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(st, i))) : "";
}

}  // namespace

// Can only be built once the tables exist, because preparing a statement looks them up. insertPush
// replaces the row of an installation that registers again, while insertInstallation leaves a
// known one alone and still succeeds.
struct Collector::Statements {
  explicit Statements(sqlite3* db)
      : begin(db, "BEGIN"),
        commit(db, "COMMIT"),
        rollback(db, "ROLLBACK"),
        insertEvent(db, "INSERT INTO events (sink, installation, name, event, received) VALUES (?, ?, ?, ?, ?)"),
        insertCrash(db, "INSERT INTO crashes (installation, report, received) VALUES (?, ?, ?)"),
        insertPush(db, "INSERT OR REPLACE INTO push (installation, app, model, received) VALUES (?, ?, ?, ?)"),
        insertInstallation(db, "INSERT OR IGNORE INTO installations (installation) VALUES (?)"),
        counts(db, "SELECT sink, name, COUNT(*) FROM events GROUP BY sink, name ORDER BY sink, name"),
        last(db, "SELECT sink, installation, name, event FROM events ORDER BY id DESC LIMIT 30"),
        eventsOfSink(db, "SELECT sink, installation, name, event FROM events WHERE sink = ? ORDER BY id"),
        crashesOf(db, "SELECT report FROM crashes WHERE installation = ? ORDER BY id"),
        pushRows(db, "SELECT installation, app, model FROM push ORDER BY installation"),
        pageCount(db, "PRAGMA page_count") {}
  // A statement added to the struct belongs in this list too, or its failed preparation would
  // first show when Run returns false.
  bool ok() const {
    for (const Statement* s : {&begin, &commit, &rollback, &insertEvent, &insertCrash, &insertPush, &insertInstallation,
                               &counts, &last, &eventsOfSink, &crashesOf, &pushRows, &pageCount})
      if (!s->ok()) return false;
    return true;
  }
  Statement begin, commit, rollback, insertEvent, insertCrash, insertPush, insertInstallation, counts, last, eventsOfSink,
      crashesOf, pushRows, pageCount;
};

// Collect compares against these names exactly, case included, and answers 404 for others.
const std::vector<std::string>& Collector::Sinks() {
  static const std::vector<std::string> sinks = {"Crashlytics", "Facebook", "EngineAnalytics", "GameAnalytics"};
  return sinks;
}

// Failure to open doesn't throw: db_ and st_ stay null, the storing methods then answer 503, and
// the reading ones return empty results.
Collector::Collector(const std::string& storePath, Limits limits) : limits_(limits) {
  if (sqlite3_open(storePath.c_str(), &db_) != SQLITE_OK) {
    std::fprintf(stderr, "jexaro_services_server: cannot open the store %s: %s\n", storePath.c_str(), sqlite3_errmsg(db_));
    // SQLite usually hands out a connection even when opening fails; it holds the error text and
    // still needs closing.
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  // Waits up to a second for a lock held by another connection instead of failing at once.
  sqlite3_busy_timeout(db_, 1000);
  Exec(db_, "PRAGMA journal_mode=WAL");
  // The write-ahead log is cut back to this after each checkpoint, so the file beside the store
  // stays small whatever went through it.
  Exec(db_, "PRAGMA journal_size_limit=4194304");
  // Reopening an existing store keeps its rows. The chain stops at the first statement that fails.
  // The integer primary keys grow with each insert, which is why the queries can sort by id to get
  // the order of arrival.
  bool schema =
      Exec(db_,
           "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY, sink TEXT NOT NULL, installation TEXT NOT NULL, "
           "name TEXT NOT NULL, event TEXT NOT NULL, received INTEGER NOT NULL)") &&
      Exec(db_, "CREATE INDEX IF NOT EXISTS events_installation ON events (installation)") &&
      Exec(db_,
           "CREATE TABLE IF NOT EXISTS crashes (id INTEGER PRIMARY KEY, installation TEXT NOT NULL, report TEXT NOT NULL, "
           "received INTEGER NOT NULL)") &&
      Exec(db_,
           "CREATE TABLE IF NOT EXISTS push (installation TEXT PRIMARY KEY, app TEXT NOT NULL, model TEXT NOT NULL, "
           "received INTEGER NOT NULL)") &&
      Exec(db_, "CREATE TABLE IF NOT EXISTS installations (installation TEXT PRIMARY KEY)");
  st_ = new Statements(db_);
  if (!schema || !st_->ok()) {
    std::fprintf(stderr, "jexaro_services_server: the store %s is not usable: %s\n", storePath.c_str(), sqlite3_errmsg(db_));
    // The statements go first, because the connection can't close while they exist.
    delete st_;
    st_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  LoadUsage();
}

Collector::~Collector() {
  delete st_;
  if (db_) sqlite3_close(db_);
}

// Only adds and overwrites entries, so a caller reloading after a rollback must clear usage_
// first. Apart from the constructor, it runs with mu_ held.
void Collector::LoadUsage() {
  auto each = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    Statement st(db_, sql);
    st.Run({}, row);
  };
  // The bare lookup creates an entry with zero counts, so installations that have sent neither
  // events nor crashes still count towards maxInstallations.
  each("SELECT installation FROM installations", [&](sqlite3_stmt* s) { usage_[Column(s, 0)]; });
  each("SELECT installation, COUNT(*) FROM events GROUP BY installation",
       [&](sqlite3_stmt* s) { usage_[Column(s, 0)].events = static_cast<std::size_t>(sqlite3_column_int64(s, 1)); });
  each("SELECT installation, COUNT(*) FROM crashes GROUP BY installation",
       [&](sqlite3_stmt* s) { usage_[Column(s, 0)].crashes = static_cast<std::size_t>(sqlite3_column_int64(s, 1)); });
  crashBytes_ = 0;
  // The cast makes LENGTH count bytes rather than characters, matching the body.size() that
  // StoreCrash adds: an accented letter of two UTF-8 bytes counts as 2, not 1. TOTAL gives 0 for
  // an empty table where SUM would give NULL.
  each("SELECT TOTAL(LENGTH(CAST(report AS BLOB))) FROM crashes",
       [&](sqlite3_stmt* s) { crashBytes_ = static_cast<std::size_t>(sqlite3_column_int64(s, 0)); });
  each("PRAGMA page_size", [&](sqlite3_stmt* s) { pageSize_ = static_cast<std::size_t>(sqlite3_column_int64(s, 0)); });
}

// Returns the refusal, or nullopt when the row fits. `pending` is what the same group has already
// been granted. With 100 pages of 4096 bytes the store is at 409600; 1052 new bytes count double,
// so the cap must be at least 411704.
std::optional<Collector::Answer> Collector::CheckRoom(std::size_t bytes, std::size_t pending) {
  std::size_t pages = 0;
  st_->pageCount.Run({}, [&](sqlite3_stmt* s) { pages = static_cast<std::size_t>(sqlite3_column_int64(s, 0)); });
  // Rows take about twice their text in the store's pages, with the index beside them.
  if (pages * pageSize_ + 2 * (pending + bytes) > limits_.maxStoreBytes)
    return Answer{507, "the store is full (cap of " + std::to_string(limits_.maxStoreBytes) + " bytes)"};
  return std::nullopt;
}

// Known installations pass at once and use up nothing of the address's allowance. Callers hold mu_
// and ask this last, because admission writes a row that a request refused for another reason
// should not leave behind.
std::optional<Collector::Answer> Collector::AdmitInstallation(const std::string& installation, const std::string& client) {
  if (usage_.count(installation)) return std::nullopt;
  if (usage_.size() >= limits_.maxInstallations) return Answer{429, "too many installations"};
  // New installations are counted per client address and minute; the table of addresses forgets
  // the ones whose minute is over once it grows, and turns new addresses away while it is full.
  auto now = std::chrono::steady_clock::now();
  // The steady clock keeps a change of the system time from stretching or cutting a window.
  auto over = [&](const Window& w) { return now - w.start >= std::chrono::minutes(1); };
  constexpr std::size_t kMaxAddresses = 65536;
  // Sweeps only for an address not yet in the table. erase returns the next iterator, as the
  // erased one can't be advanced.
  if (newInstallations_.size() >= 4096 && !newInstallations_.count(client))
    for (auto it = newInstallations_.begin(); it != newInstallations_.end();) it = over(it->second) ? newInstallations_.erase(it) : std::next(it);
  if (newInstallations_.size() >= kMaxAddresses && !newInstallations_.count(client))
    return Answer{429, "too many new installations: try again in a minute"};
  Window& window = newInstallations_[client];
  // A new entry has a count of 0 and no meaningful start, so it begins its minute here. The window
  // is fixed, not sliding: with a limit of 10, ten admissions in the first second block the
  // address until a minute after the window's start.
  if (window.count == 0 || over(window)) window = {now, 0};
  if (window.count >= limits_.maxNewInstallationsPerMinute)
    return Answer{429, "more than " + std::to_string(limits_.maxNewInstallationsPerMinute) +
                           " new installations a minute from this address"};
  // The row goes in before the two updates below, so a refused insert neither uses up the
  // allowance nor makes the installation known.
  if (!st_->insertInstallation.Run({installation})) return Answer{503, "the store refused the installation"};
  ++window.count;
  usage_[installation];
  return std::nullopt;
}

// Blocks until the batch is committed or refused. All checks of the body's shape happen before
// queueing, so malformed input never reaches the writing thread.
Collector::Answer Collector::Collect(const std::string& body, const std::string& client) {
  if (!db_) return {503, "no store"};
  if (TooDeep(body, kMaxDepth)) return {400, "malformed JSON: nested deeper than " + std::to_string(kMaxDepth)};
  // With exceptions turned off, a parse error comes back as a discarded value.
  json doc = json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return {400, "malformed JSON: expected an object"};
  if (!doc.contains("sink") || !doc["sink"].is_string()) return {400, "sink missing"};
  std::string sink = doc["sink"];
  if (std::find(Sinks().begin(), Sinks().end(), sink) == Sinks().end()) return {404, "unknown sink " + sink.substr(0, 40)};
  // The order of the tests matters: indexing a missing key would insert a null, and converting a
  // value that isn't a string would throw.
  if (!doc.contains("installation") || !doc["installation"].is_string() || !ValidInstallation(doc["installation"]))
    return {400, "installation missing or not 1-64 letters, digits, - or _"};
  std::string installation = doc["installation"];
  if (!doc.contains("events") || !doc["events"].is_array()) return {400, "events missing"};
  const json& events = doc["events"];
  if (events.size() > limits_.maxBatchEvents) return {413, "more than " + std::to_string(limits_.maxBatchEvents) + " events in a batch"};
  // Every event is checked before anything is queued, so one bad event refuses the whole batch. An
  // empty array passes and is answered with "stored 0".
  for (const json& e : events)
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) return {400, "an event without a name"};
  Batch batch;
  batch.sink = sink;
  batch.installation = installation;
  batch.client = client;
  batch.events.reserve(events.size());
  for (const json& e : events) batch.events.emplace_back(e["name"].get<std::string>(), e.dump());

  // The first to find nobody writing writes everything queued by then, its own batch included.
  std::unique_lock<std::mutex> lock(queueMu_);
  // The queue holds a pointer to this function's local batch, so the function must not return
  // before `done` is set.
  queue_.push_back(&batch);
  while (!batch.done) {
    // A woken thread may find its batch still waiting, because it was queued after the writer took
    // its group; it then waits again or becomes the next writer.
    if (writing_) {
      committed_.wait(lock);
      continue;
    }
    writing_ = true;
    std::vector<Batch*> group;
    group.swap(queue_);
    // Others can queue while the store is written, and they form the next group. If B and C arrive
    // while A writes, one of them commits both batches in a single transaction and the other just
    // returns its answer.
    lock.unlock();
    WriteGroup(group);
    lock.lock();
    for (Batch* b : group) b->done = true;
    writing_ = false;
    // Wakes all waiters, since both the callers whose batches are finished and the one that will
    // write next are among them.
    committed_.notify_all();
  }
  return batch.answer;
}

// Batches are judged one by one, so a refused one doesn't hold back the rest, but a failed insert
// or commit undoes the whole group. Runs without queueMu_.
void Collector::WriteGroup(const std::vector<Batch*>& group) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string now = std::to_string(std::time(nullptr));
  bool began = st_->begin.Run(), failed = !began;
  std::size_t pending = 0;  // bytes of this group so far
  for (Batch* b : group) {
    if (failed) break;
    // Uses find because indexing would create the entry, and AdmitInstallation would then take a
    // new installation for a known one.
    auto known = usage_.find(b->installation);
    std::size_t stored = known == usage_.end() ? 0 : known->second.events;
    // The batch is stored whole or not at all: with a cap of 1000 and 990 stored, 10 events pass
    // and 15 are refused. Earlier batches of this group are already in the count.
    if (stored + b->events.size() > limits_.maxEventsPerInstallation) {
      b->answer = {429, "installation over its cap of " + std::to_string(limits_.maxEventsPerInstallation) + " events"};
      continue;
    }
    std::size_t bytes = 0;
    // Each row counts its text plus a flat 32: a sink of 8 bytes, an installation of 10, a name of
    // 5 and an event of 40 make 95.
    for (const auto& [name, event] : b->events) bytes += b->sink.size() + b->installation.size() + name.size() + event.size() + 32;
    if (auto full = CheckRoom(bytes, pending)) {
      b->answer = *full;
      continue;
    }
    if (auto refused = AdmitInstallation(b->installation, b->client)) {
      b->answer = *refused;
      continue;
    }
    pending += bytes;
    for (const auto& [name, event] : b->events)
      if (!st_->insertEvent.Run({b->sink, b->installation, name, event, now})) failed = true;
    // The count and the 200 are provisional until the commit; the failure path below takes both
    // back.
    usage_[b->installation].events += b->events.size();
    b->answer = {200, "stored " + std::to_string(b->events.size())};
  }
  if (!failed && st_->commit.Run()) return;
  // Only a transaction that was begun can be rolled back.
  if (began) st_->rollback.Run();
  // What the group added is gone with the rollback; count again what the store holds.
  usage_.clear();
  LoadUsage();
  for (Batch* b : group)
    if (b->answer.status == 200 || b->answer.text.empty()) b->answer = {503, "the store refused the batch"};
}

// The report is stored as received, without parsing. No transaction is opened here, so the
// installation's row and the crash row commit separately, and an installation stays admitted even
// if its report is then refused by the store.
Collector::Answer Collector::StoreCrash(const std::string& installation, const std::string& body, const std::string& client) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!db_) return {503, "no store"};
  if (!ValidInstallation(installation)) return {400, "installation missing or not 1-64 letters, digits, - or _"};
  if (body.empty()) return {400, "empty report"};
  if (body.size() > limits_.maxCrashBytes) return {413, "report larger than " + std::to_string(limits_.maxCrashBytes) + " bytes"};
  auto known = usage_.find(installation);
  if (known != usage_.end() && known->second.crashes >= limits_.maxCrashesPerInstallation)
    return {429, "installation over its cap of " + std::to_string(limits_.maxCrashesPerInstallation) + " crash reports"};
  // A cap on the reports of all installations together, apart from the one on the whole store in
  // CheckRoom.
  if (crashBytes_ + body.size() > limits_.maxCrashStoreBytes)
    return {507, "crash reports full (cap of " + std::to_string(limits_.maxCrashStoreBytes) + " bytes)"};
  if (auto full = CheckRoom(body.size() + installation.size() + 32)) return *full;
  if (auto refused = AdmitInstallation(installation, client)) return *refused;
  if (!st_->insertCrash.Run({installation, body, std::to_string(std::time(nullptr))}))
    return {503, "the store refused the report"};
  // Both figures change only after the insert has succeeded, so they match what LoadUsage would
  // count.
  ++usage_[installation].crashes;
  crashBytes_ += body.size();
  return {200, "stored"};
}

Collector::Answer Collector::RegisterPush(const std::string& body, const std::string& client) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!db_) return {503, "no store"};
  if (TooDeep(body, kMaxDepth)) return {400, "malformed JSON: nested deeper than " + std::to_string(kMaxDepth)};
  json doc = json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return {400, "malformed JSON: expected an object"};
  // A missing key or a value of another type reads as empty. The checks below refuse that for the
  // installation and appId, but accept an empty model.
  auto text = [&](const char* key) { return doc.contains(key) && doc[key].is_string() ? doc[key].get<std::string>() : ""; };
  std::string installation = text("installation"), app = text("appId"), model = text("model");
  if (!ValidInstallation(installation)) return {400, "installation missing or not 1-64 letters, digits, - or _"};
  if (app.empty() || app.size() > 100 || model.size() > 200) return {400, "appId missing or too long, or model too long"};
  if (auto full = CheckRoom(installation.size() + app.size() + model.size() + 32)) return *full;
  if (auto refused = AdmitInstallation(installation, client)) return *refused;
  // Registering again replaces the installation's row, so each has at most one and no counter is
  // needed.
  if (!st_->insertPush.Run({installation, app, model, std::to_string(std::time(nullptr))}))
    return {503, "the store refused the registration"};
  return {200, "registered"};
}

std::string Collector::PageJson() {
  std::lock_guard<std::mutex> lock(mu_);
  // Both arrays are made explicitly, so a reader finds them, empty, even when there is no store or
  // no event.
  json page = {{"counts", json::array()}, {"last", json::array()}};
  if (!db_) return page.dump();
  st_->counts.Run({}, [&](sqlite3_stmt* st) {
    page["counts"].push_back({{"sink", Column(st, 0)}, {"name", Column(st, 1)}, {"count", sqlite3_column_int64(st, 2)}});
  });
  // The newest 30 events, latest first. Each event is passed on as a string holding its JSON text,
  // not as a nested object.
  st_->last.Run({}, [&](sqlite3_stmt* st) {
    page["last"].push_back({{"sink", Column(st, 0)}, {"installation", Column(st, 1)}, {"name", Column(st, 2)}, {"event", Column(st, 3)}});
  });
  return page.dump();
}

std::string Collector::Page() {
  // PageJson takes and releases mu_ itself; holding it here would deadlock, since the mutex isn't
  // recursive.
  json page = json::parse(PageJson());
  std::string html =
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Jexaro analytics</title>"
      "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse;margin-bottom:2em}"
      "td,th{border:1px solid #ccc;padding:4px 8px;text-align:left}code{font-size:90%}</style></head><body>"
      "<h1>Jexaro analytics</h1><h2>Events per sink</h2><table><tr><th>sink</th><th>event</th><th>count</th></tr>";
  // Text columns are escaped because names and events come from clients; the count is a number and
  // needs none.
  for (const json& c : page["counts"])
    html += "<tr><td>" + HtmlEscape(c["sink"]) + "</td><td>" + HtmlEscape(c["name"]) + "</td><td>" +
            std::to_string(c["count"].get<long long>()) + "</td></tr>";
  html += "</table><h2>Last events</h2><table><tr><th>sink</th><th>installation</th><th>event</th><th>data</th></tr>";
  for (const json& e : page["last"])
    html += "<tr><td>" + HtmlEscape(e["sink"]) + "</td><td>" + HtmlEscape(e["installation"]) + "</td><td>" +
            HtmlEscape(e["name"]) + "</td><td><code>" + HtmlEscape(e["event"]) + "</code></td></tr>";
  html += "</table></body></html>\n";
  return html;
}

// Uses the same measure as CheckRoom, so the result can be compared with maxStoreBytes. The
// write-ahead log beside the store isn't included.
std::size_t Collector::StoreBytes() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!db_) return 0;
  std::size_t pages = 0;
  st_->pageCount.Run({}, [&](sqlite3_stmt* s) { pages = static_cast<std::size_t>(sqlite3_column_int64(s, 0)); });
  return pages * pageSize_;
}

// Oldest first; an unknown sink simply gives an empty list.
std::vector<Collector::Event> Collector::Events(const std::string& sink) {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<Event> events;
  if (db_)
    st_->eventsOfSink.Run({sink},
        [&](sqlite3_stmt* st) { events.push_back({Column(st, 0), Column(st, 1), Column(st, 2), Column(st, 3)}); });
  return events;
}

std::vector<std::string> Collector::Crashes(const std::string& installation) {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> reports;
  if (db_)
    st_->crashesOf.Run({installation},
        [&](sqlite3_stmt* st) { reports.push_back(Column(st, 0)); });
  return reports;
}

std::vector<std::string> Collector::PushRegistrations() {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> rows;
  // Rows are sorted by installation, which can't contain a tab, so the first tab always ends it.
  // An empty model leaves the row ending in a tab.
  if (db_)
    st_->pushRows.Run({},
        [&](sqlite3_stmt* st) { rows.push_back(Column(st, 0) + "\t" + Column(st, 1) + "\t" + Column(st, 2)); });
  return rows;
}
