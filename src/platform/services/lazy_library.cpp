#include "platform/services/lazy_library.h"

#include <dlfcn.h>

namespace pb {

bool LazyLibrary::open(std::string* why) {
  if (handle_) return true;
  // The library's own references are bound as they are first called, and
  // its names stay out of the scope that the game's look-ups walk.
  handle_ = dlopen(file_.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle_ && why) {
    const char* e = dlerror();
    *why = e ? e : "cannot open " + file_;
  }
  return handle_ != nullptr;
}

void* LazyLibrary::symbol(const char* name, std::string* why) const {
  if (!handle_) return nullptr;
  void* p = dlsym(handle_, name);
  if (!p && why) *why = file_ + " has no " + name;
  return p;
}

}  // namespace pb
