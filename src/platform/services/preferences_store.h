#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace pb {

class Log;

// One stored value: an integer, a float or a text.
struct PreferenceValue {
  enum class Kind { Int = 1, Float = 2, Text = 3 };
  Kind kind = Kind::Int;
  long long i = 0;
  double f = 0;
  std::string s;
};

using PreferenceValues = std::map<std::string, PreferenceValue, std::less<>>;
// Changes for one write: the newest value per key, nothing for a deleted key.
using PreferenceChanges = std::map<std::string, std::optional<PreferenceValue>, std::less<>>;

// How a store call went.
struct StoreStatus {
  enum class Kind {
    Ok,
    Busy,      // another program holds the store; try again next frame
    ReadOnly,  // read, but nothing can be written this run
    Failed,    // not now (a write), or not at all this run (opening)
  };
  Kind kind = Kind::Ok;
  int code = 0;     // the store's own number for the cause; 0 with Ok
  std::string why;  // the cause in words
  // Busy when opening: the values were read as the file stands, without a
  // lock (what the other program has not folded into it yet is not seen).
  bool snapshot = false;

  bool ok() const { return kind == Kind::Ok; }
  bool busy() const { return kind == Kind::Busy; }
};

// Where the preferences are kept: SQLite on every platform (services/sqlite),
// or memory. Preferences holds the values the game reads, keeps the writes a
// store could not take and says what went wrong; a store only reads and
// writes, and logs the troubles of opening only it can know about.
class PreferencesStore {
 public:
  virtual ~PreferencesStore() = default;

  // Where the values are kept, for log lines.
  virtual std::string where() const = 0;
  // Opens the store when the game starts and reads every value. Ok: read and
  // writable; ReadOnly: read; Busy: another program holds it (reopen later;
  // with `snapshot`, what it holds now was read); Failed: nothing can be
  // stored this run (the store has said why).
  virtual StoreStatus open(PreferenceValues& values) = 0;
  // After a Busy open: Ok (read), Busy again, or Failed for this run.
  virtual StoreStatus reopen(PreferenceValues& values) = 0;
  // Writes the changes in one go, all or none. Ok means they survive the
  // process being killed.
  virtual StoreStatus write(const PreferenceChanges& changes) = 0;
  // Writes are already durable; folds a log the store keeps into its file.
  virtual void compact() {}
};

// A store in memory, for tests and for a game given no preferences folder.
class MemoryPreferencesStore : public PreferencesStore {
 public:
  std::string where() const override { return "in memory"; }
  StoreStatus open(PreferenceValues& values) override { return reopen(values); }
  StoreStatus reopen(PreferenceValues& values) override {
    values = values_;
    return {};
  }
  StoreStatus write(const PreferenceChanges& changes) override;
  // What was written.
  const PreferenceValues& values() const { return values_; }

 private:
  PreferenceValues values_;
};

// The store of this platform's build in `folder` (services/sqlite).
std::unique_ptr<PreferencesStore> platformPreferencesStore(const std::filesystem::path& folder,
                                                           Log& log);

}  // namespace pb
