// The libraries the game opens on first use: every function the web client
// and the sound call is found, and a library that is not there says why.
#include "platform/services/lazy_library.h"

#include <gtest/gtest.h>

#include "platform/audio/sdl/mixer_api.h"
#include "platform/net/curl/curl_api.h"

namespace pb {
namespace {

TEST(LazyLibrary, TheWebClientAndTheSoundFindAllTheirFunctions) {
  std::string why;
  const CurlApi* curl = curlApi(&why);
  ASSERT_TRUE(curl) << why;
#define PB_EXPECT_CURL(name) EXPECT_TRUE(curl->name) << #name;
  PB_CURL_FUNCTIONS(PB_EXPECT_CURL)
#undef PB_EXPECT_CURL
  const MixerApi* mix = mixerApi(&why);
  ASSERT_TRUE(mix) << why;
#define PB_EXPECT_MIX(name) EXPECT_TRUE(mix->name) << #name;
  PB_MIX_FUNCTIONS(PB_EXPECT_MIX)
#undef PB_EXPECT_MIX
}

TEST(LazyLibrary, AMissingLibraryOrFunctionSaysWhy) {
  std::string why;
  LazyLibrary missing("libpicturebook-missing.so.0");
  EXPECT_FALSE(missing.open(&why));
  EXPECT_NE(why.find("libpicturebook-missing.so.0"), std::string::npos) << why;
  LazyLibrary c("libc.so.6");
  ASSERT_TRUE(c.open(&why)) << why;
  EXPECT_TRUE(c.symbol("strlen", &why));
  EXPECT_FALSE(c.symbol("pb_no_such_function", &why));
  EXPECT_NE(why.find("pb_no_such_function"), std::string::npos) << why;
}

}  // namespace
}  // namespace pb
