// The web client against real servers on loopback: answers, errors, limits,
// and servers that misbehave, all without holding up the frame loop.
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "loopback_server.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/net/fake_http_transport.h"

namespace pb {
namespace {

using Clock = std::chrono::steady_clock;

// A port on loopback with nothing listening.
int closedPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

class HttpClientTest : public ::testing::Test {
 protected:
  HttpClientTest() : engine(EngineConfig::quiet()), http(engine.service<HttpClient>()) {
    engine.trace().setSink([this](const std::string& l) { trace.push_back(l); });
    http.setWaitEachPoll(true);
  }
  // Frames until the request is done (each frame waits for the network).
  void finish(const std::shared_ptr<HttpRequest>& r) {
    for (int i = 0; i < 10 && !r->done(); ++i) engine.step(1.0 / 60.0);
    ASSERT_TRUE(r->done());
  }
  bool traced(const std::string& text) const {
    for (auto& l : trace)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  test::LoopbackServer server;
  Engine engine;
  HttpClient& http;
  std::vector<std::string> trace;
};

TEST_F(HttpClientTest, GetAndFormPostAnswerWithStatusTextAndTrace) {
  server.serve("/hello.txt", "hello, world\n");
  server.serve("/script.php", "form taken");
  auto get = http.get(server.url("/hello.txt?a=1"));
  finish(get);
  auto post = http.postForm(server.url("/script.php"),
                            {{"var1", "value1"}, {"v 2", "a&b=c"}, {"k-._~", "\xC3\xBC/+"}});
  finish(post);
  EXPECT_FALSE(get->failed()) << get->error();
  EXPECT_EQ(get->status(), 200);
  EXPECT_EQ(get->text(), "hello, world\n");
  EXPECT_EQ(post->text(), "form taken");
  EXPECT_EQ(server.requests(),
            (std::vector<std::string>{"GET /hello.txt?a=1",
                                      "POST /script.php "
                                      "var1=value1&v%202=a%26b%3Dc&k-._~=%C3%BC%2F%2B"}));
  EXPECT_TRUE(traced(" http GET " + server.url("/hello.txt?a=1")));
  EXPECT_TRUE(traced(" http POST " + server.url("/script.php")));
  EXPECT_TRUE(traced(" http-done " + server.url("/hello.txt?a=1") + " 200"));
}

TEST_F(HttpClientTest, FailuresCarryAnErrorTextAndNoBody) {
  server.serve("/big.txt", std::string(64 * 1024 + 1, 'b'));
  server.serve("/fits.txt", std::string(64 * 1024, 'f'));
  struct Case {
    std::string url;
    const char* error;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort()) + "/x", "onnect"},
      {server.url("/missing"), "HTTP 404"},
      {server.url("/big.txt"), "larger than 65536 bytes"},
      {"file:///etc/passwd", "rotocol"},
      {"gopher://127.0.0.1/", "rotocol"},
      {"", "URL"},
  };
  for (auto& c : cases) {
    auto r = http.get(c.url);
    finish(r);
    EXPECT_TRUE(r->failed()) << c.url;
    EXPECT_NE(r->error().find(c.error), std::string::npos) << c.url << ": " << r->error();
    EXPECT_TRUE(r->bytes().empty()) << c.url;
  }
  auto fits = http.get(server.url("/fits.txt"));
  finish(fits);
  EXPECT_FALSE(fits->failed()) << fits->error();
  EXPECT_EQ(fits->bytes().size(), 64u * 1024u);
  EXPECT_TRUE(traced(" http-done " + server.url("/missing") + " HTTP 404"));
}

TEST_F(HttpClientTest, PicturesMayBeLargerThanTexts) {
  server.serve("/banner.png", std::string(1024 * 1024, 'p'));
  auto text = http.get(server.url("/banner.png"), HttpKind::Text);
  auto picture = http.get(server.url("/banner.png"), HttpKind::Picture);
  finish(text);
  finish(picture);
  EXPECT_TRUE(text->failed());
  EXPECT_FALSE(picture->failed()) << picture->error();
  EXPECT_EQ(picture->bytes().size(), 1024u * 1024u);
}

TEST_F(HttpClientTest, ARequestNobodyHoldsIsCancelled) {
  auto r = http.get(server.url("/silent"));
  std::string url = r->url();
  http.setWaitEachPoll(false);
  engine.step(1.0 / 60.0);
  EXPECT_EQ(http.running(), 1u);
  r.reset();
  engine.step(1.0 / 60.0);
  EXPECT_EQ(http.running(), 0u);
  EXPECT_TRUE(traced(" http-done " + url + " cancelled"));
}

// The window holds requests while it makes its first picture: they are in
// the trace as asked, reach the server only once let go, and one that nobody
// holds by then is cancelled without ever being sent.
TEST_F(HttpClientTest, HeldRequestsStartWhenLetGo) {
  server.serve("/hello.txt", "hello");
  http.hold(true);
  auto kept = http.get(server.url("/hello.txt"));
  std::string dropped = http.get(server.url("/dropped.txt"))->url();
  engine.step(1.0 / 60.0);
  engine.step(1.0 / 60.0);
  EXPECT_FALSE(kept->done());
  EXPECT_EQ(http.running(), 2u);
  EXPECT_TRUE(traced(" http GET " + server.url("/hello.txt")));
  http.hold(false);
  EXPECT_TRUE(traced(" http-done " + dropped + " cancelled"));
  finish(kept);
  EXPECT_EQ(kept->text(), "hello");
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"GET /hello.txt"}));
}

