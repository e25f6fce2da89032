// Fuzz target for recordings: any text after a recording's first line (so
// a cut-off last line is left out, as in a killed session's file), its
// header applied as the player applies it, then played (see script_play.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "script_play.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pb::fuzz::play(std::string(pb::kRecordingMark) + " of a fuzzed session\n" +
                 std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
