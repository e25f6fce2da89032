#include "platform/services/preferences.h"

#include <sqlite3.h>

#include <system_error>

#include "platform/services/log.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace pb {
namespace {

constexpr int kBusyMs = 2;        // the longest a call waits for another program's lock
constexpr int kRetryFrames = 60;  // after other errors, try again about once a second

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

#if defined(__EMSCRIPTEN__)
// A page's files live in memory; its preferences folder is copied to the
// browser's IndexedDB after every saved change, so that a reload or a closed
// tab loses nothing. A copy asked for while one runs follows it.
void keepInBrowser() {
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
}
#endif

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

Preferences::Preferences(const std::filesystem::path& folder, Log& log) : log_(log) {
  if (folder.empty()) {
    loaded_ = memoryOnly_ = true;
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  file_ = folder / "preferences.sqlite";
  bool existed = std::filesystem::exists(file_, ec);
  int rc = openFile();
  if (rc == SQLITE_OK) rc = loadValues();
  if (isDamaged(rc)) {
    setAside(sqlite3_errstr(rc));
    if (std::filesystem::exists(file_, ec)) {  // not set aside: in memory
      memoryOnly_ = true;
      return;
    }
    existed = false;
    rc = openFile();
    if (rc == SQLITE_OK) rc = loadValues();
  }
  if (rc == SQLITE_OK) return;
  if (isBusy(rc)) {
    // retryPending opens, reads and writes it once the lock is gone.
    lastError_ = rc;
    log_.error("preferences store " + file_.string() +
               " is locked by another program; running on defaults and saving when it is free");
    return;
  }
  closeDb();
  if (!existed) {
    // Whatever this attempt made is incomplete: leave nothing behind.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(withSuffix(file_, suffix), ec);
  } else if (openReadOnly()) {
    return;
  }
  memoryOnly_ = true;
  log_.error("preferences store " + file_.string() + " cannot be made (" + sqlite3_errstr(rc) +
             "); keeping preferences in memory");
}

Preferences::~Preferences() { closeDb(); }

void Preferences::closeDb() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Opens the file for reading and writing; the first failing step's code.
int Preferences::openFile() {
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
bool Preferences::openReadOnly() {
  closeDb();
  // A store in write-ahead mode needs its -shm file; in a folder where that
  // cannot be made, the file is read as it stands.
  for (std::string uri : {fileUri(file_), fileUri(file_) + "?immutable=1"}) {
    if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
      sqlite3_busy_timeout(db_, kBusyMs);
      readOnly_ = true;
      if (loadValues() == SQLITE_OK) return true;
    }
    closeDb();
  }
  readOnly_ = false;
  return false;
}

// Reads every value of the file into memory, keeping changes not saved yet.
int Preferences::loadValues() {
  Statement st(db_, "SELECT key, kind, ival, fval, sval FROM prefs");
  if (!st.stmt) return st.rc;
  std::map<std::string, Value, std::less<>> read;
  int rc;
  while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
    auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0));
    if (!key) continue;
    Value v;
    v.kind = static_cast<Kind>(sqlite3_column_int(st.stmt, 1));
    v.i = sqlite3_column_int64(st.stmt, 2);
    v.f = sqlite3_column_double(st.stmt, 3);
    auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 4));
    v.s = t ? t : "";
    read[key] = std::move(v);
  }
  if (rc != SQLITE_DONE) return rc;
  if (!clearPending_)
    for (auto& [key, v] : read)
      if (!pending_.count(key)) values_[key] = std::move(v);
  loaded_ = true;
  return SQLITE_OK;
}

void Preferences::setAside(const std::string& why) {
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
    return;
  }
  log_.error("preferences store " + file_.string() + " is unreadable (" + why + "); set aside as " +
             aside.filename().string() + ", starting with empty preferences");
}

