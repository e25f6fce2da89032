/*
 * Reads, writes and checks a button's callbacks and runs them on a click. The check and the run
 * search the target's components by the same rule: the optional kind filters them, and the first
 * one offering the operation is enough. The run searches again at each click, because the target
 * may have changed or gone since the check.
 */
#include "platform/ui/ui_button.h"

#include "platform/core/engine.h"
#include "platform/ui/ui_input.h"

namespace pb {

PB_COMPONENT(UIButton) {
  c.field("onClick", &UIButton::onClick)
      .field("isEnabled", &UIButton::isEnabled)
      .op("click", &UIButton::click);
}

// Target and operation are required and a missing one throws; the component kind is optional and
// stays empty when absent.
UICallback FieldCodec<UICallback>::read(SceneValue j, RefResolver& r) {
  if (!j.isObject()) detail::fieldTypeError("a callback object", j);
  UICallback c;
  auto target = j.member("target");
  auto op = j.member("operation");
  if (!target || !op || !op->isText())
    throw FieldError("a callback needs a target and an operation");
  c.target = FieldCodec<ObjectRef>::read(*target, r);
  c.operation = op->asText();
  if (auto k = j.member("component")) c.component = FieldCodec<std::string>::read(*k, r);
  return c;
}

void FieldCodec<UICallback>::write(const UICallback& c, SceneWriter out) {
  FieldCodec<ObjectRef>::write(c.target, out.member("target"));
  out.member("operation").text(c.operation);
  // Left out when empty, so a callback without a kind keeps its short form when written.
  if (!c.component.empty()) out.member("component").text(c.component);
}

void FieldCodec<UICallback>::check(const UICallback& c, const Component&) {
  GameObject* target = c.target.get();
  if (!target) throw FieldError("a callback needs a target object");
  std::vector<std::string> offered;
  // Tells the two failures apart: no component of the wanted kind, or such components without the
  // operation. With no kind given, only the second can occur.
  bool kindFound = c.component.empty();
  for (auto& comp : target->components()) {
    if (!c.component.empty() && comp->kind() != c.component) continue;
    kindFound = true;
    if (comp->classInfo().hasOperation(c.operation)) return;
    for (auto& [name, call] : comp->classInfo().operations) offered.push_back(name);
  }
  if (!kindFound) throw FieldError("'" + target->path() + "' has no component " + c.component);
  throw FieldError("'" + target->path() + "' has no operation '" + c.operation +
                   "' (it has: " + detail::joinNames(offered) + ")");
}

// Asking for the service is enough to bring it into being; the result is not needed.
void UIButton::onEnable() { engine().service<UIInput>(); }

void UIButton::click() { runCallbacks(onClick, *this); }

void runCallbacks(const std::vector<UICallback>& callbacks, Component& caller) {
  // A callback may load a scene or destroy the caller; work on a copy.
  std::vector<UICallback> calls = callbacks;
  Engine& engine = caller.engine();
  // The engine and the path are fetched before the first call, since the caller may not exist
  // after it.
  std::string who = caller.gameObject().path();
  for (auto& cb : calls) {
    GameObject* o = cb.target.get();
    Component* found = nullptr;
    // Tested for each callback in turn, because an earlier one may have destroyed this target.
    if (o && !o->destroyed()) {
      for (auto& comp : o->components()) {
        if (!cb.component.empty() && comp->kind() != cb.component) continue;
        if (comp->classInfo().hasOperation(cb.operation)) {
          found = comp.get();
          break;
        }
      }
    }
    if (!found) {
      engine.log().error("button " + who + ": nothing answers " + cb.operation);
      continue;
    }
    engine.guard(*found, "the operation " + cb.operation,
                 [&] { found->callOperation(cb.operation); });
  }
}

}  // namespace pb
