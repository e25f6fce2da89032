#pragma once

#include <map>
#include <memory>

#include "platform/net/http_transport.h"

namespace pb {

struct CurlApi;

// Web transfers on libcurl's multi interface, polled from the frame loop.
// libcurl is opened with the first transfer that starts.
class CurlTransport : public HttpTransport {
 public:
  CurlTransport() = default;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;
  ~CurlTransport() override;

  bool start(Id id, const Request& request, std::string* why) override;
  void poll(double waitSeconds, std::vector<Finished>& finished) override;
  void cancel(Id id) override;

 private:
  struct Transfer;
  void collect(std::vector<Finished>& finished);

  const CurlApi* curl_ = nullptr;
  void* multi_ = nullptr;
  std::map<Id, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace pb