std::optional<Preferences::Value> Preferences::find(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void Preferences::change(std::string_view key, std::optional<Value> value) {
  if (value)
    values_.insert_or_assign(std::string(key), *value);
  else if (auto it = values_.find(key); it != values_.end())
    values_.erase(it);
  pending_.insert_or_assign(std::string(key), std::move(value));
  flush();
}

// Writes the pending changes in one transaction; the first failing code.
int Preferences::writePending() {
  if (!db_ || readOnly_) return SQLITE_READONLY;
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  auto run = [&]() -> int {
    if (clearPending_) {
      int r = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
      if (r != SQLITE_OK) return r;
    }
    Statement put(db_,
                  "INSERT INTO prefs(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
                  "ON CONFLICT(key) DO UPDATE SET kind=?2, ival=?3, fval=?4, sval=?5");
    Statement del(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!put.stmt) return put.rc;
    if (!del.stmt) return del.rc;
    for (auto& [key, v] : pending_) {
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
  if (rc != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
  }
  pending_.clear();
  clearPending_ = false;
#if defined(__EMSCRIPTEN__)
  keepInBrowser();
#endif
  return SQLITE_OK;
}

void Preferences::flush() {
  if (memoryOnly_) {
    // In memory only: nothing to write to.
    pending_.clear();
    clearPending_ = false;
    return;
  }
  if (!loaded_ || readOnly_ || retryIn_ > 0) {
    if (readOnly_) trouble(SQLITE_READONLY, "cannot be written");
    return;  // retryPending writes it when it can
  }
  int rc = writePending();
  if (rc == SQLITE_OK)
    lastError_ = 0;
  else
    trouble(rc, isBusy(rc) ? "is locked by another program" : "cannot be written");
}

void Preferences::retryPending() {
  if (memoryOnly_ || readOnly_ || (loaded_ && !hasUnsaved())) return;
  if (retryIn_ > 0) {
    --retryIn_;
    return;
  }
  if (!loaded_) {
    int rc = openFile();
    if (rc == SQLITE_OK) rc = loadValues();
    if (rc != SQLITE_OK) {
      if (!isBusy(rc)) {  // not a lock after all: memory for this run
        closeDb();
        memoryOnly_ = true;
      }
      trouble(rc, isBusy(rc) ? "is locked by another program" : "cannot be opened");
      return;
    }
  }
  if (hasUnsaved()) flush();
}

// One line per cause: a lock keeps the changes for the next frame, other
// errors for a later try.
void Preferences::trouble(int rc, const std::string& what) {
  retryIn_ = isBusy(rc) ? 0 : kRetryFrames;
  if (rc == lastError_) return;
  lastError_ = rc;
  std::string why = isBusy(rc) ? "" : std::string(" (") + sqlite3_errstr(rc) + ")";
  log_.error("preferences store " + file_.string() + " " + what + why +
             "; changes are kept in memory" + (readOnly_ || memoryOnly_ ? "" : " and saved later"));
}

// A key holds one kind of value; asking for another kind gives the fallback,
// as a typed store would.
int Preferences::getInt(std::string_view key, int fallback) const {
  auto v = find(key);
  return v && v->kind == Kind::Int ? static_cast<int>(v->i) : fallback;
}
float Preferences::getFloat(std::string_view key, float fallback) const {
  auto v = find(key);
  return v && v->kind == Kind::Float ? static_cast<float>(v->f) : fallback;
}
std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
  auto v = find(key);
  return v && v->kind == Kind::Text ? v->s : std::string(fallback);
}
bool Preferences::hasKey(std::string_view key) const { return values_.count(key) > 0; }
void Preferences::setInt(std::string_view key, int value) {
  change(key, Value{Kind::Int, value, 0, {}});
}
void Preferences::setFloat(std::string_view key, float value) {
  change(key, Value{Kind::Float, 0, value, {}});
}
void Preferences::setString(std::string_view key, std::string_view value) {
  change(key, Value{Kind::Text, 0, 0, std::string(value)});
}
void Preferences::deleteKey(std::string_view key) { change(key, std::nullopt); }
void Preferences::deleteAll() {
  values_.clear();
  pending_.clear();
  clearPending_ = true;
  flush();
}
void Preferences::save() {
  if (db_ && !readOnly_ && loaded_)
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace pb
