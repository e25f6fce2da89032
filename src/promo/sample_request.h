#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace pb {

class HttpRequest;

// The two sample web requests: each sends one request to the promo
// server's sample endpoint when it starts and logs the outcome, "WWW Ok!: "
// and the answer or "WWW Error: " and the error.
class SampleRequest : public Component {
 public:
  std::string url;  // the sample endpoint; empty: the promo server's
  void start() override;

 protected:
  virtual std::shared_ptr<HttpRequest> send() = 0;
  std::string endpoint() const;

 private:
  Routine WaitForRequest(std::shared_ptr<HttpRequest> request);
};

// GET of the sample endpoint with the query "?var1=value2&var2=value2".
class GetURL : public SampleRequest {
 protected:
  std::shared_ptr<HttpRequest> send() override;
};

// POST of the form var1=value1, var2=value2 to the sample endpoint.
class PostURL : public SampleRequest {
 protected:
  std::shared_ptr<HttpRequest> send() override;
};

}  // namespace pb
