/*
 * Carries each request from the caller through a transport and back into the shared request
 * object. A new request goes to waiting_ while the client is held, otherwise straight to begin,
 * which gives it an id and puts it in running_ once the transport accepts it. poll first drops
 * requests that only the client still holds, then lets take match the transport's results to
 * running_ by id. Reference counts decide who still waits, so an extra copy kept inside the client
 * would stop abandoned requests from being cancelled.
 */
#include "platform/net/http_client.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/core/engine.h"


namespace pb {
namespace {

// A form field URL-encoded as libcurl's curl_easy_escape does it: letters,
// digits and "-._~" stay, every other byte becomes %XX.
std::string formEscaped(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes from 0x80 up positive, so both table indexes stay within 0 to
  // 15: byte 0xE9 gives %E9.
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

HttpRequest::~HttpRequest() = default;

void HttpRequest::finish(std::string error) {
  done_ = true;
  error_ = std::move(error);
}

HttpClient::HttpClient(Engine& engine) : engine_(engine) {
  picture_.maxBytes = 4 * 1024 * 1024;
  picture_.deadline = 60.0;
}

HttpClient::~HttpClient() {
  for (auto& r : running_) {
    transport_->cancel(r->id_);
    // finish rather than end: nothing is written to the engine's trace during destruction.
    r->finish("cancelled");
  }
  running_.clear();
  for (auto& r : waiting_) r->finish("cancelled");
  waiting_.clear();
}

void HttpClient::setTransport(std::unique_ptr<HttpTransport> transport) {
  if (!running_.empty()) throw std::logic_error("the web client's transport changes while requests run");
  transport_ = std::move(transport);
  if (transport_ && wake_) transport_->setWake(wake_);
}

void HttpClient::setWake(std::function<void()> wake) {
  wake_ = std::move(wake);
  if (transport_) transport_->setWake(wake_);
}

double HttpClient::nextChangeIn() const {
  // Held requests start with the frame after the hold ends.
  if (!waiting_.empty()) return 0.0;
  if (running_.empty()) return Component::kNoChangeDue;
  return wake_ && transport_->wakes() ? Component::kNoChangeDue : 0.0;
}

void HttpClient::hold(bool held) {
  held_ = held;
  if (held_) return;
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& r : waiting) {
    // The local list accounts for one reference, so a count of 1 means the caller has let go.
    if (r.use_count() > 1)
      begin(r);
    else
      end(*r, "cancelled");
  }
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url, HttpKind kind) {
  return start("GET", url, std::nullopt, kind);
}

std::shared_ptr<HttpRequest> HttpClient::postForm(
    const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
    HttpKind kind) {
  std::string body;
  for (auto& [name, value] : fields) {
    // The fields a = "x y" and b = "1" give a=x%20y&b=1.
    if (!body.empty()) body += '&';
    body += formEscaped(name) + "=" + formEscaped(value);
  }
  return start("POST", url, std::move(body), kind);
}

std::shared_ptr<HttpRequest> HttpClient::start(const std::string& method, const std::string& url,
                                               std::optional<std::string> form, HttpKind kind) {
  std::shared_ptr<HttpRequest> r(new HttpRequest());
  r->method_ = method;
  r->url_ = url;
  r->form_ = std::move(form);
  r->kind_ = kind;
  engine_.trace().event("http", method + " " + url);
  if (held_)
    waiting_.push_back(r);
  else
    begin(r);
  return r;
}

void HttpClient::begin(const std::shared_ptr<HttpRequest>& r) {
  if (!transport_) {
    transport_ = platformHttpTransport();
    if (wake_) transport_->setWake(wake_);
  }
  HttpTransport::Request request{r->method_, r->url_, std::move(r->form_), limits(r->kind_)};
  r->form_.reset();
  r->id_ = ++lastId_;
  // Kept for the error text, since limits() lets a kind's limits change while this request runs.
  r->maxBytes_ = request.limits.maxBytes;
  std::string why;
  // A refused start ends the request here without it entering running_, so the caller can get back
  // one that is already done.
  if (!transport_->start(r->id_, request, &why)) {
    end(*r, "cannot start a web request" + (why.empty() ? std::string() : " (" + why + ")"));
    return;
  }
  running_.push_back(r);
}

void HttpClient::end(HttpRequest& r, std::string error) {
  r.finish(std::move(error));
  engine_.trace().event("http-done",
                        r.url_ + " " + (r.failed() ? r.error_ : std::to_string(r.status_)));
}

namespace {
constexpr const char* kLate = "no answer within the frame";
}

void HttpClient::poll() {
  // Taken before the early return, so the names count for this poll only, even when nothing runs.
  std::vector<std::string> lateUrls = std::move(late_);
  late_.clear();
  // Only requests handed to the transport run, so with any running it is made.
  if (running_.empty()) return;
  // A request nobody holds any more is cancelled.
  for (auto& r : running_)
    if (r.use_count() <= 1) stop(*r, "cancelled");
  std::erase_if(running_, [](const auto& r) { return r->done(); });
  // The requests a recording says were late: they end last, as in the window.
  std::vector<const HttpRequest*> late;
  // Each name claims one request not yet claimed: with two running requests to the same URL, one
  // entry picks the earlier started and two entries pick both.
  for (auto& url : lateUrls)
    for (auto& r : running_)
      if (r->url_ == url && std::find(late.begin(), late.end(), r.get()) == late.end()) {
        late.push_back(r.get());
        break;
      }
  // With three running and one of them in late, waiting stops once the other two have ended.
  auto waited = [&] { return running_.size() > late.size(); };
  using Clock = std::chrono::steady_clock;
  auto waitStart = Clock::now();
  std::vector<HttpTransport::Finished> finished;
  transport_->poll(0.0, finished);
  take(finished, late);
  while (waitEachPoll_ && waited()) {
    double left = waitAtMost_ - std::chrono::duration<double>(Clock::now() - waitStart).count();
    if (left <= 0.0) {
      for (auto& r : running_) {
        if (onLate_) onLate_(r->url_);
        stop(*r, kLate);
      }
      running_.clear();
      return;
    }
    // The clamp keeps each wait between 1 and 50 ms: an infinite bound waits 50 ms at a time, and
    // 0.2 ms left still waits 1 ms.
    transport_->poll(std::clamp(left, 0.001, 0.05), finished);
    take(finished, late);
  }
  for (auto& r : running_)
    if (std::find(late.begin(), late.end(), r.get()) != late.end()) stop(*r, kLate);
  std::erase_if(running_, [](const auto& r) { return r->done(); });
}

void HttpClient::stop(HttpRequest& r, std::string error) {
  transport_->cancel(r.id_);
  r.body_.clear();
  end(r, std::move(error));
}

void HttpClient::take(std::vector<HttpTransport::Finished>& finished,
                      const std::vector<const HttpRequest*>& late) {
  for (auto& f : finished) {
    auto it = std::find_if(running_.begin(), running_.end(),
                           [&](const auto& r) { return r->id_ == f.id; });
    if (it == running_.end()) continue;
    // It stays in running_ so that poll can end it after the others, its answer discarded.
    if (std::find(late.begin(), late.end(), it->get()) != late.end()) continue;
    HttpRequest& r = **it;
    r.status_ = f.status;
    std::string error;
    // Size is tested first, then the transport's error, then the status; a 404 thus keeps its
    // status but its body is dropped.
    if (f.tooLarge)
      error = "answer larger than " + std::to_string(r.maxBytes_) + " bytes";
    else if (!f.error.empty())
      error = std::move(f.error);
    else if (f.status >= 400)
      error = "HTTP " + std::to_string(f.status);
    if (error.empty()) r.body_ = std::move(f.body);
    end(r, std::move(error));
  }
  finished.clear();
  std::erase_if(running_, [](const auto& r) { return r->done(); });
}

}  // namespace pb
