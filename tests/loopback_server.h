#pragma once

// A real HTTP server on 127.0.0.1 for tests (cpp-httplib), on a free port,
// with routes for ordinary answers and for servers that misbehave:
//   /silent        accepts and never answers
//   /slow          one byte per second, forever
//   /truncated     announces 1000 bytes, sends 10, hangs up
//   /endless       a body that never ends
//   /loop          redirects to itself
//   /to-file       redirects to a file:// address
//   /huge.png      a PNG header claiming 100000 x 100000 pixels
//   /garbage.png   random bytes
// A second, raw listener (resetPort()) resets every connection it accepts.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pb::test {

class LoopbackServer {
 public:
  LoopbackServer() {
    addHostileRoutes();
    auto served = [this](const httplib::Request& req, httplib::Response& res) {
      double late = 0.0;
      {
        std::lock_guard lock(mutex_);
        if (auto d = delays_.find(req.path); d != delays_.end()) late = d->second;
      }
      if (late > 0.0) nap(late);
      std::lock_guard lock(mutex_);
      requests_.push_back(req.method + " " + req.target + (req.body.empty() ? "" : " " + req.body));
      auto it = bodies_.find(req.path);
      if (it == bodies_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, req.path.ends_with(".png") ? "image/png" : "text/plain");
    };
    server_.Get(".*", served);
    server_.Post(".*", served);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
    if (resetThread_.joinable()) {
      ::shutdown(resetSocket_, SHUT_RDWR);
      ::close(resetSocket_);
      resetThread_.join();
    }
  }

  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Serves `body` at `path` for GET and POST (content type by extension);
  // other paths answer 404.
  void serve(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    bodies_[path] = std::move(body);
  }
  // The same, answered `seconds` after each request came.
  void serveLate(const std::string& path, std::string body, double seconds) {
    serve(path, std::move(body));
    std::lock_guard lock(mutex_);
    delays_[path] = seconds;
  }
  // "GET /path?query" or "POST /path body", in the order they were answered.
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  int count(const std::string& prefix) {
    int n = 0;
    for (auto& r : requests())
      if (r.starts_with(prefix)) ++n;
    return n;
  }

  // A port on which every connection is reset as soon as it is accepted.
  int resetPort() {
    if (resetThread_.joinable()) return resetPortNumber_;
    resetSocket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(resetSocket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(resetSocket_, 8);
    socklen_t len = sizeof a;
    ::getsockname(resetSocket_, reinterpret_cast<sockaddr*>(&a), &len);
    resetPortNumber_ = ntohs(a.sin_port);
    resetThread_ = std::thread([this] {
      while (true) {
        int c = ::accept(resetSocket_, nullptr, nullptr);
        if (c < 0) return;
        linger l{1, 0};
        ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(c);
      }
    });
    return resetPortNumber_;
  }

 private:
  // Sleeps up to `s` seconds, less when the server stops.
  void nap(double s) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
    while (!stopping_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  void addHostileRoutes() {
    server_.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      nap(30);
      res.set_content("too late", "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        nap(1);
        return !stopping_ && sink.write("x", 1);
      });
    });
    server_.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
        sink.write("0123456789", 10);
        return false;
      });
    });
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("image/png", [this](size_t, httplib::DataSink& sink) {
        static const std::string block(16384, 'z');
        return !stopping_ && sink.write(block.data(), block.size());
      });
    });
    server_.Get("/loop",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    server_.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
      std::string b = "\x89PNG\r\n\x1a\n";
      b += std::string("\0\0\0\x0dIHDR", 8);
      b += std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x06\x00\x00\x00", 13);
      b += std::string(64, '\x55');
      res.set_content(b, "image/png");
    });
    server_.Get("/garbage.png", [](const httplib::Request&, httplib::Response& res) {
      std::string b(5000, '\0');
      unsigned v = 12345;
      for (auto& c : b) c = char((v = v * 1103515245u + 12345u) >> 16);
      res.set_content(b, "image/png");
    });
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, double> delays_;
  std::vector<std::string> requests_;
  int resetSocket_ = -1;
  int resetPortNumber_ = 0;
  std::thread resetThread_;
};

}  // namespace pb::test
