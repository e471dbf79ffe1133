// The employment tax incentive on processed payslips, the monthly employer return built from
// them (carry-forward within the half-year, finalising, later changes as differences, the
// payment and its postings, PDF and CSV) and the half-year reconciliation.
#include <fstream>
#include <sstream>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

class TaxReturnsTest : public ServiceTest {};

double num(const json& j) { return j.is_string() ? std::stod(j.get<std::string>()) : j.get<double>(); }

struct Returns {
  ServiceProcess& s;
  std::string token, portfolio;
  int made = 0;
  std::string base() const { return "/portfolios/" + portfolio; }
  std::string emp201(const std::string& period = "") const {
    return base() + "/payroll/emp201" + (period.empty() ? "" : "/" + period);
  }

  // A valid identity number born on `yymmdd`, a sequence of its own, and the Luhn digit.
  std::string idNumber(const std::string& yymmdd) {
    std::string digits = yymmdd + std::to_string(5000 + ++made) + "08";
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      int d = digits[digits.size() - 1 - i] - '0';
      if (i % 2 == 0) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
      sum += d;
    }
    return digits + std::to_string((10 - sum % 10) % 10);
  }
  json employee(const std::string& number, const std::string& born, json extra) {
    json body = {{"employee_id", number},      {"first_name", "Staff"},
                 {"last_name", number},        {"email", number + "@example.co.za"},
                 {"phone", "+27 82 555 0101"}, {"position", "Clerk"},
                 {"department", "Finance"},    {"start_date", "2025-09-01"},
                 {"id_number", idNumber(born)}};
    body.update(extra);
    auto r = s.post(base() + "/employees", body, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["employee"];
  }
  void salary(const json& employee, int rand) {
    std::string path = base() + "/employees/" + employee["id"].dump();
    auto version = s.get(path, token).body["data"]["employee"]["version"];
    auto r = s.send("PATCH", path, json({{"salary", rand}, {"version", version}}).dump(), token);
    ASSERT_EQ(r.status, 200) << r.raw;
  }
  // A monthly run of the month "2026-03", paid on the 25th; hours for hourly staff by record id.
  json processMonth(const std::string& month, const std::map<std::int64_t, int>& hours = {}) {
    std::string last = month == "2026-02" ? "28" : (month == "2026-04" || month == "2026-09") ? "30" : "31";
    auto r = s.post(
        base() + "/payroll/runs",
        {{"pay_period_start", month + "-01"}, {"pay_period_end", month + "-" + last}, {"payment_date", month + "-25"}},
        token);
    EXPECT_EQ(r.status, 201) << r.raw;
    std::string run = base() + "/payroll/runs/" + r.body["data"]["run"]["id"].dump();
    for (const auto& [id, h] : hours)
      EXPECT_EQ(s.send("PUT", run + "/hours", json({{"employee_id", id}, {"hours", h}}).dump(), token).status, 200);
    auto processed = s.post(run + "/process", json::object(), token);
    EXPECT_EQ(processed.status, 200) << processed.raw;
    return processed.body["data"]["run"];
  }
  json payslip(const std::string& number, const std::string& month) {
    const json list = s.get(base() + "/employees/" + number + "/payslips", token).body["data"]["payslips"];
    for (const auto& p : list)
      if (p["payment_date"].get<std::string>().substr(0, 7) == month && num(p["gross_salary"]) > 0) return p;
    ADD_FAILURE() << "no payslip of " << number << " in " << month;
    return json::object();
  }
  json detail(const std::string& period) {
    auto r = s.get(emp201(period), token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"]["return"];
  }
  void confirmBooks(const std::string& cutover) {
    std::string books = base() + "/bookkeeping";
    ASSERT_EQ(s.post(books + "/posting-settings/create-missing", json::object(), token).status, 200);
    auto current = s.get(books + "/posting-settings", token).body["data"]["settings"];
    auto saved = s.send("PUT", books + "/posting-settings",
                        json({{"cutover_date", cutover}, {"version", current["version"]}}).dump(), token);
    ASSERT_EQ(saved.status, 200) << saved.raw;
  }
  // Entries of one source type, each checked balanced: account name -> Σ debit − credit.
  std::map<std::string, double> posted(const std::string& sourceType) {
    std::map<std::string, double> net;
    auto list = s.get(base() + "/bookkeeping/transactions?per_page=100", token).body["data"]["transactions"];
    for (const auto& t : list) {
      if (t["source_type"] != sourceType) continue;
      double balance = 0;
      for (const auto& l : t["lines"]) {
        double d = num(l["debit_amount"]) - num(l["credit_amount"]);
        balance += d;
        net[l["account_name"].get<std::string>()] += d;
      }
      EXPECT_NEAR(balance, 0, 0.001) << t.dump();
    }
    return net;
  }
};

Returns open(ServiceProcess& s, const std::string& email) {
  json r = registerUser(s, email, "Returns Co");
  return {s, accessToken(r), r["portfolio"]["id"].dump()};
}

}  // namespace

