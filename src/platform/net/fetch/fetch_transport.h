#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/net/http_transport.h"

struct emscripten_fetch_t;

namespace pb {

// Web transfers through the browser (emscripten_fetch), for the browser
// build. The browser follows redirects and chooses the headers; of the
// client's limits the overall deadline is the request's own timeout, the
// byte cap aborts the transfer from its progress as soon as it passes it,
// and the low-speed limit is a timer of each transfer's own. Answers from
// another origin reach the game only where that server allows the page's
// origin. Every end (answer, failure, abort) is heard in the browser's
// callbacks, between frames, and calls the wake function: the page's loop
// need not poll while it waits.
class FetchTransport : public HttpTransport {
 public:
  FetchTransport();
  FetchTransport(const FetchTransport&) = delete;
  FetchTransport& operator=(const FetchTransport&) = delete;
  ~FetchTransport() override;

  bool start(Id id, const Request& request, std::string* why) override;
  void poll(double waitSeconds, std::vector<Finished>& finished) override;
  void cancel(Id id) override;
  bool wakes() const override { return true; }
  void setWake(std::function<void()> wake) override { wake_ = std::move(wake); }

 private:
  struct Transfer;
  static void onSuccess(emscripten_fetch_t* fetch);
  static void onError(emscripten_fetch_t* fetch);
  static void onProgress(emscripten_fetch_t* fetch);
  static void onSpeedCheck(void* transfer);
  // The transfer has its result: the browser's request is stopped (its
  // callbacks do not come) and the wake function is called.
  static void ended(Transfer& t);
  // Stops the browser's transfer and its timer and lets go of it.
  static void close(Transfer& t);
  static void stopRequest(Transfer& t);

  std::map<Id, std::unique_ptr<Transfer>> transfers_;
  std::function<void()> wake_;
};

}  // namespace pb
