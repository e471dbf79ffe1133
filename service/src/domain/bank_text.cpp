/*
 * Turns the bytes of a bank statement export into UTF-8 text, then into records, amounts in cents
 * and dates. decode settles the encoding, splitRecords cuts the text into trimmed fields, and
 * detectDelimiter tries splitRecords with several delimiters to find the one that fits.
 * parseAmount and parseDate read single cells and give nullopt for one they cannot read. A slashed
 * date does not say whether its day or month comes first, so detectOrder looks for evidence across
 * many dates and parseDate takes the order as an argument. No state is kept between calls.
 */
#include "domain/bank_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "core/calendar.hpp"
#include "domain/money.hpp"

namespace vessra::bank_text {
namespace {

// Picks the shortest form that holds the code point, with six bits in each byte after the first:
// 0x20AC becomes E2 82 AC. It does not test for surrogates, so callers replace them beforehand.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Windows-1252's 0x80-0x9F; 0 where it defines no character.
constexpr std::array<std::uint16_t, 32> kCp1252High = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Length of the valid UTF-8 sequence at `i`, 0 when there is none.
std::size_t utf8Length(const std::string& s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // min is the lowest code point that needs n bytes. Without it an overlong form would pass: C0 80
  // decodes to 0, which belongs in one byte.
  std::size_t n = 0;
  std::uint32_t min = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) n = 2, min = 0x80;
  else if ((c & 0xF0) == 0xE0) n = 3, min = 0x800;
  else if ((c & 0xF8) == 0xF0) n = 4, min = 0x10000;
  else return 0;
  // A sequence cut off by the end of the text counts as invalid, and the loop below never reads
  // past it.
  if (i + n > s.size()) return 0;
  // Shifting 0x7F by n leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four.
  std::uint32_t cp = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Besides overlong forms, this refuses values above Unicode's limit and the surrogate range,
  // which UTF-8 may not carry.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool validUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8Length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Stepping one byte past a bad one, not a whole sequence, lets reading pick up again at the next
// valid character. Each byte skipped this way leaves one U+FFFD.
std::string fromUtf8Lossy(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8Length(s, i);
    if (n == 0) {
      appendUtf8(out, 0xFFFD);
      ++i;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

std::string fromCp1252(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    // 0x80-0x9F goes through the table, so 0x80 becomes the euro sign; a byte without an entry
    // keeps its own value as a control character. From 0xA0 up, the byte equals its code point.
    if (c >= 0x80 && c < 0xA0) appendUtf8(out, kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : c);
    else appendUtf8(out, c);
  }
  return out;
}

std::string fromUtf16(const std::string& s, bool little) {
  std::string out;
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    return little ? (b << 8 | a) : (a << 8 | b);
  };
  // The bound drops a lone byte at the end, since unit reads two.
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    std::uint32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < s.size()) {
      const std::uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // extra step of two passes the low half, which is already used.
        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // Half of a pair standing alone has no character of its own and becomes the replacement
    // character.
    if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;
    appendUtf8(out, u);
  }
  return out;
}

std::string withoutNul(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
  return s;
}

bool isDigits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Looks at the first three letters, so "Jan", "January" and "Sept" are all known. 0 means no month
// and doubles as false in parseDate.
int monthOfName(const std::string& word) {
  static const std::array<const char*, 12> names = {"jan", "feb", "mar", "apr", "may", "jun",
                                                    "jul", "aug", "sep", "oct", "nov", "dec"};
  if (word.size() < 3) return 0;
  const std::string head = lower(word.substr(0, 3));
  for (std::size_t i = 0; i < names.size(); ++i)
    if (head == names[i]) return static_cast<int>(i) + 1;
  return 0;
}

// The year must lie in 1900-2100; whether the day exists in its month is left to calendar::parse,
// by writing the date out and reading it back.
std::optional<std::string> realDate(int y, int m, int d) {
  if (y < 1900 || y > 2100) return std::nullopt;
  calendar::Date date{y, m, d};
  const std::string text = calendar::format(date);
  if (!calendar::parse(text)) return std::nullopt;
  return text;
}

// The date's words and numbers, a time and anything after it left off.
std::vector<std::string> dateTokens(std::string t) {
  t = trim(t);
  if (t.size() >= 2 && (t.front() == '\'' || t.front() == '"') && t.back() == t.front())
    t = trim(t.substr(1, t.size() - 2));
  // In a timestamp such as 2024-01-31T08:15 the T would otherwise stick out as a token of its own,
  // followed by the hour.
  if (t.size() > 10 && std::isdigit(static_cast<unsigned char>(t[0])) && t[10] == 'T') t = t.substr(0, 10);
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) out.push_back(cur);
    cur.clear();
  };
  for (char c : t) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ':') {  // a time: what came before its hour is the date
      cur.clear();
      return out;
    }
    if (c == '-' || c == '/' || c == '.' || c == ',' || c == '\'' || std::isspace(u)) {
      flush();
    } else {
      // A change between digit and non-digit also ends a token, so "31Jan2024" gives 31, Jan and
      // 2024 without separators.
      if (!cur.empty() && (std::isdigit(u) != 0) != (std::isdigit(static_cast<unsigned char>(cur.back())) != 0))
        flush();
      cur += c;
    }
  }
  flush();
  return out;
}

