#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pb::test {

// A grey progressive JPEG of w x h pixels (one component): a DC scan, then
// identical AC scans that only end every block, a few bytes each and one
// pass over the picture each for the decoder. The most a hostile banner
// server can make a decoder do for its bytes.
class ProgressiveJpeg {
 public:
  ProgressiveJpeg(int w, int h) : blocks_(long((w + 7) / 8) * long((h + 7) / 8)) {
    head_ = {0xff, 0xd8, 0xff, 0xdb, 0, 67, 0};
    head_.insert(head_.end(), 64, 1);
    head_.insert(head_.end(), {0xff, 0xc2, 0, 11, 8, std::uint8_t(h >> 8), std::uint8_t(h),
                               std::uint8_t(w >> 8), std::uint8_t(w), 1, 1, 0x11, 0});
    // DC: one code "0" for "no change"; AC: "0" for a run of 2^14 + 14 bits
    // blocks that end at once, "10" for one block that ends.
    std::vector<std::uint8_t> dht = {0xff, 0xc4, 0, 0, 0x00, 1, 0, 0, 0, 0, 0, 0, 0,
                                     0,    0,    0, 0, 0,    0, 0, 0, 0x00};
    const std::uint8_t ac[] = {0x10, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xe0, 0x00};
    dht.insert(dht.end(), std::begin(ac), std::end(ac));
    dht[3] = std::uint8_t(dht.size() - 2);
    head_.insert(head_.end(), dht.begin(), dht.end());
    const std::vector<std::uint8_t> dc = scan(true);
    head_.insert(head_.end(), dc.begin(), dc.end());
    ac_ = scan(false);
  }

  // The picture with `acScans` AC scans.
  std::vector<std::uint8_t> withScans(int acScans) const {
    std::vector<std::uint8_t> b = head_;
    for (int i = 0; i < acScans; ++i) b.insert(b.end(), ac_.begin(), ac_.end());
    b.insert(b.end(), {0xff, 0xd9});
    return b;
  }
  // The picture with as many AC scans as keep it within `bytes`.
  std::vector<std::uint8_t> within(std::size_t bytes) const {
    const std::size_t room = bytes > head_.size() + 2 ? bytes - head_.size() - 2 : 0;
    return withScans(int(room / ac_.size()));
  }

 private:
  std::vector<std::uint8_t> scan(bool dc) const {
    std::vector<std::uint8_t> s = {0xff, 0xda, 0, 8, 1, 1, 0x00, std::uint8_t(dc ? 0 : 1),
                                   std::uint8_t(dc ? 0 : 63), 0};
    std::uint32_t acc = 0;
    int n = 0;
    auto put = [&](std::uint32_t bits, int count) {
      for (int i = count - 1; i >= 0; --i) {
        acc = (acc << 1) | ((bits >> i) & 1);
        if (++n == 8) {
          s.push_back(std::uint8_t(acc));
          if (std::uint8_t(acc) == 0xff) s.push_back(0);
          acc = 0;
          n = 0;
        }
      }
    };
    for (long left = blocks_; left > 0;) {
      if (dc) {
        put(0, 1);
        --left;
      } else if (left >= 16384) {
        long run = std::min(left, 32767L);
        put(0, 1);
        put(std::uint32_t(run - 16384), 14);
        left -= run;
      } else {
        put(2, 2);
        --left;
      }
    }
    if (n) put(0xff, 8 - n);
    return s;
  }

  long blocks_;
  std::vector<std::uint8_t> head_;  // markers, tables and the DC scan
  std::vector<std::uint8_t> ac_;    // one AC scan
};

}  // namespace pb::test
