#pragma once

// A loopback address that refuses every connection at once: a port bound by
// this test program and never listened on, held for its whole run so that
// no other program can take it. The promo server of tests points here, not
// at whatever the machine runs on the build's default port.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>
#include <string>

namespace pb::test {

inline const std::string& refusingEndpoint() {
  static const std::string url = [] {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("no loopback port to refuse on");
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  }();
  return url;
}

}  // namespace pb::test
