#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/fwd.h"
#include "platform/core/routine.h"
#include "platform/net/http_transport.h"

namespace pb {

// What a request fetches; each kind has its own limits in the client.
enum class HttpKind {
  Text,     // a small text: at most 64 KiB
  Picture,  // a banner picture: at most 4 MiB
};

// One web request, GET or URL-encoded form POST. The client moves it along
// on the frame loop; whoever started it holds it, and a request nobody
// holds any more is cancelled.
class HttpRequest {
 public:
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const std::string& method() const { return method_; }
  const std::string& url() const { return url_; }
  // Finished: answered, failed or cancelled.
  bool done() const { return done_; }
  // Why the request failed ("" on success): no connection, a timeout, an
  // HTTP error status ("HTTP 404"), a body over the limit, a refused redirect.
  // The same failure gives the same text on every run (no timings in it).
  const std::string& error() const { return error_; }
  bool failed() const { return !error_.empty(); }
  int status() const { return status_; }  // HTTP status of the last answer; 0 for none
  const std::vector<std::uint8_t>& bytes() const { return body_; }
  std::string text() const { return std::string(body_.begin(), body_.end()); }

 private:
  friend class HttpClient;
  HttpRequest() = default;
  void finish(std::string error);

  std::string method_;
  std::string url_;
  std::optional<std::string> form_;  // the body of a POST until it starts
  HttpKind kind_ = HttpKind::Text;
  HttpTransport::Id id_ = 0;         // the transfer while it runs
  std::size_t maxBytes_ = 0;         // the body limit it started with
  std::vector<std::uint8_t> body_;
  bool done_ = false;
  std::string error_;
  int status_ = 0;
};

// The game's web client (engine service) over an HttpTransport (libcurl
// unless a test gives it another). Requests run without blocking the frame
// loop: the engine polls them once at the start of every frame (its
// systems' input phase), and routines see them finish from then on. Starts
// and ends appear in the trace ("http GET <url>", "http-done <url> <status
// or error>").
class HttpClient : public EngineSystem {
 public:
  explicit HttpClient(Engine& engine);
  ~HttpClient() override;

  std::shared_ptr<HttpRequest> get(const std::string& url, HttpKind kind = HttpKind::Text);
  // A POST of the fields as an application/x-www-form-urlencoded body, in order.
  std::shared_ptr<HttpRequest> postForm(
      const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
      HttpKind kind = HttpKind::Text);

  // Replaces the platform's transport; only before the first request.
  void setTransport(std::unique_ptr<HttpTransport> transport);

  // The limits of a kind; tests shorten them.
  HttpLimits& limits(HttpKind kind) { return kind == HttpKind::Text ? text_ : picture_; }

  // Moves every request on as far as it goes without waiting.
  void poll();
  void inputPhase() override { poll(); }
  // Headless runs: each poll waits until every request has ended (each still
  // within its limits), so a scripted run sees every answer in the frame
  // after it was asked, every time. Window runs never wait, except while
  // they record: then each poll waits at most `atMost` seconds, and a
  // request that has not ended by then fails ("no answer within the
  // frame"), as it does in the replay.
  void setWaitEachPoll(bool wait, double atMost = std::numeric_limits<double>::infinity()) {
    waitEachPoll_ = wait;
    waitAtMost_ = atMost;
  }
  // While a window records: called with the address of each request that
  // fails for having no answer within the frame, in the frame it fails.
  void onLate(std::function<void(const std::string& url)> late) { onLate_ = std::move(late); }
  // A recording's replay: in the next poll one running request to `url`
  // fails as it did in the window, for having no answer within the frame,
  // even if its answer comes; the others are waited for as usual. So a
  // request that ended right at the window's bound ends alike in both.
  void lateInNextPoll(const std::string& url) { late_.push_back(url); }
  std::size_t running() const { return running_.size() + waiting_.size(); }
  // While requests run the client asks for a frame every frame, to poll
  // them; over a transport that calls when a transfer ends (the browser's)
  // it asks for none, and `wake` (the page's loop) is called instead.
  void setWake(std::function<void()> wake);
  double nextChangeIn() const override;
  // While held, requests wait (already in the trace as asked) and the
  // transport is not even made (libcurl not opened); the window holds them while it makes its first picture.
  // Letting go starts them, except those nobody holds any more.
  void hold(bool held);

 private:
  std::shared_ptr<HttpRequest> start(const std::string& method, const std::string& url,
                                     std::optional<std::string> form, HttpKind kind);
  // Hands the request to the transport.
  void begin(const std::shared_ptr<HttpRequest>& r);
  // Ends the requests `finished` names, except those in `late`.
  void take(std::vector<HttpTransport::Finished>& finished,
            const std::vector<const HttpRequest*>& late = {});
  void end(HttpRequest& r, std::string error);
  // Ends a running request before its transport does.
  void stop(HttpRequest& r, std::string error);

  Engine& engine_;
  std::unique_ptr<HttpTransport> transport_;  // made with the first request that starts
  HttpTransport::Id lastId_ = 0;
  HttpLimits text_;
  HttpLimits picture_;
  std::vector<std::shared_ptr<HttpRequest>> running_;
  std::vector<std::shared_ptr<HttpRequest>> waiting_;  // asked while held
  std::function<void()> wake_;
  bool held_ = false;
  bool waitEachPoll_ = false;
  double waitAtMost_ = std::numeric_limits<double>::infinity();
  std::function<void(const std::string&)> onLate_;
  std::vector<std::string> late_;  // to fail in the next poll
};

// In a routine: `co_await untilDone(request);` resumes in the first frame in
// which the request has finished.
inline detail::WaitAwaiter untilDone(std::shared_ptr<HttpRequest> request) {
  return untilPolled([request] { return !request || request->done(); });
}

}  // namespace pb
