// Fuzz target for scripted input as a person writes it: any text is read as
// a script and, if it is taken, played (see script_play.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "script_play.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pb::fuzz::play(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
