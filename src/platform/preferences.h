#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace pb {

class Log;

// The per-user preferences store: integers, floats and texts under text keys,
// kept in an SQLite file. Every write is committed before it returns, so a
// write that has returned survives the process being killed. A store file
// that cannot be read is set aside (renamed) and replaced by an empty store,
// with one error line in the log.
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

  const std::filesystem::path& file() const { return file_; }

 private:
  enum class Kind { Int = 1, Float = 2, Text = 3 };
  bool openFile();
  void openMemory();
  void setAside(const std::string& why);
  void exec(const char* sql);
  void put(std::string_view key, Kind kind, long long i, double f, std::string_view s);
  struct Value {
    Kind kind;
    long long i;
    double f;
    std::string s;
  };
  std::optional<Value> read(std::string_view key) const;

  std::filesystem::path file_;
  Log& log_;
  sqlite3* db_ = nullptr;
};

}  // namespace pb
