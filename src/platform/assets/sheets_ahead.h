#pragma once

#include <future>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/picture_codec.h"

namespace pb {

class AssetSource;

// Art sheets decoded on threads of their own while the caller goes on: the
// window decodes the sheets of its first scene's pictures while it opens, rather than one after another in the first frame. The files are read
// by the caller's thread; the threads only decode.
class SheetsAhead {
 public:
  // Starts decoding the sheets (content paths, as the art index names them).
  SheetsAhead(const AssetSource& content, const std::vector<std::string>& sheets);
  // Waits for the threads and frees what was not taken.
  ~SheetsAhead();
  SheetsAhead(const SheetsAhead&) = delete;
  SheetsAhead& operator=(const SheetsAhead&) = delete;

  // Waits for the decoding; each sheet read and decoded (those that failed
  // are left out: whoever needs them reads them again and says why).
  std::vector<std::pair<std::string, Image>> take();

 private:
  struct Pending {
    std::string sheet;
    std::string bytes;
    std::future<std::optional<Image>> pixels;
  };
  std::vector<Pending> pending_;
};

}  // namespace pb
