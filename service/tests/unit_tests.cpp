// Pure pieces: tokens, password rule, route matching, permission defaults, image sniffing.
#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>

#include "core/calendar.hpp"
#include "domain/accounts.hpp"
#include "domain/recurring_tasks.hpp"
#include "files/images.hpp"
#include "http/request.hpp"
#include "http/route_table.hpp"
#include "security/crypto.hpp"
#include "security/jwt.hpp"
#include "security/permissions.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

class Unit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { crypto::init(); }
};

TEST_F(Unit, JwtRoundTripAndRefusals) {
  const std::string secret = "0123456789abcdef0123456789abcdef";
  std::string token = jwt::signHs256({{"sub", "7"}, {"exp", 2000}}, secret);
  auto ok = jwt::verifyHs256(token, secret, 1999);
  ASSERT_EQ(ok.verdict, jwt::Verdict::Valid);
  EXPECT_EQ(ok.claims["sub"], "7");
  EXPECT_EQ(jwt::verifyHs256(token, secret, 2000).verdict, jwt::Verdict::Expired);
  EXPECT_EQ(jwt::verifyHs256(token, secret + "x", 1).verdict, jwt::Verdict::BadSignature);

  // A changed payload keeps the old signature: refused.
  auto dot1 = token.find('.'), dot2 = token.rfind('.');
  std::string forged =
      token.substr(0, dot1 + 1) + crypto::base64UrlEncode(R"({"sub":"1","exp":2000})") + token.substr(dot2);
  EXPECT_EQ(jwt::verifyHs256(forged, secret, 1).verdict, jwt::Verdict::BadSignature);
  // "alg":"none" and other algorithms are refused before the signature is looked at.
  std::string none = crypto::base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + token.substr(dot1, dot2 - dot1) + ".";
  EXPECT_EQ(jwt::verifyHs256(none, secret, 1).verdict, jwt::Verdict::Malformed);
  for (std::string bad : {"", "a.b", "a.b.c.d", "!!!.???.***"})
    EXPECT_EQ(jwt::verifyHs256(bad, secret, 1).verdict, jwt::Verdict::Malformed) << bad;
}

TEST_F(Unit, PasswordRule) {
  struct Case {
    const char* password;
    bool ok;
  };
  for (auto c : std::initializer_list<Case>{{"Str0ng-pass", true},
                                            {"Aa1!aaaa", true},
                                            {"Aa1!aaa", false},   // 7 characters
                                            {"aa1!aaaa", false},  // no capital
                                            {"AA1!AAAA", false},  // no small letter
                                            {"Aa!!aaaa", false},  // no digit
                                            {"Aa11aaaa", false},  // no symbol
                                            {"Ää1 ääää", false},  // 8 characters but no ASCII capital
                                            {"Pässw0rd", true}})  // a non-ASCII letter counts as a symbol
    EXPECT_EQ(accounts::passwordProblem(c.password).empty(), c.ok) << c.password;
}

TEST_F(Unit, PasswordHashing) {
  auto hash = crypto::hashPassword("Str0ng-pass!", true);
  EXPECT_TRUE(crypto::verifyPassword("Str0ng-pass!", hash));
  EXPECT_FALSE(crypto::verifyPassword("Str0ng-pass", hash));
  EXPECT_FALSE(crypto::verifyPassword("Str0ng-pass!", ""));
  EXPECT_NE(hash, crypto::hashPassword("Str0ng-pass!", true));  // salted
}

