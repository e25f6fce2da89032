/*
 * Works out how many seconds a sound lasts from its bytes, without decoding it. clipLengthOf()
 * picks the parser by the first bytes: a WAV is walked chunk by chunk, while an Ogg Vorbis file is
 * searched from the front for its sample rate and from the back for its sample count.
 */
#include "platform/audio/clip_length.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/assets/asset_source.h"

namespace pb {

namespace {

std::uint32_t le32(const char* c) {
  auto p = reinterpret_cast<const unsigned char*>(c);
  // Lowest byte first: 44 AC 00 00 in hex gives 68 + 172 * 256 = 44100. The top byte is made
  // unsigned before the shift, as it could overflow an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint64_t le64(const char* p) { return le32(p) | (std::uint64_t(le32(p + 4)) << 32); }

std::optional<double> fail(std::string* why, const char* what) {
  if (why) *why = what;
  return std::nullopt;
}

std::optional<double> wavLength(std::string_view d, std::string* why) {
  std::uint32_t byteRate = 0;
  size_t pos = 12;
  while (pos + 8 <= d.size()) {
    std::uint32_t size = le32(&d[pos + 4]);
    // The byte rate lies 8 bytes into the chunk's body, after the 8 bytes of name and size, so it
    // ends at pos + 20.
    if (std::memcmp(&d[pos], "fmt ", 4) == 0 && pos + 20 <= d.size()) {
      byteRate = le32(&d[pos + 16]);
    } else if (std::memcmp(&d[pos], "data", 4) == 0) {
      if (byteRate == 0) return fail(why, "no sound format before the data");
      if (size > d.size() - pos - 8) return fail(why, "cut short");
      // 176400 bytes at 88200 bytes a second last 2 seconds.
      return double(size) / byteRate;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
    pos += 8 + std::uint64_t(size) + (size & 1);
  }
  return fail(why, "no sound data");
}

// Vorbis: the sample rate sits in the identification header of the first
// page, the total sample count in the granule position of the last page.
// A sound that was cut short does not end on its last page: the last page
// there has no end-of-stream mark, or its body runs past the end.
std::optional<double> oggLength(std::string_view d, std::string* why) {
  static const char id[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
  auto idAt = std::search(d.begin(), d.end(), std::begin(id), std::end(id));
  // The rate takes bytes 12 to 15 counted from the mark, so 16 must be there.
  if (idAt == d.end() || d.end() - idAt < 16) return fail(why, "no Vorbis header");
  std::uint32_t rate = le32(&*(idAt + 12));
  if (rate == 0) return fail(why, "no sample rate");
  // A page header has 27 fixed bytes. clipLengthOf() lets no shorter input in, or this subtraction
  // would wrap around.
  for (size_t pos = d.size() - 27;; --pos) {
    if (std::memcmp(&d[pos], "OggS", 4) == 0) {
      auto byte = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
      size_t segments = byte(pos + 26), body = 0;
      // The body's length is the sum of the segment table: entries 255 and 10 make 265 bytes, and
      // the page then ends at pos + 27 + 2 + 265.
      for (size_t i = 0; i < segments && pos + 27 + i < d.size(); ++i) body += byte(pos + 27 + i);
      bool last = (byte(pos + 5) & 0x04) != 0;
      std::uint64_t granule = le64(&d[pos + 6]);
      // A granule position of all ones means that no packet ends on the page, so it holds no
      // sample count.
      if (!last || pos + 27 + segments + body > d.size() || granule == ~std::uint64_t(0))
        return fail(why, "cut short");
      return double(granule) / rate;
    }
    if (pos == 0) break;
  }
  return fail(why, "cut short");
}

}  // namespace

std::optional<double> clipLengthOf(std::string_view d, std::string* why) {
  // The least sizes keep the fixed offsets read here and in the parsers inside the data.
  if (d.size() >= 44 && std::memcmp(d.data(), "RIFF", 4) == 0 &&
      std::memcmp(d.data() + 8, "WAVE", 4) == 0)
    return wavLength(d, why);
  if (d.size() >= 27 && std::memcmp(d.data(), "OggS", 4) == 0) return oggLength(d, why);
  return fail(why, "not a WAV or Ogg Vorbis sound");
}

std::optional<double> readClipLength(const AssetSource& content, const std::string& clip,
                                     std::string* why) {
  auto bytes = content.read(clip, why);
  if (!bytes) return std::nullopt;
  return clipLengthOf(*bytes, why);
}

}  // namespace pb
