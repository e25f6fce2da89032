/*
 * Encodes the whole picture in memory before the file is opened, so a failed encoding leaves an
 * existing file as it was.
 */
#include "platform/render/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pb {

bool writePng(const RgbaRows& rows, const std::filesystem::path& file, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  std::vector<std::uint8_t> bytes = encodePng(rows, PngSpeed::Fast);
  if (bytes.empty()) return fail("the picture could not be encoded as PNG");
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return fail(std::strerror(errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  int error = ok ? 0 : errno;
  // Closing writes what is still buffered, so a full disk may show only here. An earlier error is
  // kept.
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) return true;
  std::remove(file.c_str());
  return fail(std::strerror(error));
}

}  // namespace pb
