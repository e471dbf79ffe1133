// Statement readers: each bank's sample file read into lines with the right signs, and the
// pieces they share (amounts, dates and their order, encodings, header rows).
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <sstream>

#include "domain/bank_readers.hpp"
#include "domain/bank_text.hpp"

namespace vessra {
namespace {

using bank_readers::Line;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VESSRA_FIXTURE_DIR) + "/bank/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::int64_t sum(const std::vector<Line>& lines) {
  return std::accumulate(lines.begin(), lines.end(), std::int64_t{0},
                         [](std::int64_t a, const Line& l) { return a + l.amountCents; });
}

struct Sample {
  const char* file;
  const char* layout;
  const char* account;
  std::size_t lines;
  std::int64_t totalCents;  // money in minus money out
  // One line read exactly: index, date, signed amount, description
  std::size_t at;
  const char* date;
  std::int64_t cents;
  const char* description;
};

TEST(BankReaders, EachBanksSampleReadsEveryLineOnceWithItsSign) {
  const std::vector<Sample> samples = {
      // title lines above the header, NUL bytes, one signed amount, names of months
      {"fnb.csv", "fnb", "62812345678", 7, -24590 + 1250000 - 120000 - 6550 - 24590 + 840000 - 6550, 0, "2026-11-03",
       -24590, "POS PURCHASE WOOLWORTHS SANDTON"},
      // no header, YYYYMMDD, money out in parentheses
      {"absa.csv", "absa", "", 5, -1850000 + 325000 - 8500 + 1000000 - 742035, 0, "2026-11-02", -1850000,
       "SALARY PAYMENT LEBOHANG"},
      // the table far down, a Dr/Cr column, opening and closing balances and a footer
      {"standard_bank.csv", "standard_bank", "10001234567", 4, -150000 + 420000 - 89999 + 420000, 2, "2026-12-15",
       -89999, "CARD PURCHASE MAKRO"},
      // semicolons, decimal commas, Windows-1252, debit and credit columns, brought/carried forward
      {"nedbank.csv", "nedbank", "1234567890", 4, -35075 + 120000 - 4500 + 215050, 0, "2026-11-06", -35075,
       "Caf\xC3\xA9 Ol\xC3\xA9 supplies"},
      // money in, money out and a fee column: each fee its own line
      {"capitec.csv", "capitec", "1122334455", 7, 250000 - 43210 - 1000 - 100000 - 950 - 750 + 250000, 2, "2026-11-14",
       -1000, "Fee: Immediate payment Shoprite"},
      {"statement.ofx", "ofx", "62900011122", 2, -31000 + 500000, 1, "2026-12-03", 500000, "Khumalo & Co Invoice 88"},
      // month first: 11/25 can only be November
      {"statement.qif", "qif", "", 2, -145000 + 300000, 0, "2026-11-25", -145000, "Eskom prepaid"},
  };
  for (const auto& s : samples) {
    SCOPED_TRACE(s.file);
    auto st = bank_readers::read(fixture(s.file));
    EXPECT_EQ(st.layout, s.layout);
    EXPECT_EQ(st.accountNumber, s.account);
    ASSERT_EQ(st.lines.size(), s.lines);
    for (const auto& l : st.lines) EXPECT_EQ(l.problem, "") << "row " << l.rowNo;
    EXPECT_EQ(sum(st.lines), s.totalCents);
    const auto& l = st.lines[s.at];
    EXPECT_EQ(l.date, s.date);
    EXPECT_EQ(l.amountCents, s.cents);
    EXPECT_EQ(l.description, s.description);
  }
}

