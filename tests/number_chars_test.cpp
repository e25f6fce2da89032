// Number texts read and written the same way whichever standard library the
// build has: the desktop's own from_chars/to_chars, or the stand-in of the
// browser build (the same test runs there under node).
#include "platform/services/number_chars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

TEST(NumberCharsTest, ReadsTheFormsFromCharsReads) {
  struct Case {
    const char* text;
    std::errc ec;
    std::size_t used;  // characters taken
    double value;
  };
  const Case cases[] = {
      {"1.5", std::errc(), 3, 1.5},
      {"-0.25e2x", std::errc(), 7, -25.0},
      {".5", std::errc(), 2, 0.5},
      {"7.", std::errc(), 2, 7.0},
      {"1e", std::errc(), 1, 1.0},  // an exponent without digits is not taken
      {"2E+3;", std::errc(), 4, 2000.0},
      {"0x10", std::errc(), 1, 0.0},  // no hexadecimal
      {"+1", std::errc::invalid_argument, 0, 0.0},
      {" 1", std::errc::invalid_argument, 0, 0.0},
      {".", std::errc::invalid_argument, 0, 0.0},
      {"-", std::errc::invalid_argument, 0, 0.0},
      {"", std::errc::invalid_argument, 0, 0.0},
      {"1e400", std::errc::result_out_of_range, 5, 0.0},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    double value = 0.0;
    auto [end, ec] = pb::numberFromChars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(ec, c.ec) << c.text;
    if (ec == std::errc::invalid_argument) continue;
    EXPECT_EQ(std::size_t(end - text.data()), c.used) << c.text;
    if (ec == std::errc()) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  std::string inf = "-inf";
  float f = 0.0f;
  auto inf_read = pb::numberFromChars(inf.data(), inf.data() + inf.size(), f);
  EXPECT_EQ(inf_read.ec, std::errc());
  EXPECT_TRUE(std::isinf(f) && f < 0);
}

// What the recorder writes reads back as exactly the same number, in as few
// digits as that takes.
TEST(NumberCharsTest, WritesTheShortestTextThatReadsBackExactly) {
  struct Case {
    float value;
    const char* text;
  };
  for (Case c : {Case{0.1f, "0.1"}, Case{1.0f / 60.0f, "0.016666668"}, Case{640.0f, "640"},
                 Case{-2.5f, "-2.5"}, Case{1e-7f, "1e-07"}, Case{0.0f, "0"}}) {
    char buf[64];
    auto [end, ec] = pb::numberToChars(buf, buf + sizeof buf, c.value);
    ASSERT_EQ(ec, std::errc());
    EXPECT_EQ(std::string(buf, end), c.text);
  }
  for (double v : {1.0 / 3.0, 0.016666666666666666, 1e300, -123456.789, 5e-324}) {
    char buf[64];
    auto [end, ec] = pb::numberToChars(buf, buf + sizeof buf, v);
    ASSERT_EQ(ec, std::errc());
    double back = 0.0;
    pb::numberFromChars(buf, end, back);
    EXPECT_EQ(back, v) << std::string(buf, end);
  }
  char tiny[2];
  EXPECT_EQ(pb::numberToChars(tiny, tiny + sizeof tiny, 0.125f).ec, std::errc::value_too_large);
}

#if defined(__cpp_lib_to_chars)
// The browser build's stand-ins give the standard library's answers, text for
// text, over random numbers of every size and over the edge forms.
TEST(NumberCharsTest, TheCLibraryStandInsAnswerAsTheStandardLibrary) {
  std::mt19937_64 random(7);
  int differ = 0;
  for (int i = 0; i < 20000 && differ < 5; ++i) {
    std::uint64_t bits = random();
    double d;
    float f;
    std::memcpy(&d, &bits, sizeof d);
    std::uint32_t low = std::uint32_t(bits);
    std::memcpy(&f, &low, sizeof f);
    if (i % 3 == 0) d = double(std::int64_t(bits % 2000000) - 1000000) / 1000.0;
    if (i % 3 == 1) f = float(int(bits % 200000) - 100000) / 100.0f;
    char a[64], b[64];
    auto sa = std::to_chars(a, a + sizeof a, d);
    auto sb = pb::detail::cFloatToChars(b, b + sizeof b, d);
    if (std::string(a, sa.ptr) != std::string(b, sb.ptr)) {
      ADD_FAILURE() << std::string(a, sa.ptr) << " written as " << std::string(b, sb.ptr);
      ++differ;
    }
    sa = std::to_chars(a, a + sizeof a, f);
    sb = pb::detail::cFloatToChars(b, b + sizeof b, f);
    if (std::string(a, sa.ptr) != std::string(b, sb.ptr)) {
      ADD_FAILURE() << std::string(a, sa.ptr) << "f written as " << std::string(b, sb.ptr);
      ++differ;
    }
  }
  for (const char* text : {"1e-400", "1e400", "5e-324", "-0", "0.", "1.e5", "1e+", "infinityx",
                           "nanq", "nan(abc)", "NaN", "-.5e-3", ".e1", "00012", "1E-2", "+3"}) {
    double want = 7, got = 7;
    const char* end = text + std::strlen(text);
    auto a = std::from_chars(text, end, want);
    auto b = pb::detail::cFloatFromChars(text, end, got);
    EXPECT_EQ(a.ec, b.ec) << text;
    EXPECT_EQ(a.ptr, b.ptr) << text;
    if (a.ec == std::errc() && !std::isnan(want)) {
      EXPECT_EQ(want, got) << text;
    }
  }
}
#endif

}  // namespace
