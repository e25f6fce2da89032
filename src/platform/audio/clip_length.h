#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace pb {

// The largest sound file the game reads, in bytes.
constexpr std::size_t kMaxClipFileBytes = 32u << 20;

// The playing time of a sound clip in seconds, read from its header (WAV) or
// its last page (Ogg Vorbis), without decoding and without an audio device.
// Empty when the bytes are not one of those forms or the clip is cut short;
// `why` then says which.
std::optional<double> clipLength(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

// The same for a content file ("sounds/moo.ogg"), read through the bounded
// content reader: a missing file, a path out of the folder, a device or a
// file beyond kMaxClipFileBytes gives nothing.
std::optional<double> readClipLength(const std::filesystem::path& contentDir,
                                     const std::string& clip, std::string* why = nullptr);

}  // namespace pb
