/*
 * Fills a table of SDL_mixer function pointers once per process, either by looking up each symbol
 * in a library opened at run time or by taking the linked addresses. The table is handed out only
 * when every function was found; otherwise mixerApi() returns nullptr with the stored reason.
 */
#include "platform/audio/mixer_api.h"

#include <optional>

#include "platform/services/lazy_library.h"

namespace pb {
namespace {

struct LoadedMixer {
  std::optional<MixerApi> api;
  std::string problem;
};

LoadedMixer loadMixer() {
  LoadedMixer out;
  MixerApi api;
#if defined(PB_LAZY_LIBRARIES)
  // Static, so the library object outlives this call and the pointers taken from it stay usable.
  static LazyLibrary library(PB_MIXER_LIBRARY);
  if (!library.open(&out.problem)) return out;
  bool complete = true;
#define PB_MIX_RESOLVE(name)                                                                   \
  api.name = reinterpret_cast<decltype(api.name)>(library.symbol("Mix_" #name, &out.problem)); \
  complete = complete && api.name;
  PB_MIX_FUNCTIONS(PB_MIX_RESOLVE)
#undef PB_MIX_RESOLVE
  if (!complete) return out;
#else
#define PB_MIX_LINK(name) api.name = &::Mix_##name;
  PB_MIX_FUNCTIONS(PB_MIX_LINK)
#undef PB_MIX_LINK
#endif
  out.api = api;
  return out;
}

}  // namespace

const MixerApi* mixerApi(std::string* why) {
  static const LoadedMixer loaded = loadMixer();
  if (!loaded.api && why) *why = loaded.problem;
  return loaded.api ? &*loaded.api : nullptr;
}

}  // namespace pb
