// Small engine services: Base64, numbers from outside, local date-times and
// the day clock, opening addresses.
#include <gtest/gtest.h>

#include "app/player_options.h"
#include "platform/core/engine.h"
#include "platform/services/base64.h"
#include "platform/services/date_time.h"
#include "platform/services/day_clock.h"
#include "platform/services/decimal.h"
#include "platform/services/locale_source.h"
#include "platform/services/log.h"

namespace pb {
namespace {

// Runs the small services against tables of good and bad input. The Base64, number and date
// parsers are called directly and answer bad text with an empty optional, while parsePlayerOptions
// throws UsageError. The day clock and address tests need a whole Engine, made quiet, and step it
// or listen to its trace. The log test builds its own Trace and Log, and collects lines through
// sinks that must be set before anything is logged.
std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, Rfc4648TestVectorsBothWays) {
  // Lengths 0 to 6 meet each padding case twice or more: one byte left over ends in "==", two in
  // "=", none in no padding.
  std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, coded] : vectors) {
    EXPECT_EQ(base64Encode(bytesOf(plain)), coded);
    auto back = base64Decode(coded);
    ASSERT_TRUE(back) << coded;
    EXPECT_EQ(*back, bytesOf(plain));
  }
  // Every byte value must survive, including 0 and those above 127, which a signed char would turn
  // negative.
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[size_t(i)] = std::uint8_t(i);
  EXPECT_EQ(base64Decode(base64Encode(all)), all);
  // The bits of fb ff split into 62, 63 and 60, which are '+', '/' and '8'. This pins the standard
  // alphabet, not the URL one with '-' and '_'.
  EXPECT_EQ(base64Encode(bytesOf("\xfb\xff")), "+/8=");
}

// Decoding is strict: padding must be present and only at the very end, and no white space is
// skipped, not even a final newline.
TEST(Base64, TextsThatAreNotBase64DecodeToNothing) {
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm 9v", "Zm9v!A==", "=Zm9", "Zg==Zm9v",
                          "Zm=v", "not base64 at all"})
    EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(Decimal, NumbersReadTheSameOnEveryMachine) {
  EXPECT_EQ(parseDecimalInt("3"), 3);
  EXPECT_EQ(parseDecimalInt(" \t-12\r\n"), -12);
  EXPECT_EQ(parseDecimalInt("+7"), 7);
  EXPECT_EQ(parseDecimalInt("2147483647"), 2147483647);
  // White space around a number is fine, but inside it or alone it is not. 2147483648 is one past
  // the largest int and must give nothing, not wrap to a negative number.
  for (const char* bad : {"", " ", "1.0", "1e3", "+-1", "--1", "12a", "2147483648", "0x10", "1 2"})
    EXPECT_FALSE(parseDecimalInt(bad)) << bad;

  // The expected values have exact binary forms, so plain equality works here.
  EXPECT_EQ(parseDecimalFloat("512"), 512.0f);
  EXPECT_EQ(parseDecimalFloat(" 256.5\n"), 256.5f);
  EXPECT_EQ(parseDecimalFloat("-2.5E-1"), -0.25f);
  EXPECT_EQ(parseDecimalFloat(".5"), 0.5f);
  EXPECT_EQ(parseDecimalFloat("5."), 5.0f);
  EXPECT_EQ(parseDecimalFloat("+1e3"), 1000.0f);
  // The C library's strtof would take "inf", "nan" and hex; this parser must not. 1e39 is beyond
  // the float range and gives nothing instead of infinity.
  for (const char* bad : {"", ".", "1,5", "inf", "nan", "1e", "1e+", "e3", "1e39", "+-1", "0x1p3"})
    EXPECT_FALSE(parseDecimalFloat(bad)) << bad;
}

