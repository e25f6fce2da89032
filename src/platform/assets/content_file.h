#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// Content files (pictures, sounds) are named by paths relative to the
// content folder. A path must stay inside it: what is wrong with one, or
// nothing ("an absolute path", "a path that climbs out with '..'").
const char* contentPathProblem(std::string_view path);

// The content file's whole bytes, at most `maxBytes` of them. A path that
// leaves the folder, a missing file, one that is not a regular file (a
// folder, a device) or one that is longer gives nothing, and `why` says
// which.
std::optional<std::vector<std::uint8_t>> readContentFile(const std::filesystem::path& contentDir,
                                                         std::string_view path,
                                                         std::size_t maxBytes, std::string* why);

}  // namespace pb
