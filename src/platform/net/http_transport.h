#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pb {

// How far one request may go before it fails.
struct HttpLimits {
  double connectTimeout = 10.0;      // seconds to reach the server
  double deadline = 20.0;            // seconds for the whole request, redirects included
  long lowSpeedBytes = 64;           // a body slower than this many bytes per second ...
  long lowSpeedSeconds = 8;          // ... for this many seconds fails
  std::size_t maxBytes = 64 * 1024;  // a longer body fails
};

// What moves the web client's requests over the network: libcurl on the
// desktop and Android, the browser's fetch on the web, a fake in tests.
// Transfers are numbered by the client; the transport never blocks unless
// asked to wait, and reports each transfer's end exactly once (a cancelled
// one not at all). Only http and https are spoken, for the request and for
// at most 3 redirects; no identifying headers are sent.
class HttpTransport {
 public:
  using Id = std::uint64_t;

  struct Request {
    std::string method;               // "GET" or "POST"
    std::string url;
    std::optional<std::string> form;  // the URL-encoded body of a POST
    HttpLimits limits;
  };

  struct Finished {
    Id id = 0;
    int status = 0;                  // HTTP status of the last answer; 0 for none
    std::vector<std::uint8_t> body;  // at most limits.maxBytes
    std::string error;               // the transport's reason when it did not get an answer
    bool tooLarge = false;           // the body went over limits.maxBytes
  };

  virtual ~HttpTransport() = default;

  // Starts a transfer; false, with the reason in `why`, when it cannot.
  virtual bool start(Id id, const Request& request, std::string* why) = 0;
  // Moves every transfer on and appends those that ended to `finished`.
  // With `waitSeconds` above 0 it may first wait that long for the network.
  virtual void poll(double waitSeconds, std::vector<Finished>& finished) = 0;
  // Ends a transfer that is still running; it is not reported.
  virtual void cancel(Id id) = 0;

  // Whether the transport hears of its transfers' ends outside the frame
  // loop (the browser's callbacks and timers) and then calls the function
  // given to setWake: such a transport needs no poll until it calls. The
  // others (libcurl, the fake) are polled every frame while a transfer runs.
  virtual bool wakes() const { return false; }
  // `wake` is called, outside any frame, when a transfer has ended.
  virtual void setWake(std::function<void()> /*wake*/) {}
};

// The transport this platform's build provides (net/curl/ on the desktop and
// Android). It opens its library only when the first transfer starts.
std::unique_ptr<HttpTransport> platformHttpTransport();

}  // namespace pb