TEST_F(Unit, SealedCredentialsOpenOnlyUnderTheirKeyAndUntouched) {
  crypto::setSealingKey(std::string(40, 'a'));
  std::string sealed = crypto::seal("46f0cd694581a");
  EXPECT_EQ(sealed.rfind("sealed:v1:", 0), 0u);
  EXPECT_NE(crypto::seal("46f0cd694581a"), sealed);  // a fresh nonce each time
  EXPECT_EQ(crypto::unseal(sealed), "46f0cd694581a");
  EXPECT_EQ(crypto::seal(""), "");
  EXPECT_EQ(crypto::unseal("written before sealing"), "written before sealing");

  std::string tampered = sealed;
  tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
  EXPECT_THROW(crypto::unseal(tampered), std::runtime_error);
  EXPECT_THROW(crypto::unseal("sealed:v1:!!"), std::runtime_error);
  crypto::setSealingKey(std::string(40, 'b'));
  EXPECT_THROW(crypto::unseal(sealed), std::runtime_error);
  EXPECT_THROW(crypto::setSealingKey("short"), std::runtime_error);
}

TEST_F(Unit, RouteMatching) {
  RouteTable t;
  auto none = [](RequestContext&) {};
  t.signedIn("GET", "/auth/profile", none);
  t.signedIn("POST", "/auth/profile/avatar", none);
  t.portfolio("GET", "/portfolios/{portfolio}", "Portfolio.view", none);
  t.portfolio("GET", "/portfolios/{portfolio}/clients/{id}", "Client.view", none);
  t.portfolio("GET", "/portfolios/{portfolio}/clients/summary", "Client.view", none);

  auto m = t.match("GET", "/portfolios/12/clients/34");
  ASSERT_NE(m.route, nullptr);
  EXPECT_EQ(m.params["portfolio"], "12");
  EXPECT_EQ(m.params["id"], "34");
  // A literal segment wins over a parameter, whatever the order of registration.
  m = t.match("GET", "/portfolios/12/clients/summary");
  ASSERT_NE(m.route, nullptr);
  EXPECT_EQ(m.route->pattern, "/portfolios/{portfolio}/clients/summary");
  // Trailing and doubled slashes do not matter; unknown paths and methods do.
  EXPECT_NE(t.match("GET", "/auth/profile/").route, nullptr);
  m = t.match("DELETE", "/auth/profile");
  EXPECT_EQ(m.route, nullptr);
  EXPECT_TRUE(m.pathKnown);
  m = t.match("GET", "/auth/profile/avatar/x");
  EXPECT_EQ(m.route, nullptr);
  EXPECT_FALSE(m.pathKnown);

  EXPECT_THROW(t.portfolio("GET", "/portfolios/{portfolio}/x", "NoAction", none), std::logic_error);
  EXPECT_THROW(t.signedIn("GET", "/auth/profile", none), std::logic_error);
  EXPECT_EQ(RouteTable::fill("/portfolios/{portfolio}/clients/{id}", {{"portfolio", "3"}, {"id", "9"}}),
            "/portfolios/3/clients/9");
  EXPECT_EQ(t.permissionKeys(), (std::vector<std::string>{"Client.view", "Portfolio.view"}));
}

TEST_F(Unit, BaseRoleDefaults) {
  struct Case {
    const char* role;
    const char* key;
    bool allowed;
  };
  for (auto c : std::initializer_list<Case>{{"viewer", "Invoice.view", true},
                                            {"viewer", "Invoice.create", false},
                                            {"editor", "Invoice.create", true},
                                            {"editor", "Invoice.delete", false},
                                            {"editor", "Portfolio.update", false},
                                            {"admin", "Invoice.delete", true},
                                            {"admin", "Portfolio.update", true},
                                            {"admin", "Portfolio.delete", false},
                                            {"owner", "Portfolio.delete", true},
                                            {"stranger", "Invoice.view", false}})
    EXPECT_EQ(permissions::roleAllows(c.role, c.key), c.allowed) << c.role << " " << c.key;
}

