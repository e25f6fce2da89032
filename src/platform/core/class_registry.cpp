/*
 * Looks up component classes by kind name, and their settings and operations by name.
 */
#include "platform/core/class_registry.h"

namespace pb {

const FieldInfo* ClassInfo::field(std::string_view name) const {
  for (auto& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

bool ClassInfo::hasOperation(std::string_view name) const {
  return operations.find(name) != operations.end();
}

// A function-local static, because PB_COMPONENT registers classes during static initialization,
// before any fixed order between source files.
ClassRegistry& ClassRegistry::instance() {
  static ClassRegistry registry;
  return registry;
}

// Kinds must be unique: a second entry replaces the first and destroys its ClassInfo.
void ClassRegistry::add(std::unique_ptr<ClassInfo> info) {
  std::string kind = info->kind;
  byKind_[kind] = std::move(info);
}

const ClassInfo* ClassRegistry::find(std::string_view kind) const {
  auto it = byKind_.find(kind);
  return it == byKind_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ClassRegistry::kinds() const {
  std::vector<std::string> out;
  for (auto& [k, v] : byKind_) out.push_back(k);
  return out;
}

}  // namespace pb
