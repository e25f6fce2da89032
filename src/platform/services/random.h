#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

namespace pb {

// The game's one source of chance; tests seed it for repeatable runs.
//
// The draws are computed here from the raw output of the Mersenne Twister,
// whose sequence the language fixes for every standard library; the
// library's distributions are not used, because they differ between
// libraries (desktop and Android), so one seed gives one game everywhere.
class Random {
 public:
  explicit Random(std::uint32_t seed = 5489u) : gen_(seed) {}
  void seed(std::uint32_t s) { gen_.seed(s); }

  // A whole number from [min, max); min when the range is empty. Every value
  // is equally likely: draws from the uneven top of the generator's range
  // are thrown away.
  int range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    const std::uint64_t all = std::uint64_t(1) << 32;
    const std::uint64_t limit = all - all % span;
    std::uint64_t x;
    do {
      x = gen_();
    } while (x >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(x % span));
  }
  // A float from the closed range [min, max], in 2^24 even steps.
  float range(float min, float max) {
    if (max <= min) return min;
    const float t = static_cast<float>(gen_() >> 8) / static_cast<float>((1u << 24) - 1u);
    return std::min(max, min + (max - min) * t);
  }
  // A float from [0, 1].
  float value() { return range(0.0f, 1.0f); }

 private:
  std::mt19937 gen_;
};

// Seeds for the generators that components make for themselves (a new
// generator "with its default seed"). Without a seed of its own each one
// comes from the system's entropy source, so no two launches repeat; given
// one (tests, the player's --seed), they follow from it and a run repeats.
class SeedSource {
 public:
  SeedSource() = default;
  explicit SeedSource(std::uint32_t seed) : fixed_(true), gen_(seed) {}

  std::uint32_t next() { return fixed_ ? std::uint32_t(gen_()) : std::random_device{}(); }
  bool fixed() const { return fixed_; }

 private:
  bool fixed_ = false;
  std::mt19937 gen_;
};

}  // namespace pb
