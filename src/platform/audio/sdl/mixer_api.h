#pragma once

#include <SDL_mixer.h>

#include <string>

namespace pb {

// The SDL_mixer functions the sound output calls, without their "Mix_" prefix.
#define PB_MIX_FUNCTIONS(F)                                                                 \
  F(OpenAudio)                                                                              \
  F(CloseAudio)                                                                             \
  F(Init)                                                                                   \
  F(Quit) F(AllocateChannels) F(LoadWAV_RW) F(FreeChunk) F(PlayChannelTimed) F(HaltChannel) \
      F(Pause) F(Resume) F(Volume) F(Playing) F(GetChunk) F(QuerySpec) F(SetPostMix)

struct MixerApi {
#define PB_MIX_POINTER(name) decltype(&::Mix_##name) name = nullptr;
  PB_MIX_FUNCTIONS(PB_MIX_POINTER)
#undef PB_MIX_POINTER
};

// SDL_mixer: with PB_LAZY_LIBRARIES the library (and its decoders) is only
// opened on the first call (see lazy_library.h). nullptr, with the reason in
// `why`, when it cannot be had.
const MixerApi* mixerApi(std::string* why = nullptr);

}  // namespace pb
