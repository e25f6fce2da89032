#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pb {

// One file of the content, open for reading by the platform's own means
// (assets/sdl/): a file of a folder on the desktop, one of the package's
// assets on a tablet. Closed when destroyed.
class ContentFile {
 public:
  // The file at `where` (a path as AssetSource::where gives it), or nullptr
  // when it cannot be opened.
  static std::unique_ptr<ContentFile> open(const std::string& where);

  virtual ~ContentFile() = default;
  // Its length in bytes; below 0 when the platform does not know it.
  virtual std::int64_t size() = 0;
  // Reads up to `bytes` bytes into `into`; how many came, 0 at the end.
  virtual std::size_t read(void* into, std::size_t bytes) = 0;
};

}  // namespace pb
