#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/preferences_store.h"

namespace pb {

class Log;

// The per-user preferences: integers, floats and texts under text keys,
// kept in a store (SQLite; memory in tests) and read from a copy in memory.
//
// A write goes to the store before it returns (so it survives the process
// being killed) unless the store cannot take it now: then it is kept, the
// newest value per key winning, and retried once a frame (retryPending)
// until it goes through. No call waits on the store for more than a few
// milliseconds. Nothing is ever deleted and every trouble gives one log line:
//   - a damaged file is set aside (renamed, with its -wal and -shm files) and
//     replaced by an empty store;
//   - a file another program holds locked is left as it is; the game runs on
//     the values the file holds, and saves when the lock is gone;
//   - a file that cannot be written (read-only folder, full disk) is read,
//     and changes stay in memory for this run; a store that could not be
//     made leaves no half-made file behind;
//   - changes still not written at exit are tried once more, and those that
//     cannot be are named in the log;
//   - a "preferences.sqlite" that is not a regular file (a link, a device)
//     is not opened: preferences are kept in memory.
class Preferences {
 public:
  // Opens or creates the platform's store in `folder` (SQLite:
  // "<folder>/preferences.sqlite"); an empty folder means a store in memory.
  Preferences(const std::filesystem::path& folder, Log& log);
  Preferences(std::unique_ptr<PreferencesStore> store, Log& log);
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
  // Writes are already durable; this folds the store's log into its file.
  void save();

  // Tries again to write what the store could not take; the engine calls it
  // once a frame. Cheap when everything is saved.
  void retryPending();
  // Changes that are not in the store yet.
  bool hasUnsaved() const { return !pending_.empty(); }

 private:
  using Value = PreferenceValue;
  using Kind = PreferenceValue::Kind;

  void start();
  void take(PreferenceValues& read);
  void change(std::string_view key, std::optional<Value> value);
  void flush();
  void trouble(const StoreStatus& status, const std::string& what);
  std::optional<Value> find(std::string_view key) const;

  std::unique_ptr<PreferencesStore> store_;
  Log& log_;
  bool readOnly_ = false;    // the store was read and takes nothing
  bool memoryOnly_ = false;  // the store failed: nothing will be written
  bool loaded_ = false;      // values_ holds what the store held
  StoreStatus readOnlyStatus_;
  PreferenceValues values_;
  // Changes not in the store yet.
  PreferenceChanges pending_;
  int lastError_ = 0;  // the store's code for why the last write did not go through, 0 when it did
  int retryIn_ = 0;    // frames until the next try after an error other than a lock
};

}  // namespace pb