// Born 10 June 2002 (23), started 1 September 2025: March 2026 is the 7th qualifying month.
// R6 000 at 160 hours: 1 500 − ¾ × 500 = R1 125. The hourly part-timer works 80 hours at
// R37.50 = R3 000: grossed up R6 000 → R1 125 × ½ = R562.50. Born 1985 at R30 000: none.
// Month total 1 125 + 562.50 + 562.50 = R2 250, all of it used against the older one's PAYE.
TEST_F(TaxReturnsTest, EtiOnPayslipsAndTheReturnOfTheMonth) {
  ServiceProcess s;
  Returns p = open(s, "eti@example.com");
  p.employee("Y1", "020610", {{"salary", 6000}});
  auto part = p.employee("P1", "030115", {{"salary_type", "hourly"}, {"hourly_rate", "37.50"}});
  p.employee("O1", "850101", {{"salary", 30000}});
  p.employee("C1", "020610", {{"salary", 6000}, {"connected_person", true}});
  // A salaried part-timer: R3 000 for the 80 hours entered on the run, the same R562.50.
  auto salaried = p.employee("S1", "030115", {{"salary", 3000}});
  auto run =
      p.processMonth("2026-03", {{part["id"].get<std::int64_t>(), 80}, {salaried["id"].get<std::int64_t>(), 80}});
  EXPECT_EQ(run["total_eti"], "2250.00");

  auto young = p.payslip("Y1", "2026-03");
  EXPECT_EQ(young["eti"], "1125.00");
  EXPECT_EQ(young["eti_month"], 7);
  EXPECT_EQ(p.payslip("P1", "2026-03")["eti"], "562.50");
  EXPECT_EQ(p.payslip("P1", "2026-03")["eti_hours"], "80.00");
  auto old = p.payslip("O1", "2026-03");
  EXPECT_EQ(old["eti"], "0.00");
  EXPECT_NE(old["eti_note"].get<std::string>().find("not 18 to 29"), std::string::npos) << old["eti_note"];
  EXPECT_EQ(p.payslip("C1", "2026-03")["eti_note"], "Connected person");
  EXPECT_EQ(p.payslip("S1", "2026-03")["eti"], "562.50");
  EXPECT_EQ(p.payslip("S1", "2026-03")["basic_salary"], "3000.00") << "the hours do not change a salary";

  // PAYE payable is the month's payslips' PAYE less the incentive used.
  double paye = 0, sdl = 0, uif = 0;
  for (const auto* n : {"Y1", "P1", "O1", "C1", "S1"}) {
    auto slip = p.payslip(n, "2026-03");
    paye += num(slip["tax_deduction"]);
    sdl += num(slip["sdl"]);
    uif += num(slip["uif_deduction"]) + num(slip["uif_employer"]);
  }
  ASSERT_GT(paye, 2250.00);
  auto march = p.detail("2026-03");
  EXPECT_EQ(march["status"], "open");
  const auto& f = march["figures"];
  EXPECT_NEAR(num(f["paye"]), paye, 0.001);
  EXPECT_EQ(f["eti_available"], "2250.00");
  EXPECT_EQ(f["eti_used"], "2250.00");
  EXPECT_NEAR(num(f["paye_less_eti"]), paye - 2250.00, 0.001);
  EXPECT_NEAR(num(f["payable"]), paye - 2250.00 + sdl + uif, 0.001);
  EXPECT_EQ(f["payslip_count"], 5);

  auto list = s.get(p.emp201(), p.token);
  ASSERT_EQ(list.status, 200) << list.raw;
  ASSERT_EQ(list.body["data"]["returns"].size(), 1u);
  EXPECT_EQ(list.body["data"]["returns"][0]["due_date"], "2026-04-07");
  EXPECT_EQ(s.get(p.emp201("2026-05"), p.token).status, 404) << "no payroll that month";
  EXPECT_EQ(s.get(p.emp201("2026-13"), p.token).status, 404);
}

