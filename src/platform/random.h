#pragma once

#include <cstdint>
#include <random>

namespace pb {

// The game's one source of chance; tests seed it for repeatable runs.
class Random {
 public:
  explicit Random(std::uint32_t seed = 5489u) : gen_(seed) {}
  void seed(std::uint32_t s) { gen_.seed(s); }

  // A whole number from [min, max); min when the range is empty.
  int range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(gen_);
  }
  // A float from the closed range [min, max].
  float range(float min, float max) {
    if (max <= min) return min;
    float t = std::uniform_int_distribution<std::uint32_t>(0, 1u << 24)(gen_) / float(1u << 24);
    return min + (max - min) * t;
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