TEST_F(Unit, ImageSniffing) {
  std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x00\0\0\0\x80", 24);
  auto p = images::sniff(png);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->mimeType, "image/png");
  EXPECT_EQ(p->width, 256u);
  EXPECT_EQ(p->height, 128u);

  // JPEG: SOI, an APP0 segment, then SOF0 with height 0x0020 and width 0x0040.
  std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x00\x20\x00\x40\x03", 18) +
                     std::string(16, '\0');
  auto j = images::sniff(jpeg);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->extension, "jpg");
  EXPECT_EQ(j->width, 64u);
  EXPECT_EQ(j->height, 32u);

  std::string webp = std::string("RIFF\0\0\0\0WEBPVP8X\x0a\0\0\0\0\0\0\0\x63\0\0\x31\0\0", 30);
  auto w = images::sniff(webp);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->width, 100u);
  EXPECT_EQ(w->height, 50u);

  for (std::string bad : {std::string(""), std::string("<svg/>"), std::string("\x89PNG", 4),
                          std::string("\xFF\xD8\xFF\xD9", 4), std::string("RIFF\0\0\0\0WAVE", 12)})
    EXPECT_FALSE(images::sniff(bad)) << bad;
}

TEST_F(Unit, TextChecks) {
  EXPECT_TRUE(validUtf8("Zoë Müller ✓"));
  EXPECT_FALSE(validUtf8("\xC3"));
  EXPECT_FALSE(validUtf8("\xC0\xAF"));  // overlong "/"
  for (const char* bad : {"\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98", "a\xFF"})
    EXPECT_FALSE(validUtf8(bad)) << bad;
  EXPECT_TRUE(validUtf8("\xF0\x9F\x98\x80 \xED\x9F\xBF"));  // U+1F600, U+D7FF
  EXPECT_EQ(utf8Prefix("Zoë Müller", 3), "Zoë");
  EXPECT_EQ(utf8Prefix("ëëë", 2), "ëë");
  EXPECT_EQ(utf8Prefix("abc", 10), "abc");
  EXPECT_TRUE(validEmail("a.b@example.co.za"));
  for (const char* bad : {"a@b", "@example.com", "a b@example.com", "a@@example.com", "a@example.com\r\nBcc: x"})
    EXPECT_FALSE(validEmail(bad)) << bad;
}

TEST_F(Unit, PostgresUrlBecomesKeywordPairs) {
  EXPECT_EQ(postgresConnectionString("postgresql://postgres@127.0.0.1:5433/vessra_t1"),
            "user='postgres' host='127.0.0.1' port='5433' dbname='vessra_t1'");
  EXPECT_EQ(postgresConnectionString("postgres://ann:p%40ss%27word@db.example:5432/books?sslmode=require"),
            "user='ann' password='p@ss\\'word' host='db.example' port='5432' dbname='books' sslmode='require'");
}

// Business dates are Johannesburg's (UTC+2): a local day starts at 22:00 UTC the day before,
// which is where month, year and leap-day boundaries are easy to get wrong.
TEST(Calendar, StoredStampsReadInJohannesburgWithTheZone) {
  struct Case {
    const char* utc;
    const char* local;
  };
  // 22:38 UTC on the last day of the year is 00:38 of the next in Johannesburg (UTC+2).
  for (const Case& c : {Case{"2026-12-31T22:38:05Z", "1 January 2027, 00:38:05 SAST"},
                        Case{"2024-02-28T23:00:00Z", "29 February 2024, 01:00:00 SAST"},
                        Case{"2025-06-15T08:00:00Z", "15 June 2025, 10:00:00 SAST"}, Case{"not a stamp", "not a stamp"},
                        Case{"2025-02-30T01:00:00Z", "2025-02-30T01:00:00Z"}})
    EXPECT_EQ(calendar::localStamp(c.utc), c.local) << c.utc;
}

