// "Copy link" over HTTP: a quote's shared link opens its public page with the lines, the VAT and
// a PDF; an invoice's opens its payment page, and a draft has none to share.
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Follows shared links from the signed-in request that creates them to what the recipient opens
// without signing in. One quote is priced so that rounding shows, then its link's token is reused
// for the public page, the JSON details and the PDF, which must agree with that pricing where
// figures are checked. Invoices are then made in two states to show that the state decides whether
// a link is given.
class ShareLinksTest : public ServiceTest {};

TEST_F(ShareLinksTest, SharedLinksOpenThePublicPagesAndDraftsHaveNone) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  const std::string token = accessToken(owner), base = "/portfolios/" + owner["portfolio"]["id"].dump();
  auto client = s.post(base + "/clients", {{"company", "Mokoena Holdings"}}, token).body["data"]["client"]["id"];
  // 1.5 x R 200.125 = 300.19 (half-up at the line); VAT 15% of 300.19 = 45.03; total 345.22.
  auto quote = s.post(base + "/quotes",
                      {{"client_id", client},
                       {"issue_date", "2026-03-01"},
                       {"expiry_date", "2099-03-31"},
                       {"tax_rate", 15},
                       {"items", {{{"description", "Site visit"}, {"quantity", "1.5"}, {"unit_price", "200.125"}}}}},
                      token);
  ASSERT_EQ(quote.status, 201) << quote.raw;
  auto shared =
      s.post(base + "/quotes/" + quote.body["data"]["quote"]["id"].dump() + "/share-link", json::object(), token);
  ASSERT_EQ(shared.status, 200) << shared.raw;
  const std::string url = shared.body["data"]["url"];
  // The link is cut at its path because get() takes a path; whatever comes before it is dropped.
  const auto at = url.find("/quotes/respond?token=");
  ASSERT_NE(at, std::string::npos) << url;
  // No access token is passed: the one in the link is all the page needs.
  auto page = s.get(url.substr(at));
  ASSERT_EQ(page.status, 200) << page.raw;
  for (const char* expected : {"Site visit", "1.5", "ZAR 200.125", "ZAR 300.19", "VAT (15%)", "ZAR 45.03", "ZAR 345.22",
                               "Download the quotation (PDF)"})
    EXPECT_NE(page.raw.find(expected), std::string::npos) << expected << "\n" << page.raw;
  // Skips the 6 characters of "token=" and takes the rest, so the token must be the last parameter
  // in the link.
  const std::string publicToken = url.substr(url.find("token=") + 6);
  auto details = s.get("/public/quotes/details?token=" + publicToken);
  ASSERT_EQ(details.status, 200) << details.raw;
  // The unit price has four decimals here but is trimmed to 200.125 on the page. Comparing the
  // whole item also catches any extra field exposed to the public.
  EXPECT_EQ(
      details.body["data"]["quote"]["items"][0],
      json({{"description", "Site visit"}, {"quantity", "1.5"}, {"unit_price", "200.1250"}, {"total", "300.19"}}));
  EXPECT_EQ(details.body["data"]["quote"]["tax_amount"], "45.03");
  EXPECT_EQ(details.body["data"]["business"], "Owner Co");
  EXPECT_EQ(s.get("/public/quotes/details?token=nope").status, 404);
  auto pdf = s.get("/quotes/pdf?token=" + publicToken);
  EXPECT_EQ(pdf.status, 200);
  // rfind with position 0 can only match at the very start, so this is a "begins with" test.
  EXPECT_EQ(pdf.raw.rfind("%PDF", 0), 0u);

  // Creates an invoice in the given status and returns its id as text for a path; the status in
  // the number keeps the two invoices distinct.
  auto invoice = [&](const std::string& status) {
    return s
        .post(base + "/invoices",
              {{"client_id", client},
               {"invoice_number", "INV-" + status},
               {"status", status},
               {"items", {{{"description", "Work"}, {"quantity", 1}, {"unit_price", 100}}}}},
              token)
        .body["data"]["invoice"]["id"]
        .dump();
  };
  // A draft exists and belongs to the caller, so the refusal is a conflict with its state, 409,
  // not a 404.
  EXPECT_EQ(s.post(base + "/invoices/" + invoice("draft") + "/share-link", json::object(), token).status, 409);
  auto issued = s.post(base + "/invoices/" + invoice("sent") + "/share-link", json::object(), token);
  ASSERT_EQ(issued.status, 200) << issued.raw;
  EXPECT_NE(issued.body["data"]["url"].get<std::string>().find("/public/invoice/"), std::string::npos);
}

}  // namespace
}  // namespace vessra::test
