#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/object_ref.h"
#include "scene_objects/tap_figure.h"

namespace pb {

// A figure driven by named clips of its clip animator: an idle clip repeated
// whenever nothing plays, a clip for a tap, a clip played once at the start,
// and a second idle clip used while an object of a given name is in the
// scene (an egg the hen has laid, say). Every setting is a clip or object name.
class ClipTapFigure : public TapFigure {
 public:
  std::string playTouch;           // tap clip; empty: the animator's default clip
  std::string playDefault;         // idle clip; empty: none
  std::string playOnStartDefault;  // played once at start after stopping everything; empty: none
  std::string SpawnItemName;       // object watched for; empty: none
  std::string playWhileSpawned;    // idle clip while the watched object is present

  // Starts the idle clip when nothing plays.
  void playIdle();

  void start() override;
  void update() override;
  double nextChangeIn() const override {
    return kNoChangeDue;
  }  // answers only its clips and the spawned item

 private:
  void tapped(GameObject& figure) override;
};

}  // namespace pb