TEST(BankReaders, FileDetailsAreReportedForTheUserToCheck) {
  auto ned = bank_readers::read(fixture("nedbank.csv"));
  EXPECT_EQ(ned.encoding, "windows-1252");
  EXPECT_TRUE(ned.encodingCertain);
  EXPECT_EQ(ned.delimiter, ";");
  EXPECT_EQ(ned.headerRow, 5);
  EXPECT_EQ(ned.lines[1].description, "Deposit \xE2\x80\x93 market stall");  // en dash, not a replacement mark
  // Title lines, two brought-forward and two carried-forward rows.
  EXPECT_EQ(ned.skippedRows, 4 + 4);

  auto sb = bank_readers::read(fixture("standard_bank.csv"));
  EXPECT_EQ(sb.dateOrder, "dmy");
  ASSERT_TRUE(sb.lines[0].balanceCents);
  EXPECT_EQ(*sb.lines[0].balanceCents, 350000);
  EXPECT_EQ(sb.lines[0].reference, "SP-77");

  // The fee's line carries the closing balance; the purchase the balance before the fee.
  auto cap = bank_readers::read(fixture("capitec.csv"));
  EXPECT_EQ(*cap.lines[1].balanceCents, 706790);
  EXPECT_EQ(*cap.lines[2].balanceCents, 705790);
}

TEST(BankReaders, UnknownHeadersReadOnceTheUserMapsThem) {
  const std::string file = fixture("general.csv");
  auto guessed = bank_readers::read(file);
  EXPECT_EQ(guessed.layout, "csv");
  EXPECT_EQ(guessed.delimiter, "|");
  bank_readers::Options o;
  o.headerRow = 0;
  o.mapping = bank_readers::Mapping{
      {"date", "Txn Dt"}, {"description", "Narration"}, {"amount", "Amt"}, {"balance", "Running Bal"}};
  auto mapped = bank_readers::read(file, o);
  ASSERT_EQ(mapped.lines.size(), 3u);
  for (const auto& l : mapped.lines) EXPECT_EQ(l.problem, "");
  EXPECT_EQ(mapped.lines[1].amountCents, -8000);
  EXPECT_EQ(*mapped.lines[2].balanceCents, 134500);
}

TEST(BankReaders, DayAndMonthOrderIsDecidedOnceForTheWholeFile) {
  // "05/12" alone could be either; "15/12" on another row settles it as day first for both.
  const std::string dayFirst = "Date,Description,Amount\n05/12/2026,A,1.00\n15/12/2026,B,2.00\n";
  auto st = bank_readers::read(dayFirst);
  EXPECT_EQ(st.dateOrder, "dmy");
  EXPECT_EQ(st.lines[0].date, "2026-12-05");
  EXPECT_EQ(st.lines[1].date, "2026-12-15");

  const std::string monthFirst = "Date,Description,Amount\n05/12/2026,A,1.00\n12/15/2026,B,2.00\n";
  st = bank_readers::read(monthFirst);
  EXPECT_EQ(st.dateOrder, "mdy");
  EXPECT_EQ(st.lines[0].date, "2026-05-12");
  EXPECT_FALSE(st.dateOrderConflict);

  // Both orders in one file: the user is asked; the rows the chosen order cannot read are problems.
  const std::string both = "Date,Description,Amount\n15/12/2026,A,1.00\n12/15/2026,B,2.00\n";
  st = bank_readers::read(both);
  EXPECT_TRUE(st.dateOrderConflict);
  EXPECT_EQ(st.lines[1].problem, "The date 12/15/2026 is not a date.");

  bank_readers::Options o;
  o.dateOrder = "mdy";
  st = bank_readers::read(dayFirst, o);
  EXPECT_EQ(st.lines[0].date, "2026-05-12");
  EXPECT_NE(st.lines[1].problem, "");
}

TEST(BankReaders, TheUserCanNameTheHeaderRow) {
  // A title that looks like nothing the reader knows, then a header of unknown names.
  const std::string file = "Export\nWhen,What,How much\n2026-11-01,Rent,-5000.00\n";
  bank_readers::Options o;
  o.headerRow = 1;
  o.mapping = bank_readers::Mapping{{"date", "When"}, {"description", "What"}, {"amount", "How much"}};
  auto st = bank_readers::read(file, o);
  ASSERT_EQ(st.lines.size(), 1u);
  EXPECT_EQ(st.lines[0].amountCents, -500000);
  EXPECT_EQ(st.lines[0].rowNo, 3);
  EXPECT_EQ(st.headers, (std::vector<std::string>{"When", "What", "How much"}));
}

