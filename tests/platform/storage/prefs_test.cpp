/*
 * Exercises the preference store on real database files in a temporary folder: typed values,
 * reopening, damaged or foreign files, stray WALs, failing disks, locks and killed writers. The
 * store is one process-wide set of static calls, so a test opens it on the fixture's folder,
 * writes, then closes and reopens it to see what reached the file. Expected contents are held in a
 * Model map and compared entry by entry with Difference. Files are prepared and inspected behind
 * the store's back, through raw byte helpers and separate SQLite connections. What the store
 * reported is looked up in the log from a line count taken beforehand.
 */
#include "platform/storage/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include "platform/core/log.h"

namespace {

namespace fs = std::filesystem;

// Only the value field that matches the type is filled in; Store and SameEntry look at that field
// alone.
PrefEntry IntEntry(const std::string& key, int32_t v) {
  PrefEntry e;
  e.key = key;
  e.type = PrefType::Int;
  e.intValue = v;
  return e;
}

PrefEntry FloatEntry(const std::string& key, float v) {
  PrefEntry e;
  e.key = key;
  e.type = PrefType::Float;
  e.floatValue = v;
  return e;
}

PrefEntry StringEntry(const std::string& key, const std::string& v) {
  PrefEntry e;
  e.key = key;
  e.type = PrefType::String;
  e.stringValue = v;
  return e;
}

// Takes the same public setters the game would use, so the model's entries and the store's go
// through one path.
void Store(const PrefEntry& e) {
  switch (e.type) {
    case PrefType::Int: Prefs::SetInt(e.key, e.intValue); break;
    case PrefType::Float: Prefs::SetFloat(e.key, e.floatValue); break;
    case PrefType::String: Prefs::SetString(e.key, e.stringValue); break;
  }
}

// Floats compare bitwise: -0.0 must come back as -0.0.
bool SameEntry(const PrefEntry& a, const PrefEntry& b) {
  if (a.key != b.key || a.type != b.type) return false;
  switch (a.type) {
    case PrefType::Int: return a.intValue == b.intValue;
    case PrefType::Float: return std::bit_cast<uint32_t>(a.floatValue) == std::bit_cast<uint32_t>(b.floatValue);
    case PrefType::String: return a.stringValue == b.stringValue;
  }
  // Reached only if the type holds a value outside the enum.
  return false;
}

using Model = std::map<std::string, PrefEntry>;

// Empty when `got` holds exactly the model's entries in key order, else the first difference.
std::string Difference(const std::vector<PrefEntry>& got, const Model& want) {
  // The two are walked in step, so `got` has to be in the map's order, which is by bytes. With
  // "a", "c" against a model of "a", "b", "c" the answer is: key "c" where "b" was expected. A
  // duplicate in `got` shows up the same way.
  auto w = want.begin();
  for (const PrefEntry& g : got) {
    if (w == want.end()) return "unexpected key \"" + g.key + "\"";
    if (g.key != w->first) return "key \"" + g.key + "\" where \"" + w->first + "\" was expected";
    if (!SameEntry(g, w->second)) return "key \"" + g.key + "\" holds another value";
    ++w;
  }
  // The listing ran out first: whatever the model still holds at this point is missing from the
  // store.
  return w == want.end() ? "" : "missing key \"" + w->first + "\"";
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for both reading and writing keeps an existing file's bytes, so a write at `at` changes
// just that stretch and a shorter write leaves the old tail. That mode fails when there is no file
// yet, and the second open then creates it.
void WriteBytes(const fs::path& p, const std::string& bytes, std::streamoff at = 0) {
  std::fstream out(p, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) out.open(p, std::ios::binary | std::ios::out);
  out.seekp(at);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The seed is fixed, so every run damages the files with the same bytes.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xff);
  return s;
}

// Reads through a connection of its own, so it sees what is in the database and not what the store
// holds in memory. The connection is read-only and cannot create a missing file. Failures come
// back as text, which makes a failed comparison say why. The query's first column must not be
// NULL.
std::string FirstRow(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    answer = "no row";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) answer = sqlite3_errmsg(db);
    else if (sqlite3_step(stmt) == SQLITE_ROW) answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The statement has to go before the connection, which refuses to close while one is open.
    // Finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
  }
  // SQLite can hand out a connection even when opening failed, so it is closed on both paths.
  sqlite3_close(db);
  return answer;
}