int yearOf(const std::string& digits, bool centuryByFifty) {
  int y = std::stoi(digits);
  // With centuryByFifty, 50-99 fall in the 1900s and 00-49 in the 2000s; without it, two digits
  // always mean the 2000s. Longer numbers stay as they are.
  if (digits.size() <= 2) y += centuryByFifty && y >= 50 ? 1900 : 2000;
  return y;
}

}  // namespace

std::string trim(const std::string& text) {
  std::size_t b = 0, e = text.size();
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (b < e && space(text[b])) ++b;
  while (e > b && space(text[e - 1])) --e;
  // A no-break space (U+00A0) pads many exported cells.
  std::string out = text.substr(b, e - b);
  while (out.size() >= 2 && out.compare(0, 2, "\xC2\xA0") == 0) out = trim(out.substr(2));
  while (out.size() >= 2 && out.compare(out.size() - 2, 2, "\xC2\xA0") == 0) out = trim(out.substr(0, out.size() - 2));
  return out;
}

// text[end] is the first byte left out. While it is a continuation byte the cut would fall inside
// a character, so it moves back: a three-byte character at 9-11 with a limit of 10 is cut at 9.
// The result may be shorter than maxBytes.
std::string clip(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string lower(const std::string& text) {
  std::string out = text;
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string normalized(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : trim(text)) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    // A run of spaces is written as one, and only once another character follows: "Foo \t BAR"
    // becomes "foo bar".
    if (space && !out.empty()) out += ' ';
    space = false;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

bool isEncoding(const std::string& name) {
  return name == "utf-8" || name == "windows-1252" || name == "utf-16le" || name == "utf-16be";
}

// A forced encoding overrides detection. Otherwise a UTF-16 byte order mark decides first, then
// valid UTF-8, which plain ASCII also is, and Windows-1252 takes what remains.
Decoded decode(const std::string& bytes, const std::string& forced) {
  Decoded d;
  const bool le = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  const bool be = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
  if (forced == "utf-16le" || forced == "utf-16be" || (forced.empty() && (le || be))) {
    const bool little = forced.empty() ? le : forced == "utf-16le";
    d.encoding = little ? "utf-16le" : "utf-16be";
    // NULs are removed after the conversion here, because in UTF-16 plain letters carry a zero
    // byte and removing those first would break the pairing.
    d.text = withoutNul(fromUtf16(le || be ? bytes.substr(2) : bytes, little));
  } else {
    // Some exports pad their text with NUL bytes: they are never part of a statement.
    std::string raw = withoutNul(bytes);
    if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    if (forced == "utf-8" || (forced.empty() && validUtf8(raw))) {
      d.encoding = "utf-8";
      d.text = fromUtf8Lossy(raw);
    } else {
      d.encoding = "windows-1252";
      // Almost any bytes can be read as Windows-1252, so an undefined one is the sign that the
      // detected encoding may be wrong. A forced encoding counts as certain.
      d.certain = !forced.empty() || std::none_of(raw.begin(), raw.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 && u < 0xA0 && kCp1252High[u - 0x80] == 0;
      });
      d.text = fromCp1252(raw);
    }
  }
  // Catches a mark that came through the conversion as a character, which would otherwise stick to
  // the first field.
  if (d.text.compare(0, 3, "\xEF\xBB\xBF") == 0) d.text.erase(0, 3);
  return d;
}

// Inside quotes, delimiters and line breaks are part of the field, and a doubled quote stands for
// one. A blank line gives a record with a single empty field. Fields are trimmed even when quoted.
std::vector<std::vector<std::string>> splitRecords(const std::string& text, char delimiter) {
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> record;
  std::string field;
  // any records that something was read since the last record ended, so a closing line break adds
  // no empty record while a last line of just "" still counts.
  bool quoted = false, any = false;
  auto endField = [&] {
    record.push_back(trim(field));
    field.clear();
  };
  auto endRecord = [&] {
    endField();
    out.push_back(std::move(record));
    record.clear();
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == delimiter) {
      endField();
      any = true;
    } else if (c == '\n' || c == '\r') {
      // CRLF is taken as one line end; otherwise each such line would be followed by an empty
      // record.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRecord();
    } else {
      field += c;
      any = true;
    }
  }
  // Covers a last line without a line break, and a quote never closed, whose field then runs to
  // the end of the text.
  if (any || !field.empty() || !record.empty()) endRecord();
  return out;
}

