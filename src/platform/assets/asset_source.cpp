/*
 * Finds content files under one root and reads them whole, up to a size limit. open() is the gate
 * that read() and exists() both pass: it checks the path with isContentPath() before where() joins
 * it to the root. Failures come back as an empty result, with the reason in `why` if the caller
 * gave one.
 */
#include "platform/assets/asset_source.h"

#include "platform/assets/content_file.h"

namespace pb {

// Trailing slashes go because where() adds its own: "data//" becomes "data". A root of "/" is left
// whole.
AssetSource::AssetSource(std::string root) : root_(std::move(root)), hasContent_(true) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

bool AssetSource::isContentPath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // Running while start equals the size catches a trailing slash: "a/" yields "a", then an empty
  // part, and is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string AssetSource::where(std::string_view path) const {
  // Without this, an empty root would turn a relative path into an absolute one.
  if (root_.empty()) return std::string(path);
  if (root_ == "/") return "/" + std::string(path);
  return root_ + "/" + std::string(path);
}

std::unique_ptr<ContentFile> AssetSource::open(std::string_view path, std::string* why) const {
  auto fail = [&](std::string reason) -> std::unique_ptr<ContentFile> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (!hasContent_) return fail("no content folder");
  if (!isContentPath(path)) return fail("not a path inside the content folder");
  std::unique_ptr<ContentFile> in = ContentFile::open(where(path));
  if (!in) return fail("cannot be opened");
  return in;
}

std::optional<std::string> AssetSource::read(std::string_view path, std::string* why,
                                             std::size_t maxBytes) const {
  std::unique_ptr<ContentFile> in = open(path, why);
  if (!in) return std::nullopt;
  std::string data;
  std::int64_t size = in->size();
  // Refuses a long file before reading any of it. The sign is tested first, since an unknown size
  // below 0 would become huge as unsigned.
  if (size > 0 && std::uint64_t(size) > maxBytes) {
    if (why) *why = "longer than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
  }
  // The size is only a hint (a stream may not know it): read until the end,
  // never past the limit.
  char buffer[16384];
  for (;;) {
    size_t got = in->read(buffer, sizeof buffer);
    if (got == 0) break;
    // Tested before appending, so data never grows beyond maxBytes.
    if (data.size() + got > maxBytes) {
      if (why) *why = "longer than " + std::to_string(maxBytes) + " bytes";
      return std::nullopt;
    }
    data.append(buffer, got);
  }
  return data;
}

// The file is really opened, then closed at once, so true means it can be opened.
bool AssetSource::exists(std::string_view path) const { return open(path) != nullptr; }

}  // namespace pb
