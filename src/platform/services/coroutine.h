#pragma once

// The C++20 coroutine library. A standard library that still ships it only
// as the Coroutines TS (libc++ 13, the one the browser build's compiler
// comes with) gets the TS's types under their standard names; the compiler
// finds them there as well.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