TEST(BankText, AmountsAsBanksWriteThem) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"1234.56", 123456},     {"-1 234.56", -123456}, {"1,234.56", 123456},  {"(1,234.56)", -123456},
      {"1234.56 DR", -123456}, {"1234.56CR", 123456},  {"R1 234.56", 123456}, {"1234.56-", -123456},
      {"-R 12.00", -1200},     {"1.234,56", 123456},   {"0.5", 50},           {"12,5", 1250},
      {"1,234", 123400},       {"", std::nullopt},     {"abc", std::nullopt}, {"12.345", std::nullopt},
  };
  for (const auto& [text, cents] : cases) EXPECT_EQ(bank_text::parseAmount(text), cents) << text;
  EXPECT_EQ(bank_text::parseAmount("1.234", true), 123400);
  EXPECT_EQ(bank_text::parseAmount("1234,56", true), 123456);
}

TEST(BankText, DatesInTheirManyForms) {
  using bank_text::DateOrder;
  const std::vector<std::tuple<std::string, DateOrder, std::optional<std::string>>> cases = {
      {"2026/11/03", DateOrder::DayMonth, "2026-11-03"},
      {"20261103", DateOrder::DayMonth, "2026-11-03"},
      {"03/11/2026", DateOrder::DayMonth, "2026-11-03"},
      {"03/11/2026", DateOrder::MonthDay, "2026-03-11"},
      {"3 Nov 2026", DateOrder::MonthDay, "2026-11-03"},
      {"Nov 3, 2026", DateOrder::DayMonth, "2026-11-03"},
      {"03-Nov-26", DateOrder::DayMonth, "2026-11-03"},
      {"2026-11-03T10:15:00", DateOrder::DayMonth, "2026-11-03"},
      {"03/11/2026 10:15", DateOrder::DayMonth, "2026-11-03"},
      {"31/02/2026", DateOrder::DayMonth, std::nullopt},
      {"15/12", DateOrder::DayMonth, std::nullopt},
      {"Opening", DateOrder::DayMonth, std::nullopt},
  };
  for (const auto& [text, order, date] : cases) EXPECT_EQ(bank_text::parseDate(text, order), date) << text;
}

TEST(BankText, EncodingIsDetectedAndDoubtIsReported) {
  auto utf8 = bank_text::decode(
      "\xEF\xBB\xBF"
      "Caf\xC3\xA9");
  EXPECT_EQ(utf8.encoding, "utf-8");
  EXPECT_EQ(utf8.text, "Caf\xC3\xA9");
  auto cp = bank_text::decode(
      "Caf\xE9 \x80"
      "5");
  EXPECT_EQ(cp.encoding, "windows-1252");
  EXPECT_TRUE(cp.certain);
  EXPECT_EQ(cp.text,
            "Caf\xC3\xA9 \xE2\x82\xAC"
            "5");
  // 0x81 is no Windows-1252 character: the guess is uncertain and the user is asked.
  EXPECT_FALSE(bank_text::decode("Caf\xE9 \x81").certain);
  auto utf16 =
      bank_text::decode(std::string("\xFF\xFE"
                                    "A\0\xE9\0",
                                    6));
  EXPECT_EQ(utf16.encoding, "utf-16le");
  EXPECT_EQ(utf16.text, "A\xC3\xA9");
  // Stored text is cut between characters, never inside one.
  EXPECT_EQ(bank_text::clip("Caf\xC3\xA9", 4), "Caf");
  // Forced: the bytes are read as the user says.
  EXPECT_EQ(bank_text::decode("Caf\xC3\xA9", "windows-1252").text, "Caf\xC3\x83\xC2\xA9");
}

}  // namespace
}  // namespace vessra
