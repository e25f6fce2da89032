#pragma once

#include <string>
#include <vector>

#include "platform/core/field_codecs.h"
#include "platform/core/fwd.h"
#include "platform/core/object_ref.h"

namespace pb {

// One thing a button does when clicked: run the named operation of the
// target object's component that has it. Scene form:
// {"target": "GUI", "operation": "OpenSettings"} (optionally "component": kind).
struct UICallback {
  ObjectRef target;
  std::string operation;
  std::string component;  // kind; empty: the first component with the operation
};

// Runs the callbacks in order on behalf of `caller` (a button). A callback
// whose target is gone or has no such operation is logged and skipped; a
// callback may load a scene or destroy the caller.
void runCallbacks(const std::vector<UICallback>& calls, Component& caller);

template <>
struct FieldCodec<UICallback> {
  static constexpr const char* name = "callback";
  static UICallback read(SceneValue j, RefResolver& r);
  static void write(const UICallback& c, SceneWriter out);
  // The target must carry a component (of the given kind) with the operation.
  static void check(const UICallback& c, const Component& owner);
};

}  // namespace pb
