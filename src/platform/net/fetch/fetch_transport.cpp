#include "platform/net/fetch/fetch_transport.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

namespace pb {
namespace {

double nowSeconds() { return emscripten_get_now() / 1000.0; }

// emscripten_fetch_close lets go of a transfer but leaves the browser's
// request running, and that request's handlers would still write into the
// freed transfer: they are taken off and the request is aborted first.
EM_JS(void, pb_fetch_abort, (unsigned id), {
  var xhr = Fetch.xhrs[id - 1];
  if (!xhr) return;
  xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
  xhr.abort();
});

}  // namespace

struct FetchTransport::Transfer {
  FetchTransport* owner = nullptr;
  Id id = 0;
  emscripten_fetch_t* fetch = nullptr;
  std::string method;
  std::string form;
  HttpLimits limits;
  double started = 0.0;        // seconds
  std::uint64_t received = 0;  // bytes of the body so far
  double speedSince = 0.0;     // start of the current low-speed window, seconds
  std::uint64_t speedBytes = 0;
  bool ended = false;
  Finished result;
};

std::unique_ptr<HttpTransport> platformHttpTransport() {
  return std::make_unique<FetchTransport>();
}

FetchTransport::~FetchTransport() {
  for (auto& [id, t] : transfers_) close(*t);
}

void FetchTransport::close(Transfer& t) {
  if (!t.fetch) return;
  emscripten_fetch_t* f = t.fetch;
  t.fetch = nullptr;
  f->userData = nullptr;
  if (f->readyState != 4) pb_fetch_abort(f->id);
  emscripten_fetch_close(f);
}

bool FetchTransport::start(Id id, const Request& request, std::string* why) {
  if (request.method != "GET" && request.method != "POST") {
    if (why) *why = "the browser build sends GET and POST only";
    return false;
  }
  auto t = std::make_unique<Transfer>();
  t->owner = this;
  t->id = id;
  t->method = request.method;
  t->form = request.form.value_or("");
  t->limits = request.limits;
  t->result.id = id;
  t->started = t->speedSince = nowSeconds();

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, t->method.c_str());
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = &FetchTransport::onSuccess;
  attr.onerror = &FetchTransport::onError;
  attr.onprogress = &FetchTransport::onProgress;
  attr.userData = t.get();
  attr.timeoutMSecs = unsigned(std::max(1.0, request.limits.deadline * 1000.0));
  static const char* formHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
  if (request.form) {
    attr.requestHeaders = formHeaders;
    attr.requestData = t->form.data();
    attr.requestDataSize = t->form.size();
  }
  t->fetch = emscripten_fetch(&attr, request.url.c_str());
  if (!t->fetch) {
    if (why) *why = "the browser would not start the request";
    return false;
  }
  transfers_[id] = std::move(t);
  return true;
}

void FetchTransport::onProgress(emscripten_fetch_t* f) {
  auto* t = static_cast<Transfer*>(f->userData);
  if (!t || t->ended) return;
  t->received = std::max<std::uint64_t>(t->received, f->dataOffset + f->numBytes);
  // The loaded count of a progress event is all of the body so far.
  if (f->totalBytes > t->limits.maxBytes || f->dataOffset > t->limits.maxBytes) {
    t->ended = true;
    t->result.status = f->status;
    t->result.tooLarge = true;
  }
}

void FetchTransport::onSuccess(emscripten_fetch_t* f) {
  auto* t = static_cast<Transfer*>(f->userData);
  if (!t || t->ended) return;
  t->ended = true;
  t->result.status = f->status;
  if (f->numBytes > t->limits.maxBytes) {
    t->result.tooLarge = true;
    return;
  }
  auto* data = reinterpret_cast<const std::uint8_t*>(f->data);
  t->result.body.assign(data, data + f->numBytes);
}

void FetchTransport::onError(emscripten_fetch_t* f) {
  auto* t = static_cast<Transfer*>(f->userData);
  if (!t || t->ended) return;
  t->ended = true;
  t->result.status = f->status;
  if (f->status >= 100) {
    // An answer with an error status; the client names it.
    auto* data = reinterpret_cast<const std::uint8_t*>(f->data);
    if (data && f->numBytes <= t->limits.maxBytes) t->result.body.assign(data, data + f->numBytes);
    return;
  }
  t->result.status = 0;
  t->result.error = nowSeconds() - t->started >= t->limits.deadline
                        ? "timed out"
                        : "no answer (the browser could not reach the server, or it does not let "
                          "this page read its answers)";
}

void FetchTransport::poll(double, std::vector<Finished>& finished) {
  // A page never waits: the browser moves the transfers between frames.
  double now = nowSeconds();
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    Transfer& t = *it->second;
    if (!t.ended && t.limits.lowSpeedSeconds > 0 &&
        now - t.speedSince >= double(t.limits.lowSpeedSeconds)) {
      double rate = double(t.received - t.speedBytes) / (now - t.speedSince);
      if (rate < double(t.limits.lowSpeedBytes)) {
        t.ended = true;
        t.result.error = "too slow: under " + std::to_string(t.limits.lowSpeedBytes) +
                         " bytes a second for " + std::to_string(t.limits.lowSpeedSeconds) + " s";
      }
      t.speedSince = now;
      t.speedBytes = t.received;
    }
    if (!t.ended) {
      ++it;
      continue;
    }
    close(t);
    finished.push_back(std::move(t.result));
    it = transfers_.erase(it);
  }
}

void FetchTransport::cancel(Id id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  close(*it->second);
  transfers_.erase(it);
}

}  // namespace pb
