/*
 * Reads the bytes of a bank statement into lines with a date, an amount in cents and, where given,
 * a balance. The bytes are decoded first, then sent to the OFX, QIF or table reader, by the layout
 * asked for or by what the text looks like. The table reader finds the header, maps columns to
 * roles, drops rows that are not transactions, settles one date order for the file and then builds
 * the lines. Options override what is detected. A row with an unreadable date or amount is kept
 * with a problem text instead of failing the read.
 */
#include "domain/bank_readers.hpp"

#include <algorithm>
#include <cctype>

#include "domain/bank_readers_detail.hpp"

namespace vessra::bank_readers {
namespace {

using bank_text::lower;
using bank_text::normalized;
using Records = std::vector<std::vector<std::string>>;

// Header names by role, compared after normalizing (lower case, one space).
const std::map<std::string, std::vector<std::string>>& synonyms() {
  // Names must be listed in normalized form, since roleOf compares whole cells for equality. The
  // keys are the role names that cellOf and roles() use.
  static const std::map<std::string, std::vector<std::string>> s = {
      {"date",
       {"date", "transaction date", "trans date", "posting date", "post date", "value date", "txn date", "date posted",
        "datum", "effective date"}},
      {"description",
       {"description", "details", "transaction details", "transaction description", "narrative", "particulars", "memo",
        "beskrywing", "transaction", "payee"}},
      {"reference", {"reference", "ref", "ref no", "reference number", "cheque number", "cheque no", "verwysing"}},
      {"amount", {"amount", "transaction amount", "amount (zar)", "amount zar", "bedrag", "value"}},
      {"money_in", {"money in", "credit", "credits", "credit amount", "deposit", "deposits", "in", "paid in"}},
      {"money_out", {"money out", "debit", "debits", "debit amount", "withdrawal", "withdrawals", "out", "paid out"}},
      {"fees", {"fee", "fees", "bank charges", "charges", "service fee", "service fees"}},
      {"balance", {"balance", "running balance", "available balance", "balance (zar)", "saldo"}},
      {"dr_cr", {"dr/cr", "cr/dr", "debit/credit", "credit/debit", "d/c", "c/d", "dc", "indicator", "sign"}},
  };
  return s;
}

// Returns an empty string for a header that is no known name; a longer header that merely contains
// one is not recognised.
std::string roleOf(const std::string& header) {
  const std::string h = normalized(header);
  for (const auto& [role, names] : synonyms())
    if (std::find(names.begin(), names.end(), h) != names.end()) return role;
  return "";
}

bool blank(const std::vector<std::string>& r) {
  return std::all_of(r.begin(), r.end(), [](const std::string& c) { return c.empty(); });
}

// The first record that names a date column and an amount (or money in / out) column.
int findHeader(const Records& records) {
  // Looks only at the first 80 records, so a long file without a header is not searched to its
  // end.
  const std::size_t limit = std::min<std::size_t>(records.size(), 80);
  for (std::size_t i = 0; i < limit; ++i) {
    bool date = false, amount = false;
    int named = 0;
    for (const auto& cell : records[i]) {
      const std::string role = roleOf(cell);
      if (role.empty()) continue;
      ++named;
      date = date || role == "date";
      amount = amount || role == "amount" || role == "money_in" || role == "money_out";
    }
    // A cell has one role at most, so the date and the amount must be in separate cells.
    if (date && amount && named >= 2) return static_cast<int>(i);
  }
  return -1;
}

Mapping mappingByNames(const std::vector<std::string>& headers) {
  Mapping m;
  for (const auto& h : headers) {
    const std::string role = roleOf(h);
    // The first column of a role wins: with "Date" before "Value date", the role date goes to
    // "Date".
    if (!role.empty() && !m.count(role)) m[role] = h;
  }
  return m;
}

// A file without a header: date, description, amount, balance by what the cells hold.
Mapping mappingByContent(const Records& rows, const std::vector<std::string>& headers) {
  // Counts what the cells of each column hold in the first 30 rows that are not blank, and gives a
  // role to columns where one kind makes up more than half. With 10 rows a column needs at least 6
  // dates to be the date column.
  const std::size_t width = headers.size();
  std::vector<int> dates(width), numbers(width), texts(width);
  int seen = 0;
  for (const auto& r : rows) {
    if (blank(r)) continue;
    if (++seen > 30) break;
    for (std::size_t c = 0; c < width && c < r.size(); ++c) {
      if (r[c].empty()) continue;
      // Dates are tried before amounts, so a cell that can be read as both counts as a date.
      if (bank_text::parseDate(r[c], bank_text::DateOrder::DayMonth)) ++dates[c];
      else if (bank_text::parseAmount(r[c])) ++numbers[c];
      else ++texts[c];
    }
  }
  Mapping m;
  std::vector<std::size_t> numeric;
  for (std::size_t c = 0; c < width; ++c) {
    // Once the date is taken, a further column mostly of dates gets no role, because its cells
    // were not counted as numbers or texts.
    if (!m.count("date") && dates[c] * 2 > seen) m["date"] = headers[c];
    else if (numbers[c] * 2 > seen) numeric.push_back(c);
    else if (!m.count("description") && texts[c] * 2 > seen) m["description"] = headers[c];
  }
  // The first numeric column is the amount and the last the balance, when there are two or more.
  // Numeric columns between them are left without a role.
  if (!numeric.empty()) m["amount"] = headers[numeric.front()];
  if (numeric.size() > 1) m["balance"] = headers[numeric.back()];
  return m;
}

// Both kinds are skipped, but Closing also tells readTable that the table is over, while Forward
// can occur in the middle.
enum class Marker { None, Forward, Closing };

// Rows that carry a balance rather than a transaction: opening balances and balances brought
// or carried forward between pages or months, and the closing balance at the end.
Marker markerOf(const std::string& text) {
  const std::string t = normalized(text);
  for (const char* p : {"closing balance", "close balance"})
    if (t.find(p) != std::string::npos) return Marker::Closing;
  for (const char* p : {"opening balance", "open balance", "brought forward", "carried forward", "balance b/f",
                        "balance c/f", "bal b/f", "bal c/f"})
    if (t.find(p) != std::string::npos) return Marker::Forward;
  return Marker::None;
}

// Tries both orders because it is asked before the file's own order is settled.
bool anyDate(const std::string& text) {
  return bank_text::parseDate(text, bank_text::DateOrder::DayMonth) ||
         bank_text::parseDate(text, bank_text::DateOrder::MonthDay);
}

// Finds a cell that mentions an account, then looks for a number in it and in the two cells after
// it. Spaces and hyphens inside the number are passed over and any other character ends it, so
// "Account: 12 3456-7890" gives "1234567890".
std::string accountNumberIn(const Records& preamble) {
  for (const auto& r : preamble) {
    for (std::size_t c = 0; c < r.size(); ++c) {
      const std::string cell = lower(r[c]);
      if (cell.find("account") == std::string::npos && cell.find("rekening") == std::string::npos) continue;
      for (std::size_t k = c; k < r.size() && k < c + 3; ++k) {
        std::string digits;
        for (char ch : r[k])
          if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
          else if (!digits.empty() && ch != ' ' && ch != '-') break;
        // Shorter or longer runs of digits are passed over and the search goes on.
        if (digits.size() >= 6 && digits.size() <= 16) return digits;
      }
    }
  }
  return "";
}

// The bank a layout belongs to, by what its file says and how its table looks.
std::string recognise(const std::string& text, const Records& records, int headerRow, const Mapping& m) {
  // The tests go from the most telling to the least: a bank's name near the start of the text,
  // then the shape of the table, then typical balance wordings. When none applies the layout is
  // the plain "csv".
  const std::string head = lower(text.substr(0, 4096));
  const std::vector<std::pair<const char*, const char*>> names = {
      {"capitec", "capitec"},         {"absa", "absa"}, {"nedbank", "nedbank"}, {"standard bank", "standard_bank"},
      {"first national bank", "fnb"}, {"fnb", "fnb"}};
  for (const auto& [name, layout] : names)
    if (head.find(name) != std::string::npos) return layout;
  if (m.count("fees") && (m.count("money_in") || m.count("money_out"))) return "capitec";
  // Applies only to a table without a header, whose first cell is then data.
  if (headerRow < 0 && !records.empty()) {
    const auto& first = records.front();
    if (!first.empty() && first[0].size() == 8 && std::all_of(first[0].begin(), first[0].end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        }))
      return "absa";
  }
  if (head.find("open balance") != std::string::npos || head.find("close balance") != std::string::npos)
    return "standard_bank";
  if (head.find("brought forward") != std::string::npos) return "nedbank";
  return "csv";
}

// A role without a column and a row too short to reach it both give an empty string, so callers
// treat them like an empty cell.
std::string cellOf(const std::vector<std::string>& r, const std::map<std::string, std::size_t>& at,
                   const std::string& role) {
  auto it = at.find(role);
  if (it == at.end() || it->second >= r.size()) return "";
  return r[it->second];
}

// The sign a Dr/Cr cell gives: -1 money out, +1 money in, 0 none.
int indicatorSign(const std::string& cell) {
  const std::string c = normalized(cell);
  if (c == "dr" || c == "d" || c == "debit" || c == "-") return -1;
  if (c == "cr" || c == "c" || c == "credit" || c == "+") return 1;
  return 0;
}

// Works in two passes over the body: the first picks the transaction rows, the second builds lines
// from them. They cannot be merged, because the date order is decided from the dates of all the
// picked rows.
void readTable(const std::string& text, const Options& options, Statement& out) {
  const char delimiter = bank_text::detectDelimiter(text);
  out.delimiter = std::string(1, delimiter);
  Records records = bank_text::splitRecords(text, delimiter);
  for (std::size_t i = 0; i < records.size() && out.leadingRecords.size() < 30; ++i)
    out.leadingRecords.push_back(records[i]);
  out.headerRow = options.headerRow ? *options.headerRow : findHeader(records);
  // A header row beyond the end of the file is treated as no header.
  if (out.headerRow >= static_cast<int>(records.size())) out.headerRow = -1;
  std::size_t width = 0;
  // Index of the first body record: the one after the header, or 0 without a header.
  const std::size_t first = out.headerRow < 0 ? 0 : static_cast<std::size_t>(out.headerRow) + 1;
  // The widest record sets the width, so cells beyond the header can still be mapped: a header of
  // 3 cells over rows of 4 gets a "Column 4".
  for (std::size_t i = first; i < records.size(); ++i) width = std::max(width, records[i].size());
  if (out.headerRow >= 0) {
    out.headers = records[static_cast<std::size_t>(out.headerRow)];
    width = std::max(width, out.headers.size());
  }
  out.headers.resize(width);
  for (std::size_t c = 0; c < width; ++c)
    if (out.headers[c].empty()) out.headers[c] = "Column " + std::to_string(c + 1);
  const Records preamble(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(first));
  const Records body(records.begin() + static_cast<std::ptrdiff_t>(first), records.end());
  out.accountNumber = accountNumberIn(preamble);
  // The titles above the header; the header itself is no skipped row.
  out.skippedRows = static_cast<int>(std::count_if(preamble.begin(), preamble.end() - (out.headerRow < 0 ? 0 : 1),
                                                   [](const auto& r) { return !blank(r); }));
  // Worked out even when the options bring a mapping, because recognise judges the layout by the
  // file's own columns.
  Mapping byFile = out.headerRow < 0 ? mappingByContent(body, out.headers) : mappingByNames(out.headers);
  out.mapping = options.mapping ? *options.mapping : byFile;
  if (out.layout.empty()) out.layout = recognise(text, body, out.headerRow, byFile);

  std::map<std::string, std::size_t> at;
  // A mapped header that the file does not have is left out, and its role then reads as empty.
  // Where two columns share a header, the first is used.
  for (const auto& [role, header] : out.mapping) {
    auto it = std::find(out.headers.begin(), out.headers.end(), header);
    if (it != out.headers.end()) at[role] = static_cast<std::size_t>(it - out.headers.begin());
  }
  // In a file separated by semicolons the comma is free to be the decimal sign, so parseAmount is
  // told to expect it.
  const bool decimalComma = delimiter == ';';

  // Transaction rows first, so the dates of all of them decide the day/month order once.
  std::vector<std::pair<int, const std::vector<std::string>*>> rows;
  bool closed = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const auto& r = body[i];
    if (blank(r)) continue;
    // The first cell is checked as well, as the wording may stand in a column that has no role.
    const Marker marker =
        markerOf(cellOf(r, at, "description") + " " + cellOf(r, at, "date") + " " + (r.empty() ? "" : r.front()));
    if (marker != Marker::None) {
      ++out.skippedRows;
      closed = closed || marker == Marker::Closing;
      continue;
    }
    // A row with a fee and no other amount still counts as having money.
    const bool noMoney = cellOf(r, at, "amount").empty() && cellOf(r, at, "money_in").empty() &&
                         cellOf(r, at, "money_out").empty() && cellOf(r, at, "fees").empty();
    // Notes and sub-titles inside the table, and the footer after the closing balance.
    if ((noMoney || closed) && !anyDate(cellOf(r, at, "date"))) {
      ++out.skippedRows;
      continue;
    }
    // Row numbers count records from 1 over the whole file: with the header at index 0, the first
    // body row is 2. The pointers refer to body, which stays unchanged until the end of the
    // function.
    rows.emplace_back(static_cast<int>(first + i + 1), &r);
  }
  std::vector<std::string> dates;
  dates.reserve(rows.size());
  for (const auto& [rowNo, r] : rows) dates.push_back(cellOf(*r, at, "date"));
  // A separate Statement receives the dated lines, so that out.lines gets only finished ones. Its
  // lines run parallel to rows, which is why index k fits both.
  Statement dated;
  detail::settleDates(dates, options, dated);
  out.dateOrder = dated.dateOrder;
  out.dateOrderConflict = dated.dateOrderConflict;

  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto& r = *rows[k].second;
    Line line = dated.lines[k];
    line.rowNo = rows[k].first;
    line.description = cellOf(r, at, "description");
    line.reference = cellOf(r, at, "reference");
    if (line.description.empty()) line.description = line.reference;
    std::optional<std::int64_t> amount;
    const std::string amountText = cellOf(r, at, "amount");
    const std::string in = cellOf(r, at, "money_in"), outText = cellOf(r, at, "money_out");
    // A filled amount cell takes precedence; money in and money out are read only when it is
    // empty.
    if (!amountText.empty()) {
      amount = bank_text::parseAmount(amountText, decimalComma);
      const int sign = indicatorSign(cellOf(r, at, "dr_cr"));
      // The Dr/Cr cell replaces the amount's own sign: 50.00 marked "dr" becomes -5000, and so
      // does -50.00.
      if (amount && sign != 0) amount = sign * (*amount < 0 ? -*amount : *amount);
    } else if (!in.empty() || !outText.empty()) {
      // An empty side counts as 0, and both sides are taken without their sign, so money out of
      // 120.00 gives -12000 whether the bank writes it as 120.00 or -120.00.
      auto inCents = in.empty() ? std::optional<std::int64_t>(0) : bank_text::parseAmount(in, decimalComma);
      auto outCents = outText.empty() ? std::optional<std::int64_t>(0) : bank_text::parseAmount(outText, decimalComma);
      if (inCents && outCents)
        amount = (*inCents < 0 ? -*inCents : *inCents) - (*outCents < 0 ? -*outCents : *outCents);
    }
    const std::string feeCell = cellOf(r, at, "fees");
    // A zero amount keeps a row of a fee only from being reported as having no amount, and marks
    // it for onlyFee below.
    if (!amount && amountText.empty() && in.empty() && outText.empty() && !feeCell.empty()) amount = 0;
    // A problem already set, such as an unreadable date, is kept; the amount's problem is added
    // only when there is none.
    if (amount) line.amountCents = *amount;
    else if (line.problem.empty())
      line.problem = amountText.empty() && in.empty() && outText.empty() && cellOf(r, at, "fees").empty()
                         ? "The row has no amount."
                         : "The amount " + (amountText.empty() ? in + outText : amountText) + " is not an amount.";
    const std::string balanceText = cellOf(r, at, "balance");
    if (!balanceText.empty()) line.balanceCents = bank_text::parseAmount(balanceText, decimalComma);
    std::optional<std::int64_t> fee;
    if (const std::string feeText = cellOf(r, at, "fees"); !feeText.empty()) {
      fee = bank_text::parseAmount(feeText, decimalComma);
      if (fee && *fee < 0) fee = -*fee;
      if (!fee && line.problem.empty()) line.problem = "The fee " + feeText + " is not an amount.";
    }
    const bool feeLine = fee && *fee != 0;
    // A row of a fee only: the fee line alone.
    const bool onlyFee = feeLine && amount && *amount == 0;
    if (!onlyFee) {
      Line main = line;
      if (feeLine && main.balanceCents) *main.balanceCents += *fee;  // the balance before the fee left
      out.lines.push_back(std::move(main));
    }
    if (feeLine) {
      // Copied from the row's line, so it keeps the date, the row number, any problem and the
      // balance as the file states it.
      Line f = line;
      f.amountCents = -*fee;
      f.description = "Fee: " + line.description;
      out.lines.push_back(std::move(f));
    }
  }
}

}  // namespace

