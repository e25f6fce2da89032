#include "platform/assets/sheets_ahead.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/assets/asset_source.h"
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
  // SDL_image sets itself up for PNG on first use; done here, before any
  // thread decodes.
  IMG_Init(IMG_INIT_PNG);
  pending_.reserve(sheets.size());
  for (const std::string& sheet : sheets) {
    auto bytes = content.read(sheet);
    if (!bytes) continue;
    Pending& p = pending_.emplace_back(Pending{sheet, std::move(*bytes), {}});
    const std::string& data = p.bytes;
    p.surface = std::async(kDecodeOn, [&data] {
      SDL_Surface* surface = PictureSheets::decode(data);
      // A failed decode leaves SDL's error text in this thread's storage,
      // which SDL frees only for threads it made itself.
      SDL_TLSCleanup();
      return surface;
    });
  }
}

SheetsAhead::~SheetsAhead() {
  for (auto& [name, surface] : take())
    if (surface) SDL_FreeSurface(surface);
}

std::vector<std::pair<std::string, SDL_Surface*>> SheetsAhead::take() {
  std::vector<std::pair<std::string, SDL_Surface*>> out;
  for (Pending& p : pending_)
    if (SDL_Surface* s = p.surface.get()) out.emplace_back(p.sheet, s);
  pending_.clear();
  return out;
}

}  // namespace pb
