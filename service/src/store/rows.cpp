/*
 * Reads columns of a dynamically typed SOCI row by name, and inserts rows of text values. The
 * readers first turn the name into a position through indexOf, then convert by the type the row
 * reports; intAt does the integer conversion for both colInt and colText. A missing column throws,
 * while a null gives the fallback or empty text.
 */
#include "store/rows.hpp"

#include "store/bound_query.hpp"

namespace vessra {
namespace {

std::size_t indexOf(const soci::row& r, const std::string& name) {
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r.get_properties(i).get_name() == name) return i;
  throw soci::soci_error("no column " + name);
}

std::int64_t intAt(const soci::row& r, std::size_t i, std::int64_t fallback) {
  // Null is tested before any get, because SOCI throws when a null is read as a plain value.
  if (r.get_indicator(i) == soci::i_null) return fallback;
  switch (r.get_properties(i).get_data_type()) {
    case soci::dt_integer: return r.get<int>(i);
    case soci::dt_long_long: return r.get<long long>(i);
    case soci::dt_unsigned_long_long: return static_cast<std::int64_t>(r.get<unsigned long long>(i));
    case soci::dt_double: return static_cast<std::int64_t>(r.get<double>(i));
    case soci::dt_string: {
      try {
        // stoll stops at the first character that isn't a digit, so "12.50" reads as 12; text with
        // no leading number, or one out of range, throws and gives the fallback.
        return std::stoll(r.get<std::string>(i));
      } catch (...) {
        return fallback;
      }
    }
    default: return fallback;
  }
}

}  // namespace

std::int64_t colInt(const soci::row& r, const std::string& name, std::int64_t fallback) {
  return intAt(r, indexOf(r, name), fallback);
}

std::string colText(const soci::row& r, const std::string& name) {
  auto i = indexOf(r, name);
  if (r.get_indicator(i) == soci::i_null) return "";
  switch (r.get_properties(i).get_data_type()) {
    case soci::dt_string: return r.get<std::string>(i);
    case soci::dt_double: return std::to_string(r.get<double>(i));
    default: return std::to_string(intAt(r, i, 0));
  }
}

bool colNull(const soci::row& r, const std::string& name) { return r.get_indicator(indexOf(r, name)) == soci::i_null; }

}  // namespace vessra

namespace vessra {

std::int64_t insertReturningId(soci::session& sql, const std::string& table,
                               const std::vector<std::pair<std::string, std::string>>& columns) {
  std::string names, marks;
  SqlValues values;
  // Names, marks and values grow in step: columns a and b give "a, b" and ":v0, :v1".
  for (std::size_t i = 0; i < columns.size(); ++i) {
    names += (i ? ", " : "") + columns[i].first;
    marks += (i ? ", :v" : ":v") + std::to_string(i);
    values.emplace_back(columns[i].second);
  }
  return insertReturning(sql, "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ") RETURNING id", values);
}

}  // namespace vessra
