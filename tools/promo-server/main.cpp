// The local promo server: answers the game's banner-settings request, the
// banner picture and the sample endpoint from the files of a folder
// (content/promo/), on 127.0.0.1 only. scripts/run starts it beside the game.
//
//   promo-server [--port N] [--root DIR]
//
// Port 0 takes any free port. The first line on standard output is the
// address it listens on. In .html and .php answers "{origin}" stands for that
// address, so the settings answer can point at the server's own picture.
// Pages served on loopback (the browser build, from scripts/web-test or a
// developer's own server) may read the answers: a request from such a page's
// origin is answered with Access-Control-Allow-Origin for it; pages
// elsewhere get no such header.
#include <httplib.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A plain file name: letters, digits, '.', '-', '_', not starting with '.'.
bool plainName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

std::string contentType(const fs::path& file) {
  std::string ext = file.extension().string();
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "text/plain; charset=utf-8";
}

bool readFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

int usage(const char* why) {
  std::cerr << "promo-server: " << why << "\nusage: promo-server [--port N] [--root DIR]\n";
  return 2;
}

bool digitsOnly(const std::string& s, size_t most) {
  if (s.empty() || s.size() > most) return false;
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

// An http origin on this machine: 127.x.x.x, localhost or [::1], any port.
bool loopbackOrigin(const std::string& origin) {
  const std::string scheme = "http://";
  if (origin.compare(0, scheme.size(), scheme) != 0) return false;
  std::string rest = origin.substr(scheme.size());
  size_t hostEnd = rest.compare(0, 5, "[::1]") == 0 ? 5 : rest.find(':');
  std::string host = rest.substr(0, hostEnd);
  if (hostEnd < rest.size() && (rest[hostEnd] != ':' || !digitsOnly(rest.substr(hostEnd + 1), 5)))
    return false;
  if (host == "localhost" || host == "[::1]") return true;
  std::istringstream parts(host);
  std::string part;
  int n = 0;
  while (std::getline(parts, part, '.'))
    if (!digitsOnly(part, 3) || (n++ == 0 && part != "127")) return false;
  return n == 4 && host.back() != '.';
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8765;
  fs::path root = PB_PROMO_ROOT;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return usage(("missing value for " + a).c_str());
    std::string v = argv[++i];
    if (a == "--port") {
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
      if (ec != std::errc() || end != v.data() + v.size() || port < 0 || port > 65535)
        return usage("--port needs a number from 0 to 65535");
    } else if (a == "--root") {
      root = v;
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  if (!fs::is_directory(root)) return usage(("no folder " + root.string()).c_str());

  httplib::Server server;
  std::string origin;
  auto answer = [&](const httplib::Request& req, httplib::Response& res) {
    std::string name = req.path.substr(req.path.empty() ? 0 : 1);
    std::string body;
    fs::path file = root / name;
    if (!plainName(name) || !fs::is_regular_file(file) || !readFile(file, body)) {
      res.status = 404;
      res.set_content("not found\n", "text/plain");
      return;
    }
    std::string ext = file.extension().string();
    if (ext == ".html" || ext == ".php") replaceAll(body, "{origin}", origin);
    res.set_content(body, contentType(file));
  };
  server.set_post_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    if (!req.has_header("Origin")) return;
    std::string from = req.get_header_value("Origin");
    if (loopbackOrigin(from)) res.set_header("Access-Control-Allow-Origin", from);
    res.set_header("Vary", "Origin");
  });
  server.Get(".*", answer);
  server.Post("/script.php", answer);
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::cout << req.method << " " << req.target << " " << res.status << std::endl;
  });

  int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                        : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    std::cerr << "promo-server: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  port = bound;
  origin = "http://127.0.0.1:" + std::to_string(port);
  std::cout << origin << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
