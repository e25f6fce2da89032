/*
 * Builds the table of SDL_mixer functions on the first mixerApi() call and keeps it in a static,
 * so later calls reuse the same outcome.
 */
#include "platform/audio/sdl/mixer_api.h"

#include "platform/services/lazy_library.h"

namespace pb {

const MixerApi* mixerApi(std::string* why) {
  static const FunctionTable<MixerApi> table = loadFunctionTable<MixerApi>(
      PB_LAZY_LIBRARY_FILE(PB_MIXER_LIBRARY), [](MixerApi& api, auto entry) {
#define PB_MIX_ENTRY(name) entry(api.name, "Mix_" #name, PB_LINKED_FUNCTION(Mix_##name));
        PB_MIX_FUNCTIONS(PB_MIX_ENTRY)
#undef PB_MIX_ENTRY
      });
  return table.get(why);
}

}  // namespace pb
