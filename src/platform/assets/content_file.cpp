/*
 * Reads a whole file from a content folder after checking its path, kind and size, in that order.
 * contentPathProblem() judges the path by its text alone, before the file system is asked
 * anything. A failure gives an empty result and a reason in `why`.
 */
#include "platform/assets/content_file.h"

#include <fstream>
#include <system_error>

namespace pb {

const char* contentPathProblem(std::string_view path) {
  if (path.starts_with('/')) return "an absolute path";
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = std::min(path.find('/', at), path.size());
    // Only a whole ".." part counts: "a/../b" is refused, "a..b" is not. An empty path passes here
    // and fails later, as the folder itself is not a regular file.
    if (path.substr(at, end - at) == "..") return "a path that climbs out with '..'";
    at = end + 1;
  }
  return nullptr;
}

std::optional<std::vector<std::uint8_t>> readContentFile(const std::filesystem::path& contentDir,
                                                         std::string_view path,
                                                         std::size_t maxBytes, std::string* why) {
  auto fail = [&](std::string what) -> std::optional<std::vector<std::uint8_t>> {
    if (why) *why = std::move(what);
    return std::nullopt;
  };
  if (const char* problem = contentPathProblem(path))
    return fail(std::string(problem) + " is not inside the content folder");
  std::filesystem::path file = contentDir / std::filesystem::path(std::string(path));
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return fail("no such file");
  if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
  auto size = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot be read");
  // Compared before the buffer is allocated, so the limit bounds memory too.
  if (size > maxBytes)
    return fail("longer than " + std::to_string(maxBytes / (1024 * 1024)) + " MB");
  std::ifstream in(file, std::ios::binary);
  // The read must fill the buffer exactly, so a file that has shrunk meanwhile fails. An empty
  // file gives an empty vector, not a failure.
  std::vector<std::uint8_t> bytes(size);
  // Never more than the size found above, even if the file grows meanwhile.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
    return fail("cannot be read");
  return bytes;
}

}  // namespace pb