TEST(Calendar, DateArithmeticAndLocalDayStarts) {
  struct Case {
    const char* date;
    int daysBefore;
    const char* expected;
  };
  for (const Case& c : {Case{"2024-03-01", 1, "2024-02-29"}, Case{"2025-03-01", 1, "2025-02-28"},
                        Case{"2025-12-31", -1, "2026-01-01"}, Case{"2025-01-10", 40, "2024-12-01"}})
    EXPECT_EQ(calendar::daysBefore(c.date, c.daysBefore), c.expected) << c.date << " " << c.daysBefore;

  EXPECT_EQ(calendar::dayStartUtc("2025-03-01"), "2025-02-28T22:00:00Z");
  EXPECT_EQ(calendar::dayStartUtc("2024-01-01"), "2023-12-31T22:00:00Z");
  EXPECT_EQ(calendar::dayStartUtc("2024-02-29"), "2024-02-28T22:00:00Z");

  for (const char* bad : {"2025-02-29", "2025-13-01", "2025-1-01", "2025-01-01T00", ""})
    EXPECT_FALSE(calendar::parse(bad).has_value()) << bad;
  EXPECT_THROW(calendar::daysBefore("2025-02-30", 1), std::invalid_argument);

  // Today is the UTC clock moved two hours on, read as a date (either side of a midnight).
  auto localDate = [] {
    std::time_t local = std::time(nullptr) + calendar::kUtcOffsetSeconds;
    std::tm t{};
    gmtime_r(&local, &t);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &t);
    return std::string(text);
  };
  std::string before = localDate(), today = calendar::today(), after = localDate();
  EXPECT_TRUE(today == before || today == after) << today;
}

}  // namespace
}  // namespace vessra

namespace vessra {
namespace {

// Weeks run Monday to Sunday; 1 January 2027 is a Friday.
TEST(Calendar, WeekStartsOnMonday) {
  EXPECT_EQ(calendar::weekStart("2027-01-01"), "2026-12-28");
  EXPECT_EQ(calendar::weekStart("2026-12-28"), "2026-12-28");
  EXPECT_EQ(calendar::weekStart("2027-01-03"), "2026-12-28");
  EXPECT_EQ(calendar::weekStart("2027-01-04"), "2027-01-04");
  // 2026-12-31 22:30 UTC is already 1 January in Johannesburg.
  EXPECT_EQ(calendar::dateAt(1798756200), "2027-01-01");
}

TEST(RecurringTasks, PeriodsDueDatesAndWhenTheirTaskAppears) {
  struct Case {
    std::int64_t interval, day, lead;
    const char* first;
    const char* today;
    const char* period;  // "" = none yet
    const char* due;
  };
  // EMP201: monthly by the 7th, shown a week ahead. VAT201: every two months from January, by
  // the 25th. Day 31 falls on the month's last day.
  for (const Case& c : std::vector<Case>{
           {1, 7, 7, "2027-01", "2026-12-30", "", ""},  // first task appears 31 Dec
           {1, 7, 7, "2027-01", "2026-12-31", "2027-01", "2027-01-07"},
           {1, 7, 7, "2027-01", "2027-01-31", "2027-02", "2027-02-07"},  // next one, a week before the 7th
           {1, 7, 7, "2027-01", "2027-01-30", "2027-01", "2027-01-07"},
           {2, 25, 0, "2027-01", "2027-03-24", "2027-01", "2027-01-25"},
           {2, 25, 0, "2027-01", "2027-03-25", "2027-03", "2027-03-25"},
           {1, 31, 0, "2027-02", "2027-02-28", "2027-02", "2027-02-28"},
           {1, 31, 0, "2028-02", "2028-02-29", "2028-02", "2028-02-29"},
       }) {
    recurring_tasks::Recurrence r;
    r.intervalMonths = c.interval;
    r.dayOfMonth = c.day;
    r.leadDays = c.lead;
    r.firstPeriod = c.first;
    auto period = recurring_tasks::currentPeriod(r, c.today);
    EXPECT_EQ(period.value_or(""), c.period) << c.today;
    if (period) {
      EXPECT_EQ(recurring_tasks::dueDate(*period, c.day), c.due) << c.today;
    }
  }
}

}  // namespace
}  // namespace vessra
