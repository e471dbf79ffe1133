// Dashboard overview, portfolio reports and the tax report over HTTP: the figures of a seeded
// portfolio, period choice and its refusals, and the tax report's inclusive end date.
#include <ctime>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Checks the dashboard, the portfolio reports and the tax report against a small set of invoices
// whose sums can be done by hand. seed creates them through the same endpoints a user would call,
// and each test then reads the figures and compares them. One invoice and its payment are dated
// today and another lies in 2020, so that choosing a period visibly moves amounts in and out.
// Totals are compared as strings, to the cent.
class ReportsTest : public ServiceTest {};

// Today by a clock at UTC+2, independent of the test machine's zone: at 22:30 UTC the result is
// already the next day. The payment and the periods asked for both use it, so they agree on what
// "today" is.
std::string localDate(int daysFromToday) {
  std::time_t at = std::time(nullptr) + 2 * 3600 + static_cast<std::time_t>(daysFromToday) * 86400;
  std::tm t{};
  gmtime_r(&at, &t);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
  return buf;
}

// Only the overdue invoice's id is kept, as one test pays a part of it later.
struct Seeded {
  std::string token, base, overdueId;
};

// One client; INV-1 issued today and paid in full, INV-2 long overdue, INV-3 a draft (not counted).
Seeded seed(ServiceProcess& s, const std::string& email) {
  json owner = registerUser(s, email, "Owner Co");
  Seeded b{accessToken(owner), "/portfolios/" + owner["portfolio"]["id"].dump(), ""};
  auto client = s.post(b.base + "/clients", {{"first_name", "Thandi"}, {"last_name", "Mokoena"}}, b.token);
  const auto clientId = client.body["data"]["client"]["id"].get<std::int64_t>();
  // The 15% tax is added to the price: 1000 becomes 1150.00, 200 becomes 230.00. The number is
  // given by hand so that tests can look for it by name.
  auto invoice = [&](const std::string& number, const std::string& status, const std::string& issued,
                     const std::string& due, int price) {
    auto r = s.post(b.base + "/invoices",
                    {{"client_id", clientId},
                     {"invoice_number", number},
                     {"status", status},
                     {"issue_date", issued},
                     {"due_date", due},
                     {"tax_rate", 15},
                     {"items", {{{"description", "Work"}, {"quantity", 1}, {"unit_price", price}}}}},
                    b.token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["invoice"]["id"].dump();
  };
  const std::string paid = invoice("INV-1", "sent", localDate(0), "2099-01-01", 1000);
  // Stored as "sent" with a due date long past; the reports then show it as overdue without anyone
  // setting that status.
  b.overdueId = invoice("INV-2", "sent", "2020-01-01", "2020-01-31", 200);
  invoice("INV-3", "draft", localDate(0), "2099-01-01", 5000);
  // The payment covers price and tax in full, 1000 + 150, which turns INV-1 from sent to paid.
  auto pay = s.post(b.base + "/invoices/" + paid + "/record-payment",
                    {{"amount", "1150.00"}, {"payment_date", localDate(0)}, {"payment_method", "eft"}}, b.token);
  EXPECT_EQ(pay.status, 200) << pay.raw;
  return b;
}

// Reads the overview twice, before and after adding projects and tasks, since the work cards must
// go from zero to the right counts.
TEST_F(ReportsTest, DashboardOverviewHoldsTheSeededFigures) {
  ServiceProcess s;
  Seeded b = seed(s, "owner@example.com");
  seed(s, "other@example.com");  // another business's figures never count
  auto r = s.get(b.base + "/dashboard/overview", b.token);
  ASSERT_EQ(r.status, 200) << r.raw;
  json d = r.body["data"]["dashboard"];
  EXPECT_EQ(d["totals"]["invoices"], 2);
  EXPECT_EQ(d["totals"]["clients"], 1);
  // 1150.00 for INV-1 and 230.00 for INV-2. INV-1 is paid in full, so the 230.00 is at once the
  // outstanding and the overdue amount.
  EXPECT_EQ(d["financials"]["billed_total"], "1380.00");
  EXPECT_EQ(d["financials"]["paid_total"], "1150.00");
  EXPECT_EQ(d["financials"]["outstanding_total"], "230.00");
  EXPECT_EQ(d["financials"]["overdue_amount"], "230.00");
  EXPECT_EQ(d["invoices"]["by_status"]["paid"]["count"], 1);
  EXPECT_EQ(d["invoices"]["by_status"]["overdue"]["count"], 1);
  EXPECT_EQ(d["payments"]["this_month"], "1150.00");
  // The months are keyed by plain numbers, so the leading zero has to go: "03" is read as 3 and
  // looked up as "3".
  EXPECT_EQ(d["payments"]["by_month_current_year"][std::to_string(std::stoi(localDate(0).substr(5, 2)))], "1150.00");
  EXPECT_EQ(d["revenue"]["today"], "1150.00");
  EXPECT_EQ(d["revenue"]["all_time"], "1150.00");
  EXPECT_EQ(d["clients"]["active_90d"], 1);
  EXPECT_EQ(d["clients"]["new_30d"], 1);
  // The list of recent invoices does include the draft, although the count of invoices above
  // leaves it out.
  EXPECT_EQ(d["recent"]["invoices"].size(), 3u);
  EXPECT_EQ(d["recent"]["payments"][0]["invoice_number"], "INV-1");
  EXPECT_EQ(d["recent"]["clients"][0]["first_name"], "Thandi");
  // Without projects or tasks the cards read zero, not nothing.
  EXPECT_EQ(d["projects"]["active"], 0);
  EXPECT_EQ(d["tasks"]["pending"], 0);

  ASSERT_EQ(s.post(b.base + "/projects", {{"name", "Shopfront"}, {"status", "active"}}, b.token).status, 201);
  ASSERT_EQ(s.post(b.base + "/projects", {{"name", "Old site"}, {"status", "completed"}}, b.token).status, 201);
  ASSERT_EQ(
      s.post(b.base + "/tasks", {{"title", "Late"}, {"status", "todo"}, {"due_date", "2020-01-01"}}, b.token).status,
      201);
  ASSERT_EQ(s.post(b.base + "/tasks", {{"title", "Done"}, {"status", "completed"}}, b.token).status, 201);
  // Fetched anew, because d is a copy taken before the projects and tasks existed.
  json work = s.get(b.base + "/dashboard/overview", b.token).body["data"]["dashboard"];
  EXPECT_EQ(work["projects"]["active"], 1);
  EXPECT_EQ(work["projects"]["total_projects"], 2);
  // The late task is counted as pending and as overdue, the completed one as neither.
  EXPECT_EQ(work["tasks"]["pending"], 1);
  EXPECT_EQ(work["tasks"]["overdue"], 1);
  json report = s.get(b.base + "/report/services", b.token).body["data"]["report"]["sections"];
  EXPECT_EQ(report["projects"]["total_projects"], 2);
  EXPECT_EQ(report["projects"]["by_status"]["active"], 1);
}

// The same invoices are read over several periods. The extra payment has to come after the first
// last_30d read, which expects figures without it.
TEST_F(ReportsTest, ReportsCoverTheChosenPeriodAndRefuseABadOne) {
  ServiceProcess s;
  Seeded b = seed(s, "owner@example.com");
  auto all = s.get(b.base + "/report/services?from=2020-01-01&to=" + localDate(0), b.token);
  ASSERT_EQ(all.status, 200) << all.raw;
  json sections = all.body["data"]["report"]["sections"];
  EXPECT_EQ(sections["revenue"]["total_billed"], "1380.00");
  // 230.00 of 1380.00 is 16.67%, shown as the whole number 17.
  EXPECT_EQ(sections["revenue"]["outstanding_ratio_pct"], 17);
  EXPECT_EQ(sections["invoices"]["by_status"]["overdue"]["count"], 1);
  EXPECT_FALSE(sections["invoices"]["by_status"].contains("draft"));  // a draft is not billed
  // Two months, January 2020 and the current one, which are those with a billed invoice in the
  // period.
  EXPECT_EQ(sections["invoices"]["monthly_last_12"].size(), 2u);
  EXPECT_EQ(sections["clients"]["top_clients"][0]["revenue"], "1380.00");
  EXPECT_EQ(sections["clients"]["clients_with_overdue_invoices"], 1);
  EXPECT_EQ(sections["team"]["total_members"], 1);
  EXPECT_EQ(sections["date_filter"]["start"], "2020-01-01");
  EXPECT_FALSE(sections["risk_flags"].empty());

  // The last 30 days leave the 2020 invoice out; a revenue report carries no client section.
  auto recent = s.get(b.base + "/report/revenue?range=last_30d", b.token);
  ASSERT_EQ(recent.status, 200) << recent.raw;
  EXPECT_EQ(recent.body["data"]["report"]["sections"]["revenue"]["total_billed"], "1150.00");
  EXPECT_FALSE(recent.body["data"]["report"]["sections"].contains("clients"));

  // Money collected counts by the payment's date: 100 paid today on the 2020 invoice is
  // collected in the last 30 days, and in no period of 2020.
  ASSERT_EQ(s.post(b.base + "/invoices/" + b.overdueId + "/record-payment",
                   {{"amount", "100.00"}, {"payment_date", localDate(0)}, {"payment_method", "eft"}}, b.token)
                .status,
            200);
  // 1150.00 + 100.00. More is collected than the 1150.00 billed in these 30 days, because the
  // 100.00 belongs to an invoice dated outside them.
  auto collected = s.get(b.base + "/report/revenue?range=last_30d", b.token);
  EXPECT_EQ(collected.body["data"]["report"]["sections"]["revenue"]["total_paid"], "1250.00");
  // The year before 2021 is 2020, the same length of time: its figures come alongside.
  auto in2021 =
      s.get(b.base + "/report/revenue?from=2021-01-01&to=2021-12-31", b.token).body["data"]["report"]["sections"];
  // 2020 was a leap year, so counting back the 365 days of 2021 would begin on 2 January. The
  // expected 1 January shows that a full calendar year is compared with the full year before it.
  EXPECT_EQ(in2021["previous_period"]["start"], "2020-01-01");
  EXPECT_EQ(in2021["previous_period"]["end"], "2020-12-31");
  EXPECT_EQ(in2021["previous_period"]["revenue"]["total_billed"], "230.00");
  auto in2020 = s.get(b.base + "/report/revenue?from=2020-01-01&to=2020-12-31", b.token);
  EXPECT_EQ(in2020.body["data"]["report"]["sections"]["revenue"]["total_billed"], "230.00");
  EXPECT_EQ(in2020.body["data"]["report"]["sections"]["revenue"]["total_paid"], "0.00");

  struct Case {
    std::string query, field;
  };
  // With only one end of the period given, the error is filed under the missing one. 30 February
  // has the right form but is no real date, and a period that ends before it starts is blamed on
  // its end.
  for (const Case& c : std::vector<Case>{{"range=yesterday", "range"},
                                         {"from=2025-01-01", "to"},
                                         {"to=2025-01-01", "from"},
                                         {"from=2025-02-30&to=2025-03-01", "from"},
                                         {"from=2025-03-01&to=2025-02-01", "to"}}) {
    auto r = s.get(b.base + "/report/invoices?" + c.query, b.token);
    EXPECT_EQ(r.status, 422) << c.query;
    EXPECT_TRUE(r.body["errors"].contains(c.field)) << c.query << " " << r.raw;
  }
}

// The report files by issue date even when the request names created_at, which is accepted but
// does not change the result.
TEST_F(ReportsTest, TaxReportFilesInvoicesByTheirOwnDate) {
  ServiceProcess s;
  Seeded b = seed(s, "owner@example.com");
  const std::string today = localDate(0);
  // INV-2 was typed in today but is dated 2020: its VAT belongs to 2020.
  auto r = s.get(b.base + "/tax/report?start_date=" + today + "&end_date=" + today + "&date_field=created_at", b.token);
  ASSERT_EQ(r.status, 200) << r.raw;
  json d = r.body["data"];
  // INV-1 alone. All three were created today, but INV-2 is dated 2020 and INV-3 is a draft. As
  // the period starts and ends today, the count also shows that the end date is included.
  EXPECT_EQ(d["totals"]["invoice_count"], 1);
  EXPECT_EQ(d["totals"]["tax"], "150.00");
  EXPECT_EQ(d["by_status"]["paid"]["tax"], "150.00");
  ASSERT_EQ(d["items"].size(), 1u);
  EXPECT_EQ(d["items"][0]["issue_date"], today);

  // Ending yesterday leaves INV-1 out, so the one invoice is INV-2, with 15% of 200 = 30.00 in
  // tax.
  auto before = s.get(b.base + "/tax/report?start_date=2020-01-01&end_date=" + localDate(-1), b.token);
  EXPECT_EQ(before.body["data"]["totals"]["invoice_count"], 1);
  EXPECT_EQ(before.body["data"]["by_status"]["overdue"]["tax"], "30.00");
  EXPECT_EQ(s.get(b.base + "/tax/report?date_field=issue_date", b.token).status, 200);
  // A date field outside the accepted names is refused, not ignored, as is a date with a
  // thirteenth month.
  EXPECT_EQ(s.get(b.base + "/tax/report?date_field=paid_at", b.token).status, 422);
  EXPECT_EQ(s.get(b.base + "/tax/report?start_date=2025-13-01", b.token).status, 422);
}

}  // namespace
}  // namespace vessra::test