// Only the young employee is paid in March and August (PAYE 0): the incentive carries to
// April, where the older employee's PAYE absorbs both months' R1 125, and from August it does
// not cross into September, the next half-year (month 13 there: 750 − 0.375 × 500 = R562.50).
TEST_F(TaxReturnsTest, UnusedEtiCarriesWithinTheHalfYearOnly) {
  ServiceProcess s;
  Returns p = open(s, "carry@example.com");
  p.employee("Y1", "020610", {{"salary", 6000}});
  auto older = p.employee("O1", "850101", {{"salary", 30000}, {"start_date", "2026-04-01"}});
  p.processMonth("2026-03");
  auto march = p.detail("2026-03")["figures"];
  EXPECT_EQ(march["paye"], "0.00");
  EXPECT_EQ(march["eti_used"], "0.00");
  EXPECT_EQ(march["eti_carried_forward"], "1125.00");
  p.processMonth("2026-04");
  auto april = p.detail("2026-04")["figures"];
  EXPECT_EQ(april["eti_brought_forward"], "1125.00");
  EXPECT_EQ(april["eti_available"], "2250.00");
  EXPECT_EQ(april["eti_used"], "2250.00");

  p.salary(older, 0);  // nothing to pay him in August
  p.processMonth("2026-08");
  EXPECT_EQ(p.detail("2026-08")["figures"]["eti_carried_forward"], "1125.00");
  p.salary(older, 30000);
  p.processMonth("2026-09");
  auto september = p.detail("2026-09")["figures"];
  EXPECT_EQ(september["eti_brought_forward"], "0.00");
  EXPECT_EQ(september["eti_month"], "562.50");
  EXPECT_EQ(september["eti_used"], "562.50");
}

