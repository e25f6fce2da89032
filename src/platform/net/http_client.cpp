#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>

namespace pb {
namespace {

CURLM* multiOf(void* m) { return static_cast<CURLM*>(m); }
CURL* easyOf(void* e) { return static_cast<CURL*>(e); }

// curl_global_init once per process, before the first client.
void initCurlOnce() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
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
  initCurlOnce();
  multi_ = curl_multi_init();
  picture_.maxBytes = 4 * 1024 * 1024;
  picture_.deadline = 60.0;
}

HttpClient::~HttpClient() {
  for (auto& r : running_) {
    curl_multi_remove_handle(multiOf(multi_), easyOf(r->easy_));
    curl_easy_cleanup(easyOf(r->easy_));
    r->easy_ = nullptr;
    r->finish("cancelled");
  }
  running_.clear();
  if (multi_) curl_multi_cleanup(multiOf(multi_));
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url, HttpKind kind) {
  return start("GET", url, nullptr, kind);
}

std::shared_ptr<HttpRequest> HttpClient::postForm(
    const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
    HttpKind kind) {
  std::string body;
  auto escaped = [](const std::string& s) {
    char* e = curl_easy_escape(nullptr, s.data(), static_cast<int>(s.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
  };
  for (auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += escaped(name) + "=" + escaped(value);
  }
  return start("POST", url, &body, kind);
}

std::shared_ptr<HttpRequest> HttpClient::start(const std::string& method, const std::string& url,
                                               const std::string* form, HttpKind kind) {
  std::shared_ptr<HttpRequest> r(new HttpRequest());
  r->method_ = method;
  r->url_ = url;
  const HttpLimits& lim = limits(kind);
  r->maxBytes_ = lim.maxBytes;
  engine_.trace().event("http", method + " " + url);
  CURL* e = multi_ ? curl_easy_init() : nullptr;
  if (!e) {
    end(*r, "cannot start a web request");
    return r;
  }
  r->easy_ = e;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->curlError_);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(lim.connectTimeout * 1000));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(lim.deadline * 1000));
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, lim.lowSpeedBytes);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, lim.lowSpeedSeconds);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(lim.maxBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, HttpRequest::receive);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
  // The game's own servers are never reached through a proxy for loopback.
  curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  if (form) curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, form->c_str());
  if (curl_multi_add_handle(multiOf(multi_), e) != CURLM_OK) {
    curl_easy_cleanup(e);
    r->easy_ = nullptr;
    end(*r, "cannot start a web request");
    return r;
  }
  running_.push_back(r);
  return r;
}

void HttpClient::end(HttpRequest& r, std::string error) {
  r.finish(std::move(error));
  engine_.trace().event("http-done",
                        r.url_ + " " + (r.failed() ? r.error_ : std::to_string(r.status_)));
}

void HttpClient::poll() {
  if (running_.empty()) return;
  // A request nobody holds any more is cancelled.
  for (auto& r : running_) {
    if (r.use_count() > 1) continue;
    curl_multi_remove_handle(multiOf(multi_), easyOf(r->easy_));
    curl_easy_cleanup(easyOf(r->easy_));
    r->easy_ = nullptr;
    end(*r, "cancelled");
  }
  std::erase_if(running_, [](const auto& r) { return r->done(); });
  int active = 0;
  while (true) {
    curl_multi_perform(multiOf(multi_), &active);
    collectFinished();
    if (!waitEachPoll_ || running_.empty()) break;
    curl_multi_poll(multiOf(multi_), nullptr, 0, 50, nullptr);
  }
}

void HttpClient::collectFinished() {
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multiOf(multi_), &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    CURL* e = m->easy_handle;
    CURLcode result = m->data.result;
    HttpRequest* r = nullptr;
    curl_easy_getinfo(e, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multiOf(multi_), e);
    curl_easy_cleanup(e);
    if (!r) continue;
    r->easy_ = nullptr;
    r->status_ = int(status);
    std::string error;
    if (r->tooLarge_ || result == CURLE_FILESIZE_EXCEEDED)
      error = "answer larger than " + std::to_string(r->maxBytes_) + " bytes";
    else if (result != CURLE_OK)
      error = r->curlError_[0] ? r->curlError_ : curl_easy_strerror(result);
    else if (status >= 400)
      error = "HTTP " + std::to_string(status);
    if (!error.empty()) r->body_.clear();
    end(*r, std::move(error));
  }
  std::erase_if(running_, [](const auto& r) { return r->done(); });
}

}  // namespace pb
