#include "platform/render/png_file.h"

#include <cstdio>

namespace pb {

bool writePng(const RgbaRows& rows, const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes = encodePng(rows, PngSpeed::Fast);
  if (bytes.empty()) return false;
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0) ok = false;
  if (!ok) std::remove(file.c_str());
  return ok;
}

}  // namespace pb
