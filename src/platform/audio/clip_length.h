#pragma once

#include <filesystem>
#include <optional>

namespace pb {

// The playing time of a sound file in seconds, read from its header (WAV) or
// its last page (Ogg Vorbis), without decoding and without an audio device.
// Empty when the file is missing or not one of those forms.
std::optional<double> readClipLength(const std::filesystem::path& file);

}  // namespace pb
