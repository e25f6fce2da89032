#include "promo/sample_request.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/net/http_client.h"
#include "promo/promo_endpoint.h"

namespace pb {

PB_COMPONENT(GetURL) { c.field("url", static_cast<std::string GetURL::*>(&SampleRequest::url)); }
PB_COMPONENT(PostURL) { c.field("url", static_cast<std::string PostURL::*>(&SampleRequest::url)); }

SampleRequest::SampleRequest() : url(promoEndpoint() + "/script.php") {}

void SampleRequest::start() { startRoutine(WaitForRequest(send())); }

Routine SampleRequest::WaitForRequest(std::shared_ptr<HttpRequest> request) {
  co_await untilDone(request);
  if (request->failed())
    engine().log().info("WWW Error: " + request->error());
  else
    engine().log().info("WWW Ok!: " + request->text());
}

std::shared_ptr<HttpRequest> GetURL::send() {
  return engine().service<HttpClient>().get(url + "?var1=value2&var2=value2");
}

std::shared_ptr<HttpRequest> PostURL::send() {
  return engine().service<HttpClient>().postForm(url, {{"var1", "value1"}, {"var2", "value2"}});
}

}  // namespace pb
