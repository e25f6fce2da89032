/*
 * Answers requests from a table keyed by URL: start copies the matching answer beside the
 * transfer, and poll counts its own calls until that answer is due, so neither network nor clock
 * is involved.
 */
#include "platform/net/fake_http_transport.h"

namespace pb {

bool FakeHttpTransport::start(Id id, const Request& request, std::string*) {
  started_.push_back(request.method + " " + request.url + (request.form ? " " + *request.form : ""));
  auto it = answers_.find(request.url);
  Answer a = it != answers_.end()
                 ? it->second
                 : Answer{0, "", "no server answers " + request.url + ": Couldn't connect to server", 1};
  running_[id] = {request.url, request.limits.maxBytes, std::move(a)};
  return true;
}

void FakeHttpTransport::poll(double, std::vector<Finished>& finished) {
  for (auto it = running_.begin(); it != running_.end();) {
    Running& r = it->second;
    // The count rises before the comparison: an answer with polls 3 is passed over twice and ends
    // in the third call, one with 1 ends in the first.
    if (r.answer.polls == 0 || ++r.polls < r.answer.polls) {
      ++it;
      continue;
    }
    Finished f;
    f.id = it->first;
    f.status = r.answer.status;
    f.error = r.answer.error;
    f.tooLarge = r.answer.body.size() > r.maxBytes;
    // A body of exactly maxBytes still passes.
    if (!f.tooLarge) f.body.assign(r.answer.body.begin(), r.answer.body.end());
    finished.push_back(std::move(f));
    it = running_.erase(it);
  }
}

void FakeHttpTransport::cancel(Id id) {
  auto it = running_.find(id);
  if (it == running_.end()) return;
  cancelled_.push_back(it->second.url);
  running_.erase(it);
}

}  // namespace pb
