#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "platform/assets/picture_codec.h"

namespace pb {

// The platform's half of decoding pictures (its back-end is in assets/sdl/), below
// the checks of picture_codec.h and picture_sheets.h.

// The pixels of a picture whose header was read and checked (`header`), as
// 8-bit RGBA. Only the decoder of the header's format runs on the bytes.
// Nothing, with the reason in `why`, for a damaged picture or one whose size
// differs from its header. Safe on any thread once its format's decoder is
// prepared.
std::optional<Image> decodePixels(std::span<const std::uint8_t> bytes, const PictureHeader& header,
                                  std::string* why);
// Sets the decoders of these formats up, before any thread decodes with
// them; run on the thread that started the others.
void prepareDecoders(std::initializer_list<PictureFormat> formats);
// Frees what decoding left in the calling thread's storage (an error text);
// a thread of the game's own that decoded runs this before it ends.
void endDecodingThread();

}  // namespace pb