// A failed open ends this helper only; the calling test goes on, marked as failed. When this is
// the file's last connection, closing it also folds any WAL into the file, so the caller finds
// everything in the main file.
void Exec(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// `since` is a Log::Count() taken before the step under test. An empty fragment is found in every
// text, so passing "" asks whether any error at all was logged.
bool ErrorLoggedSince(std::size_t since, const std::string& fragment) {
  for (const LogLine& line : Log::Since(since))
    if (line.level == LogLevel::Error && line.text.find(fragment) != std::string::npos) return true;
  return false;
}

// A disk that fails on demand: a file system layer over the real one whose writes (and
// truncations) answer `writeFault` while it is set, and whose opens answer `openFault`. While an
// instance lives it is the default for every new connection.
class FaultyDisk {
 public:
  // Static, because SQLite calls the layer through plain function pointers that carry no instance.
  // Tests switch the faults on and off while a connection is open.
  static inline int writeFault = SQLITE_OK;
  static inline int openFault = SQLITE_OK;

  FaultyDisk() {
    // The platform's own layer is copied whole and only the name, the file size and the open call
    // are replaced, so deleting files, random numbers and the clock still go to the real one.
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "faulty-disk";
    // SQLite allocates this many bytes for each open file. Room is needed for the wrapper and,
    // right behind it, the real layer's own file object; with less, the real open would write past
    // the end.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &Open;
    vfs_.pNext = nullptr;
    // Set before registering, since Open reaches the real layer through this pointer.
    real = real_;
    // The second argument makes it the default. Connections that are already open stay on the
    // layer they were opened with.
    sqlite3_vfs_register(&vfs_, 1);
  }
  // Connections opened through this layer keep pointing at it, so the store must be closed before
  // the instance goes. The faults are cleared here so that they do not leak into the next test.
  ~FaultyDisk() {
    sqlite3_vfs_unregister(&vfs_);
    writeFault = openFault = SQLITE_OK;
  }

 private:
  // `base` has to come first: SQLite hands around a pointer to it, and that pointer is cast back
  // to File.
  struct File {
    sqlite3_file base;
    sqlite3_file* inner;
  };
  static inline sqlite3_vfs* real = nullptr;
  static sqlite3_file* Inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<File*>(file);
    // With no methods set, SQLite knows that a failed open left nothing to close. They are filled
    // in only once the real open has succeeded.
    f->base.pMethods = nullptr;
    // Answered ahead of the real open, so a failing open neither creates nor touches a file.
    if (openFault != SQLITE_OK) return openFault;
    // The real file object lies directly behind the wrapper, in the extra bytes asked for in
    // szOsFile.
    f->inner = reinterpret_cast<sqlite3_file*>(f + 1);
    int rc = real->xOpen(real, name, f->inner, flags, outFlags);
    if (rc == SQLITE_OK) f->base.pMethods = &kMethods;
    return rc;
  }

  // The entries follow the order of SQLite's struct. Version 3 announces the shared memory calls,
  // which WAL mode uses, and the memory mapping calls after them. Each call passes the inner file
  // on, since the real methods would not understand the wrapper.
  static constexpr sqlite3_io_methods kMethods = {
      3,
      [](sqlite3_file* f) { return Inner(f)->pMethods->xClose(Inner(f)); },
      [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return Inner(f)->pMethods->xRead(Inner(f), p, n, at); },
      [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        // The fault replaces the whole write, so no part of the data reaches the file. It hits the
        // WAL as well as the main file, while reads and locks go on working.
        return writeFault != SQLITE_OK ? writeFault : Inner(f)->pMethods->xWrite(Inner(f), p, n, at);
      },
      [](sqlite3_file* f, sqlite3_int64 size) {
        return writeFault != SQLITE_OK ? writeFault : Inner(f)->pMethods->xTruncate(Inner(f), size);
      },
      [](sqlite3_file* f, int flags) { return Inner(f)->pMethods->xSync(Inner(f), flags); },
      [](sqlite3_file* f, sqlite3_int64* size) { return Inner(f)->pMethods->xFileSize(Inner(f), size); },
      [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xLock(Inner(f), lock); },
      [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xUnlock(Inner(f), lock); },
      [](sqlite3_file* f, int* out) { return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out); },
      [](sqlite3_file* f, int op, void* arg) { return Inner(f)->pMethods->xFileControl(Inner(f), op, arg); },
      [](sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); },
      [](sqlite3_file* f) { return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f)); },
      [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        // Shared memory is written through the mapping and not through xWrite, so a write fault
        // does not touch it.
        return Inner(f)->pMethods->xShmMap(Inner(f), region, size, extend, out);
      },
      [](sqlite3_file* f, int offset, int n, int flags) { return Inner(f)->pMethods->xShmLock(Inner(f), offset, n, flags); },
      [](sqlite3_file* f) { Inner(f)->pMethods->xShmBarrier(Inner(f)); },
      [](sqlite3_file* f, int deleteFlag) { return Inner(f)->pMethods->xShmUnmap(Inner(f), deleteFlag); },
      [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Inner(f)->pMethods->xFetch(Inner(f), at, n, out); },
      [](sqlite3_file* f, sqlite3_int64 at, void* p) { return Inner(f)->pMethods->xUnfetch(Inner(f), at, p); },
  };

  sqlite3_vfs* real_ = nullptr;
  // SQLite keeps the address of this struct while it is registered, so it lives in the instance
  // and not in the constructor.
  sqlite3_vfs vfs_{};
};

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // mkdtemp replaces the X's in place, so it needs a writable string, and the folder's real name
    // is read from that string afterwards.
    std::string pattern = (fs::temp_directory_path() / "jexaro-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir + "/prefs.db";
  }
  void TearDown() override {
    // Closing comes first: the values stay in memory after it, and deleting them then leaves the
    // next test an empty store.
    Prefs::Close();
    Prefs::DeleteAll();
    // With an error code the removal does not throw, so a leftover that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
    Log::SetEcho(true);
  }
  // Opening drops what was in memory, so reads after this answer from the file. A failed open
  // returns from this helper only; the test itself goes on, marked as failed.
  void Reopen() {
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir));
  }
  // Collects the main file and its "-wal" and "-shm" companions alike. A folder is listed in no
  // particular order, so the sort is what puts the main file first and lets two listings be
  // compared.
  std::vector<fs::path> MovedAside() const {
    std::vector<fs::path> moved;
    for (const auto& item : fs::directory_iterator(dir))
      if (item.path().filename().string().starts_with("prefs.db.corrupt-")) moved.push_back(item.path());
    std::sort(moved.begin(), moved.end());
    return moved;
  }

  std::string dir;
  std::string file;
};