TEST(DateTime, TextFormRoundTripsFromTheEarliestDate) {
  EXPECT_EQ(formatDateTime(DateTime::earliest()), "0001-01-01 00:00:00");
  EXPECT_EQ(parseDateTime("0001-01-01 00:00:00"), DateTime::earliest());
  // 2026 is not a leap year, so one more second carries through minute, hour, day and month to 1
  // March.
  auto t = DateTime::from(2026, 2, 28, 23, 59, 59);
  ASSERT_TRUE(t);
  EXPECT_EQ(formatDateTime(*t), "2026-02-28 23:59:59");
  EXPECT_EQ(formatDateTime(t->plusSeconds(1)), "2026-03-01 00:00:00");
  EXPECT_EQ(parseDateTime(formatDateTime(*t)), t);
  // Reading takes a 'T' between date and time as well; writing uses a space.
  EXPECT_EQ(parseDateTime("2026-02-28T23:59:59"), t);
  EXPECT_EQ(formatDateTime(*DateTime::from(9999, 12, 31, 23, 59, 59)), "9999-12-31 23:59:59");
  // Fields have a fixed width and must name a real date. Unlike the number parsers, this one
  // refuses a trailing space.
  for (const char* bad :
       {"", "2026-02-30 00:00:00", "2026-13-01 00:00:00", "2026-01-01 24:00:00",
        "2026-1-1 00:00:00", "01/01/2026 00:00:00", "2026-01-01 00:00:00 ", "0000-01-01 00:00:00"})
    EXPECT_FALSE(parseDateTime(bad)) << bad;
  EXPECT_DOUBLE_EQ(daysBetween(*t, t->plusSeconds(3 * 86400 + 1)), 3.0 + 1.0 / 86400.0);
  // 2024 is a leap year, so 29 February lies between the two dates and makes it 2 days, not 1.
  EXPECT_DOUBLE_EQ(daysBetween(*DateTime::from(2024, 2, 28), *DateTime::from(2024, 3, 1)), 2.0);
}

TEST(DayClock, ASetTimeRunsOnWithTheGameClock) {
  Engine engine(EngineConfig::quiet());
  auto& clock = engine.service<DayClock>();
  DateTime machine = systemLocalTime();
  // daysBetween counts in days, so this allows two seconds between the two readings of the clock.
  EXPECT_LE(std::abs(daysBetween(machine, clock.now())), 1.0 / 86400.0 * 2);
  DateTime start = *DateTime::from(2026, 12, 24, 18, 0, 0);
  clock.set(start);
  // The first half-second step must leave the reading at `start`; the four after it must bring it
  // to exactly two seconds later.
  engine.step(0.5);
  EXPECT_EQ(clock.now(), start);
  for (int i = 0; i < 4; ++i) engine.step(0.5);
  EXPECT_EQ(clock.now(), start.plusSeconds(2));
  clock.useSystemClock();
  // `machine` was read at the start of the test, so the system time can only be equal or later
  // unless the machine's clock is set back.
  EXPECT_GE(clock.now(), machine);
}

TEST(DayClock, PlayerOptionNowSetsTheStartTime) {
  auto o = parsePlayerOptions({"--now", "2026-12-24 18:00:00"});
  EXPECT_EQ(o.now, DateTime::from(2026, 12, 24, 18, 0, 0));
  EXPECT_FALSE(parsePlayerOptions({}).now);
  EXPECT_THROW(parsePlayerOptions({"--now", "tomorrow"}), UsageError);
  EXPECT_THROW(parsePlayerOptions({"--now"}), UsageError);
}

TEST(PlayerOptions, PromoEndpointIsAnHttpAddressWithoutTrailingSlash) {
  EXPECT_EQ(parsePlayerOptions({}).promoEndpoint, "");  // the build's
  EXPECT_EQ(parsePlayerOptions({"--promo-endpoint", "http://127.0.0.1:9/"}).promoEndpoint,
            "http://127.0.0.1:9");
  EXPECT_EQ(parsePlayerOptions({"--promo-endpoint", "https://promo.example"}).promoEndpoint,
            "https://promo.example");
  // An empty address given outright is an error, while leaving the option out yields "" as checked
  // above. A host and port without a scheme is refused too.
  for (const char* bad : {"ftp://x", "127.0.0.1:8765", ""})
    EXPECT_THROW(parsePlayerOptions({"--promo-endpoint", bad}), UsageError) << bad;
  EXPECT_NE(playerHelp().find(EngineConfig::buildPromoEndpoint()), std::string::npos);
}