// Every hostile server at once, with short limits: each request ends within
// its deadline with an error, and no frame waits for the network.
TEST_F(HttpClientTest, MisbehavingServersEndWithinTheDeadlineWhileFramesRunOn) {
  http.setWaitEachPoll(false);
  HttpLimits& lim = http.limits(HttpKind::Picture);
  lim.connectTimeout = 1.0;
  lim.deadline = 2.0;
  lim.lowSpeedBytes = 100;
  lim.lowSpeedSeconds = 1;
  std::vector<std::pair<std::string, std::shared_ptr<HttpRequest>>> requests;
  for (const char* path : {"/silent", "/slow", "/truncated", "/endless", "/loop", "/to-file"})
    requests.emplace_back(path, http.get(server.url(path), HttpKind::Picture));
  std::string reset = "http://127.0.0.1:" + std::to_string(server.resetPort()) + "/";
  requests.emplace_back("reset", http.get(reset, HttpKind::Picture));

  auto start = Clock::now();
  double slowestFrame = 0.0;
  int frames = 0;
  auto allDone = [&] {
    for (auto& [path, r] : requests)
      if (!r->done()) return false;
    return true;
  };
  while (!allDone() && Clock::now() - start < std::chrono::seconds(6)) {
    auto t = Clock::now();
    engine.step(1.0 / 60.0);
    slowestFrame = std::max(slowestFrame, std::chrono::duration<double>(Clock::now() - t).count());
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  double took = std::chrono::duration<double>(Clock::now() - start).count();
  for (auto& [path, r] : requests) {
    EXPECT_TRUE(r->done()) << path;
    EXPECT_TRUE(r->failed()) << path;
    EXPECT_TRUE(r->bytes().empty()) << path;
  }
  EXPECT_LT(took, lim.deadline + 1.0);
  // No frame waited for the network: each took far less than a request's
  // deadline, and frames kept coming while the servers stalled.
  EXPECT_LT(slowestFrame, 0.5);
  EXPECT_GT(frames, 20);
  auto errorOf = [&](size_t i) { return requests[i].second->error(); };
  for (size_t i : {0, 1}) EXPECT_EQ(errorOf(i), "Timeout was reached");
  EXPECT_NE(errorOf(3).find("larger than"), std::string::npos) << errorOf(3);
  EXPECT_NE(errorOf(4).find("redirects"), std::string::npos) << errorOf(4);
  EXPECT_EQ(errorOf(5), "Unsupported protocol");
}

// Two runs of one script trace alike: a failure's text names its kind and
// carries no timings ("after 4 ms").
TEST_F(HttpClientTest, AFailureGivesTheSameTextOnEveryRun) {
  http.limits(HttpKind::Text).deadline = 0.3;
  std::string closed = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x";
  for (const std::string& url : {closed, server.url("/silent")}) {
    std::vector<std::string> errors;
    for (int run = 0; run < 2; ++run) {
      auto r = http.get(url);
      finish(r);
      errors.push_back(r->error());
    }
    EXPECT_EQ(errors[0], errors[1]) << url;
    for (const char* figure : {" ms", "millisecond", "second"})
      EXPECT_EQ(errors[0].find(figure), std::string::npos) << url << ": " << errors[0];
  }
}

// While a window records, a frame waits on the web for about a frame's time:
// what has not come by then fails, and the window draws on.
TEST_F(HttpClientTest, ABoundedWaitFailsWhatHasNotComeWithinIt) {
  server.serve("/hello.txt", "hello");
  http.setWaitEachPoll(true, 0.05);
  std::vector<std::string> late;
  http.onLate([&](const std::string& url) { late.push_back(url); });
  auto slow = http.get(server.url("/slow"));
  auto quick = http.get(server.url("/hello.txt"));
  engine.step(1.0 / 60.0);
  for (int i = 0; i < 5 && !quick->done(); ++i) engine.step(1.0 / 60.0);
  EXPECT_EQ(quick->text(), "hello");
  EXPECT_TRUE(slow->done());
  EXPECT_EQ(slow->error(), "no answer within the frame");
  EXPECT_TRUE(slow->bytes().empty());
  EXPECT_TRUE(traced(" http-done " + server.url("/slow") + " no answer within the frame"));
  EXPECT_EQ(http.running(), 0u);
  EXPECT_EQ(late, std::vector<std::string>{server.url("/slow")}) << "for the recording";
}

// The replay of a recording waits for every answer, except that a request
// the window gave up on fails again, even when its answer comes in time now
// (it came right at the window's bound); it ends after the others, as in
// the window, so the two traces are alike.
TEST_F(HttpClientTest, AReplayFailsWhatTheRecordingSaysCameTooLateAndWaitsForTheRest) {
  server.serve("/hello.txt", "hello");
  server.serveLate("/edge.txt", "edge", 0.05);
  for (bool recordedLate : {true, false}) {
    SCOPED_TRACE(recordedLate);
    trace.clear();
    auto edge = http.get(server.url("/edge.txt"));
    auto quick = http.get(server.url("/hello.txt"));
    if (recordedLate) http.lateInNextPoll(server.url("/edge.txt"));
    engine.step(1.0 / 60.0);
    ASSERT_TRUE(edge->done());
    ASSERT_TRUE(quick->done());
    EXPECT_EQ(quick->text(), "hello");
    if (recordedLate) {
      EXPECT_EQ(edge->error(), "no answer within the frame");
      EXPECT_TRUE(edge->bytes().empty());
      std::vector<std::string> done;
      for (auto& l : trace)
        if (l.find(" http-done ") != std::string::npos) done.push_back(l);
      ASSERT_EQ(done.size(), 2u);
      EXPECT_NE(done[0].find("/hello.txt 200"), std::string::npos) << done[0];
      EXPECT_NE(done[1].find("/edge.txt no answer within the frame"), std::string::npos) << done[1];
    } else {
      EXPECT_EQ(edge->text(), "edge");
    }
  }
}

// The client's own rules over a transport with set answers: what an answer
// becomes, when a transfer is cancelled, and the trace of both.
class HttpClientOverFakeTest : public ::testing::Test {
 protected:
  HttpClientOverFakeTest() : engine(EngineConfig::quiet()), http(engine.service<HttpClient>()) {
    auto made = std::make_unique<FakeHttpTransport>();
    fake = made.get();
    http.setTransport(std::move(made));
    engine.trace().setSink([this](const std::string& l) { trace.push_back(l); });
  }
  Engine engine;
  HttpClient& http;
  FakeHttpTransport* fake = nullptr;
  std::vector<std::string> trace;
};

TEST_F(HttpClientOverFakeTest, AnAnswerBecomesTextOrOneErrorWithoutBody) {
  struct Case {
    FakeHttpTransport::Answer answer;
    std::string error;  // "" for success
    std::string done;   // the trace's http-done details
  } cases[] = {
      {{200, "hello", "", 1}, "", "200"},
      {{404, "not here", "", 1}, "HTTP 404", "HTTP 404"},
      {{500, "", "", 3}, "HTTP 500", "HTTP 500"},
      {{200, std::string(64 * 1024 + 1, 'x'), "", 1}, "answer larger than 65536 bytes",
       "answer larger than 65536 bytes"},
      {{0, "", "Connection reset by peer", 1}, "Connection reset by peer",
       "Connection reset by peer"},
  };
  int n = 0;
  for (auto& c : cases) {
    std::string url = "http://fake.test/" + std::to_string(n++);
    fake->answer(url, c.answer);
    auto r = http.get(url);
    for (int i = 0; i < c.answer.polls; ++i) {
      EXPECT_FALSE(r->done()) << url;
      engine.step(1.0 / 60.0);
    }
    ASSERT_TRUE(r->done()) << url;
    EXPECT_EQ(r->error(), c.error) << url;
    EXPECT_EQ(r->text(), c.error.empty() ? c.answer.body : "") << url;
    EXPECT_EQ(r->status(), c.answer.status) << url;
    EXPECT_EQ(trace.back(), "trace " + std::to_string(engine.clock().frame) + " http-done " + url +
                                " " + c.done);
  }
  auto unknown = http.postForm("http://fake.test/form", {{"a b", "c"}});
  engine.step(1.0 / 60.0);
  EXPECT_NE(unknown->error().find("connect"), std::string::npos) << unknown->error();
  EXPECT_EQ(fake->started().back(), "POST http://fake.test/form a%20b=c");
}

TEST_F(HttpClientOverFakeTest, DroppedHeldAndFinishedRequestsCancelOnlyWhatRuns) {
  fake->answer("http://fake.test/never", {200, "", "", 0});
  fake->answer("http://fake.test/soon", {200, "soon", "", 1});
  auto dropped = http.get("http://fake.test/never");
  auto kept = http.get("http://fake.test/never");
  http.hold(true);
  http.get("http://fake.test/soon");  // nobody holds it when let go
  auto later = http.get("http://fake.test/soon");
  engine.step(1.0 / 60.0);
  EXPECT_EQ(fake->running(), 2u);
  dropped.reset();
  http.hold(false);
  engine.step(1.0 / 60.0);
  EXPECT_EQ(later->text(), "soon");
  EXPECT_EQ(fake->cancelled(), (std::vector<std::string>{"http://fake.test/never"}));
  EXPECT_EQ(fake->started().size(), 3u);  // the dropped held one was never sent
  EXPECT_FALSE(kept->done());
  EXPECT_EQ(http.running(), 1u);
}

}  // namespace

