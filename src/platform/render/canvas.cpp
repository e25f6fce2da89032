#include "platform/render/canvas.h"

#include <cstring>

namespace pb {

namespace {
struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
};
}  // namespace

std::uint64_t Canvas::fingerprint() const {
  Fnv f;
  for (auto& c : commands_) {
    f.value(c.kind);
    f.bytes(c.key.data(), c.key.size());
    f.value(c.font);
    f.value(c.pixelSize);
    f.value(c.center);
    f.value(c.size);
    f.value(c.angle);
    f.value(c.flipX);
    f.value(c.flipY);
    f.value(c.color);
    f.value(c.fill);
    for (auto& v : c.vertices) {
      f.value(v.position);
      f.value(v.color);
    }
  }
  return f.h;
}

}  // namespace pb
