#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace pb {

class Log;

// The per-user preferences store: integers, floats and texts under text keys,
// kept in an SQLite file and read from a copy in memory.
//
// A write goes to the file before it returns (so it survives the process
// being killed) unless the file cannot take it now: then it is kept, the
// newest value per key winning, and retried once a frame (retryPending)
// until it goes through. No call waits on the file for more than a few
// milliseconds. Nothing is ever deleted and every trouble gives one log line:
//   - a damaged file is set aside (renamed, with its -wal and -shm files) and
//     replaced by an empty store;
//   - a file another program holds locked is left as it is; the game runs on
//     the values it could read, and saves when the lock is gone;
//   - a file that cannot be written (read-only folder, full disk) is read,
//     and changes stay in memory for this run; a store that could not be
//     made leaves no half-made file behind.
class Preferences {
 public:
  // Opens or creates "<folder>/preferences.sqlite"; an empty folder means a
  // store in memory only.
  Preferences(const std::filesystem::path& folder, Log& log);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0.0f) const;
  std::string getString(std::string_view key, std::string_view fallback = "") const;
  bool hasKey(std::string_view key) const;
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  void deleteKey(std::string_view key);
  void deleteAll();
  // Writes are already durable; this folds the write-ahead log into the file.
  void save();

  // Tries again to write what the file could not take; the engine calls it
  // once a frame. Cheap when everything is saved.
  void retryPending();
  // Changes that are not in the file yet.
  bool hasUnsaved() const { return clearPending_ || !pending_.empty(); }

  const std::filesystem::path& file() const { return file_; }

 private:
  enum class Kind { Int = 1, Float = 2, Text = 3 };
  struct Value {
    Kind kind;
    long long i = 0;
    double f = 0;
    std::string s;
  };

  int openFile();
  bool openReadOnly();
  int loadValues();
  void setAside(const std::string& why);
  void closeDb();
  void change(std::string_view key, std::optional<Value> value);
  int writePending();
  void flush();
  void trouble(int rc, const std::string& what);
  std::optional<Value> find(std::string_view key) const;

  std::filesystem::path file_;
  Log& log_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;    // opened for reading only: nothing will be written
  bool memoryOnly_ = false;  // no file: nothing will be written
  bool loaded_ = false;      // values_ holds what the file held
  std::map<std::string, Value, std::less<>> values_;
  // Changes not in the file yet: the newest value per key, nothing for a
  // deleted key; clearPending_ when every key is to go first.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  bool clearPending_ = false;
  int lastError_ = 0;  // why the last write did not go through, 0 when it did
  int retryIn_ = 0;    // frames until the next try after an error other than a lock
};

}  // namespace pb