// Waits in a routine for a request, as the banner does.
class RequestWaiter : public Component {
 public:
  std::shared_ptr<HttpRequest> request;
  long resumedIn = -1;
  Routine wait() {
    co_await untilDone(request);
    resumedIn = long(engine().clock().frame);
  }
};

// A transport that says when a transfer ends, as the browser's does.
class WakingTransport : public FakeHttpTransport {
 public:
  bool wakes() const override { return true; }
  void setWake(std::function<void()> wake) override { woken = bool(wake); }
  bool woken = false;
};

PB_COMPONENT(RequestWaiter) {}

namespace {

TEST(HttpClientFrames, ARunningRequestAsksForEveryFrameUnlessItsTransportWakesTheLoop) {
  struct Case {
    const char* what;
    bool transportWakes;
    bool wakeGiven;
    bool asksEveryFrame;
  } cases[] = {
      {"a polled transport (libcurl)", false, false, true},
      {"a polled transport, though the loop could be woken", false, true, true},
      {"a waking transport in a loop that cannot be woken", true, false, true},
      {"a waking transport, the page's loop woken", true, true, false},
  };
  for (auto& c : cases) {
    Engine engine(EngineConfig::quiet());
    auto& http = engine.service<HttpClient>();
    std::unique_ptr<FakeHttpTransport> made(c.transportWakes ? new WakingTransport()
                                                             : new FakeHttpTransport());
    FakeHttpTransport* fake = made.get();
    http.setTransport(std::move(made));
    if (c.wakeGiven) http.setWake([] {});
    auto& waiter = engine.createObject("waiter").add<RequestWaiter>();
    engine.step(1.0 / 60.0);
    EXPECT_GT(engine.nextChangeIn(), 1e6) << c.what << ": nothing runs";

    fake->answer("http://fake.test/a", {200, "a", "", 3});
    waiter.request = http.get("http://fake.test/a");
    waiter.startRoutine(waiter.wait());
    engine.step(1.0 / 60.0);
    EXPECT_EQ(engine.nextChangeIn() == 0.0, c.asksEveryFrame) << c.what;
    engine.step(1.0 / 60.0);
    EXPECT_EQ(waiter.resumedIn, -1) << c.what;
    engine.step(1.0 / 60.0);  // the third poll: answered, seen in the same frame
    EXPECT_EQ(waiter.resumedIn, long(engine.clock().frame)) << c.what;
    EXPECT_EQ(waiter.request->text(), "a") << c.what;
    EXPECT_GT(engine.nextChangeIn(), 1e6) << c.what << ": the answer is in";
  }
}

}  // namespace
}  // namespace pb