char detectDelimiter(const std::string& text) {
  // The delimiter that splits the most lines into the same number (above one) of fields wins.
  char best = ',';
  std::size_t bestScore = 0;
  for (char d : {',', ';', '\t', '|'}) {
    std::map<std::size_t, std::size_t> widths;
    std::size_t lines = 0;
    // A sample from the start is enough to judge by, which bounds the work as the text is split
    // once per candidate.
    for (const auto& r : splitRecords(text.substr(0, 64 * 1024), d)) {
      if (r.size() > 1) ++widths[r.size()];
      if (++lines > 400) break;
    }
    std::size_t score = 0;
    // Agreement between lines weighs four times as much as a field: 11 lines of 3 fields score 47,
    // 10 lines of 5 score 45.
    for (const auto& [width, count] : widths) score = std::max(score, count * 4 + width);
    // A tie keeps the earlier candidate, and text that no candidate splits stays with the comma.
    if (score > bestScore) bestScore = score, best = d;
  }
  return best;
}

bool hasOwnSign(const std::string& text) {
  const std::string t = lower(trim(text));
  if (t.find('-') != std::string::npos || t.find('(') != std::string::npos) return true;
  return t.size() >= 2 && (t.ends_with("dr") || t.ends_with("cr"));
}

// Peels off the sign and currency marks from the outside in, then decides which separator is the
// decimal one: "(R 1 234.50)" loses its brackets and R, then its space, and gives -123450.
std::optional<std::int64_t> parseAmount(const std::string& text, bool decimalComma) {
  std::string t = lower(trim(text));
  if (t.empty()) return std::nullopt;
  bool negative = false;
  auto strip = [&](std::size_t from, std::size_t count) { t = trim(t.erase(from, count)); };
  if (t.front() == '(' && t.back() == ')') negative = true, t = trim(t.substr(1, t.size() - 2));
  if (t.ends_with("dr")) negative = true, strip(t.size() - 2, 2);
  else if (t.ends_with("cr")) strip(t.size() - 2, 2);
  if (t.rfind("zar", 0) == 0) strip(0, 3);
  else if (!t.empty() && t.front() == 'r') strip(0, 1);
  if (t.ends_with("zar")) strip(t.size() - 3, 3);
  // The currency may stand on either side of the minus, so it is looked for before this and again
  // below.
  if (!t.empty() && t.front() == '-') negative = !negative, strip(0, 1);
  else if (!t.empty() && t.front() == '+') strip(0, 1);
  if (!t.empty() && t.back() == '-') negative = !negative, strip(t.size() - 1, 1);
  if (t.rfind('r', 0) == 0) strip(0, 1);  // "-R 12.00"
  std::string digits;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ',') digits += c;
    else if (c == ' ' || c == '\'') continue;
    else if (c == '\xC2' && i + 1 < t.size() && t[i + 1] == '\xA0') ++i;
    else return std::nullopt;
  }
  if (digits.empty() ||
      !std::any_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  const auto dot = digits.rfind('.'), comma = digits.rfind(',');
  const auto count = [&](char c) { return std::count(digits.begin(), digits.end(), c); };
  char decimal = 0;
  // With both separators present, the later one is the decimal: "1.234,50" reads as 1234.50. A
  // lone comma with three digits after it groups thousands unless decimalComma is set; a lone dot
  // does so only when it is set. A separator that repeats on its own is always grouping.
  if (dot != std::string::npos && comma != std::string::npos) decimal = dot > comma ? '.' : ',';
  else if (comma != std::string::npos)
    decimal = count(',') == 1 && (decimalComma || digits.size() - comma - 1 != 3) ? ',' : 0;
  else if (dot != std::string::npos)
    decimal = count('.') == 1 && !(decimalComma && digits.size() - dot - 1 == 3) ? '.' : 0;
  std::string plain;
  for (char c : digits) {
    if (c == decimal) plain += '.';
    else if (c != '.' && c != ',') plain += c;
  }
  // Gives ".50" a leading zero and turns "12." into "12" before the number is parsed.
  if (plain.front() == '.') plain.insert(plain.begin(), '0');
  if (plain.back() == '.') plain.pop_back();
  auto cents = money::parseScaled(plain, 2);
  if (!cents) return std::nullopt;
  return negative ? -*cents : *cents;
}

