#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/content_file.h"

namespace pb {

// Every file of the game's content is read through here: the scene manifest,
// scenes, pictures, sounds and fonts. Paths are relative to the content root
// and use '/' between folders ("scenes/Farm.json"), the way files inside an
// Android package are named. Reading goes through ContentFile, which reads
// a folder on the desktop and the package's assets on a tablet (there the
// root is a relative folder inside the package, e.g. "content").
class AssetSource {
 public:
  // Largest file read() accepts unless the caller allows more (bytes).
  static constexpr std::size_t kDefaultMaxBytes = std::size_t(16) << 20;

  AssetSource() = default;  // no content: nothing opens
  explicit AssetSource(std::string root);

  bool hasContent() const { return hasContent_; }
  const std::string& root() const { return root_; }

  // Whether `path` names a file inside the content: relative, '/' between
  // parts, no empty, "." or ".." part, no backslash or NUL.
  static bool isContentPath(std::string_view path);

  // The file opened for reading, or nullptr with the reason in `why`.
  std::unique_ptr<ContentFile> open(std::string_view path, std::string* why = nullptr) const;
  // The whole file; empty with the reason in `why` when it cannot be read or
  // is longer than `maxBytes`.
  std::optional<std::string> read(std::string_view path, std::string* why = nullptr,
                                  std::size_t maxBytes = kDefaultMaxBytes) const;
  bool exists(std::string_view path) const;
  // Where a content path lies, for messages ("<root>/scenes/Farm.json").
  std::string where(std::string_view path) const;

 private:
  std::string root_;
  bool hasContent_ = false;
};

}  // namespace pb
