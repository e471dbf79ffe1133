// Pieces that stand between a hostile request and the whole service: the rich-text
// allowlist's bounds on nesting and size, and database errors as they reach the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.hpp"
#include "security/html_sanitizer.hpp"
#include "security/throttle.hpp"
#include "security/totp.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Puts one x inside depth levels of the tag. With closed set to false the end tags are left out,
// so every level is still open when the input ends.
std::string nested(const std::string& tag, std::size_t depth, bool closed = true) {
  return repeat("<" + tag + ">", depth) + "x" + (closed ? repeat("</" + tag + ">", depth) : "");
}

// Input past a limit is refused as a whole with an exception, not shortened to fit.
TEST(RichTextBounds, BodiesBeyondTheNestingOrElementLimitsAreRefused) {
  struct Case {
    const char* what;
    std::string html;
  };
  // Cases built from the constants sit exactly one past the limit and follow it when it changes.
  // In the span case, an end tag that wrongly closed the open span would bring the depth back to
  // zero each round, and the body would pass.
  const Case refused[] = {
      {"one level too deep", nested("div", html::kMaxNesting + 1)},
      {"the crash of the review: 6 800 unclosed levels in 34 KB", nested("div", 6800, false)},
      {"600 KB of unclosed nesting", nested("b", 150000, false)},
      {"unknown tags nest too", nested("x-y", html::kMaxNesting + 1)},
      {"end tags of other elements close nothing", repeat("<span></p>", html::kMaxNesting + 1)},
      {"too many elements side by side", repeat("<br>", html::kMaxElements + 1)},
  };
  for (const auto& c : refused) EXPECT_THROW(html::sanitize(c.html), html::TooComplex) << c.what;

  // Formatting elements the parser reopens nest one level per round, though the tags do not:
  // the parsed tree is measured too.
  std::string reopened;
  // HTML parsing reopens a b left open when its p closed, but keeps at most three identical ones
  // on its list. The title differs each round so that none is dropped and the tree keeps getting
  // deeper.
  for (int i = 0; i < 6000; ++i) reopened += "<p><b title=\"" + std::to_string(i) + "\"></p>x";
  EXPECT_THROW(html::sanitize(reopened), html::TooComplex);
}

TEST(RichTextBounds, OrdinaryBodiesAtTheLimitsAreKeptWhole) {
  // Deep but allowed: every level survives, in order.
  std::string deep = nested("div", html::kMaxNesting);
  // Exactly kMaxNesting levels is still allowed; the limit itself is included.
  EXPECT_EQ(html::sanitize(deep), deep);
  // Implied ends, void elements, comments and script text are not nesting.
  std::string flat = repeat("<p>para", 500) + repeat("<li>item", 500) + repeat("<br><img src=\"/a.png\">", 1000) +
                     "<!-- <div><div><div> -->" + "<script>" + repeat("<div>", 200) + "</script>";
  // The body has about 3 000 real elements (500 p, 500 li, 1 000 br and 1 000 img), so
  // kMaxElements cannot go below that without failing this test.
  std::string clean = html::sanitize(flat);
  EXPECT_EQ(clean.find("<script"), std::string::npos);
  EXPECT_NE(clean.find("<img src=\"/a.png\">"), std::string::npos);
  // The br and img pairs alone are 1 000 × 22 = 22 000 characters, so a result that lost them
  // would fall below the mark.
  EXPECT_EQ(clean.size() > 20000, true) << clean.size();
  // The walk writes the same markup as before it became iterative.
  EXPECT_EQ(html::sanitize("<div><p>a<b>b</b><x-tag>c<i>d</i></x-tag></p><ul><li>1</li><li>2<br></li></ul>"
                           "<table><tr><td colspan=2>t</td></tr></table><style>p{}</style>e</div>"),
            "<div><p>a<b>b</b>c<i>d</i></p><ul><li>1</li><li>2<br></li></ul>"
            "<table><tbody><tr><td colspan=\"2\">t</td></tr></tbody></table>e</div>");
}

