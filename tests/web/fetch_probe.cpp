// One web request through the browser's transport, for the browser tests of
// its limits: the page (fetch_probe.html) passes the address and the limits
// as arguments, the outcome goes to the console as one line:
//   fetch-done status=<n> bytes=<n> too-large=<0|1> seconds=<s> wakes=<n> error=<text>
// The transfer is polled only after the transport has woken the page, as
// the game's page loop does, so a limit that fails to end it shows as no
// line at all.
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net/fetch/fetch_transport.h"

namespace {

pb::FetchTransport* transport = nullptr;
double started = 0.0;
int wakes = 0;

void report(void*) {
  std::vector<pb::HttpTransport::Finished> finished;
  transport->poll(0.0, finished);
  for (auto& f : finished)
    std::printf("fetch-done status=%d bytes=%zu too-large=%d seconds=%.2f wakes=%d error=%s\n",
                f.status, f.body.size(), f.tooLarge ? 1 : 0,
                (emscripten_get_now() - started) / 1000.0, wakes, f.error.c_str());
}

}  // namespace

// Arguments: URL deadline-seconds max-bytes low-speed-bytes low-speed-seconds
int main(int argc, char** argv) {
  if (argc != 6) {
    std::printf("fetch-probe: URL DEADLINE MAX-BYTES LOW-SPEED-BYTES LOW-SPEED-SECONDS\n");
    return 2;
  }
  pb::HttpTransport::Request request;
  request.method = "GET";
  request.url = argv[1];
  request.limits.deadline = std::atof(argv[2]);
  request.limits.maxBytes = std::strtoull(argv[3], nullptr, 10);
  request.limits.lowSpeedBytes = std::atol(argv[4]);
  request.limits.lowSpeedSeconds = std::atol(argv[5]);
  transport = new pb::FetchTransport();
  // The page's loop runs the next frame after a wake; so does this.
  transport->setWake([] {
    ++wakes;
    emscripten_set_timeout(&report, 0, nullptr);
  });
  started = emscripten_get_now();
  std::string why;
  if (!transport->start(1, request, &why)) std::printf("fetch-refused %s\n", why.c_str());
  std::fflush(stdout);
  return 0;
}