const std::vector<std::string>& layouts() {
  static const std::vector<std::string> l = {"fnb", "absa", "standard_bank", "nedbank", "capitec", "csv", "ofx", "qif"};
  return l;
}

bool isLayout(const std::string& layout) {
  return std::find(layouts().begin(), layouts().end(), layout) != layouts().end();
}

const std::vector<std::string>& roles() {
  static const std::vector<std::string> r = {"date",      "description", "reference", "amount", "money_in",
                                             "money_out", "fees",        "balance",   "dr_cr"};
  return r;
}

namespace detail {

// Applies a single day/month order to all dates, because a date like 03/04 does not show its order
// by itself. An order named in the options wins and also clears the conflict flag. One line is
// added for each text, in the same order and even when the date fails, which readTable relies on.
void settleDates(const std::vector<std::string>& raw, const Options& options, Statement& out) {
  const auto evidence = bank_text::detectOrder(raw);
  const auto forced = bank_text::orderFromName(options.dateOrder);
  const auto order = forced ? *forced : evidence.order;
  out.dateOrder = bank_text::orderName(order);
  out.dateOrderConflict = !forced && evidence.conflict;
  for (const auto& text : raw) {
    Line line;
    if (auto d = bank_text::parseDate(text, order)) line.date = *d;
    else line.problem = text.empty() ? "The row has no date." : "The date " + text + " is not a date.";
    out.lines.push_back(std::move(line));
  }
}

}  // namespace detail

// A layout given in the options is followed without looking at the content; otherwise OFX is tried
// before QIF, and what is neither is read as a table.
Statement read(const std::string& bytes, const Options& options) {
  Statement out;
  const auto decoded = bank_text::decode(bytes, options.encoding);
  out.encoding = decoded.encoding;
  out.encodingCertain = decoded.certain;
  const std::string& text = decoded.text;
  const std::string forced = options.layout;
  if (forced == "ofx" || (forced.empty() && detail::looksLikeOfx(text))) {
    out.layout = "ofx";
    detail::readOfx(text, out);
  } else if (forced == "qif" || (forced.empty() && detail::looksLikeQif(text))) {
    out.layout = "qif";
    detail::readQif(text, options, out);
  } else {
    // Left empty when no layout was asked for, which is the sign for readTable to recognise one.
    out.layout = forced;
    readTable(text, options, out);
  }
  return out;
}

}  // namespace vessra::bank_readers
