#pragma once
// The pieces every statement reader shares: turning a file's bytes into UTF-8 text, splitting
// delimited lines, reading the amounts and dates banks write.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vessra::bank_text {

// "utf-8", "windows-1252", "utf-16le", "utf-16be".
struct Decoded {
  std::string text;  // UTF-8, without byte-order mark or NUL bytes
  std::string encoding;
  // False when the bytes are not UTF-8 and hold codes Windows-1252 leaves undefined: the
  // guess may be wrong, and the user is asked.
  bool certain = true;
};
// `forced` empty: detect. Otherwise one of the names above (422 from the caller when unknown).
Decoded decode(const std::string& bytes, const std::string& forced = "");
bool isEncoding(const std::string& name);

// The text's records split into fields at `delimiter`, quotes honoured (a quoted field may
// hold the delimiter, doubled quotes, and line breaks); fields trimmed.
std::vector<std::vector<std::string>> splitRecords(const std::string& text, char delimiter);
// The delimiter the most lines agree on: comma, semicolon, tab or pipe.
char detectDelimiter(const std::string& text);

// Signed cents of an amount as banks write it: "-1 234.56", "1,234.56", "1234,56",
// "(1,234.56)", "1234.56 DR", "1234.56CR", "R1 234.56", "1234.56-". `decimalComma` reads
// "1.234,56" style when the text alone cannot tell. nullopt when it is no amount.
std::optional<std::int64_t> parseAmount(const std::string& text, bool decimalComma = false);
// Whether the text carries its own debit/credit mark ("DR", "CR", parentheses, a minus).
bool hasOwnSign(const std::string& text);

// Day/month order of a file's numeric dates (a year written first is always year-month-day).
enum class DateOrder { DayMonth, MonthDay };
std::string orderName(DateOrder order);  // "dmy", "mdy"
std::optional<DateOrder> orderFromName(const std::string& name);

// What the dates of a whole file say about their order: a first number above 12 rules out
// month first, a second above 12 rules out day first. Neither: day first (as South African
// banks write). Both: `conflict` set, and day first.
struct OrderEvidence {
  DateOrder order = DateOrder::DayMonth;
  bool dayFirstSeen = false, monthFirstSeen = false, conflict = false;
};
OrderEvidence detectOrder(const std::vector<std::string>& dates);

// "YYYY-MM-DD" of a date read in `order`: numeric with - / . or space separators, YYYYMMDD,
// day and month names ("05 Nov 2026", "Nov 5, 2026", "5-Nov-26"), a time after it ignored.
// nullopt when it is no real date between 1900 and 2100.
std::optional<std::string> parseDate(const std::string& text, DateOrder order);

// Lower case, runs of white space as one space, trimmed: how descriptions are compared.
std::string normalized(const std::string& text);
std::string trim(const std::string& text);
// At most `maxBytes` of UTF-8 text, never cutting a character in two.
std::string clip(const std::string& text, std::size_t maxBytes);
std::string lower(const std::string& text);

}  // namespace vessra::bank_text
