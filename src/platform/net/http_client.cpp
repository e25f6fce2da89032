#include "platform/net/http_client.h"

#include <algorithm>
#include <chrono>

#include "platform/net/curl_api.h"

namespace pb {
namespace {

CURLM* multiOf(void* m) { return static_cast<CURLM*>(m); }
CURL* easyOf(void* e) { return static_cast<CURL*>(e); }

// A form field URL-encoded as libcurl's curl_easy_escape does it: letters,
// digits and "-._~" stay, every other byte becomes %XX.
std::string formEscaped(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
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

std::size_t HttpRequest::receive(char* data, std::size_t size, std::size_t count, void* request) {
  auto& r = *static_cast<HttpRequest*>(request);
  std::size_t n = size * count;
  if (r.body_.size() + n > r.maxBytes_) {
    r.tooLarge_ = true;
    return 0;
  }
  r.body_.insert(r.body_.end(), data, data + n);
  return n;
}

HttpClient::HttpClient(Engine& engine) : engine_(engine) {
  picture_.maxBytes = 4 * 1024 * 1024;
  picture_.deadline = 60.0;
}

HttpClient::~HttpClient() {
  for (auto& r : running_) {
    curl_->multi_remove_handle(multiOf(multi_), easyOf(r->easy_));
    curl_->easy_cleanup(easyOf(r->easy_));
    r->easy_ = nullptr;
    r->finish("cancelled");
  }
  running_.clear();
  for (auto& r : waiting_) r->finish("cancelled");
  waiting_.clear();
  if (multi_) curl_->multi_cleanup(multiOf(multi_));
}

void HttpClient::hold(bool held) {
  held_ = held;
  if (held_) return;
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& r : waiting) {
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
  std::string why;
  if (!curl_) curl_ = curlApi(&why);
  if (curl_ && !multi_) multi_ = curl_->multi_init();
  CURL* e = multi_ ? curl_->easy_init() : nullptr;
  if (!e) {
    end(*r, "cannot start a web request" + (why.empty() ? std::string() : " (" + why + ")"));
    return;
  }
  const HttpLimits& lim = limits(r->kind_);
  r->maxBytes_ = lim.maxBytes;
  r->easy_ = e;
  auto setopt = curl_->easy_setopt;
  setopt(e, CURLOPT_URL, r->url_.c_str());
  setopt(e, CURLOPT_PRIVATE, r.get());
  setopt(e, CURLOPT_NOSIGNAL, 1L);
  setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  setopt(e, CURLOPT_MAXREDIRS, 3L);
  setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(lim.connectTimeout * 1000));
  setopt(e, CURLOPT_TIMEOUT_MS, long(lim.deadline * 1000));
  setopt(e, CURLOPT_LOW_SPEED_LIMIT, lim.lowSpeedBytes);
  setopt(e, CURLOPT_LOW_SPEED_TIME, lim.lowSpeedSeconds);
  setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(lim.maxBytes));
  setopt(e, CURLOPT_WRITEFUNCTION, HttpRequest::receive);
  setopt(e, CURLOPT_WRITEDATA, r.get());
  // The game's own servers are never reached through a proxy for loopback.
  setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  if (r->form_) setopt(e, CURLOPT_COPYPOSTFIELDS, r->form_->c_str());
  r->form_.reset();
  if (curl_->multi_add_handle(multiOf(multi_), e) != CURLM_OK) {
    curl_->easy_cleanup(e);
    r->easy_ = nullptr;
    end(*r, "cannot start a web request");
    return;
  }
  running_.push_back(r);
}

void HttpClient::end(HttpRequest& r, std::string error) {
  r.finish(std::move(error));
  engine_.trace().event("http-done",
                        r.url_ + " " + (r.failed() ? r.error_ : std::to_string(r.status_)));
}

void HttpClient::poll() {
  // Only requests handed to libcurl run, so with any running it is open.
  if (running_.empty()) return;
  // A request nobody holds any more is cancelled.
  for (auto& r : running_)
    if (r.use_count() <= 1) stop(*r, "cancelled");
  std::erase_if(running_, [](const auto& r) { return r->done(); });
  using Clock = std::chrono::steady_clock;
  auto waitStart = Clock::now();
  int active = 0;
  while (true) {
    curl_->multi_perform(multiOf(multi_), &active);
    collectFinished();
    if (!waitEachPoll_ || running_.empty()) break;
    double left =
        waitAtMost_ - std::chrono::duration<double>(Clock::now() - waitStart).count();
    if (left <= 0.0) {
      for (auto& r : running_) stop(*r, "no answer within the frame");
      running_.clear();
      break;
    }
    curl_->multi_poll(multiOf(multi_), nullptr, 0, int(std::clamp(left * 1000.0, 1.0, 50.0)),
                      nullptr);
  }
}

void HttpClient::stop(HttpRequest& r, std::string error) {
  curl_->multi_remove_handle(multiOf(multi_), easyOf(r.easy_));
  curl_->easy_cleanup(easyOf(r.easy_));
  r.easy_ = nullptr;
  r.body_.clear();
  end(r, std::move(error));
}

void HttpClient::collectFinished() {
  int left = 0;
  while (CURLMsg* m = curl_->multi_info_read(multiOf(multi_), &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    CURL* e = m->easy_handle;
    CURLcode result = m->data.result;
    HttpRequest* r = nullptr;
    curl_->easy_getinfo(e, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
    long status = 0;
    curl_->easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_->multi_remove_handle(multiOf(multi_), e);
    curl_->easy_cleanup(e);
    if (!r) continue;
    r->easy_ = nullptr;
    r->status_ = int(status);
    std::string error;
    if (r->tooLarge_ || result == CURLE_FILESIZE_EXCEEDED)
      error = "answer larger than " + std::to_string(r->maxBytes_) + " bytes";
    else if (result != CURLE_OK)
      // The kind of error, not libcurl's detailed text: that one carries
      // timings ("after 4 ms"), and two runs of one script must trace alike.
      error = curl_->easy_strerror(result);
    else if (status >= 400)
      error = "HTTP " + std::to_string(status);
    if (!error.empty()) r->body_.clear();
    end(*r, std::move(error));
  }
  std::erase_if(running_, [](const auto& r) { return r->done(); });
}

}  // namespace pb
