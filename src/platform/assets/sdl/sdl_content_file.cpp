#include <SDL.h>

#include "platform/assets/content_file.h"

namespace pb {
namespace {

// SDL_RWops read a folder on the desktop and the package's assets on a
// tablet alike.
class SdlContentFile : public ContentFile {
 public:
  explicit SdlContentFile(SDL_RWops* in) : in_(in) {}
  ~SdlContentFile() override { SDL_RWclose(in_); }
  SdlContentFile(const SdlContentFile&) = delete;
  SdlContentFile& operator=(const SdlContentFile&) = delete;

  std::int64_t size() override { return SDL_RWsize(in_); }
  std::size_t read(void* into, std::size_t bytes) override {
    return SDL_RWread(in_, into, 1, bytes);
  }

 private:
  SDL_RWops* in_;
};

}  // namespace

std::unique_ptr<ContentFile> ContentFile::open(const std::string& where) {
  SDL_RWops* in = SDL_RWFromFile(where.c_str(), "rb");
  if (!in) return nullptr;
  return std::make_unique<SdlContentFile>(in);
}

}  // namespace pb