// A kept alignment is written anew in one form: lower case, one space after the colon and no
// semicolon. The tag matters too, as span loses even a plain alignment.
TEST(RichTextAllowlist, TextAlignmentIsTheOnlyStyleKept) {
  struct Case {
    const char* html;
    const char* clean;
  };
  const Case cases[] = {
      {"<p style=\"text-align: center\">a</p>", "<p style=\"text-align: center\">a</p>"},
      {"<h2 style=\"TEXT-ALIGN:Right;\">a</h2>", "<h2 style=\"text-align: right\">a</h2>"},
      {"<table><tr><td style=\"text-align: justify\">a</td></tr></table>",
       "<table><tbody><tr><td style=\"text-align: justify\">a</td></tr></tbody></table>"},
      // Anything beyond one alignment drops the whole attribute.
      {"<p style=\"text-align: center; background: url(x)\">a</p>", "<p>a</p>"},
      {"<p style=\"position: fixed\">a</p>", "<p>a</p>"},
      {"<span style=\"text-align: center\">a</span>", "<span>a</span>"},
  };
  for (const auto& c : cases) EXPECT_EQ(html::sanitize(c.html), c.clean) << c.html;
}

TEST(DatabaseErrorLog, TheStatementIsLoggedWithoutItsBoundValues) {
  soci::session sql("sqlite3", "db=:memory:");
  sql << "CREATE TABLE people (email TEXT NOT NULL UNIQUE, id_number TEXT NOT NULL CHECK (length(id_number) = 13))";
  // The id number has 17 characters where the table demands 13, so the insert fails on the CHECK
  // and not on another constraint.
  std::string email = "thandi.secret@example.com", idNumber = "8001015009087-bad";
  try {
    sql << "INSERT INTO people (email, id_number) VALUES (:email, :id)", soci::use(email), soci::use(idNumber);
    FAIL() << "the insert should have failed its check";
  } catch (const soci::soci_error& e) {
    std::string full = e.what();
    // Checks that the raw message really holds the value. Without this, the checks below would
    // pass even if nothing had been removed.
    ASSERT_NE(full.find(idNumber), std::string::npos) << "SOCI no longer names the values: " << full;
    std::string logged = databaseErrorForLog(e);
    EXPECT_EQ(logged.find(email), std::string::npos) << logged;
    EXPECT_EQ(logged.find(idNumber), std::string::npos) << logged;
    EXPECT_NE(logged.find("CHECK constraint failed"), std::string::npos) << logged;
    // The statement stays in the log with its placeholders, so the failing query can still be
    // found.
    EXPECT_NE(logged.find("INSERT INTO people (email, id_number) VALUES (:email, :id)"), std::string::npos) << logged;
  }
}

TEST(SignInThrottle, DelaysGrowPastTheLimitAndNeverReachTheOwnersAddress) {
  using namespace std::chrono_literals;
  SignInThrottle throttle(900s, 3, 5);
  // Every call gets its time as an argument, so the test needs no sleeping and the waits come out
  // exact.
  auto t0 = SignInThrottle::Clock::now();
  throttle.recordSignIn("10.0.0.1", "owner@example.com", t0);
  // Failures from three other addresses, then more: 30 s after the third, doubling, at most the window.
  struct Step {
    int failures;
    long long wait;  // for a new address, right after the last failure
  };
  // The failures are running totals. From the third on the wait is 30 s, then doubles: the ninth
  // would give 30 × 64 = 1920 s, which the 900 s window cuts to 900.
  const Step steps[] = {{1, 0}, {2, 0}, {3, 30}, {4, 60}, {5, 120}, {9, 900}};
  int recorded = 0;
  for (const auto& step : steps) {
    while (recorded < step.failures) {
      throttle.recordFailure(AuthPurpose::SignIn, "10.0.1." + std::to_string(recorded), "owner@example.com", t0);
      ++recorded;
    }
    EXPECT_EQ(throttle.secondsUntilAllowed(AuthPurpose::SignIn, "10.0.2.1", "owner@example.com", t0), step.wait)
        << step.failures << " failures";
    EXPECT_EQ(throttle.secondsUntilAllowed(AuthPurpose::SignIn, "10.0.0.1", "owner@example.com", t0), 0)
        << "the owner's address after " << step.failures << " failures";
  }
  // One second past the window the failures no longer count, and the wait drops from 900 to 0.
  EXPECT_EQ(throttle.secondsUntilAllowed(AuthPurpose::SignIn, "10.0.2.1", "owner@example.com", t0 + 901s), 0);
  // Other purposes of the guessing addresses are untouched.
  EXPECT_EQ(throttle.secondsUntilAllowed(AuthPurpose::ResetMail, "10.0.1.0", "", t0), 0);
}

}  // namespace
}  // namespace vessra

