#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pb {

class AssetSource;

// The playing time of a sound in seconds, read from its header (WAV) or its
// last page (Ogg Vorbis), without decoding and without an audio device.
// Empty when the bytes are not one of those forms or the sound is cut short;
// `why` then says which.
std::optional<double> clipLengthOf(std::string_view bytes, std::string* why = nullptr);
// The same for a content file; empty when it is missing or not a sound.
std::optional<double> readClipLength(const AssetSource& content, const std::string& clip,
                                     std::string* why = nullptr);

}  // namespace pb
