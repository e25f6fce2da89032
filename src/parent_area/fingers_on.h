#pragma once

#include <string_view>

#include "platform/core/fwd.h"
#include "platform/input/camera.h"

namespace pb {

// How many fingers of this frame's touch list are on `area` (the object or
// any of its descendants), judged by the nearest collider the UI camera sees
// under each finger. A finger lifting in this frame still counts; a
// cancelled one does not. A palm resting on a panel shows as more than one.
int fingersOn(Engine& engine, const GameObject& area, std::string_view cameraTag = kGuiCameraTag);

}  // namespace pb
