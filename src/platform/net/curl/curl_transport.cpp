/*
 * Runs HTTP transfers side by side on one libcurl multi handle. start configures an easy handle
 * and files its Transfer under the id; poll moves all transfers forward and has collect turn the
 * completed ones into Finished records; cancel drops one without a record. Transfers advance
 * inside poll, so the owner must keep calling it.
 */
#include "platform/net/curl/curl_transport.h"

#include "platform/net/curl/curl_api.h"

namespace pb {
namespace {

CURLM* multiOf(void* m) { return static_cast<CURLM*>(m); }

}  // namespace

struct CurlTransport::Transfer {
  Id id = 0;
  CURL* easy = nullptr;
  std::vector<std::uint8_t> body;
  std::size_t maxBytes = 0;
  bool tooLarge = false;

  // curl's body callback: keeps at most maxBytes, then stops the transfer.
  static std::size_t receive(char* data, std::size_t size, std::size_t count, void* transfer) {
    auto& t = *static_cast<Transfer*>(transfer);
    std::size_t n = size * count;
    // A chunk that would pass the limit is dropped whole: with maxBytes 1000 and 900 bytes held, a
    // chunk of 200 leaves the body at 900. Returning less than n makes libcurl abort.
    if (t.body.size() + n > t.maxBytes) {
      t.tooLarge = true;
      return 0;
    }
    t.body.insert(t.body.end(), data, data + n);
    return n;
  }
};

std::unique_ptr<HttpTransport> platformHttpTransport() { return std::make_unique<CurlTransport>(); }

CurlTransport::~CurlTransport() {
  // Easy handles leave the multi handle before they are freed, and the multi handle goes last.
  for (auto& [id, t] : transfers_) {
    curl_->multi_remove_handle(multiOf(multi_), t->easy);
    curl_->easy_cleanup(t->easy);
  }
  if (multi_) curl_->multi_cleanup(multiOf(multi_));
}

bool CurlTransport::start(Id id, const Request& request, std::string* why) {
  // The first start opens the library and the multi handle; later ones reuse them.
  if (!curl_) curl_ = curlApi(why);
  if (curl_ && !multi_) multi_ = curl_->multi_init();
  CURL* e = multi_ ? curl_->easy_init() : nullptr;
  if (!e) return false;
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->easy = e;
  t->maxBytes = request.limits.maxBytes;
  const HttpLimits& lim = request.limits;
  auto setopt = curl_->easy_setopt;
  setopt(e, CURLOPT_URL, request.url.c_str());
  // libcurl keeps this raw pointer. It stays valid when t moves into transfers_, since the
  // Transfer itself does not change address.
  setopt(e, CURLOPT_PRIVATE, t.get());
  setopt(e, CURLOPT_NOSIGNAL, 1L);
  setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  setopt(e, CURLOPT_MAXREDIRS, 3L);
  setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(lim.connectTimeout * 1000));
  setopt(e, CURLOPT_TIMEOUT_MS, long(lim.deadline * 1000));
  setopt(e, CURLOPT_LOW_SPEED_LIMIT, lim.lowSpeedBytes);
  setopt(e, CURLOPT_LOW_SPEED_TIME, lim.lowSpeedSeconds);
  // This refuses a body whose announced length is too large; receive also covers one that comes
  // without a length.
  setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(lim.maxBytes));
  setopt(e, CURLOPT_WRITEFUNCTION, Transfer::receive);
  setopt(e, CURLOPT_WRITEDATA, t.get());
  // The game's own servers are never reached through a proxy for loopback.
  setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  // libcurl copies the form here, so the request need not outlive this call. Setting it also makes
  // the request a POST.
  if (request.form) setopt(e, CURLOPT_COPYPOSTFIELDS, request.form->c_str());
  if (curl_->multi_add_handle(multiOf(multi_), e) != CURLM_OK) {
    curl_->easy_cleanup(e);
    return false;
  }
  transfers_[id] = std::move(t);
  return true;
}

void CurlTransport::cancel(Id id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_->multi_remove_handle(multiOf(multi_), it->second->easy);
  curl_->easy_cleanup(it->second->easy);
  transfers_.erase(it);
}

void CurlTransport::poll(double waitSeconds, std::vector<Finished>& finished) {
  if (transfers_.empty()) return;
  // Waits until a transfer has activity or the time is up; 0.25 becomes 250 ms. With zero, poll
  // does not block.
  if (waitSeconds > 0.0)
    curl_->multi_poll(multiOf(multi_), nullptr, 0, int(waitSeconds * 1000), nullptr);
  int active = 0;
  curl_->multi_perform(multiOf(multi_), &active);
  collect(finished);
}

void CurlTransport::collect(std::vector<Finished>& finished) {
  int left = 0;
  while (CURLMsg* m = curl_->multi_info_read(multiOf(multi_), &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    CURL* e = m->easy_handle;
    // The handle and result are copied out first, because the message is no longer valid once the
    // handle is removed below.
    CURLcode result = m->data.result;
    Transfer* t = nullptr;
    curl_->easy_getinfo(e, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    long status = 0;
    curl_->easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_->multi_remove_handle(multiOf(multi_), e);
    curl_->easy_cleanup(e);
    if (!t) continue;
    Finished f;
    f.id = t->id;
    f.status = int(status);
    // When receive stops a transfer, libcurl reports only a write error, so the flag is what
    // identifies the size limit.
    f.tooLarge = t->tooLarge || result == CURLE_FILESIZE_EXCEEDED;
    // The kind of error, not libcurl's detailed text: that one carries
    // timings ("after 4 ms"), and two runs of one script must trace alike.
    if (result != CURLE_OK) f.error = curl_->easy_strerror(result);
    // The body is moved out before the erase frees the Transfer.
    f.body = std::move(t->body);
    transfers_.erase(t->id);
    finished.push_back(std::move(f));
  }
}

}  // namespace pb
