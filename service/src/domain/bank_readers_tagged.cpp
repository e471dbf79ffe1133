// OFX/QFX (SGML or XML tags) and QIF (one field a line, records closed by "^").
#include <cctype>

#include "domain/bank_readers_detail.hpp"

namespace vessra::bank_readers::detail {
namespace {

using bank_text::lower;
using bank_text::trim;

// The value after <TAG> up to the next tag or line end, as OFX's SGML form leaves it unclosed.
std::string tagValue(const std::string& block, const std::string& tag) {
  // The tag is found in a lowercased copy but the value is cut from `block` itself, so its case is
  // kept. The offsets carry over only while lower() keeps the length of the text.
  const std::string lowerBlock = lower(block);
  const auto at = lowerBlock.find("<" + lower(tag) + ">");
  if (at == std::string::npos) return "";
  const auto start = at + tag.size() + 2;
  auto end = block.find_first_of("<\r\n", start);
  if (end == std::string::npos) end = block.size();
  return trim(block.substr(start, end - start));
}

std::string decodeEntities(std::string s) {
  for (const auto& [from, to] :
       {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}}) {
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::string(from).size(), to);
  }
  return s;
}

}  // namespace

// Covers both forms: the SGML header names OFXHEADER and the XML form has an <OFX> element. The
// mark has to fall within the first 4096 bytes.
bool looksLikeOfx(const std::string& text) {
  const std::string head = lower(text.substr(0, 4096));
  return head.find("<ofx>") != std::string::npos || head.find("ofxheader") != std::string::npos;
}

// The header must be the first thing in the file after blanks, since rfind with position 0 tests
// only the start.
bool looksLikeQif(const std::string& text) {
  const std::string head = lower(trim(text.substr(0, 256)));
  return head.rfind("!type:", 0) == 0 || head.rfind("!account", 0) == 0 || head.rfind("!option", 0) == 0;
}

void readOfx(const std::string& text, Statement& out) {
  out.accountNumber = tagValue(text, "ACCTID");
  const std::string lowerText = lower(text);
  int rowNo = 0;
  for (auto at = lowerText.find("<stmttrn>"); at != std::string::npos; at = lowerText.find("<stmttrn>", at + 1)) {
    // A block ends at its closing tag, at the next <STMTTRN> or at the end of the text, whichever
    // comes first, so an entry left unclosed can't take in the fields of the one after it.
    auto end = lowerText.find("</stmttrn>", at);
    const auto next = lowerText.find("<stmttrn>", at + 1);
    if (end == std::string::npos || (next != std::string::npos && next < end))
      end = next == std::string::npos ? text.size() : next;
    const std::string block = text.substr(at, end - at);
    Line line;
    line.rowNo = ++rowNo;
    // An OFX date starts with year, month and day and may go on with time and zone: 20240131120000
    // is cut to 20240131. An entry that fails here is still returned, with its problem set.
    const std::string posted = tagValue(block, "DTPOSTED");
    if (auto d = bank_text::parseDate(posted.substr(0, 8), bank_text::DateOrder::DayMonth)) line.date = *d;
    else line.problem = "The date " + posted + " is not a date.";
    const std::string amount = tagValue(block, "TRNAMT");
    if (auto cents = bank_text::parseAmount(amount)) line.amountCents = *cents;
    else if (line.problem.empty()) line.problem = "The amount " + amount + " is not an amount.";
    const std::string name = decodeEntities(tagValue(block, "NAME")), memo = decodeEntities(tagValue(block, "MEMO"));
    // The memo is added only when it says something new: "SHOP" and "SHOP" gives "SHOP", "SHOP"
    // and "Card 12" gives "SHOP Card 12".
    line.description = name.empty() ? memo : (memo.empty() || memo == name ? name : name + " " + memo);
    line.reference = tagValue(block, "CHECKNUM");
    if (line.reference.empty()) line.reference = tagValue(block, "REFNUM");
    if (line.reference.empty()) line.reference = tagValue(block, "FITID");
    out.lines.push_back(std::move(line));
  }
  out.dateOrder = "dmy";
}

void readQif(const std::string& text, const Options& options, Statement& out) {
  struct Pending {
    int rowNo = 0;
    std::string date, amount, payee, memo, number;
  };
  std::vector<Pending> records;
  Pending cur;
  int lineNo = 0;
  bool open = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNo;
    if (line.empty() || line[0] == '!') continue;
    if (!open) cur = Pending{}, cur.rowNo = lineNo, open = true;
    // T wins over U in either order: U fills the amount only while it is empty, and a later T
    // overwrites it. Codes not listed below are ignored.
    const char code = line[0];
    const std::string value = trim(line.substr(1));
    if (code == '^') {
      records.push_back(cur);
      open = false;
    } else if (code == 'D') cur.date = value;
    else if (code == 'T' || (code == 'U' && cur.amount.empty())) cur.amount = value;
    else if (code == 'P') cur.payee = value;
    else if (code == 'M') cur.memo = value;
    else if (code == 'N') cur.number = value;
  }
  // A last record without its "^" is kept if it has a date or an amount.
  if (open && (!cur.date.empty() || !cur.amount.empty())) records.push_back(cur);
  std::vector<std::string> dates;
  dates.reserve(records.size());
  for (const auto& r : records) dates.push_back(r.date);
  // The dates go in together because their order is judged over the whole file. The loop below
  // relies on out.lines then holding one line for each record, in the same sequence.
  settleDates(dates, options, out);
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto& line = out.lines[i];
    const auto& r = records[i];
    line.rowNo = r.rowNo;
    if (auto cents = bank_text::parseAmount(r.amount)) line.amountCents = *cents;
    else if (line.problem.empty()) line.problem = "The amount " + r.amount + " is not an amount.";
    line.description = r.payee.empty() ? r.memo : r.payee;
    line.reference = r.number;
  }
}

}  // namespace vessra::bank_readers::detail
