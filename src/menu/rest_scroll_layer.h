#pragma once

#include "platform/core/component.h"

namespace pb {

// Wraps a scrolling layer around: once the object's local x has fallen to
// `restx` it jumps to `restto`, keeping its local y and z.
class RestScrollLayer : public Component {
 public:
  int restx = -700;  // lower limit of the local x
  int restto = 700;  // local x it jumps to

  void update() override;
  double nextChangeIn() const override {
    return kNoChangeDue;
  }  // answers only where others move it
};

}  // namespace pb