// Finalise freezes the figures and posts the incentive used; the payment clears PAYE, UIF and
// SDL payable against the bank; PDF and CSV; a reversal of the month's run afterwards shows as
// differences and leaves the declaration; the reconciliation names the months.
TEST_F(TaxReturnsTest, FinaliseReversePayAndReconcile) {
  ServiceProcess s;
  Returns p = open(s, "finalise@example.com");
  p.confirmBooks("2026-03-01");
  p.employee("Y1", "020610", {{"salary", 6000}});
  p.employee("O1", "850101", {{"salary", 30000}});
  auto run = p.processMonth("2026-03");
  p.processMonth("2026-04");

  EXPECT_EQ(
      s.post(p.emp201("2026-03") + "/payments", {{"payment_date", "2026-04-05"}, {"amount", "1.00"}}, p.token).status,
      409)
      << "not finalised yet";
  auto finalised = s.post(p.emp201("2026-03") + "/finalise", json::object(), p.token);
  ASSERT_EQ(finalised.status, 200) << finalised.raw;
  auto declared = finalised.body["data"]["return"];
  EXPECT_EQ(declared["status"], "finalised");
  EXPECT_EQ(declared["figures"]["eti_used"], "1125.00");
  EXPECT_EQ(s.post(p.emp201("2026-03") + "/finalise", json::object(), p.token).status, 409);
  auto eti = p.posted("emp201");
  EXPECT_NEAR(eti["PAYE Payable"], 1125, 0.001);
  EXPECT_NEAR(eti["ETI Income"], -1125, 0.001);

  // The golden CSV of the declared figures.
  auto csv = s.get(p.emp201("2026-03") + "/csv", p.token);
  ASSERT_EQ(csv.status, 200);
  std::ifstream golden(std::string(VESSRA_FIXTURE_DIR) + "/emp201-2026-03.csv", std::ios::binary);
  std::stringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(csv.raw, expected.str());
  auto pdf = s.get(p.emp201("2026-03") + "/pdf", p.token);
  ASSERT_EQ(pdf.status, 200);
  EXPECT_EQ(pdf.raw.substr(0, 5), "%PDF-");

  // The payment: over what is owed is refused; the rest posts PAYE less ETI, UIF, SDL vs bank.
  const auto& f = declared["figures"];
  EXPECT_EQ(s.post(p.emp201("2026-03") + "/payments",
                   {{"payment_date", "2026-04-05"}, {"amount", num(f["payable"]) + 0.01}}, p.token)
                .status,
            422);
  auto paid =
      s.post(p.emp201("2026-03") + "/payments",
             {{"payment_date", "2026-04-05"}, {"amount", f["payable"]}, {"reference", "7123456789LC202603"}}, p.token);
  ASSERT_EQ(paid.status, 201) << paid.raw;
  EXPECT_EQ(paid.body["data"]["return"]["status"], "paid");
  EXPECT_EQ(paid.body["data"]["return"]["outstanding"], "0.00");
  auto payment = p.posted("emp201_payment");
  EXPECT_NEAR(payment["PAYE Payable"], num(f["paye_less_eti"]), 0.001);
  EXPECT_NEAR(payment["UIF Payable"], num(f["uif"]), 0.001);
  EXPECT_NEAR(payment["SDL Payable"], num(f["sdl"]), 0.001);
  EXPECT_NEAR(payment["Bank Account"], -num(f["payable"]), 0.001);

  // The control check of the payroll liabilities balances with the returns' entries.
  auto checks = s.get(p.base() + "/bookkeeping/control-checks", p.token).body["data"]["checks"];
  for (const auto& c : checks) {
    if (c["key"] != "payroll") continue;
    EXPECT_TRUE(c["balanced"].get<bool>()) << c.dump();
  }
  // Reversing March's run: the declaration stands; the differences say what changed.
  auto reversed =
      s.post(p.base() + "/payroll/runs/" + run["id"].dump() + "/reverse", {{"reason", "Wrong month"}}, p.token);
  ASSERT_EQ(reversed.status, 201) << reversed.raw;
  auto after = p.detail("2026-03");
  EXPECT_EQ(after["figures"], declared["figures"]);
  EXPECT_EQ(after["current"]["paye"], "0.00");
  std::vector<std::string> figures;
  for (const auto& d : after["differences"]) figures.push_back(d["figure"]);
  // No SDL: a payroll this small is under the levy's threshold.
  EXPECT_EQ(figures, (std::vector<std::string>{"paye", "uif", "eti_month"}));

  // Interim reconciliation: March declared but its payroll since reversed; April not declared.
  auto rec = s.get(p.base() + "/payroll/emp501?period=interim&tax_year=2026", p.token);
  ASSERT_EQ(rec.status, 200) << rec.raw;
  const auto& r = rec.body["data"]["reconciliation"];
  EXPECT_FALSE(r["agrees"].get<bool>());
  EXPECT_EQ(r["months"].size(), 6u);
  std::set<std::string> where;
  for (const auto& d : r["differences"])
    where.insert(d["period"].get<std::string>() + " " + d["figure"].get<std::string>());
  EXPECT_TRUE(where.count("2026-03 paye")) << r["differences"].dump();
  EXPECT_TRUE(where.count("2026-04 declaration")) << r["differences"].dump();
  EXPECT_FALSE(where.count("2026-03 payment")) << "paid in full";
  EXPECT_EQ(s.get(p.base() + "/payroll/emp501?period=quarter&tax_year=2026", p.token).status, 422);
}

}  // namespace vessra::test
