#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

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

// A table of a library's functions (a struct of function pointers), filled
// once in the same way for every library: with PB_LAZY_LIBRARIES each entry
// is looked up in the library, opened then; otherwise it is the linked
// function. `entries(api, entry)` calls entry(pointer, name, linked) for
// each entry of the table, `linked` written PB_LINKED_FUNCTION(function).
template <class Api>
struct FunctionTable {
  std::optional<Api> api;
  std::string problem;  // why there is none
  std::unique_ptr<LazyLibrary> library;

  // nullptr, with the reason in `why`, when the library cannot be had.
  const Api* get(std::string* why) const {
    if (!api && why) *why = problem;
    return api ? &*api : nullptr;
  }
};

#if defined(PB_LAZY_LIBRARIES)
#define PB_LINKED_FUNCTION(function) nullptr
// `file` names the library as the loader finds it.
#define PB_LAZY_LIBRARY_FILE(file) file
#else
#define PB_LINKED_FUNCTION(function) &::function
#define PB_LAZY_LIBRARY_FILE(file) nullptr
#endif

// `file`: PB_LAZY_LIBRARY_FILE(soname).
template <class Api, class Entries>
FunctionTable<Api> loadFunctionTable(const char* file, Entries entries) {
  FunctionTable<Api> out;
  if (file) {
    out.library = std::make_unique<LazyLibrary>(file);
    if (!out.library->open(&out.problem)) return out;
  }
  Api api;
  bool complete = true;
  entries(api, [&](auto& pointer, const char* name, auto linked) {
    using Pointer = std::remove_reference_t<decltype(pointer)>;
    if (out.library)
      pointer = reinterpret_cast<Pointer>(out.library->symbol(name, &out.problem));
    else
      pointer = linked;
    complete = complete && pointer;
  });
  if (complete) out.api = api;
  return out;
}

}  // namespace pb
