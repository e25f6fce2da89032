/*
 * Sends a sample web request as soon as the component starts and logs how it ended. start() takes
 * the request from the subclass's send() and hands it to a routine, which reads the outcome only
 * once the request is done.
 */
#include "promo/sample_request.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/net/http_client.h"

namespace pb {

PB_COMPONENT(GetURL) { c.field("url", &GetURL::url); }
PB_COMPONENT(PostURL) { c.field("url", &PostURL::url); }

void SampleRequest::start() { startRoutine(WaitForRequest(send())); }

std::string SampleRequest::endpoint() const {
  return url.empty() ? engine().config().promoEndpoint + "/script.php" : url;
}

Routine SampleRequest::WaitForRequest(std::shared_ptr<HttpRequest> request) {
  co_await untilDone(request);
  if (request->failed())
    engine().log().info("WWW Error: " + request->error());
  else
    engine().log().info("WWW Ok!: " + request->text());
}

std::shared_ptr<HttpRequest> GetURL::send() {
  // The query is appended as it stands, so url must not carry one of its own.
  return engine().service<HttpClient>().get(endpoint() + "?var1=value2&var2=value2");
}

std::shared_ptr<HttpRequest> PostURL::send() {
  return engine().service<HttpClient>().postForm(endpoint(), {{"var1", "value1"}, {"var2", "value2"}});
}

}  // namespace pb
