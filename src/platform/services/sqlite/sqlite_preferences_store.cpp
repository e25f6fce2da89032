#include "platform/services/sqlite/sqlite_preferences_store.h"

#include <sqlite3.h>

#include <system_error>

#include "platform/services/log.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace pb {
namespace {

constexpr int kBusyMs = 2;  // the longest a call waits for another program's lock

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  int rc = SQLITE_OK;
  Statement(sqlite3* db, const char* sql) {
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) stmt = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt); }
  void text(int i, std::string_view s) {
    sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
};

// A page's files live in memory; its preferences folder is copied to the
// browser's IndexedDB after every saved change, so that a reload or a closed
// tab loses nothing. A copy asked for while one runs follows it.
void keepInBrowser() {
#if defined(__EMSCRIPTEN__)
  EM_ASM({
    if (Module.pbPrefsSyncing) {
      Module.pbPrefsSyncAgain = true;
      return;
    }
    Module.pbPrefsSyncing = true;
    var done = function(e) {
      if (e) err("picturebook: the preferences cannot be kept in the browser: " + e);
      if (Module.pbPrefsSyncAgain) {
        Module.pbPrefsSyncAgain = false;
        FS.syncfs(false, done);
        return;
      }
      Module.pbPrefsSyncing = false;
      Module.pbPrefsSynced = (Module.pbPrefsSynced || 0) + 1;
    };
    FS.syncfs(false, done);
  });
#endif
}

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
    " ival INTEGER, fval REAL, sval TEXT)";

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }
bool isDamaged(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

// The file's path as an SQLite URI.
std::string fileUri(const std::filesystem::path& file) {
  std::string uri = "file:";
  for (char ch : file.string()) {
    if (ch == '%' || ch == '?' || ch == '#') {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[static_cast<unsigned char>(ch) >> 4];
      uri += hex[ch & 15];
    } else {
      uri += ch;
    }
  }
  return uri;
}

std::filesystem::path withSuffix(std::filesystem::path p, const char* suffix) {
  p += suffix;
  return p;
}

// PRAGMA quick_check reads every page, so a damaged file is found at the
// start and not in the middle of the game.
int quickCheck(sqlite3* db) {
  Statement check(db, "PRAGMA quick_check");
  if (!check.stmt) return check.rc;
  int rc = sqlite3_step(check.stmt);
  if (rc != SQLITE_ROW) return rc;
  auto* res = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
  return res && std::string_view(res) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
}

}  // namespace

std::unique_ptr<PreferencesStore> platformPreferencesStore(const std::filesystem::path& folder,
                                                           Log& log) {
  return std::make_unique<SqlitePreferencesStore>(folder, log);
}

SqlitePreferencesStore::SqlitePreferencesStore(std::filesystem::path folder, Log& log)
    : folder_(std::move(folder)), file_(folder_ / "preferences.sqlite"), log_(log) {}

SqlitePreferencesStore::~SqlitePreferencesStore() { closeDb(); }

void SqlitePreferencesStore::closeDb() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

StoreStatus SqlitePreferencesStore::status(int rc) const {
  if (rc == SQLITE_OK) return {};
  return {isBusy(rc) ? StoreStatus::Kind::Busy : StoreStatus::Kind::Failed, rc, sqlite3_errstr(rc)};
}

StoreStatus SqlitePreferencesStore::open(PreferenceValues& values) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // Only a plain file is a store: SQLite would make its journal next to
  // whatever a link points at, and a device is no place for preferences.
  auto type = std::filesystem::symlink_status(file_, ec).type();
  if (type != std::filesystem::file_type::not_found &&
      type != std::filesystem::file_type::regular && type != std::filesystem::file_type::none) {
    log_.error("preferences store " + file_.string() +
               " is not a regular file; keeping preferences in memory");
    return {StoreStatus::Kind::Failed, SQLITE_CANTOPEN, "not a regular file"};
  }
  bool existed = std::filesystem::exists(file_, ec);
  int rc = openFile();
  if (rc == SQLITE_OK) rc = loadValues(values);
  if (isDamaged(rc)) {
    if (!setAside(sqlite3_errstr(rc))) return status(rc);  // in memory
    existed = false;
    rc = openFile();
    if (rc == SQLITE_OK) rc = loadValues(values);
  }
  if (rc == SQLITE_OK) return {};
  if (isBusy(rc)) {
    closeDb();
    StoreStatus busy = status(rc);
    busy.snapshot = readSnapshot(values);
    return busy;
  }
  closeDb();
  if (!existed) {
    // Whatever this attempt made is incomplete: leave nothing behind.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(withSuffix(file_, suffix), ec);
  } else if (openReadOnly(values)) {
    return {StoreStatus::Kind::ReadOnly, SQLITE_READONLY, sqlite3_errstr(SQLITE_READONLY)};
  }
  log_.error("preferences store " + file_.string() + " cannot be made (" + sqlite3_errstr(rc) +
             "); keeping preferences in memory");
  return status(rc);
}

StoreStatus SqlitePreferencesStore::reopen(PreferenceValues& values) {
  int rc = openFile();
  if (rc == SQLITE_OK) rc = loadValues(values);
  if (rc != SQLITE_OK && !isBusy(rc)) closeDb();
  return status(rc);
}

