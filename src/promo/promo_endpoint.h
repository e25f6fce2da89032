#pragma once

#include <string>

// The address of the maker's promo server, without a trailing slash. It is a
// build setting (PB_PROMO_ENDPOINT); a build without it talks to the local
// promo server (tools/promo-server, started by scripts/run).
#ifndef PB_PROMO_ENDPOINT
#define PB_PROMO_ENDPOINT "http://127.0.0.1:8765"
#endif

namespace pb {

inline std::string promoEndpoint() { return PB_PROMO_ENDPOINT; }

}  // namespace pb