TEST_F(PrefsTest, TypedReadsAnswerTheStoredValueOrTheDefault) {
  struct Case {
    const char* key;
    int32_t asInt;  // with default 11
    float asFloat;  // with default 1.25
    const char* asString;  // with default "d"
  };
  // A read of another type gives the default and does not convert: GetInt on 2.5 answers 11 and
  // not 2, and GetFloat on 7 answers 1.25 and not 7.
  const Case cases[] = {
      {"i", 7, 1.25f, "d"},
      {"f", 11, 2.5f, "d"},
      {"s", 11, 1.25f, "hi"},
      {"missing", 11, 1.25f, "d"},
  };
  // The same table runs with and without a file, so both ways have to answer alike.
  for (bool onFile : {false, true}) {
    SCOPED_TRACE(onFile ? "backed by a file" : "in memory");
    if (onFile) {
      ASSERT_TRUE(Prefs::Open(dir));
    }
    Prefs::SetInt("i", 7);
    Prefs::SetFloat("f", 2.5f);
    Prefs::SetString("s", "hi");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      EXPECT_EQ(Prefs::GetInt(c.key, 11), c.asInt);
      EXPECT_EQ(Prefs::GetFloat(c.key, 1.25f), c.asFloat);
      EXPECT_EQ(Prefs::GetString(c.key, "d"), c.asString);
    }
    EXPECT_EQ(Prefs::GetInt("missing"), 0);
    EXPECT_EQ(Prefs::GetFloat("missing"), 0.0f);
    EXPECT_EQ(Prefs::GetString("missing"), "");
    EXPECT_EQ(Prefs::TypeOf("f"), PrefType::Float);
    EXPECT_EQ(Prefs::TypeOf("missing"), std::nullopt);
    // The values outlive the close, so they are deleted as well before the next round.
    Prefs::Close();
    Prefs::DeleteAll();
  }
  EXPECT_STREQ(Prefs::TypeName(PrefType::Int), "int");
  EXPECT_STREQ(Prefs::TypeName(PrefType::Float), "float");
  EXPECT_STREQ(Prefs::TypeName(PrefType::String), "string");
}

TEST_F(PrefsTest, AWriteOfAnotherTypeReplacesTheKey) {
  ASSERT_TRUE(Prefs::Open(dir));
  Prefs::SetInt("k", 1);
  Prefs::SetString("k", "x");
  Reopen();
  EXPECT_EQ(Prefs::TypeOf("k"), PrefType::String);
  // The default 9, and not the earlier 1, shows that no int is left under the key beside the
  // string.
  EXPECT_EQ(Prefs::GetInt("k", 9), 9);
  EXPECT_EQ(Prefs::GetString("k"), "x");
}

