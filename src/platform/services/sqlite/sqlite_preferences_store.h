#pragma once

#include <filesystem>
#include <string>

#include "platform/services/preferences_store.h"

struct sqlite3;

namespace pb {

// The preferences in "<folder>/preferences.sqlite", in write-ahead mode.
// Opening it sets a damaged file aside (renamed, with its -wal and -shm
// files) for an empty one, reads a file that cannot be written as it is, and
// leaves no half-made file behind; a write returns once it is durable. No
// call waits on the file for more than a few milliseconds.
class SqlitePreferencesStore : public PreferencesStore {
 public:
  SqlitePreferencesStore(std::filesystem::path folder, Log& log);
  ~SqlitePreferencesStore() override;
  SqlitePreferencesStore(const SqlitePreferencesStore&) = delete;
  SqlitePreferencesStore& operator=(const SqlitePreferencesStore&) = delete;

  std::string where() const override { return file_.string(); }
  StoreStatus open(PreferenceValues& values) override;
  StoreStatus reopen(PreferenceValues& values) override;
  StoreStatus write(const PreferenceChanges& changes) override;
  void compact() override;

  const std::filesystem::path& file() const { return file_; }

 private:
  int openFile();
  bool openReadOnly(PreferenceValues& values);
  int loadValues(PreferenceValues& values);
  bool readSnapshot(PreferenceValues& values);
  // False when the file stays where it is.
  bool setAside(const std::string& why);
  void closeDb();
  StoreStatus status(int rc) const;

  std::filesystem::path folder_;
  std::filesystem::path file_;
  Log& log_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;  // opened for reading only
};

}  // namespace pb
