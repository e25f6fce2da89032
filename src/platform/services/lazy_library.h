#pragma once

#include <string>

namespace pb {

// A system library opened when the game first needs it rather than when the
// program starts. Starting a program loads every library it is linked with
// and everything those depend on; the web client's (TLS, Kerberos, LDAP, ...)
// and the sound's (a dozen decoders and their own dependencies) are about
// half of all the game loads, and neither is needed for the first picture.
// Used where the build sets PB_LAZY_LIBRARIES (desktop Linux); elsewhere the
// libraries are linked as usual.
class LazyLibrary {
 public:
  // `file`: the library as the system's loader finds it (its soname).
  explicit LazyLibrary(std::string file) : file_(std::move(file)) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Opens the library once; false, with the loader's reason in `why`, when
  // it cannot be. It stays loaded for the rest of the program.
  bool open(std::string* why);
  // The address of one of its functions, or nullptr (with the reason).
  void* symbol(const char* name, std::string* why) const;

 private:
  std::string file_;
  void* handle_ = nullptr;
};

}  // namespace pb
