#pragma once
// The "code,value" records of the revenue service's and the UIF's returns: a line of pairs
// ending with 9999, text values quoted, numbers bare, CRLF between lines.
#include <cstdint>
#include <string>
#include <vector>

namespace vessra::code_records {

struct Pair {
  int code = 0;
  std::string value;
  bool quoted = false;
};

class Record {
 public:
  // Empty values are left out: a return carries no empty fields.
  Record& text(int code, const std::string& value) {
    if (!value.empty()) pairs_.push_back({code, value, true});
    return *this;
  }
  Record& number(int code, const std::string& value) {
    if (!value.empty()) pairs_.push_back({code, value, false});
    return *this;
  }
  const std::vector<Pair>& pairs() const { return pairs_; }
  // "2010,\"Name\",2020,7123456789,9999"; a quote inside a text value is dropped, since the
  // format has no escape for it.
  std::string line() const {
    std::string out;
    for (const auto& p : pairs_) {
      std::string v = p.value;
      if (p.quoted) {
        std::string clean;
        for (char c : v)
          if (c != '"' && c != '\r' && c != '\n') clean += c;
        v = "\"" + clean + "\"";
      }
      out += std::to_string(p.code) + "," + v + ",";
    }
    return out + "9999";
  }

 private:
  std::vector<Pair> pairs_;
};

// Whole rands, cents dropped ("1234"), and rands with cents ("1234.56"), of non-negative cents.
inline std::string rands(std::int64_t cents) { return std::to_string(cents / 100); }
inline std::string randsAndCents(std::int64_t cents) {
  std::string c = std::to_string(cents % 100);
  return std::to_string(cents / 100) + "." + (c.size() < 2 ? "0" : "") + c;
}

}  // namespace vessra::code_records