TEST_F(PrefsTest, DeletesAndTheSortedListingSurviveReopening) {
  ASSERT_TRUE(Prefs::Open(dir));
  // Written out of order, so the sorted listing cannot be mistaken for the order of writing.
  for (const char* key : {"delta", "alpha", "charlie", "bravo"}) Prefs::SetInt(key, 1);
  Prefs::DeleteKey("charlie");
  // Deleting a key that is not there changes nothing.
  Prefs::DeleteKey("never-there");
  Reopen();
  std::vector<std::string> keys;
  for (const PrefEntry& e : Prefs::All()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"alpha", "bravo", "delta"}));
  EXPECT_TRUE(Prefs::HasKey("alpha"));
  EXPECT_FALSE(Prefs::HasKey("charlie"));

  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("alpha"));
  // The deletion is checked twice, in memory before this and from the file after it.
  Reopen();
  EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(PrefsTest, ValuesComeBackFromTheFileExactly) {
  const Model want = [] {
    Model m;
    for (const PrefEntry& e : {
             // Values that a careless round trip would change. Negative zero equals zero and NaN
             // does not equal itself, hence the bitwise comparison. The string with a NUL needs
             // its length of 3, or it would end after "a". The last key would break any statement
             // that pasted it in as text instead of binding it.
             IntEntry("int.min", std::numeric_limits<int32_t>::min()),
             IntEntry("int.max", std::numeric_limits<int32_t>::max()),
             IntEntry("int.zero", 0),
             FloatEntry("float.negative-zero", -0.0f),
             FloatEntry("float.tenth", 0.1f),
             FloatEntry("float.third", 1.0f / 3.0f),
             FloatEntry("float.max", FLT_MAX),
             FloatEntry("float.denormal", std::numeric_limits<float>::denorm_min()),
             FloatEntry("float.minus-infinity", -std::numeric_limits<float>::infinity()),
             FloatEntry("float.nan", std::numeric_limits<float>::quiet_NaN()),
             StringEntry("string.empty", ""),
             StringEntry("string.utf8", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"),
             StringEntry("string.nul", std::string("a\0b", 3)),
             StringEntry("string.long", std::string(100000, 'z')),
             StringEntry("", "empty key"),
             StringEntry("it's \"quoted\"; DROP TABLE prefs", "odd key"),
         })
      m[e.key] = e;
    return m;
  }();
  ASSERT_TRUE(Prefs::Open(dir));
  EXPECT_EQ(Prefs::FilePath(), file);
  for (const auto& [key, entry] : want) Store(entry);
  Reopen();
  // The whole listing is compared, so an extra key fails the test as well as a changed one.
  EXPECT_EQ(Difference(Prefs::All(), want), "");
}

TEST_F(PrefsTest, AfterCloseTheStoreKeepsItsValuesInMemoryOnly) {
  ASSERT_TRUE(Prefs::Open(dir));
  Prefs::SetInt("a", 1);
  Prefs::Close();
  EXPECT_FALSE(Prefs::IsOpen());
  EXPECT_EQ(Prefs::FilePath(), "");
  EXPECT_FALSE(fs::exists(file + "-wal")) << "Close folds the WAL into the file";
  EXPECT_EQ(Prefs::GetInt("a"), 1);
  // Writes still work without a file, but the next open replaces them with what the file holds:
  // "a" is 1 again and "b" is gone.
  Prefs::SetInt("a", 2);
  Prefs::SetString("b", "memory");
  EXPECT_EQ(Prefs::GetInt("a"), 2);

  ASSERT_TRUE(Prefs::Open(dir));
  EXPECT_EQ(Prefs::GetInt("a"), 1);
  EXPECT_FALSE(Prefs::HasKey("b"));
}

TEST_F(PrefsTest, SaveFoldsWritesIntoTheDatabaseFileItself) {
  ASSERT_TRUE(Prefs::Open(dir));
  Prefs::SetInt("a", 5);
  Prefs::Save();
  const std::string copy = dir + "/copy.db";  // the file without its WAL
  // The store is still open, so a write left in the WAL would be absent from this copy and the
  // query would not find 5.
  fs::copy_file(file, copy);
  EXPECT_EQ(FirstRow(copy, "SELECT ival FROM prefs WHERE key = 'a'"), "5");
}

TEST_F(PrefsTest, OpeningAnotherFolderClosesTheFirstStore) {
  const std::string one = dir + "/one";
  // Neither folder exists yet; Open creates them, including the parent "nested".
  const std::string two = dir + "/nested/two";
  ASSERT_TRUE(Prefs::Open(one));
  Prefs::SetInt("x", 1);
  ASSERT_TRUE(Prefs::Open(two));
  EXPECT_EQ(Prefs::FilePath(), two + "/prefs.db");
  EXPECT_FALSE(Prefs::HasKey("x"));
  // No WAL left here means that the first store was really closed, not just forgotten.
  EXPECT_FALSE(fs::exists(one + "/prefs.db-wal"));
  ASSERT_TRUE(Prefs::Open(one));
  EXPECT_EQ(Prefs::GetInt("x"), 1);
}

TEST_F(PrefsTest, UnreadableFileIsMovedAsideAndTheGameStartsEmpty) {
  struct Damage {
    const char* name;
    std::function<void(const std::string& dir, const std::string& file)> apply;
    bool keepsBytes;  // the moved file must hold exactly the bytes found
  };
  const Damage damages[] = {
      {"garbage bytes with WAL and shared memory",
       [](const std::string&, const std::string& file) {
         // None of the three files holds anything SQLite can use.
         WriteBytes(file, RandomBytes(8192, 1));
         WriteBytes(file + "-wal", RandomBytes(5000, 2));
         WriteBytes(file + "-shm", RandomBytes(32768, 3));
       },
       true},
      {"a damaged page",
       [](const std::string& dir, const std::string& file) {
         ASSERT_TRUE(Prefs::Open(dir));
         for (int i = 0; i < 300; ++i) Prefs::SetString("key" + std::to_string(i), std::string(200, 'v'));
         Prefs::Close();
         // 300 values of 200 bytes are 60000 bytes, well over 8 pages of 4096 (32768), so the page
         // overwritten next lies inside the used part of the file.
         ASSERT_GT(fs::file_size(file), 8 * 4096u);
         // The fourth page, at offset 12288. The header in the first page stays intact, so the
         // file still looks like a database and the damage shows only when that page is read.
         WriteBytes(file, RandomBytes(4096, 4), 3 * 4096);
       },
       true},
      {"a table of another shape",
       [](const std::string&, const std::string& file) {
         // A healthy database whose `prefs` table lacks the store's columns.
         Exec(file, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2);");
       },
       true},
      {"a folder in its place",
       [](const std::string&, const std::string& file) { fs::create_directories(file + "/inside"); }, false},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    // The store may still hold the previous round's files, so it is closed before they are
    // removed.
    Prefs::Close();
    fs::remove_all(dir);
    fs::create_directories(dir);
    damage.apply(dir, file);
    // Taken before the open, which moves the file. A folder has no bytes to compare.
    const std::string found = damage.keepsBytes ? ReadBytes(file) : "";
    const std::size_t since = Log::Count();

    ASSERT_TRUE(Prefs::Open(dir));
    EXPECT_TRUE(Prefs::All().empty());
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash", 5), 5);
    const std::vector<fs::path> moved = MovedAside();
    ASSERT_FALSE(moved.empty());
    const fs::path& main = moved.front();  // "-wal" and "-shm" sort after the main name
    // The log has to name the place the file went to, so that it can be found again.
    EXPECT_TRUE(ErrorLoggedSince(since, main.string()));
    if (damage.keepsBytes) {
      EXPECT_TRUE(ReadBytes(main) == found);
    }
    // If the WAL was moved, the shared memory file has to have gone with it, which makes three.
    if (fs::exists(main.string() + "-wal")) {
      EXPECT_EQ(moved.size(), 3u);
    }

    Prefs::SetInt("VudozUdopAvailCash", 3);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 3);
    // The second open moves nothing more: the store made in place of the damaged one is in order.
    EXPECT_EQ(MovedAside(), moved);
  }
}

// The WAL another preference store left while it was open (holding `key` = `value`), as a stray
// copy of it would lie beside this store.
std::string ForeignWal(const std::string& folder, const std::string& key, int value) {
  std::string other = folder + "/elsewhere.db";
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  // Automatic checkpoints are switched off so that the row stays in the WAL. The key is pasted
  // into the statement, so it must not contain a quote.
  std::string sql =
      "PRAGMA page_size=1024; PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval, sval TEXT) WITHOUT ROWID; "
      "REPLACE INTO prefs VALUES('" + key + "', 0, " + std::to_string(value) + ", NULL, NULL);";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // Read while the connection is open, since closing the last one folds the WAL into the file and
  // deletes it.
  std::string wal = ReadBytes(other + "-wal");
  EXPECT_GT(wal.size(), 1024u) << "the rows are in the WAL, not yet in the file";
  sqlite3_close(db);
  // Whatever is left of the other database goes, so only the returned bytes remain of it. Removing
  // a file that is already gone is no error.
  fs::remove(other);
  fs::remove(other + "-wal");
  fs::remove(other + "-shm");
  return wal;
}