TEST(Log, LinesGoToTheSinkUnlessQuietAndToTheTraceAlways) {
  Trace trace;
  std::vector<std::string> traced;
  trace.setSink([&](const std::string& line) { traced.push_back(line); });
  MemoryLogSink sink;
  Log log(trace, &sink);
  log.info("hello");
  log.error("broken");
  // Quiet silences the sink only: "unseen" is missing from sink.lines below but present in
  // `traced`.
  log.setQuiet(true);
  log.info("unseen");
  using Line = std::pair<LogLevel, std::string>;
  EXPECT_EQ(sink.lines,
            (std::vector<Line>{{LogLevel::Info, "hello"}, {LogLevel::Error, "broken"}}));
  EXPECT_EQ(traced, (std::vector<std::string>{"trace 0 log info hello", "trace 0 log error broken",
                                              "trace 0 log info unseen"}));

  // Without a sink the lines go to standard error, as the desktop shows them.
  Log console(trace);
  // `console` writes to the same trace, so its lines reach `traced` as well; a comparison of
  // `traced` after this point would find five lines, not three.
  testing::internal::CaptureStderr();
  console.info("one");
  console.error("two");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "INFO: one\nERROR: two\n");
}

TEST(Locale, TheSystemLanguageIsTheFirstPreferredLocales) {
  struct Case {
    std::vector<std::string> locales;
    const char* language;
  };
  // Only the language part counts, whether '_' or '-' sets off the region, and both an empty list
  // and an unknown language fall back to English.
  const Case cases[] = {
      {{}, "English"},
      {{"de"}, "German"},
      {{"pt_BR", "en"}, "Portuguese"},
      {{"zh_TW"}, "Chinese"},
      {{"nb-NO"}, "Norwegian"},
      {{"xx", "de"}, "English"},  // the first one counts, even when unknown
      {{"C"}, "English"},
  };
  for (auto& c : cases) {
    std::string all;
    for (auto& l : c.locales) all += l + " ";
    EXPECT_EQ(systemLanguageName(FixedLocale(c.locales)), c.language) << all;
  }
  EXPECT_EQ(systemLanguageName(FixedLocale()), "English");
}

TEST(OpenUrl, OnlyStoreAndWebAddressesReachThePlatform) {
  Engine engine(EngineConfig::quiet());
  std::vector<std::string> opened, trace;
  engine.app().setUrlOpener([&](const std::string& u) { opened.push_back(u); });
  engine.trace().setSink([&](const std::string& line) { trace.push_back(line); });
  // The scheme is matched without regard to case, and the address is handed on unchanged, as the
  // capitals in `opened` show.
  for (const char* ok : {"market://details?id=a.b", "http://127.0.0.1/x", "https://example.org/",
                         "HTTPS://EXAMPLE.ORG/"})
    engine.app().openUrl(ok);
  // The match is on the scheme at the very start: a leading space or a bare "market" without its
  // colon is enough to be refused.
  for (const char* refused : {"", "file:///etc/passwd", "javascript:alert(1)", "intent://x",
                              "market", "/tmp/x", "sms:123", " https://x"})
    engine.app().openUrl(refused);
  EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=a.b", "http://127.0.0.1/x",
                                              "https://example.org/", "HTTPS://EXAMPLE.ORG/"}));
  // Each refused address must leave one error line, even though the engine is quiet, and each
  // opened one an open-url line: 8 and 4, the lengths of the two lists.
  int refusedLines = 0, openLines = 0;
  for (auto& l : trace) {
    if (l.find(" log error not opening '") != std::string::npos) ++refusedLines;
    if (l.find(" open-url ") != std::string::npos) ++openLines;
  }
  EXPECT_EQ(refusedLines, 8);
  EXPECT_EQ(openLines, 4);
}

}  // namespace
}  // namespace pb
