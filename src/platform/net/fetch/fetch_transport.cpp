#include "platform/net/fetch/fetch_transport.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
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
  std::uint64_t speedBytes = 0;  // of them, those at the start of the low-speed window
  long speedTimer = 0;         // the low-speed check, while it runs
  bool ended = false;
  Finished result;
};

std::unique_ptr<HttpTransport> platformHttpTransport() {
  return std::make_unique<FetchTransport>();
}

FetchTransport::FetchTransport() = default;

FetchTransport::~FetchTransport() {
  for (auto& [id, t] : transfers_) close(*t);
}

void FetchTransport::stopRequest(Transfer& t) {
  if (t.speedTimer) emscripten_clear_timeout(t.speedTimer);
  t.speedTimer = 0;
  if (t.fetch && t.fetch->readyState != 4) pb_fetch_abort(t.fetch->id);
}

void FetchTransport::close(Transfer& t) {
  stopRequest(t);
  if (!t.fetch) return;
  emscripten_fetch_t* f = t.fetch;
  t.fetch = nullptr;
  f->userData = nullptr;
  emscripten_fetch_close(f);
}

void FetchTransport::ended(Transfer& t) {
  t.ended = true;
  stopRequest(t);
  if (t.owner->wake_) t.owner->wake_();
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
  t->started = nowSeconds();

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
  Transfer& transfer = *t;
  transfers_[id] = std::move(t);
  transfer.fetch = emscripten_fetch(&attr, request.url.c_str());
  if (!transfer.fetch) {
    transfers_.erase(id);
    if (why) *why = "the browser would not start the request";
    return false;
  }
  if (!transfer.ended && transfer.limits.lowSpeedSeconds > 0)
    transfer.speedTimer = emscripten_set_timeout(&FetchTransport::onSpeedCheck,
                                                 double(transfer.limits.lowSpeedSeconds) * 1000.0,
                                                 &transfer);
  return true;
}

// Every low-speed window: a transfer that brought fewer bytes than the
// limit asks for in it fails, as libcurl's low-speed limit does.
void FetchTransport::onSpeedCheck(void* transfer) {
  auto& t = *static_cast<Transfer*>(transfer);
  t.speedTimer = 0;
  if (t.ended) return;
  double window = double(t.limits.lowSpeedSeconds);
  if (double(t.received - t.speedBytes) < double(t.limits.lowSpeedBytes) * window) {
    t.result.error = "too slow: under " + std::to_string(t.limits.lowSpeedBytes) +
                     " bytes a second for " + std::to_string(t.limits.lowSpeedSeconds) + " s";
    ended(t);
    return;
  }
  t.speedBytes = t.received;
  t.speedTimer = emscripten_set_timeout(&FetchTransport::onSpeedCheck, window * 1000.0, &t);
}

void FetchTransport::onProgress(emscripten_fetch_t* f) {
  auto* t = static_cast<Transfer*>(f->userData);
  if (!t || t->ended) return;
  // The loaded count of a progress event is all of the body so far.
  t->received = std::max<std::uint64_t>(t->received, f->dataOffset + f->numBytes);
  if (f->totalBytes > t->limits.maxBytes || t->received > t->limits.maxBytes) {
    t->result.status = f->status;
    t->result.tooLarge = true;
    ended(*t);
  }
}

void FetchTransport::onSuccess(emscripten_fetch_t* f) {
  auto* t = static_cast<Transfer*>(f->userData);
  if (!t || t->ended) return;
  t->result.status = f->status;
  if (f->numBytes > t->limits.maxBytes) {
    t->result.tooLarge = true;
  } else {
    auto* data = reinterpret_cast<const std::uint8_t*>(f->data);
    t->result.body.assign(data, data + f->numBytes);
  }
  ended(*t);
}

void FetchTransport::onError(emscripten_fetch_t* f) {
  auto* t = static_cast<Transfer*>(f->userData);
  if (!t || t->ended) return;
  t->result.status = f->status;
  bool late = nowSeconds() - t->started >= t->limits.deadline;
  if (f->status >= 100 && !late) {
    // An answer with an error status; the client names it.
    auto* data = reinterpret_cast<const std::uint8_t*>(f->data);
    if (data && f->numBytes <= t->limits.maxBytes) t->result.body.assign(data, data + f->numBytes);
  } else {
    t->result.status = 0;
    t->result.error = late ? "timed out"
                          : "no answer (the browser could not reach the server, or it does not "
                            "let this page read its answers)";
  }
  ended(*t);
}

void FetchTransport::poll(double, std::vector<Finished>& finished) {
  // A page never waits: the browser moves the transfers between frames, and
  // ends them in its callbacks.
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    Transfer& t = *it->second;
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
