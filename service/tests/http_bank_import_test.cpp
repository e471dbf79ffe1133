// Statement imports over HTTP: a bank account chosen, the file staged and previewed by pages,
// read again with the user's choices, committed once; a repeat flagged as duplicates; a
// mapping remembered for the bank account.
#include <fstream>
#include <sstream>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

class BankImportTest : public ServiceTest {};

// Returns the statement's bytes untouched, since the service is to work out the encoding and
// layout itself. A misspelt name gives an empty string, not an error here.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VESSRA_FIXTURE_DIR) + "/bank/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keeps a reference to the service, which must outlive it, with the token and portfolio path that
// its requests share.
struct Bank {
  ServiceProcess& s;
  std::string token, base;

  json account(const json& body) {
    auto r = s.post(base + "/bank-accounts", body, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["bank_account"];
  }
  // Without an account the `bank_account_id` part is left out altogether, which makes the service
  // choose the account from the file.
  Reply upload(const std::string& file, std::optional<std::int64_t> account) {
    httplib::MultipartFormDataItems items = {{"file", fixture(file), file, "text/csv"}};
    if (account) items.push_back({"bank_account_id", std::to_string(*account), "", ""});
    return s.multipart("POST", base + "/bank-imports", items, token);
  }
  json batch(const std::string& file, std::int64_t account) {
    auto r = upload(file, account);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["batch"];
  }
  // Sends the version held by the given copy, so a copy older than the stored batch is refused
  // with 409. Only `id` and `version` are read, and a hand-made object will do.
  Reply commit(const json& batch) {
    return s.post(base + "/bank-imports/" + batch["id"].dump() + "/commit", {{"version", batch["version"]}}, token);
  }
};

Bank openBank(ServiceProcess& s, const std::string& email) {
  json user = registerUser(s, email, "Bank Co");
  return Bank{s, accessToken(user), "/portfolios/" + user["portfolio"]["id"].dump()};
}

TEST_F(BankImportTest, AStatementIsStagedPreviewedAndCommittedOnceIntoTheChosenAccount) {
  ServiceProcess s;
  Bank b = openBank(s, "bankimport@example.com");
  // Created first on purpose: the cheque account's expected code, 1111, depends on the savings
  // account having taken its own before it.
  b.account({{"name", "Savings"}, {"kind", "savings"}});
  json cheque = b.account({{"name", "Cheque"}, {"kind", "current"}, {"bank_name", "Standard Bank"}});
  EXPECT_EQ(cheque["ledger_account_code"], "1111");  // a ledger account of its own, next to the savings one
  const auto id = cheque["id"].get<std::int64_t>();

  json batch = b.batch("standard_bank.csv", id);
  EXPECT_EQ(batch["layout"], "standard_bank");
  EXPECT_EQ(batch["header_row"], 10);
  EXPECT_EQ(batch["date_order"], "dmy");
  EXPECT_EQ(batch["line_count"], 4);
  EXPECT_EQ(batch["ready_count"], 4);
  const std::string at = b.base + "/bank-imports/" + batch["id"].dump();
  // Four rows in pages of three leave one row on page 2, while the total still counts four.
  auto page = s.get(at + "/rows?page=2&per_page=3", b.token);
  ASSERT_EQ(page.status, 200) << page.raw;
  EXPECT_EQ(page.body["data"]["pagination"]["total"], 4);
  ASSERT_EQ(page.body["data"]["rows"].size(), 1u);
  EXPECT_EQ(page.body["data"]["rows"][0]["amount"], "4200.00");

  // Read month first, 15/12 and 20/12 are no dates: those rows become problems and are left out.
  auto reread = s.patch(at, {{"version", batch["version"]}, {"date_order", "mdy"}}, b.token);
  ASSERT_EQ(reread.status, 200) << reread.raw;
  EXPECT_EQ(reread.body["data"]["batch"]["problem_count"], 2);
  // `batch` still carries the version from before the re-read, so this change is refused as stale.
  // The next request repeats it with the version the re-read returned, and it goes through.
  EXPECT_EQ(s.patch(at, {{"version", batch["version"]}, {"date_order", "dmy"}}, b.token).status, 409);
  batch = s.patch(at, {{"version", reread.body["data"]["batch"]["version"]}, {"date_order", "dmy"}}, b.token)
              .body["data"]["batch"];
  EXPECT_EQ(batch["problem_count"], 0);

  auto done = b.commit(batch);
  ASSERT_EQ(done.status, 200) << done.raw;
  EXPECT_EQ(done.body["data"]["committed"], 4);
  // Uses the batch returned by the first commit, with its current version, so the refusal is due
  // to the batch being committed already and not to a stale copy.
  EXPECT_EQ(b.commit(done.body["data"]["batch"]).status, 409);

  auto lines = s.get(b.base + "/bank-accounts/" + std::to_string(id) + "/lines?status=unmatched", b.token);
  ASSERT_EQ(lines.status, 200) << lines.raw;
  ASSERT_EQ(lines.body["data"]["lines"].size(), 4u);
  EXPECT_EQ(lines.body["data"]["lines"][0]["amount"], "-1500.00");
  json account = s.get(b.base + "/bank-accounts/" + std::to_string(id), b.token).body["data"]["bank_account"];
  EXPECT_EQ(account["statement_balance"], "6000.01");
  EXPECT_FALSE(account["last_import_at"].is_null());

  // The same file is staged again without an error, but its four lines are recognised from the
  // commit and none is left ready.
  json again = b.batch("standard_bank.csv", id);
  EXPECT_EQ(again["duplicate_count"], 4);
  EXPECT_EQ(again["ready_count"], 0);

  // An allocation is undone by its reversal, never by a deletion: the line is open again and
  // takes a new allocation; a line not allocated has nothing to undo.
  std::int64_t expenses = 0;
  const json chart = s.get(b.base + "/bookkeeping/accounts?per_page=500", b.token).body["data"]["accounts"];
  // Takes the last expense or equity account in the chart; which one does not matter, as the test
  // needs only some account to post against. Zero means none was found, and one is then created.
  for (const auto& a : chart)
    if (a["account_type"] == "expense" || a["account_type"] == "equity") expenses = a["id"];
  if (expenses == 0) {
    auto made = s.post(b.base + "/bookkeeping/accounts",
                       {{"account_code", "6100"}, {"account_name", "Rent"}, {"account_type", "expense"}}, b.token);
    expenses = made.body["data"]["account"]["id"];
  }
  const std::string line = lines.body["data"]["lines"][0]["id"].dump();
  EXPECT_EQ(s.post(b.base + "/bank-lines/" + line + "/unallocate", json::object(), b.token).status, 409);
  auto allocated = s.post(b.base + "/bank-lines/" + line + "/allocate", {{"account_id", expenses}}, b.token);
  ASSERT_EQ(allocated.status, 200) << allocated.raw;
  // Kept before the undo, which clears the id from the line; the original transaction is looked up
  // by it afterwards.
  const json posting = allocated.body["data"]["line"]["ledger_transaction_id"];
  auto undone = s.post(b.base + "/bank-lines/" + line + "/unallocate", json::object(), b.token);
  ASSERT_EQ(undone.status, 200) << undone.raw;
  EXPECT_EQ(undone.body["data"]["line"]["status"], "unmatched");
  EXPECT_TRUE(undone.body["data"]["line"]["ledger_transaction_id"].is_null());
  // The first posting is still there and points to the transaction that reversed it.
  auto original = s.get(b.base + "/bookkeeping/transactions/" + posting.dump(), b.token);
  EXPECT_FALSE(original.body["data"]["transaction"]["reversed_by_id"].is_null()) << original.raw;
  EXPECT_EQ(s.post(b.base + "/bank-lines/" + line + "/allocate", {{"account_id", expenses}}, b.token).status, 200);
}

TEST_F(BankImportTest, TheFilesAccountNumberPicksTheAccountAndAMappingIsRemembered) {
  ServiceProcess s;
  Bank b = openBank(s, "bankmapping@example.com");
  EXPECT_EQ(b.upload("fnb.csv", std::nullopt).status, 422);  // no account has its number yet
  json fnb = b.account({{"name", "FNB"}, {"kind", "current"}, {"account_number", "6281 234 5678"}});
  auto picked = b.upload("fnb.csv", std::nullopt);
  ASSERT_EQ(picked.status, 201) << picked.raw;
  EXPECT_EQ(picked.body["data"]["batch"]["bank_account_id"], fnb["id"]);

  const auto id = fnb["id"].get<std::int64_t>();
  json batch = b.batch("general.csv", id);
  EXPECT_EQ(batch["problem_count"], 1);  // its header read as a row: the user names it
  const std::string at = b.base + "/bank-imports/" + batch["id"].dump();
  // The keys of the mapping are the service's field names and the values are the headings in the
  // file. Naming the header row as well turns the one problem into none and leaves three lines.
  auto mapped =
      s.patch(at,
              {{"version", batch["version"]},
               {"header_row", "0"},
               {"column_mapping",
                {{"date", "Txn Dt"}, {"description", "Narration"}, {"amount", "Amt"}, {"balance", "Running Bal"}}}},
              b.token);
  ASSERT_EQ(mapped.status, 200) << mapped.raw;
  EXPECT_EQ(mapped.body["data"]["batch"]["problem_count"], 0);
  EXPECT_EQ(mapped.body["data"]["batch"]["line_count"], 3);
  ASSERT_EQ(b.commit(mapped.body["data"]["batch"]).status, 200);

  // The file is uploaded again with no choices made. No problems means the saved mapping was
  // applied, and three duplicates mean the rows were read just as they were when committed.
  json next = b.batch("general.csv", id);
  EXPECT_EQ(next["problem_count"], 0);
  EXPECT_EQ(next["duplicate_count"], 3);
  EXPECT_EQ(next["column_mapping"]["amount"], "Amt");
}

TEST_F(BankImportTest, RefusalsLeaveTheBatchAsItWas) {
  ServiceProcess s;
  Bank b = openBank(s, "bankrefusals@example.com");
  const auto id = b.account({{"name", "Card"}, {"kind", "credit_card"}})["id"].get<std::int64_t>();
  EXPECT_EQ(s.post(b.base + "/bank-accounts", {{"name", "X"}, {"kind", "piggy"}}, b.token).status, 422);
  json batch = b.batch("capitec.csv", id);
  const std::string at = b.base + "/bank-imports/" + batch["id"].dump();
  // The version is current, so the 422 is about the unknown encoding.
  EXPECT_EQ(s.patch(at, {{"version", batch["version"]}, {"encoding", "ebcdic"}}, b.token).status, 422);
  auto rows = s.get(at + "/rows", b.token).body["data"]["rows"];
  // An allocation to an account id the portfolio does not have is refused; the zero under
  // `allocated` at the end shows that nothing of it was kept.
  EXPECT_EQ(
      s.post(at + "/rows", {{"rows", {{{"id", rows[0]["id"]}, {"allocate_account_id", 999999}}}}}, b.token).status,
      422);
  EXPECT_EQ(b.commit({{"id", batch["id"]}, {"version", 99}}).status, 409);
  // Commits with the very first copy of the batch. This succeeds only if the refused requests left
  // its version alone.
  auto done = b.commit(batch);
  ASSERT_EQ(done.status, 200) << done.raw;
  EXPECT_EQ(done.body["data"]["committed"], 7);
  EXPECT_EQ(done.body["data"]["allocated"], 0);
}

}  // namespace
}  // namespace vessra::test
