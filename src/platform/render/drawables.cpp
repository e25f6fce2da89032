#include "platform/render/drawables.h"

#include <algorithm>
#include <tuple>

#include "platform/core/engine.h"

namespace pb {

void Drawables::add(Component& c, Kind kind, ParticleDrawing* particles) {
  Drawables& list = c.engine().service<Drawables>();
  list.entries_.push_back({&c, kind, particles});
  list.sorted_ = list.entries_.size() < 2;
}

void Drawables::remove(Component& c) {
  // Also while the engine goes, when the list may be gone already.
  if (auto* list = c.engine().findService<Drawables>())
    std::erase_if(list->entries_, [&](const Entry& e) { return e.component == &c; });
}

const std::vector<Drawables::Entry>& Drawables::entries() {
  if (sorted_) return entries_;
  // Sorted only after the list changed: by the object's place in the
  // engine's list, then the component's place on its object.
  struct Placed {
    std::uint64_t object;
    long component;
    Entry entry;
  };
  std::vector<Placed> placed;
  placed.reserve(entries_.size());
  for (const Entry& e : entries_) {
    const auto& on = e.component->gameObject().components();
    auto it = std::find_if(on.begin(), on.end(), [&](auto& c) { return c.get() == e.component; });
    placed.push_back({e.component->gameObject().sceneOrder(), long(it - on.begin()), e});
  }
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return std::tie(a.object, a.component) < std::tie(b.object, b.component);
  });
  for (size_t i = 0; i < placed.size(); ++i) entries_[i] = placed[i].entry;
  sorted_ = true;
  return entries_;
}

}  // namespace pb
