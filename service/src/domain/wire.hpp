#pragma once
// How records travel: one serializer per resource (`json toJson(const Client&)`, found by
// argument-dependent lookup), its flags in the style decided for each field, its
// compatibility aliases declared in one list, and one shape for every list reply.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "domain/paging.hpp"

namespace vessra::wire {

using nlohmann::json;

// A flag on the wire. Decided once per field and kept as the front end reads it: clients'
// and portfolios' `is_active` are booleans; the catalogue's `is_active` and the tax rates'
// `is_active` and `is_default` are 0/1, which their readers compare with 1.
enum class Flag { Boolean, ZeroOne };
inline json flag(bool value, Flag style) { return style == Flag::Boolean ? json(value) : json(value ? 1 : 0); }

// A reply field kept under a second name for older readers: `alias` carries `field`'s value.
struct Alias {
  const char* alias;
  const char* field;
};
inline json withAliases(json record, std::initializer_list<Alias> aliases) {
  for (const auto& a : aliases) record[a.alias] = record[a.field];
  return record;
}

// Every list reply: the items under `key` (the name each reply has always used), `total`
// and the same `pagination` object.
inline json listReply(const std::string& key, json items, const paging::Page& page, std::int64_t total) {
  json pagination = paging::describe(page, total, static_cast<std::int64_t>(items.size()));
  return {{key, std::move(items)}, {"total", total}, {"pagination", std::move(pagination)}};
}

// A list without pages: one page that holds every item.
inline json listReply(const std::string& key, json items) {
  auto total = static_cast<std::int64_t>(items.size());
  return listReply(key, std::move(items), paging::everything(total), total);
}

// The same for typed records, each through its serializer.
template <class Record>
json listReply(const std::string& key, const std::vector<Record>& records, const paging::Page& page,
               std::int64_t total) {
  json items = json::array();
  for (const auto& r : records) items.push_back(toJson(r));
  return listReply(key, std::move(items), page, total);
}

template <class Record>
json listReply(const std::string& key, const std::vector<Record>& records) {
  auto total = static_cast<std::int64_t>(records.size());
  return listReply(key, records, paging::everything(total), total);
}

}  // namespace vessra::wire
