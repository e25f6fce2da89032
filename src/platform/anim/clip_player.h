#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace pb {

// What the animators share: their named clips, the clip played by default and
// whether it starts with the component. Each animator plays a clip its own
// way and traces every start as "anim <path> <clip>".
template <class Clip>
class ClipPlayer : public Component {
 public:
  std::vector<Clip> clips;
  std::string defaultClip;  // empty: the first clip
  bool playOnStart = true;  // start the default clip when the component starts

  // Starts the clip from its beginning, also when it plays already. An
  // unknown name is logged and changes nothing.
  virtual void play(std::string_view name) = 0;
  // Starts defaultClip, or the first clip; nothing without clips.
  void playDefault() {
    if (clips.empty()) return;
    play(defaultClip.empty() ? std::string_view(clips.front().name)
                             : std::string_view(defaultClip));
  }
  const Clip* findClip(std::string_view name) const {
    for (auto& c : clips)
      if (c.name == name) return &c;
    return nullptr;
  }

  void start() override {
    if (playOnStart) playDefault();
  }

 protected:
  // Where a clip of `clips` stands in the list.
  int indexOf(const Clip& c) const { return static_cast<int>(&c - clips.data()); }
};

}  // namespace pb
