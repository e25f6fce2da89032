#include "platform/services/preferences.h"

#include "platform/services/log.h"

namespace pb {
namespace {

constexpr int kRetryFrames = 60;  // after other errors, try again about once a second

}  // namespace

StoreStatus MemoryPreferencesStore::write(const PreferenceChanges& changes) {
  for (auto& [key, v] : changes) {
    if (v)
      values_.insert_or_assign(key, *v);
    else if (auto it = values_.find(key); it != values_.end())
      values_.erase(it);
  }
  return {};
}

Preferences::Preferences(const std::filesystem::path& folder, Log& log)
    : store_(folder.empty() ? std::make_unique<MemoryPreferencesStore>()
                            : platformPreferencesStore(folder, log)),
      log_(log) {
  start();
}

Preferences::Preferences(std::unique_ptr<PreferencesStore> store, Log& log)
    : store_(std::move(store)), log_(log) {
  start();
}

// At exit what could not be written is tried once more, and what still
// cannot be is named.
Preferences::~Preferences() {
  if (memoryOnly_ || !hasUnsaved()) return;
  if (!loaded_) {
    PreferenceValues read;
    if (store_->reopen(read).ok()) take(read);
  }
  if (loaded_ && !readOnly_ && store_->write(pending_).ok()) pending_.clear();
  if (!hasUnsaved()) return;
  std::string keys;
  for (auto& [key, v] : pending_) keys += (keys.empty() ? "" : ", ") + key;
  log_.error("preferences store " + store_->where() + " could not be written at exit; not saved: " +
             keys);
}

void Preferences::start() {
  PreferenceValues read;
  StoreStatus s = store_->open(read);
  switch (s.kind) {
    case StoreStatus::Kind::Ok:
      take(read);
      break;
    case StoreStatus::Kind::ReadOnly:
      take(read);
      readOnly_ = true;
      readOnlyStatus_ = s;
      break;
    case StoreStatus::Kind::Busy:
      // retryPending opens, reads and writes it once the lock is gone.
      if (s.snapshot) values_ = std::move(read);
      lastError_ = s.code;
      log_.error("preferences store " + store_->where() + " is locked by another program; running on " +
                 (s.snapshot ? "the values stored in it" : "defaults") + " and saving when it is free");
      break;
    case StoreStatus::Kind::Failed:  // the store has said why
      memoryOnly_ = true;
      break;
  }
}

// What the store holds, with the changes not saved yet on top.
void Preferences::take(PreferenceValues& read) {
  for (auto& [key, v] : pending_) {
    if (v)
      read.insert_or_assign(key, *v);
    else if (auto it = read.find(key); it != read.end())
      read.erase(it);
  }
  values_ = std::move(read);
  loaded_ = true;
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

void Preferences::flush() {
  if (memoryOnly_) {
    // Nothing to write to.
    pending_.clear();
    return;
  }
  if (!loaded_ || readOnly_ || retryIn_ > 0) {
    if (readOnly_) trouble(readOnlyStatus_, "cannot be written");
    return;  // retryPending writes it when it can
  }
  StoreStatus s = store_->write(pending_);
  if (s.ok()) {
    pending_.clear();
    lastError_ = 0;
  } else {
    trouble(s, s.busy() ? "is locked by another program" : "cannot be written");
  }
}

void Preferences::retryPending() {
  if (memoryOnly_ || readOnly_ || (loaded_ && !hasUnsaved())) return;
  if (retryIn_ > 0) {
    --retryIn_;
    return;
  }
  if (!loaded_) {
    PreferenceValues read;
    StoreStatus s = store_->reopen(read);
    if (!s.ok()) {
      if (!s.busy()) memoryOnly_ = true;  // not a lock after all: memory for this run
      trouble(s, s.busy() ? "is locked by another program" : "cannot be opened");
      return;
    }
    take(read);
  }
  if (hasUnsaved()) flush();
}

// One line per cause: a lock keeps the changes for the next frame, other
// errors for a later try.
void Preferences::trouble(const StoreStatus& status, const std::string& what) {
  retryIn_ = status.busy() ? 0 : kRetryFrames;
  if (status.code == lastError_) return;
  lastError_ = status.code;
  std::string why = status.busy() ? "" : " (" + status.why + ")";
  log_.error("preferences store " + store_->where() + " " + what + why +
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
void Preferences::save() {
  if (loaded_ && !readOnly_ && !memoryOnly_) store_->compact();
}

}  // namespace pb
