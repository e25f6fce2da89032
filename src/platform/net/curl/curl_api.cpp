#include "platform/net/curl/curl_api.h"

#include <optional>

#include "platform/services/lazy_library.h"

namespace pb {
namespace {

struct LoadedCurl {
  std::optional<CurlApi> api;
  std::string problem;
};

LoadedCurl loadCurl() {
  LoadedCurl out;
  CurlApi api;
#if defined(PB_LAZY_LIBRARIES)
  static LazyLibrary library(PB_CURL_LIBRARY);
  if (!library.open(&out.problem)) return out;
  bool complete = true;
#define PB_CURL_RESOLVE(name)                                                                   \
  api.name = reinterpret_cast<decltype(api.name)>(library.symbol("curl_" #name, &out.problem)); \
  complete = complete && api.name;
  PB_CURL_FUNCTIONS(PB_CURL_RESOLVE)
#undef PB_CURL_RESOLVE
  if (!complete) return out;
#else
#define PB_CURL_LINK(name) api.name = &::curl_##name;
  PB_CURL_FUNCTIONS(PB_CURL_LINK)
#undef PB_CURL_LINK
#endif
  if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    out.problem = "libcurl cannot be set up";
    return out;
  }
  out.api = api;
  return out;
}

}  // namespace

const CurlApi* curlApi(std::string* why) {
  static const LoadedCurl loaded = loadCurl();
  if (!loaded.api && why) *why = loaded.problem;
  return loaded.api ? &*loaded.api : nullptr;
}

}  // namespace pb