TEST_F(PrefsTest, AStrayWalWithoutItsDatabaseIsMovedAsideAndNotApplied) {
  std::string other = dir + "/other";
  fs::create_directories(other);
  // Only the WAL is put in place, with no main file beside it.
  WriteBytes(file + "-wal", ForeignWal(other, "VudozUdopAvailCash", 999999));
  const std::string stray = ReadBytes(file + "-wal");
  const std::size_t since = Log::Count();
  ASSERT_TRUE(Prefs::Open(dir));
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash", 5), 5) << "nothing of another store is adopted";
  EXPECT_TRUE(Prefs::All().empty());
  // Stray WALs get a name of their own, "prefs.db.stray-", apart from the "prefs.db.corrupt-" of
  // unreadable stores.
  std::vector<fs::path> aside;
  for (const auto& item : fs::directory_iterator(dir))
    if (item.path().filename().string().starts_with("prefs.db.stray-") && item.path().string().ends_with("-wal"))
      aside.push_back(item.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadBytes(aside[0]) == stray) << "kept as found";
  // One and the same line has to be a warning, name the moved file and give the reason; three
  // separate lines would not do.
  bool said = false;
  for (const LogLine& line : Log::Since(since))
    said = said || (line.level == LogLevel::Warning && line.text.find(aside[0].string()) != std::string::npos &&
                    line.text.find("without its database") != std::string::npos);
  EXPECT_TRUE(said);
  Prefs::SetInt("VudozUdopAvailCash", 3);
  Reopen();
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 3);
}

TEST_F(PrefsTest, AStrayWalOfAnotherDatabaseBesideTheStoreIsMovedAsideAndTheStoreKept) {
  ASSERT_TRUE(Prefs::Open(dir));
  Prefs::SetInt("VudozUdopAvailCash", 100);
  Prefs::SetString("SelectedChar", "3");
  // Closing folds the store's own WAL away, which frees its name for the foreign one.
  Prefs::Close();
  std::string other = dir + "/other";
  fs::create_directories(other);
  WriteBytes(file + "-wal", ForeignWal(other, "VudozUdopAvailCash", 999999));
  const std::string stray = ReadBytes(file + "-wal");
  const std::size_t since = Log::Count();
  ASSERT_TRUE(Prefs::Open(dir));
  // 999999 here would mean that the foreign WAL had been laid over the store.
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 100) << "the player's progress stays";
  EXPECT_EQ(Prefs::GetString("SelectedChar"), "3");
  std::vector<fs::path> aside;
  for (const auto& item : fs::directory_iterator(dir))
    if (item.path().filename().string().starts_with("prefs.db.stray-") && item.path().string().ends_with("-wal"))
      aside.push_back(item.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadBytes(aside[0]) == stray);
  bool said = false;
  for (const LogLine& line : Log::Since(since))
    said = said || (line.level == LogLevel::Warning && line.text.find(aside[0].string()) != std::string::npos);
  EXPECT_TRUE(said);
  // Only the WAL was at fault, so the main file must not be treated as unreadable.
  EXPECT_TRUE(MovedAside().empty());
  Reopen();
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 100);
}

// Two stores of the game share their schema and mark; only the store's own id tells a WAL copied
// from another data folder apart from the one a killed run left.
TEST_F(PrefsTest, AWalCopiedFromAnotherStoreOfTheGameIsMovedAsideNotApplied) {
  const std::string otherDir = dir + "/other";
  ASSERT_TRUE(Prefs::Open(otherDir));
  Prefs::SetInt("VudozUdopAvailCash", 999999);
  Prefs::SetString("SelectedChar", "7");
  Prefs::SetInt("OnlyElsewhere", 1);
  // Read before the close, which would fold these writes in and remove the file.
  const std::string copied = ReadBytes(otherDir + "/prefs.db-wal");
  ASSERT_GT(copied.size(), 1024u) << "the other store's writes are in its WAL";
  Prefs::Close();

  ASSERT_TRUE(Prefs::Open(dir));
  Prefs::SetInt("VudozUdopAvailCash", 100);
  Prefs::SetString("SelectedChar", "3");
  Prefs::Close();
  // This WAL comes from a real store with the same table, so its layout does not give it away.
  WriteBytes(file + "-wal", copied);
  const std::size_t since = Log::Count();
  ASSERT_TRUE(Prefs::Open(dir));
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 100) << "the player's progress stays";
  EXPECT_EQ(Prefs::GetString("SelectedChar"), "3");
  // A key that exists only in the other store shows even a partial mix of the two.
  EXPECT_FALSE(Prefs::HasKey("OnlyElsewhere"));
  std::vector<fs::path> aside;
  for (const auto& item : fs::directory_iterator(dir))
    if (item.path().filename().string().starts_with("prefs.db.stray-") && item.path().string().ends_with("-wal"))
      aside.push_back(item.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadBytes(aside[0]) == copied) << "kept as found";
  bool said = false;
  for (const LogLine& line : Log::Since(since))
    said = said || (line.level == LogLevel::Warning && line.text.find(aside[0].string()) != std::string::npos &&
                    line.text.find("another store") != std::string::npos);
  EXPECT_TRUE(said);
  EXPECT_TRUE(MovedAside().empty());
  Reopen();
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 100);
  EXPECT_FALSE(Prefs::HasKey("OnlyElsewhere"));
}

