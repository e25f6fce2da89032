/*
 * Loads the libcurl function table once per process and keeps the outcome, so a failed load or
 * setup is reported again by later calls, not retried.
 */
#include "platform/net/curl/curl_api.h"

#include "platform/services/lazy_library.h"

namespace pb {

const CurlApi* curlApi(std::string* why) {
  static const FunctionTable<CurlApi> table = [] {
    auto t = loadFunctionTable<CurlApi>(
        PB_LAZY_LIBRARY_FILE(PB_CURL_LIBRARY), [](CurlApi& api, auto entry) {
#define PB_CURL_ENTRY(name) entry(api.name, "curl_" #name, PB_LINKED_FUNCTION(curl_##name));
          PB_CURL_FUNCTIONS(PB_CURL_ENTRY)
#undef PB_CURL_ENTRY
        });
    // global_init has to succeed before other libcurl functions are used.
    if (t.api && t.api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      t.api.reset();
      t.problem = "libcurl cannot be set up";
    }
    return t;
  }();
  return table.get(why);
}

}  // namespace pb
