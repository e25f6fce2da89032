#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/net/http_transport.h"

namespace pb {

// A transport with its answers set in advance, for tests that need no
// server: a request for a URL without an answer fails in its first poll, as
// one to a port where nothing listens does.
class FakeHttpTransport : public HttpTransport {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    std::string error;  // the transport fails with this instead of answering
    int polls = 1;      // polls until it ends; 0: it never ends
  };

  // Answers every later request for `url` (the whole URL, query included).
  void answer(const std::string& url, Answer answer) { answers_[url] = std::move(answer); }

  // What was started, in order: "GET <url>" or "POST <url> <form>".
  const std::vector<std::string>& started() const { return started_; }
  // What was cancelled, by URL, in order.
  const std::vector<std::string>& cancelled() const { return cancelled_; }
  std::size_t running() const { return running_.size(); }

  bool start(Id id, const Request& request, std::string* why) override;
  void poll(double waitSeconds, std::vector<Finished>& finished) override;
  void cancel(Id id) override;

 private:
  struct Running {
    std::string url;
    std::size_t maxBytes;
    Answer answer;
    int polls = 0;
  };
  std::map<std::string, Answer> answers_;
  std::map<Id, Running> running_;
  std::vector<std::string> started_;
  std::vector<std::string> cancelled_;
};

}  // namespace pb
