#pragma once

// The functions are called through a table, where GCC's type-checking
// wrapper of curl_easy_setopt cannot go.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <string>

namespace pb {

// The libcurl functions the web client calls, without their "curl_" prefix.
#define PB_CURL_FUNCTIONS(F)                                                                       \
  F(global_init)                                                                                   \
  F(easy_init)                                                                                     \
  F(easy_setopt) F(easy_getinfo) F(easy_cleanup) F(easy_strerror) F(multi_init)                    \
      F(multi_add_handle) F(multi_remove_handle) F(multi_perform) F(multi_poll) F(multi_info_read) \
          F(multi_cleanup)

struct CurlApi {
#define PB_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
  PB_CURL_FUNCTIONS(PB_CURL_POINTER)
#undef PB_CURL_POINTER
};

// libcurl, set up for the process on the first call: with PB_LAZY_LIBRARIES
// the library is only opened then (see lazy_library.h). nullptr, with the
// reason in `why`, when it cannot be had.
const CurlApi* curlApi(std::string* why = nullptr);

}  // namespace pb
