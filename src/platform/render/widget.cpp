/*
 * Enabling a widget registers it with Drawables, and disabling removes it.
 */
#include "platform/render/widget.h"

#include "platform/render/drawables.h"

namespace pb {

void Widget::onEnable() { Drawables::add(*this, Drawables::Kind::Widget); }
void Widget::onDisable() { Drawables::remove(*this); }

}  // namespace pb