// The store's own WAL, as a killed run leaves it, is still laid over the file, also for a store
// made before stores had ids, which gets its id on the way.
TEST_F(PrefsTest, TheStoresOwnWalLeftByAKilledRunIsApplied) {
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "a store without an id" : "a store with its id");
    Prefs::Close();
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The table as the store lays it out, with its version set but without an id.
    if (old)
      Exec(file,
           "PRAGMA journal_mode=WAL; "
           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval, sval TEXT) WITHOUT ROWID; "
           "PRAGMA user_version = 1;");
    ASSERT_TRUE(Prefs::Open(dir));
    Prefs::SetInt("VudozUdopAvailCash", 4200);
    // What a kill leaves: the file as it was and the WAL with the writes.
    const std::string wal = ReadBytes(file + "-wal");
    // Both files are read while the store is open, before Close folds the WAL in.
    const std::string main = ReadBytes(file);
    Prefs::Close();
    // The earlier bytes go back over the file Close has just completed, and the WAL is put back
    // beside it, so the value has to be recovered through the WAL.
    WriteBytes(file, main);
    WriteBytes(file + "-wal", wal);
    const std::size_t since = Log::Count();
    ASSERT_TRUE(Prefs::Open(dir));
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 4200);
    // Recovering from a kill is ordinary, so any log line here, even a harmless one, fails the
    // test.
    for (const LogLine& line : Log::Since(since)) ADD_FAILURE() << "unexpected log line: " << line.text;
    // The dot after "prefs.db" matches both the corrupt and the stray names, while the store's own
    // "prefs.db-wal" and "prefs.db-shm" pass.
    for (const auto& item : fs::directory_iterator(dir))
      EXPECT_FALSE(item.path().filename().string().starts_with("prefs.db.")) << item.path();
  }
}

TEST_F(PrefsTest, ADatabaseOfSomethingElseIsMovedAsideNotAdopted) {
  // The first has a different table altogether. The second has exactly the right table but carries
  // another application's id, so the table alone must not be enough.
  const char* others[] = {
      "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('ana', 12);",
      "PRAGMA application_id = 1234; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, "
      "fval, sval TEXT) WITHOUT ROWID;",
  };
  for (const char* sql : others) {
    SCOPED_TRACE(sql);
    Prefs::Close();
    fs::remove_all(dir);
    fs::create_directories(dir);
    Exec(file, sql);
    const std::string found = ReadBytes(file);
    const std::size_t since = Log::Count();
    ASSERT_TRUE(Prefs::Open(dir));
    EXPECT_TRUE(Prefs::All().empty());
    const std::vector<fs::path> moved = MovedAside();
    // Exec closed the database, so there is a single file to move, without WAL or shared memory.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(ReadBytes(moved[0]) == found) << "the other database is kept whole";
    EXPECT_TRUE(ErrorLoggedSince(since, "not a preference store"));
    EXPECT_TRUE(ErrorLoggedSince(since, moved[0].string()));
  }
  // A store whose making was cut short, its table laid out but not yet marked, is taken as new.
  Prefs::Close();
  fs::remove_all(dir);
  fs::create_directories(dir);
  Exec(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval, sval TEXT) WITHOUT ROWID;");
  {
    const std::size_t since = Log::Count();
    ASSERT_TRUE(Prefs::Open(dir));
    EXPECT_TRUE(MovedAside().empty());
    // With an empty fragment, any error logged since the count would fail this.
    EXPECT_FALSE(ErrorLoggedSince(since, ""));
    Prefs::SetInt("VudozUdopAvailCash", 300);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 300);
  }
  // The game's own store, written before stores carried their mark, is still its own.
  Prefs::Close();
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The set user_version is what tells this store from the half-made one above. Its row has type
  // 0, an int, and has to be read as it stands.
  Exec(file,
       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval, sval TEXT) WITHOUT ROWID; "
       "INSERT INTO prefs VALUES('VudozUdopAvailCash', 0, 4200, NULL, NULL); PRAGMA user_version = 1;");
  ASSERT_TRUE(Prefs::Open(dir));
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 4200);
  EXPECT_TRUE(MovedAside().empty());
  Reopen();
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 4200) << "and stays so once it carries the mark";
}

TEST_F(PrefsTest, AFullDiskOrAnIoErrorAtOpenLeavesTheStoreWhereItIs) {
  struct Fault {
    const char* name;
    int write;  // what every write answers
    int open;   // what every open answers
  };
  // A fault is either in the writes or in the opens; SQLITE_OK leaves the other one working.
  for (const Fault& fault : {Fault{"full disk", SQLITE_FULL, SQLITE_OK}, Fault{"write error", SQLITE_IOERR_WRITE, SQLITE_OK},
                             Fault{"open error", SQLITE_OK, SQLITE_IOERR}}) {
    SCOPED_TRACE(fault.name);
    ASSERT_TRUE(Prefs::Open(dir));
    Prefs::SetInt("VudozUdopAvailCash", 2500);
    Prefs::Close();
    // The store was closed normally, so these bytes are the complete database to compare with
    // later.
    const std::string found = ReadBytes(file);
    const std::size_t since = Log::Count();
    {
      // Put in place after the store was closed, so the next open goes through it.
      FaultyDisk disk;
      FaultyDisk::writeFault = fault.write;
      FaultyDisk::openFault = fault.open;
      EXPECT_FALSE(Prefs::Open(dir));
      EXPECT_TRUE(ErrorLoggedSince(since, "will not be saved"));
      Prefs::SetInt("VudozUdopAvailCash", 10);  // this run goes on in memory
      EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 10);
      // Closed inside the block, while the layer the store may still be using exists.
      Prefs::Close();
    }
    // A disk that cannot be written says nothing about the file. Moving it aside here would make
    // the next run start without the player's progress.
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_TRUE(ReadBytes(file) == found);
    ASSERT_TRUE(Prefs::Open(dir));
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 2500) << "the next run finds the progress";
    Prefs::Close();
  }
}

