#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/particle_drawing.h"

namespace pb {

// A puff of small pictures (a dust cloud) thrown out from its object and
// fading, drawn in the world. Each particle's path is a function of the game
// clock, so a scripted run draws the same puff every time.
class ParticleEffect : public Component, public ParticleDrawing {
 public:
  std::string picture = "💨";  // emoji or PNG path, as for sprites
  int count = 8;              // particles per puff
  float duration = 1.0f;      // seconds a puff lasts
  float speed = 80.0f;        // world units per second at the start
  float size = 40.0f;         // world units, at the start
  float endSize = 1.6f;       // size factor reached at the end
  float gravity = 0.0f;       // world units per second squared, downwards
  float spread = 360.0f;      // degrees of the fan, centred on straight up
  bool loop = false;          // start a new puff when one ends
  bool playOnStart = false;

  // Starts a new puff (also while one is running). The engine's own start
  // moment comes through here too; that call only puffs with playOnStart.
  void start() override;
  void stop();
  bool isPlaying() const;

  // The particles of the running puff; empty when nothing plays.
  std::vector<Particle> particles() const override;
  const std::string& particlePicture() const override { return picture; }

  void update() override;
  // Every frame while a puff flies.
  double nextChangeIn() const override { return isPlaying() ? 0.0 : kNoChangeDue; }

  // On the engine's list of what draws while it runs.
  void onEnable() final;
  void onDisable() final;

 private:
  double elapsed() const;

  bool engineStarted_ = false;
  bool running_ = false;
  double startTime_ = 0.0;
  std::uint32_t puff_ = 0;  // counts puffs, seeds their directions
};

}  // namespace pb
