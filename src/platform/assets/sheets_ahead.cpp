/*
 * Decodes art sheets before they are needed. The constructor reads each file on the caller's
 * thread and starts one task for it; take() collects the pixels in the order the sheets were
 * given.
 */
#include "platform/assets/sheets_ahead.h"

#include "platform/assets/asset_source.h"
#include "platform/assets/picture_decoder.h"
#include "platform/assets/picture_sheets.h"

namespace pb {
namespace {

// A page in a browser has no threads of its own: there the sheets are
// decoded when they are taken.
#if defined(__EMSCRIPTEN__)
constexpr std::launch kDecodeOn = std::launch::deferred;
#else
constexpr std::launch kDecodeOn = std::launch::async;
#endif

}  // namespace

SheetsAhead::SheetsAhead(const AssetSource& content, const std::vector<std::string>& sheets) {
  prepareDecoders({PictureFormat::Png});
  // Each task keeps a reference to its entry's bytes, so the vector must not grow and move them
  // while tasks run.
  pending_.reserve(sheets.size());
  for (const std::string& sheet : sheets) {
    auto bytes = content.read(sheet);
    if (!bytes) continue;
    Pending& p = pending_.emplace_back(Pending{sheet, std::move(*bytes), {}});
    const std::string& data = p.bytes;
    p.pixels = std::async(kDecodeOn, [&data] {
      std::optional<Image> pixels = PictureSheets::decode(data);
      endDecodingThread();
      return pixels;
    });
  }
}

SheetsAhead::~SheetsAhead() { take(); }

std::vector<std::pair<std::string, Image>> SheetsAhead::take() {
  std::vector<std::pair<std::string, Image>> out;
  // get() waits for the task or, when deferred, decodes right here. Clearing the list afterwards
  // makes a second take() return nothing.
  for (Pending& p : pending_)
    if (std::optional<Image> pixels = p.pixels.get()) out.emplace_back(p.sheet, std::move(*pixels));
  pending_.clear();
  return out;
}

}  // namespace pb