TEST_F(PrefsTest, AnUnreadableValueIsSkippedAndTheRestLoads) {
  ASSERT_TRUE(Prefs::Open(dir));
  Prefs::SetInt("good", 4);
  Prefs::Close();
  // Three rows the store would not write itself: a type it does not know, a number of 2 to the
  // 32nd, which would become 0 if cut to 32 bits, and text that SQLite keeps as text in an integer
  // column.
  Exec(file, "INSERT INTO prefs VALUES('bad type', 9, 1, NULL, NULL);"
             "INSERT INTO prefs VALUES('too wide', 0, 4294967296, NULL, NULL);"
             "INSERT INTO prefs VALUES('text as int', 0, 'seven', NULL, NULL);");
  const std::size_t since = Log::Count();
  ASSERT_TRUE(Prefs::Open(dir));
  std::vector<std::string> keys;
  for (const PrefEntry& e : Prefs::All()) keys.push_back(e.key);
  EXPECT_EQ(keys, std::vector<std::string>{"good"});
  // The skipped row is named in the log by its key.
  EXPECT_TRUE(Log::Contains("too wide", since));
  // A few bad rows do not make the file unreadable; it stays in place.
  EXPECT_TRUE(MovedAside().empty());
}

TEST_F(PrefsTest, AWriteWaitsOutABriefLockAndLogsOneItCannotWaitOut) {
  ASSERT_TRUE(Prefs::Open(dir));
  {
    SCOPED_TRACE("lock held for 50 ms");
    // The main thread waits for this before it writes, so the write is sure to meet the lock and
    // not to slip in ahead of it.
    std::promise<void> locked;
    std::thread holder([&] {
      sqlite3* other = nullptr;
      sqlite3_open(file.c_str(), &other);
      // Takes the write lock at once, without waiting for a first write.
      sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      locked.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    });
    locked.get_future().wait();
    const std::size_t since = Log::Count();
    Prefs::SetInt("brief", 1);
    holder.join();
    // The error would name the key, so its absence means that the write got through after the
    // wait.
    EXPECT_FALSE(ErrorLoggedSince(since, "brief"));
  }
  {
    SCOPED_TRACE("lock held past the writer's patience");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::size_t since = Log::Count();
    // The lock is held by this same thread and cannot be released during the call, so the write
    // has to give up by itself.
    Prefs::SetInt("held", 2);
    EXPECT_TRUE(ErrorLoggedSince(since, "held"));
    // The value is kept for this run even though the file did not get it.
    EXPECT_EQ(Prefs::GetInt("held"), 2);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Memory already holds 2, so a store that skipped unchanged values would leave the file
    // without the key.
    Prefs::SetInt("held", 2);  // the same value again: written now that the file is free
  }
  Reopen();
  EXPECT_EQ(Prefs::GetInt("brief"), 1);
  EXPECT_EQ(Prefs::GetInt("held"), 2);
}

// A delete the disk refused is made again at the store's next chance (the next write of any
// key, the same delete again, or the close), so a signed-out player's name does not come back at
// the next start.
TEST_F(PrefsTest, ADeleteThatFailedOnDiskIsMadeAgainAtTheNextChance) {
  // Each case is one occasion on which the delete has to be repeated. The last does nothing,
  // because the reopening further down closes the store.
  const struct {
    const char* name;
    std::function<void()> nextChance;
  } cases[] = {
      {"another key's write", [] { Prefs::SetInt("VudozUdopAvailCash", 10); }},
      {"the same delete again", [] { Prefs::DeleteKey("player_name"); }},
      {"another key's delete", [] { Prefs::DeleteKey("login_page_authetication_type"); }},
      {"closing the store", [] {}},
  };
  // Made before the first open so that the store's connection runs through it. The faults are off
  // until a case sets them.
  FaultyDisk disk;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Prefs::Open(dir));
    Prefs::SetString("player_name", "Ann");
    Prefs::SetInt("login_page_authetication_type", 1);
    Prefs::SetInt("VudozUdopAvailCash", 2500);
    const std::size_t since = Log::Count();
    // The fault covers the one delete and nothing else, so whatever comes next finds a working
    // disk.
    FaultyDisk::writeFault = SQLITE_FULL;
    Prefs::DeleteKey("player_name");
    FaultyDisk::writeFault = SQLITE_OK;
    EXPECT_TRUE(ErrorLoggedSince(since, "Preference delete of \"player_name\" failed"));
    // In memory the key is gone at once, whatever the disk said.
    EXPECT_FALSE(Prefs::HasKey("player_name"));
    const char* onDisk = "SELECT count(*) FROM prefs WHERE key = 'player_name'";
    // Asked through a second connection, as the store itself would already answer that the key is
    // gone.
    EXPECT_EQ(FirstRow(file, onDisk), "1") << "the failed delete left it";
    c.nextChance();
    if (std::string(c.name) != "closing the store") EXPECT_EQ(FirstRow(file, onDisk), "0") << "deleted at once";
    Reopen();
    EXPECT_FALSE(Prefs::HasKey("player_name"));
    // Only the first case writes this key again, with 10; the others leave it at 2500.
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), std::string(c.name) == "another key's write" ? 10 : 2500);
    Prefs::Close();
    Prefs::DeleteAll();
    std::error_code ec;
    // Each case starts without a database. The store was closed just before, so the files can go.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file + suffix, ec);
  }
  // A key written again after its failed delete keeps the new value.
  ASSERT_TRUE(Prefs::Open(dir));
  Prefs::SetString("player_name", "Ann");
  FaultyDisk::writeFault = SQLITE_FULL;
  Prefs::DeleteKey("player_name");
  FaultyDisk::writeFault = SQLITE_OK;
  // The new write has to cancel the pending delete. If the delete were still repeated at the write
  // of "other", "Bo" would be lost.
  Prefs::SetString("player_name", "Bo");
  Prefs::SetInt("other", 1);
  Reopen();
  EXPECT_EQ(Prefs::GetString("player_name"), "Bo");
  Prefs::Close();
}

