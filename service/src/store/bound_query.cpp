#include "store/bound_query.hpp"

#include <algorithm>
#include <cctype>

#include "store/rows.hpp"

namespace vessra {

void forEachRow(soci::session& sql, const std::string& sqlText, std::vector<std::string> values,
                const std::function<void(const soci::row&)>& onRow) {
  soci::row row;
  soci::statement st(sql);
  st.exchange(soci::into(row));
  for (auto& v : values) st.exchange(soci::use(v));
  st.alloc();
  st.prepare(sqlText);
  st.define_and_bind();
  if (!st.execute(true)) return;
  do {
    onRow(row);
  } while (st.fetch());
}

long long scalarInt(soci::session& sql, const std::string& sqlText, std::vector<std::string> values) {
  long long result = 0;
  bool first = true;
  forEachRow(sql, sqlText, std::move(values), [&](const soci::row& r) {
    if (!first) return;
    first = false;
    result = colInt(r, r.get_properties(0).get_name());
  });
  return result;
}

std::string containsPattern(const std::string& needle) {
  std::string out = "%";
  for (unsigned char c : needle) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += static_cast<char>(std::tolower(c));
  }
  return out + "%";
}

}  // namespace vessra
