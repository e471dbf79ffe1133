#pragma once
// Typed records read from the database: a record type lists its columns once, each with the
// member it fills, and every SELECT of that type reads them through typed soci::into targets.
//
//   const RecordColumns<Client>& columns() {
//     static const RecordColumns<Client> c = {{"id", &Client::id}, {"first_name", &Client::firstName}};
//     return c;
//   }
//   auto client = columns().one(sql, " FROM clients WHERE id = :id AND portfolio_id = :p", {id, portfolioId});
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "store/bound_query.hpp"

namespace vessra {

template <class Record>
class RecordColumns {
 public:
  using Member = std::variant<std::string Record::*, std::int64_t Record::*, bool Record::*,
                              std::optional<std::int64_t> Record::*, std::optional<std::string> Record::*>;
  struct Column {
    std::string expression;  // a column or an SQL expression of the SELECT list
    Member member;
  };

  RecordColumns(std::initializer_list<Column> columns) : columns_(columns) {
    for (const auto& c : columns_) {
      list_ += (list_.empty() ? "" : ", ") + c.expression;
      SqlSlot slot;
      bool text = std::holds_alternative<std::string Record::*>(c.member) ||
                  std::holds_alternative<std::optional<std::string> Record::*>(c.member);
      slot.kind = text ? SqlSlot::Kind::Text : SqlSlot::Kind::Number;
      slots_.push_back(slot);
    }
  }

  // "a, b, c": the SELECT list these columns read.
  const std::string& selectList() const { return list_; }

  // Runs "SELECT <list>" + `rest` (FROM, WHERE, ORDER BY ...) and returns every record.
  std::vector<Record> all(soci::session& sql, const std::string& rest, const SqlValues& values) const {
    std::vector<Record> out;
    std::vector<SqlSlot> into = slots_;
    selectInto(sql, "SELECT " + list_ + rest, values, into, [&] { out.push_back(fill(into)); });
    return out;
  }

  // The first record of the same query; nullopt when there is none.
  std::optional<Record> one(soci::session& sql, const std::string& rest, const SqlValues& values) const {
    auto records = all(sql, rest, values);
    if (records.empty()) return std::nullopt;
    return std::move(records.front());
  }

 private:
  Record fill(const std::vector<SqlSlot>& slots) const {
    Record r{};
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const SqlSlot& s = slots[i];
      std::visit(
          [&](auto member) {
            using Field = std::remove_reference_t<decltype(r.*member)>;
            if constexpr (std::is_same_v<Field, std::string>) r.*member = s.isNull() ? "" : s.text;
            else if constexpr (std::is_same_v<Field, std::int64_t>) r.*member = s.isNull() ? 0 : s.number;
            else if constexpr (std::is_same_v<Field, bool>) r.*member = !s.isNull() && s.number != 0;
            else if constexpr (std::is_same_v<Field, std::optional<std::int64_t>>)
              r.*member = s.isNull() ? std::nullopt : std::optional<std::int64_t>(s.number);
            else r.*member = s.isNull() ? std::nullopt : std::optional<std::string>(s.text);
          },
          columns_[i].member);
    }
    return r;
  }

  std::vector<Column> columns_;
  std::vector<SqlSlot> slots_;
  std::string list_;
};

}  // namespace vessra