// Write number n of the kill test: a rising counter, rolling strings of varying length, rolling
// floats, and now and then a delete (a step without a value).
struct Step {
  std::string key;
  std::optional<PrefEntry> value;
};

// Depends on n alone, so the parent can work out what the child wrote from the number it reported,
// without the data being passed between them.
Step StepFor(uint32_t n) {
  // Takes precedence over the writes below. Step 2 writes "f2", and step 62 deletes it, since 62 /
  // 31 is 2. Some of these deletes meet a key that is not there.
  if (n % 31 == 0) return {"f" + std::to_string(n / 31 % 400), std::nullopt};
  PrefEntry e;
  switch (n % 3) {
    case 0: e = IntEntry("counter", static_cast<int32_t>(n)); break;
    case 1:
      // Step 7, for example, stores "value 7" and seven x's under "name7". The changing lengths
      // make rows grow and shrink in place.
      e = StringEntry("name" + std::to_string(n % 40), "value " + std::to_string(n) + std::string(n % 97, 'x'));
      break;
    default: e = FloatEntry("f" + std::to_string(n % 400), static_cast<float>(n) / 7.0f); break;
  }
  return {e.key, e};
}

void Apply(const Step& step) {
  if (step.value) Store(*step.value);
  else Prefs::DeleteKey(step.key);
}

// Must do to the model exactly what the other Apply does to the store, or the comparison after a
// kill means nothing.
void Apply(const Step& step, Model& model) {
  if (step.value) model[step.key] = *step.value;
  else model.erase(step.key);
}

TEST_F(PrefsTest, KilledWriterLosesNoAcknowledgedWrite) {
  constexpr int kRounds = 40;
  // A fixed seed repeats the delays, though where in a write a kill lands still depends on timing.
  std::mt19937 rng(20240611);
  // Between 0 and 100 ms, so some kills can come while the child is still opening the store.
  std::uniform_int_distribution<int> killAfterUs(0, 100000);
  Model model;        // the store's contents after `done` writes
  uint32_t done = 0;  // writes the store is known to hold
  uint32_t unacknowledged = 0;
  const std::size_t since = Log::Count();

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    // The store is closed in the parent at this point; a SQLite connection must not be carried
    // over a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child only writes and reports; it never returns into the test runner.
      close(acks[0]);
      // _exit leaves without running the test runner's cleanup in the child. The codes 2 and 3
      // tell a failed open from a failed report.
      if (!Prefs::Open(dir)) _exit(2);
      for (uint32_t n = done + 1, written = 1;; ++n, ++written) {
        Apply(StepFor(n));
        // Sent only after the write has returned, which is what makes it an acknowledgement. A few
        // bytes go through a pipe whole, so a kill cannot leave half a number.
        if (write(acks[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(3);
        // Pauses now and then, as a game has between frames, let the background checkpointer
        // fold the WAL in and start it over, so kills also land inside those.
        if (written % 1000 == 0) usleep(25000);
      }
    }
    // The parent's copy of the writing end must go, or the reading loop below would never see the
    // end of the pipe and would hang.
    close(acks[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Had the child ended by itself, the round would have tested nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    uint32_t acked = done;
    uint32_t n = 0;
    // The reports wait in the pipe after the child's death. They must follow on without a gap:
    // with `done` at 500 and reports 501 to 520, `acked` ends at 520.
    while (read(acks[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
      ASSERT_EQ(n, acked + 1);
      acked = n;
    }
    close(acks[0]);

    // The write in flight at the kill may or may not have landed; every acknowledged one has.
    Model upToAcked = model;
    for (uint32_t i = done + 1; i <= acked; ++i) Apply(StepFor(i), upToAcked);
    Model oneMore = upToAcked;
    // With 520 acknowledged, the store may hold the state after 520 or after 521, and no other.
    Apply(StepFor(acked + 1), oneMore);

    ASSERT_TRUE(Prefs::Open(dir));
    const std::vector<PrefEntry> got = Prefs::All();
    // Checks the structure of the file itself, which can be damaged even where the values read
    // back correctly.
    EXPECT_EQ(FirstRow(file, "PRAGMA integrity_check"), "ok");
    // If the extra step changes nothing, such as a delete of a missing key, both models match and
    // this branch is taken. The next round then repeats that step without harm.
    if (Difference(got, upToAcked).empty()) {
      model = std::move(upToAcked);
      done = acked;
    } else {
      // Neither state fits: an acknowledged write was lost or something else crept in. The message
      // shows the difference from the acknowledged state.
      ASSERT_EQ(Difference(got, oneMore), "") << "acknowledged " << acked << " writes; "
                                              << Difference(got, upToAcked);
      model = std::move(oneMore);
      // The write in flight did land, so the next round's child has to begin after it.
      done = acked + 1;
      ++unacknowledged;
    }
    // Closed before the next round forks and its child opens the same files.
    Prefs::Close();
  }
  // Covers the parent's openings in all rounds; the child's log lines are in its own memory and
  // are gone with it.
  EXPECT_FALSE(ErrorLoggedSince(since, ""));
  EXPECT_TRUE(MovedAside().empty());
  EXPECT_GT(done, 1000u) << "too few writes to mean much";
  std::printf("[   INFO   ] %d kills, %u writes survived, %u landed without acknowledgement\n", kRounds, done,
              unacknowledged);
}

}  // namespace
