#pragma once

#include <glm/glm.hpp>

#include "platform/core/object_ref.h"
#include "scene_objects/tap_figure.h"

namespace pb {

// A herd dog: a tap on it sets seven herd animals answering, each with its
// sound and its frame animation after its own random delay of 0.1 to 3
// seconds, so the herd replies in a scattered order. An animal still sounding
// when its call comes stays quiet; an empty slot is skipped.
class DogClick : public TapFigure {
 public:
  ObjectRef myCow1, myCow2, myCow3, myCow4, myCow5, myCow6, myCow7;  // the herd, one per slot

  // The answer of the animal in slot N, run by the scheduled call "playcowN".
  void playcow1();
  void playcow2();
  void playcow3();
  void playcow4();
  void playcow5();
  void playcow6();
  void playcow7();

 private:
  void tapped(GameObject& figure) override;
  ObjectRef& slot(int n);
  void playCow(int n);
};

}  // namespace pb
