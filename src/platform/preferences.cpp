/*
 * Keeps typed preferences in one SQLite table, a row per key. The constructor tries the file, then
 * a fresh file after setting the old one aside, then memory. Setters go through put and getters
 * through read, which prepare a statement for each call. Later errors don't reach the caller:
 * writes that fail in put are logged, and reads that fail give the fallback.
 */
#include "platform/preferences.h"

#include <sqlite3.h>

#include <system_error>

#include "platform/log.h"

namespace pb {
namespace {

// Owns a prepared statement for one scope. `stmt` is null when preparing failed, so callers test
// it first; finalizing null does nothing.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt); }
  // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, so the view need not
  // outlive the call. A view with a null pointer binds SQL NULL.
  void text(int i, std::string_view s) {
    sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
};

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
    " ival INTEGER, fval REAL, sval TEXT)";

}  // namespace

Preferences::Preferences(const std::filesystem::path& folder, Log& log) : log_(log) {
  if (folder.empty()) {
    openMemory();
    return;
  }
  // A failure here is not handled on its own; it shows when openFile cannot open the file.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  file_ = folder / "preferences.sqlite";
  if (!openFile()) {
    // The message becomes a std::string before setAside runs, which matters because closing the
    // connection frees SQLite's own copy.
    setAside(db_ ? sqlite3_errmsg(db_) : "cannot open");
    if (!openFile()) {
      log_.error("preferences store " + file_.string() +
                 " cannot be written; keeping them in memory");
      openMemory();
    }
  }
}

Preferences::~Preferences() {
  if (db_) sqlite3_close(db_);
}

// On failure db_ may stay open, so the constructor can still ask it for the error; whoever runs
// next closes it.
bool Preferences::openFile() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    return false;
  sqlite3_busy_timeout(db_, 2000);
  // quick_check reads every page, so a damaged file is found here and not in
  // the middle of the game.
  {
    // The inner block finalizes this statement before the journal mode is set, since SQLite cannot
    // switch to WAL while a read is still open.
    Statement check(db_, "PRAGMA quick_check");
    if (!check.stmt || sqlite3_step(check.stmt) != SQLITE_ROW) return false;
    auto* res = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
    if (!res || std::string_view(res) != "ok") return false;
  }
  if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  // In WAL mode this syncs at checkpoints and not at each commit. Commits survive a killed
  // process, but a power cut can lose the latest ones.
  if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  // CREATE TABLE IF NOT EXISTS accepts an existing table of any layout, so this checks that `kind`
  // can be read. SQLITE_DONE just means an empty table.
  Statement probe(db_, "SELECT kind FROM prefs LIMIT 1");
  if (!probe.stmt) return false;
  int rc = sqlite3_step(probe.stmt);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

void Preferences::openMemory() {
  if (db_) sqlite3_close(db_);
  sqlite3_open(":memory:", &db_);
  // A memory database starts without tables, so the schema is needed on each opening.
  exec(kSchema);
}

// The connection is closed before its file is renamed. The number rises until a name is free, so
// earlier set-aside files are kept.
void Preferences::setAside(const std::string& why) {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  std::error_code ec;
  std::filesystem::path aside;
  for (int n = 1;; ++n) {
    aside = file_;
    aside += ".unreadable-" + std::to_string(n);
    if (!std::filesystem::exists(aside, ec)) break;
  }
  std::filesystem::rename(file_, aside, ec);
  // These side files belong to the old database and must not be matched with the new one under the
  // same name.
  for (const char* extra : {"-wal", "-shm"}) {
    auto p = file_;
    p += extra;
    std::filesystem::remove(p, ec);
  }
  log_.error("preferences store " + file_.string() + " is unreadable (" + why + "); set aside as " +
             aside.filename().string() + ", starting with empty preferences");
}

void Preferences::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    log_.error(std::string("preferences store: ") + (err ? err : "error"));
    // SQLite allocates the message, so it must be freed with sqlite3_free.
    sqlite3_free(err);
  }
}

// Inserts or overwrites in one statement. Kind and all three value columns are replaced together,
// so a key can change kind without keeping its old value.
void Preferences::put(std::string_view key, Kind kind, long long i, double f, std::string_view s) {
  Statement st(db_,
               "INSERT INTO prefs(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
               "ON CONFLICT(key) DO UPDATE SET kind=?2, ival=?3, fval=?4, sval=?5");
  if (!st.stmt) {
    log_.error(std::string("preferences store: ") + sqlite3_errmsg(db_));
    return;
  }
  st.text(1, key);
  sqlite3_bind_int(st.stmt, 2, static_cast<int>(kind));
  sqlite3_bind_int64(st.stmt, 3, i);
  sqlite3_bind_double(st.stmt, 4, f);
  st.text(5, s);
  if (sqlite3_step(st.stmt) != SQLITE_DONE)
    log_.error(std::string("preferences store: ") + sqlite3_errmsg(db_));
}

std::optional<Preferences::Value> Preferences::read(std::string_view key) const {
  Statement st(db_, "SELECT kind, ival, fval, sval FROM prefs WHERE key = ?1");
  if (!st.stmt) return std::nullopt;
  st.text(1, key);
  if (sqlite3_step(st.stmt) != SQLITE_ROW) return std::nullopt;
  Value v;
  v.kind = static_cast<Kind>(sqlite3_column_int(st.stmt, 0));
  v.i = sqlite3_column_int64(st.stmt, 1);
  v.f = sqlite3_column_double(st.stmt, 2);
  // The pointer is valid only until the statement is finalized, so the text is copied into the
  // Value. NULL, as stored for numbers, becomes an empty string.
  auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 3));
  v.s = t ? t : "";
  return v;
}

// A key holds one kind of value; asking for another kind gives the fallback,
// as a typed store would.
int Preferences::getInt(std::string_view key, int fallback) const {
  auto v = read(key);
  return v && v->kind == Kind::Int ? static_cast<int>(v->i) : fallback;
}
float Preferences::getFloat(std::string_view key, float fallback) const {
  auto v = read(key);
  return v && v->kind == Kind::Float ? static_cast<float>(v->f) : fallback;
}
std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
  auto v = read(key);
  return v && v->kind == Kind::Text ? v->s : std::string(fallback);
}
// True for a key of any kind: after setFloat("x", 2), hasKey("x") is true although getInt("x", 7)
// gives 7.
bool Preferences::hasKey(std::string_view key) const { return read(key).has_value(); }
void Preferences::setInt(std::string_view key, int value) { put(key, Kind::Int, value, 0, {}); }
void Preferences::setFloat(std::string_view key, float value) {
  put(key, Kind::Float, 0, value, {});
}
void Preferences::setString(std::string_view key, std::string_view value) {
  put(key, Kind::Text, 0, 0, value);
}
void Preferences::deleteKey(std::string_view key) {
  Statement st(db_, "DELETE FROM prefs WHERE key = ?1");
  if (!st.stmt) return;
  st.text(1, key);
  sqlite3_step(st.stmt);
}
void Preferences::deleteAll() { exec("DELETE FROM prefs"); }
// A passive checkpoint moves what it can without waiting for other connections. A store made
// without a folder has an empty file_ and skips it.
void Preferences::save() {
  if (!file_.empty())
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace pb