// Opens the file for reading and writing; the first failing step's code.
int SqlitePreferencesStore::openFile() {
  closeDb();
  readOnly_ = false;
  std::error_code ec;
  if (std::filesystem::exists(file_, ec)) {
    // Checked through a connection that only reads: closing one that writes
    // on a damaged file would delete the -wal file that belongs to it.
    sqlite3* probe = nullptr;
    int rc = sqlite3_open_v2(fileUri(file_).c_str(), &probe, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                             nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(probe, kBusyMs);
      rc = quickCheck(probe);
    }
    sqlite3_close(probe);
    if (rc != SQLITE_OK) return rc;
  }
  int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_busy_timeout(db_, kBusyMs);
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema}) {
    rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  // journal_mode answers with the mode it could set; a folder that cannot
  // hold the -wal file leaves it as it was.
  {
    Statement mode(db_, "PRAGMA journal_mode");
    if (!mode.stmt) return mode.rc;
    if (sqlite3_step(mode.stmt) != SQLITE_ROW) return sqlite3_errcode(db_);
    auto* res = reinterpret_cast<const char*>(sqlite3_column_text(mode.stmt, 0));
    if (!res || std::string_view(res) != "wal") return SQLITE_READONLY;
  }
  return SQLITE_OK;
}

// A file that cannot be written, read as it is.
bool SqlitePreferencesStore::openReadOnly(PreferenceValues& values) {
  closeDb();
  // A store in write-ahead mode needs its -shm file; in a folder where that
  // cannot be made, the file is read as it stands.
  for (std::string uri : {fileUri(file_), fileUri(file_) + "?immutable=1"}) {
    if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
      sqlite3_busy_timeout(db_, kBusyMs);
      readOnly_ = true;
      if (loadValues(values) == SQLITE_OK) return true;
    }
    closeDb();
  }
  readOnly_ = false;
  return false;
}

// Reads every value of the file.
int SqlitePreferencesStore::loadValues(PreferenceValues& values) {
  Statement st(db_, "SELECT key, kind, ival, fval, sval FROM prefs");
  if (!st.stmt) return st.rc;
  PreferenceValues read;
  // Keys and texts are read with their full length: one with a NUL byte in
  // it is not cut there.
  auto text = [&](int column) {
    auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, column));
    return t ? std::string(t, size_t(sqlite3_column_bytes(st.stmt, column))) : std::string();
  };
  int rc;
  while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(st.stmt, 0) == SQLITE_NULL) continue;
    PreferenceValue v;
    v.kind = static_cast<PreferenceValue::Kind>(sqlite3_column_int(st.stmt, 1));
    v.i = sqlite3_column_int64(st.stmt, 2);
    v.f = sqlite3_column_double(st.stmt, 3);
    v.s = text(4);
    read[text(0)] = std::move(v);
  }
  if (rc != SQLITE_DONE) return rc;
  values = std::move(read);
  return SQLITE_OK;
}

// The values of a file another program holds locked, read from the file as
// it stands.
bool SqlitePreferencesStore::readSnapshot(PreferenceValues& values) {
  sqlite3* db = nullptr;
  bool read = false;
  if (sqlite3_open_v2((fileUri(file_) + "?immutable=1").c_str(), &db,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    std::swap(db, db_);
    read = loadValues(values) == SQLITE_OK;
    std::swap(db, db_);
  }
  sqlite3_close(db);
  return read;
}

bool SqlitePreferencesStore::setAside(const std::string& why) {
  closeDb();
  std::error_code ec;
  std::filesystem::path aside;
  for (int n = 1;; ++n) {
    aside = withSuffix(file_, (".unreadable-" + std::to_string(n)).c_str());
    if (!std::filesystem::exists(aside, ec)) break;
  }
  // The -wal and -shm files belong to the file and move with it: a new store
  // must not start with the old one's log, and nothing is deleted.
  for (const char* suffix : {"-wal", "-shm"}) {
    auto extra = withSuffix(file_, suffix);
    if (!std::filesystem::exists(extra, ec)) continue;
    std::filesystem::rename(extra, withSuffix(aside, suffix), ec);
    if (ec) break;
  }
  if (!ec) std::filesystem::rename(file_, aside, ec);
  if (ec) {
    log_.error("preferences store " + file_.string() + " is unreadable (" + why +
               ") and cannot be set aside (" + ec.message() + "); keeping preferences in memory");
    return false;
  }
  log_.error("preferences store " + file_.string() + " is unreadable (" + why + "); set aside as " +
             aside.filename().string() + ", starting with empty preferences");
  return true;
}

// Writes the changes in one transaction.
StoreStatus SqlitePreferencesStore::write(const PreferenceChanges& changes) {
  if (!db_ || readOnly_) return status(SQLITE_READONLY);
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return status(rc);
  auto run = [&]() -> int {
    Statement put(db_,
                  "INSERT INTO prefs(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
                  "ON CONFLICT(key) DO UPDATE SET kind=?2, ival=?3, fval=?4, sval=?5");
    Statement del(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!put.stmt) return put.rc;
    if (!del.stmt) return del.rc;
    for (auto& [key, v] : changes) {
      sqlite3_stmt* st = v ? put.stmt : del.stmt;
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (v) {
        sqlite3_bind_int(st, 2, static_cast<int>(v->kind));
        sqlite3_bind_int64(st, 3, v->i);
        sqlite3_bind_double(st, 4, v->f);
        sqlite3_bind_text(st, 5, v->s.data(), static_cast<int>(v->s.size()), SQLITE_TRANSIENT);
      }
      int r = sqlite3_step(st);
      if (r != SQLITE_DONE) return r;
    }
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  };
  rc = run();
  if (rc != SQLITE_OK)
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  else
    keepInBrowser();
  return status(rc);
}

void SqlitePreferencesStore::compact() {
  if (db_ && !readOnly_) {
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    keepInBrowser();
  }
}

}  // namespace pb