std::string orderName(DateOrder order) { return order == DateOrder::MonthDay ? "mdy" : "dmy"; }

std::optional<DateOrder> orderFromName(const std::string& name) {
  if (name == "dmy") return DateOrder::DayMonth;
  if (name == "mdy") return DateOrder::MonthDay;
  return std::nullopt;
}

OrderEvidence detectOrder(const std::vector<std::string>& dates) {
  OrderEvidence e;
  for (const auto& text : dates) {
    auto t = dateTokens(text);
    // Dates with a month name or the year in front say nothing about the order and are passed
    // over.
    if (t.size() != 3 || !isDigits(t[0]) || !isDigits(t[1]) || !isDigits(t[2]) || t[0].size() > 2) continue;
    const int a = std::stoi(t[0]), b = std::stoi(t[1]);
    // A number above 12 cannot be a month: 31/01/2024 shows the day first, 01/31/2024 the month,
    // and 03/04/2024 shows neither.
    if (a > 12 && b <= 12) e.dayFirstSeen = true;
    if (b > 12 && a <= 12) e.monthFirstSeen = true;
  }
  e.conflict = e.dayFirstSeen && e.monthFirstSeen;
  // Without evidence, or with evidence both ways, the day comes first; conflict tells the two
  // cases apart.
  e.order = e.monthFirstSeen && !e.dayFirstSeen ? DateOrder::MonthDay : DateOrder::DayMonth;
  return e;
}

std::optional<std::string> parseDate(const std::string& text, DateOrder order) {
  auto t = dateTokens(text);
  if (t.size() == 1 && isDigits(t[0]) && t[0].size() == 8) {
    const std::string& s = t[0];
    // Eight digits are tried with the year in front, then with the day in front: 31012024 would be
    // year 3101, so it reads as 31 January 2024. order is not used here.
    if (auto d = realDate(std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2)))) return d;
    return realDate(std::stoi(s.substr(4, 4)), std::stoi(s.substr(2, 2)), std::stoi(s.substr(0, 2)));
  }
  if (t.size() < 3) return std::nullopt;
  // Words after the third token, such as a weekday, are dropped.
  t.resize(3);
  for (const auto& tok : t)
    if (isDigits(tok) && tok.size() > 4) return std::nullopt;
  if (isDigits(t[0]) && isDigits(t[1]) && isDigits(t[2])) {
    // A four-digit first number is the year, with month and day following whatever order says.
    if (t[0].size() == 4) return realDate(std::stoi(t[0]), std::stoi(t[1]), std::stoi(t[2]));
    if (t[2].size() != 4 && t[2].size() != 2) return std::nullopt;
    const int a = std::stoi(t[0]), b = std::stoi(t[1]), y = yearOf(t[2], false);
    return order == DateOrder::DayMonth ? realDate(y, b, a) : realDate(y, a, b);
  }
  // A month's name settles the order by itself. Two-digit years split at fifty here, so "31 Jan
  // 99" is 1999 while 31/01/99 above is 2099.
  if (isDigits(t[0]) && monthOfName(t[1]) && isDigits(t[2]))
    return realDate(yearOf(t[2], true), monthOfName(t[1]), std::stoi(t[0]));
  if (monthOfName(t[0]) && isDigits(t[1]) && isDigits(t[2]))
    return realDate(yearOf(t[2], true), monthOfName(t[0]), std::stoi(t[1]));
  return std::nullopt;
}

}  // namespace vessra::bank_text