namespace vessra {
namespace {

TEST(WebAddress, OnlyHttpAndHttpsAreKept) {
  struct Case {
    std::string typed, stored;  // "" = refused
  };
  for (const Case& c : std::vector<Case>{
           {"https://example.co.za", "https://example.co.za"},
           {"HTTP://Example.co.za/shop?x=1", "HTTP://Example.co.za/shop?x=1"},
           {"example.co.za", "https://example.co.za"},
           {"www.example.co.za/about", "https://www.example.co.za/about"},
           {"javascript:alert(1)", ""},
           {"JavaScript:alert(1)//example.com", ""},
           {"data:text/html,<b>x</b>", ""},
           {"https://", ""},
           {"https://exa mple.com", ""},
           {"localhost", ""},
           {"\"onmouseover=\"x", ""},
       })
    EXPECT_EQ(webAddress(c.typed), c.stored) << c.typed;
}

// Separators are removed and a leading 0 becomes +27. A number that already starts with 27 only
// gains the plus, and text that is no phone number comes back unchanged.
TEST(InternationalPhone, SouthAfricanNumbersAreStoredWithTheCountryCode) {
  struct Case {
    std::string typed, stored;
  };
  for (const Case& c : std::vector<Case>{{"082 123 4567", "+27821234567"},
                                         {"082-123-4567", "+27821234567"},
                                         {"(021) 555 0100", "+27215550100"},
                                         {"+27 82 123 4567", "+27821234567"},
                                         {"27821234567", "+27821234567"},
                                         {"+44 20 7946 0958", "+442079460958"},
                                         {"call me", "call me"}})
    EXPECT_EQ(internationalPhone(c.typed), c.stored) << c.typed;
}

// The published vectors of RFC 6238 (SHA-1 key "12345678901234567890"), cut to six digits as
// authenticator apps show them, and RFC 4648's base32 examples.
TEST(Totp, CodesMatchThePublishedVectors) {
  const std::string key = "12345678901234567890";
  struct Case {
    std::int64_t unixTime;
    const char* code;
  };
  // The code depends on the step, not the second: 59 / 30 gives step 1. Some expected codes start
  // with 0, so codes must stay strings padded to six digits.
  for (const Case& c : std::vector<Case>{{59, "287082"},
                                         {1111111109, "081804"},
                                         {1111111111, "050471"},
                                         {1234567890, "005924"},
                                         {2000000000, "279037"},
                                         {20000000000, "353130"}})
    EXPECT_EQ(totp::code(key, c.unixTime / totp::kStepSeconds), c.code) << c.unixTime;
  EXPECT_EQ(totp::base32Encode("foobar"), "MZXW6YTBOI");
  // Encoding leaves out the = padding that standard base32 would add here.
  EXPECT_EQ(totp::base32Encode("f"), "MY");
  // Decoding accepts lower case and spaces, as people type keys by hand. The digit 1 is not in the
  // base32 alphabet, so the next input has no value.
  EXPECT_EQ(totp::base32Decode("mzxw 6ytb oi"), std::optional<std::string>("foobar"));
  EXPECT_FALSE(totp::base32Decode("MZ1W").has_value());
}

// The last argument is the newest step already used, with 0 for none. The result is the step the
// code belongs to, which must be passed in the next time for a repeated code to be refused.
TEST(Totp, ACodeIsTakenOnceAndOnlyNearItsTime) {
  const std::string key = "12345678901234567890";
  // 1111111111 / 30 is 37037037, and now lies one second into that step. So now + 30 is one step
  // later and now + 90 three steps later.
  const std::int64_t now = 1111111111, step = now / totp::kStepSeconds;
  EXPECT_EQ(totp::matchingStep(key, "050471", now, 0), step);
  // The result is the step of the code and not that of the clock, and the space in the typed code
  // is ignored.
  EXPECT_EQ(totp::matchingStep(key, "050 471", now + 30, 0), step);  // one step of drift
  EXPECT_FALSE(totp::matchingStep(key, "050471", now + 90, 0));      // too late
  EXPECT_FALSE(totp::matchingStep(key, "050471", now, step));        // already used
  EXPECT_FALSE(totp::matchingStep(key, "05047", now, 0));
  EXPECT_EQ(totp::provisioningUri("ann@shop.test", "foobar"),
            "otpauth://totp/Vessra:ann@shop.test?secret=MZXW6YTBOI&issuer=Vessra&algorithm=SHA1&digits=6&period=30");
}

}  // namespace
}  // namespace vessra
