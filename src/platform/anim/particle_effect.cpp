/*
 * Works out a puff of particles from the game clock alone: no particle is stored, and particles()
 * builds the whole list anew from startTime_ and puff_ at each call. start() sets the time origin
 * and takes a new puff number, which changes the numbers unitHash() gives. For a loop, update()
 * does the same whenever a duration has passed.
 */
#include "platform/anim/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/drawables.h"

namespace pb {

PB_COMPONENT(ParticleEffect) {
  c.field("picture", &ParticleEffect::picture)
      .field("count", &ParticleEffect::count)
      .field("duration", &ParticleEffect::duration)
      .field("speed", &ParticleEffect::speed)
      .field("size", &ParticleEffect::size)
      .field("endSize", &ParticleEffect::endSize)
      .field("gravity", &ParticleEffect::gravity)
      .field("spread", &ParticleEffect::spread)
      .field("loop", &ParticleEffect::loop)
      .field("playOnStart", &ParticleEffect::playOnStart)
      .op("start", &ParticleEffect::start)
      .op("stop", &ParticleEffect::stop);
}

namespace {
// A small hash giving each particle of each puff its own fixed numbers in 0..1,
// apart from the game's random draws.
float unitHash(std::uint32_t a, std::uint32_t b) {
  // Unsigned arithmetic wraps by definition, so the same pair gives the same bits everywhere. The
  // result keeps 24 of them, as many as a float holds exactly.
  std::uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA6Bu;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return float(x & 0xFFFFFF) / float(0xFFFFFF);
}
}  // namespace

void ParticleEffect::start() {
  // The engine marks the component started just before its start moment, so
  // the first call that sees started() is the engine's.
  if (started() && !engineStarted_) {
    engineStarted_ = true;
    if (!playOnStart) return;
  }
  running_ = true;
  startTime_ = engine().clock().time;
  ++puff_;
}

void ParticleEffect::stop() { running_ = false; }

double ParticleEffect::elapsed() const { return engine().clock().time - startTime_; }

bool ParticleEffect::isPlaying() const {
  if (!running_) return false;
  return loop || stillRunning(engine().clock().time, startTime_, duration);
}

void ParticleEffect::update() {
  if (running_ && loop && timeReached(elapsed(), duration) && duration > 0.0f) {
    // Moves the origin by whole durations so that the remainder carries over: with duration 1 and
    // 2.3 s elapsed it moves 2 s, and the new puff is 0.3 s old. The puff number still goes up by
    // just one.
    startTime_ += duration * std::floor((elapsed() + kTimeTolerance) / duration);
    ++puff_;
  }
}

std::vector<ParticleEffect::Particle> ParticleEffect::particles() const {
  std::vector<Particle> out;
  if (!isPlaying() || duration <= 0.0f) return out;
  float t = float(std::max(0.0, elapsed()));
  // The clock can pass a loop's end before update() has moved startTime_, so the time is wrapped
  // here too.
  if (loop) t = std::fmod(t, duration);
  float f = t / duration;
  glm::vec3 origin = gameObject().position();
  out.reserve(std::max(0, count));
  for (int i = 0; i < count; ++i) {
    // Each particle takes three hash indices, i * 3 to i * 3 + 2, so its angle, speed and spin
    // differ independently. A spread of 60 gives angles from 60 to 120 degrees.
    float a = glm::radians(90.0f + (unitHash(puff_, i * 3) - 0.5f) * spread);
    // Between 0.6 and 1.4 times speed: 48 to 112 for a speed of 80. The slowdown below brings this
    // to zero at the end, after half of v * duration.
    float v = speed * (0.6f + 0.8f * unitHash(puff_, i * 3 + 1));
    float spin = (unitHash(puff_, i * 3 + 2) - 0.5f) * 180.0f;
    glm::vec3 dir(std::cos(a), std::sin(a), 0.0f);
    // Dust slows down as it spreads.
    float travel = v * t * (1.0f - 0.5f * f);
    Particle p;
    p.position = origin + dir * travel + glm::vec3(0.0f, -0.5f * gravity * t * t, -0.01f);
    p.size = size * (1.0f + (endSize - 1.0f) * f);
    // Fades slowly at first: half way through, alpha is still 0.75.
    p.alpha = std::clamp(1.0f - f * f, 0.0f, 1.0f);
    p.rotation = spin * f;
    out.push_back(p);
  }
  return out;
}

void ParticleEffect::onEnable() { Drawables::add(*this, Drawables::Kind::Particles, this); }
void ParticleEffect::onDisable() { Drawables::remove(*this); }

}  // namespace pb
