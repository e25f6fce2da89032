#pragma once

#include <map>
#include <memory>

#include "platform/net/http_transport.h"

struct emscripten_fetch_t;

namespace pb {

// Web transfers through the browser (emscripten_fetch), for the browser
// build. The browser follows redirects and chooses the headers; of the
// client's limits the overall deadline is the request's own timeout, the
// byte cap aborts the transfer as soon as its progress passes it, and the
// low-speed limit is checked at every poll. Answers from another origin
// reach the game only where that server allows the page's origin.
class FetchTransport : public HttpTransport {
 public:
  FetchTransport() = default;
  FetchTransport(const FetchTransport&) = delete;
  FetchTransport& operator=(const FetchTransport&) = delete;
  ~FetchTransport() override;

  bool start(Id id, const Request& request, std::string* why) override;
  void poll(double waitSeconds, std::vector<Finished>& finished) override;
  void cancel(Id id) override;

 private:
  struct Transfer;
  static void onSuccess(emscripten_fetch_t* fetch);
  static void onError(emscripten_fetch_t* fetch);
  static void onProgress(emscripten_fetch_t* fetch);
  // Stops the browser's transfer and lets go of it; its callbacks do not come.
  static void close(Transfer& t);

  std::map<Id, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace pb
